#!/usr/bin/env bash
# usage: setup_audio_prefix.sh PREFIX
# A Wine prefix of its own for the sound tests, with Wine's ALSA driver as
# its audio driver, so that each test can send the program's sound to a file
# through the ALSA configuration it is given. Its Wine server and background
# programs are started here, with their output going nowhere, for the same
# reason as in the prefix of the window tests.
set -euo pipefail
export WINEPREFIX=$1
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  wineboot -i </dev/null >/dev/null 2>&1 || true
  wineserver -w || true
fi
wineserver -p30 </dev/null >/dev/null 2>&1 || true
wine reg add 'HKCU\Software\Wine\Drivers' /v Audio /d alsa /f </dev/null >/dev/null 2>&1
wine cmd /c exit </dev/null >/dev/null 2>&1 || true
