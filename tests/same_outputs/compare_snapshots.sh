#!/usr/bin/env bash
# The output snapshot of the native build's tools, then that of the win32
# build's under Wine compared with it (scripts/output-snapshot.sh).
#
# usage: compare_snapshots.sh NATIVE_BUILD WIN32_BUILD FOLDER
set -euo pipefail
native=$1 win32=$2 folder=$3
if [ -z "$native" ]; then
  echo "needs FORM_NATIVE_BUILD, the native build"
  exit 77
fi
snapshot=$(dirname "$0")/../../scripts/output-snapshot.sh
rm -rf "$folder"
FORM_NATIVE_BUILD=$native bash "$snapshot" "$folder/linux"
FORM_NATIVE_BUILD=$native FORM_SNAPSHOT_WINE=1 FORM_WIN32_BUILD=$win32 bash "$snapshot" "$folder/windows" "$folder/linux"
