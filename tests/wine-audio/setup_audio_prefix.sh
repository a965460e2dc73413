#!/usr/bin/env bash
# usage: setup_audio_prefix.sh PREFIX WORK [PROBE.EXE]
# A Wine prefix of its own for the sound tests, with Wine's ALSA driver as
# its audio driver, so that each test can send the program's sound to a file
# through the ALSA configuration it is given; and a virtual display of its
# own (its name in WORK/display), so that the windows of these tests never
# take the keyboard focus from the window tests running beside them. The
# prefix's Wine server and background programs are started here, with their
# output going nowhere, for the same reason as in the window tests' prefix.
# With PROBE.EXE, the prefix's audio devices are opened once here: Wine lists
# them on first use, and several programs doing that at the same moment can
# leave one of them without a device.
set -euo pipefail
export WINEPREFIX=$1
work=$2
probe=${3:-}
mkdir -p "$work"

if ! { [ -f "$work/xvfb.pid" ] && kill -0 "$(cat "$work/xvfb.pid")" 2>/dev/null; }; then
  for n in $(seq 140 199); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
      Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp </dev/null >/dev/null 2>&1 &
      echo $! >"$work/xvfb.pid"
      echo ":$n" >"$work/display"
      for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
      break
    fi
  done
fi
export DISPLAY=$(cat "$work/display")

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  wineboot -i </dev/null >/dev/null 2>&1 || true
  wineserver -w || true
fi
wineserver -p30 </dev/null >/dev/null 2>&1 || true
source "$(dirname "$0")/../../scripts/wine-window-look.sh" virtual </dev/null >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\Drivers' /v Audio /d alsa /f </dev/null >/dev/null 2>&1
wine cmd /c exit </dev/null >/dev/null 2>&1 || true
if [ -n "$probe" ]; then
  printf 'pcm.!default {\n  type null\n}\n' >"$work/warm-up.asoundrc"
  ALSA_CONFIG_PATH=/usr/share/alsa/alsa.conf:$work/warm-up.asoundrc \
    wine "$probe" bench 0.2 </dev/null >/dev/null 2>&1 || true
fi
