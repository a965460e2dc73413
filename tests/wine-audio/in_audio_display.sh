#!/usr/bin/env bash
# usage: in_audio_display.sh WORK COMMAND...
# Runs the command on the sound tests' own virtual display.
work=$1
shift
DISPLAY=$(cat "$work/display")
export DISPLAY
exec "$@"
