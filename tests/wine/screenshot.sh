#!/usr/bin/env bash
# Takes a PNG screenshot of Form1 on the display: the driver starts the
# program and, once it is opaque, writes its frame's place to ready.txt;
# ImageMagick grabs that part of the screen; done.txt lets the driver close.
# usage: screenshot.sh DRIVER.exe FORM.exe WORK-FOLDER OUT.png [CASE]
# CASE is the driver's case that shows the window (default: screenshot).
set -euo pipefail
driver=$1 form=$2 work=$3 out=$4 case=${5:-screenshot}
folder=$work/$case
rm -rf "$folder"

wine "$driver" "$case" "$form" "$work" &
driver_pid=$!
for _ in $(seq 600); do
  [ -f "$folder/ready.txt" ] && break
  kill -0 "$driver_pid" 2>/dev/null || break
  sleep 0.1
done
if [ ! -f "$folder/ready.txt" ]; then
  wait "$driver_pid" || true
  echo "the window did not come up" >&2
  exit 1
fi
read -r width height left top < "$folder/ready.txt"
import -window root -crop "${width}x${height}+${left}+${top}" +repage "$out"
touch "$folder/done.txt"
wait "$driver_pid"
echo "screenshot: $out"
