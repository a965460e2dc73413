#!/usr/bin/env bash
# The main job: builds form.exe and starts it. Without a display it runs in a
# virtual one and saves a screenshot to build/screenshot.png.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset win32 >/dev/null
cmake --build --preset win32 -j "$(nproc)"
had_display=${DISPLAY:-}
source scripts/wine-env.sh
demo=build/demo
mkdir -p "$demo"
cp build/win32/src/window/form.exe "$demo/form.exe"
cd "$demo"
if [ -n "$had_display" ]; then
  wine form.exe
else
  wine form.exe &
  sleep 5
  import -window root ../screenshot.png || true
  echo "screenshot: build/screenshot.png"
  wineserver -k || true
fi
