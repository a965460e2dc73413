#!/usr/bin/env bash
# Runs one driver case with a small file system of its own: a tmpfs
# mounted at WORK/CASE.disk for the case and unmounted after it, however
# the case ends. Mounting needs root (as in CI); where it is refused the
# case is skipped (exit code 77).
# usage: on_small_disk.sh SIZE DRIVER.exe CASE FORM.exe WORK
# SIZE is a tmpfs size (512k), or "program": room for form.exe and half as
# much again, so the program fits and its copy does not.
set -uo pipefail
size=$1 driver=$2 case=$3 form=$4 work=$5
skip=77
disk=$work/$case.disk

if [ "$(id -u)" != 0 ]; then
  echo "SKIP $case: mounting a small file system needs root"
  exit $skip
fi
if [ "$size" = program ]; then
  bytes=$(stat -c %s "$form")
  size=$(( (bytes * 3 / 2 + 4095) / 4096 * 4096 ))
fi

unmount() {
  mountpoint -q "$disk" || return 0
  # A program of the case may still hold a file there for a moment.
  umount "$disk" 2>/dev/null || { sleep 1; umount "$disk" 2>/dev/null; } || umount -l "$disk"
}

mkdir -p "$disk"
unmount  # left over by a run that was killed
if ! mount -t tmpfs -o "size=$size,mode=0755" tmpfs "$disk"; then
  echo "SKIP $case: mounting a tmpfs was refused"
  rmdir "$disk" 2>/dev/null
  exit $skip
fi
trap 'unmount; rmdir "$disk" 2>/dev/null' EXIT
wine "$driver" "$case" "$form" "$work" "$disk"
