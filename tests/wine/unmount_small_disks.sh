#!/usr/bin/env bash
# Unmounts every small file system the cases mounted under WORK that is
# still there: a case killed on its time-out has no chance to do it.
# usage: unmount_small_disks.sh WORK
work=$1
[ -d "$work" ] || exit 0
for disk in "$work"/*.disk; do
  [ -d "$disk" ] || continue
  if mountpoint -q "$disk"; then umount "$disk" 2>/dev/null || umount -l "$disk"; fi
  rmdir "$disk" 2>/dev/null
done
exit 0
