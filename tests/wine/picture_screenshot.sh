#!/usr/bin/env bash
# A patch program as a patch maker makes it with pakwright: a photo painted
# afresh (landscape_photo.py, saved as JPEG), an information text written
# on Linux (LF line ends, UTF-8), stamped and placed by `pakwright make`.
# The driver's "picture" case then checks that the program shows the photo
# pixel for pixel as pakwright converted it, and the text; the screenshot
# goes to OUT.png. Exit code 77 (a skip) without the native pakwright.
# usage: picture_screenshot.sh DRIVER.exe FORM.exe WORK-FOLDER OUT.png PAKWRIGHT
set -euo pipefail
here=$(dirname "$0")
driver=$1 form=$2 work=$3 out=$4 pakwright=${5:-}
if [ -z "$pakwright" ] || [ ! -x "$pakwright" ]; then
  echo "SKIP: needs the native build's pakwright (FORM_NATIVE_PAKWRIGHT)"
  exit 77
fi
made=$work/picture-made
rm -rf "$made"
mkdir -p "$made"
python3 "$here/landscape_photo.py" "$made/photo.ppm"
convert "$made/photo.ppm" -quality 90 "$made/photo.jpg"
printf 'Photo patch 1.0\n\nMends the typos of greeting.txt:\n"wrold" becomes "world", "recieve" \xe2\x80\x94 "receive".\n\nPress "Select file", pick greeting.txt, tick the backup box if you like, and press "Patch!". Merci to the caf\xc3\xa9 crew.\n' \
  >"$made/info.txt"
printf 'PATCH\x00\x00\x07\x00\x05world\x00\x00\x55\x00\x02eiEOF' >"$made/fix.ips"
"$pakwright" make --program "$form" --ips "$made/fix.ips" --picture "$made/photo.jpg" --text "$made/info.txt" \
  --out "$made/dist/Photo patch.exe"
bash "$here/screenshot.sh" "$driver" "$made/dist/Photo patch.exe" "$work" "$out" picture
