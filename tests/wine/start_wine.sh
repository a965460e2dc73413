#!/usr/bin/env bash
# Starts the Wine server and Wine's own background programs before the
# cases run, with their output going nowhere. Started by the first case
# instead, they would inherit that case's output pipe and keep ctest
# waiting for it until the last Wine program of the whole run has ended.
wineserver -p30 </dev/null >/dev/null 2>&1 || true
# The cases run without a window manager (in a virtual display or not):
# Wine keeps the windows to itself and draws their frames.
source "$(dirname "$0")/../../scripts/wine-window-look.sh" virtual </dev/null >/dev/null 2>&1
wine cmd /c exit </dev/null >/dev/null 2>&1 || true
