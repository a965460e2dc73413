#!/bin/sh
# Builds pakwright and xmrender from the source beside this script
# (form-@VERSION@.tar), as the release built them: statically linked, with
# the GNU C Library in the folder given (one that holds its libc.a and
# crt1.o), or with the system's when none is. The build goes to
# ./form-tools-build, or to FORM_TOOLS_BUILD.
#
# usage: sh build-tools.sh [GLIBC-FOLDER]
set -eu
source=$(cd "$(dirname "$0")" && pwd)/form-@VERSION@.tar
work=${FORM_TOOLS_BUILD:-$PWD/form-tools-build}
linking=
if [ $# -gt 0 ]; then
  library=$(cd "$1" && pwd)
  # The start files (crt1.o, crti.o) and the libraries of that folder
  # before the system's.
  linking="-B $library -L $library"
fi
rm -rf "$work"
mkdir -p "$work"
tar -xf "$source" -C "$work"
cmake -S "$work/form-@VERSION@" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DFORM_RELEASE=ON \
  -DFORM_WERROR=OFF -DCMAKE_EXE_LINKER_FLAGS="$linking"
cmake --build "$work/build" --target pakwright xmrender
echo "the tools: $work/build/tools/pakwright/pakwright and $work/build/tools/xmrender/xmrender"
