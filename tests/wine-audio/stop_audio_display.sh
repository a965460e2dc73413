#!/usr/bin/env bash
# usage: stop_audio_display.sh PREFIX WORK
# Ends the sound tests' Wine server and then their virtual display.
export WINEPREFIX=$1
work=$2
wineserver -k 2>/dev/null || true
if [ -f "$work/xvfb.pid" ]; then
  kill "$(cat "$work/xvfb.pid")" 2>/dev/null || true
  rm -f "$work/xvfb.pid" "$work/display"
fi
