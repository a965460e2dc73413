#!/usr/bin/env bash
# usage: run_music_case.sh DRIVER CASE FORM.EXE WORK [XMRENDER DEMOTUNE.XM]
# Runs one music case of the driver against form.exe, playing the demo tune
# of the native build. For the case that plays, the captured sound is then
# compared with what xmrender makes of the same module. Exit code 77 (a
# skip) without the native build's xmrender and demo tune.
set -euo pipefail
driver=$1 case=$2 form=$3 work=$4 xmrender=${5:-} module=${6:-}
if [ -z "$module" ] || [ ! -f "$module" ] || [ -z "$xmrender" ] || [ ! -x "$xmrender" ]; then
  echo "SKIP: needs the native build's xmrender and demo tune (FORM_NATIVE_XMRENDER, FORM_NATIVE_DEMO_TUNE)"
  exit 77
fi
export FORM_MODULE=$module
wine "$driver" "$case" "$form" "$work"
if [ "$case" = music-plays ]; then
  reference=$work/$case.wav
  "$xmrender" "$module" -o "$reference" --seconds 120 >/dev/null
  python3 "$(dirname "$0")/compare_capture.py" "$FORM_CAPTURE" "$reference"
fi
