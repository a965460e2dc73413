#!/usr/bin/env bash
# The main job: builds form.exe and pakwright, makes a demo patch program
# with them (a small IPS patch that mends a demo target file, the creation
# date stamped in, the demo tune beside it) and starts it. Without a
# display it runs in a virtual one and saves a screenshot to
# build/screenshot.png.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
cmake --preset win32 >/dev/null
cmake --build --preset win32 -j "$jobs" --target form
cmake --preset native >/dev/null
cmake --build --preset native -j "$jobs" --target pakwright demotune_xm

demo=build/demo
rm -rf "$demo"
mkdir -p "$demo"
# The target: a file with two typos that the patch mends.
printf 'Hello, wrold! This file was made by the demo of form.\r\nPress "Patch!" and it will recieve its fixes.\r\n' \
  >"$demo/greeting.txt"
# Two records: "world" at offset 7, "ei" at offset 85 (in "recieve").
printf 'PATCH\x00\x00\x07\x00\x05world\x00\x00\x55\x00\x02eiEOF' >"$demo/demo.ips"
build/native/tools/pakwright/pakwright make --program build/win32/src/window/form.exe \
  --ips "$demo/demo.ips" --out "$demo/Demo patch.exe"
cp build/native/tools/demotune/demotune.xm "$demo/Demo patch.xm"
echo "demo patch program: $demo/Demo patch.exe (target: $demo/greeting.txt)"

had_display=${DISPLAY:-}
source scripts/wine-env.sh
# Without a sound device ALSA answers Wine's every look for one with a
# dozen error lines; a null device takes the music silently instead.
if ! compgen -G '/dev/snd/pcmC*p' >/dev/null; then
  printf 'pcm.!default {\n  type null\n}\n' >build/null-sound.asoundrc
  export ALSA_CONFIG_PATH=/usr/share/alsa/alsa.conf:$PWD/build/null-sound.asoundrc
fi
cd "$demo"
if [ -n "$had_display" ]; then
  source ../../scripts/wine-window-look.sh
  wine "Demo patch.exe"
else
  source ../../scripts/wine-window-look.sh virtual
  wine "Demo patch.exe" &
  program=$!
  # The fade-in is over well before this.
  sleep 4
  geometry=$(xwininfo -name "Demo patch" 2>/dev/null |
    awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} /Width:/ {w=$2} /Height:/ {h=$2}
         END {if (w) printf "%dx%d+%d+%d", w, h, x, y}')
  if [ -n "$geometry" ]; then
    import -window root -crop "$geometry" +repage ../screenshot.png
  else
    import -window root ../screenshot.png
  fi
  echo "screenshot: build/screenshot.png"
  kill "$program" 2>/dev/null || true
fi
