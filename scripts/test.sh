#!/usr/bin/env bash
# Builds every build and runs every test: native unit tests, the page in two
# browsers, the tests of the real form.exe and the Windows tools under Wine
# in a virtual display, the release's archives, and the fuzz run.
# Exits non-zero on the first failing phase.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

echo "== native build and unit tests"
cmake --preset native >/dev/null
cmake --build --preset native -j "$jobs"
ctest --preset native -j "$jobs"

echo "== win32 build"
root=$PWD
native=$root/build/native
cmake --preset win32 -DFORM_NATIVE_PAKWRIGHT="$native/tools/pakwright/pakwright" \
  -DFORM_NATIVE_XMRENDER="$native/tools/xmrender/xmrender" \
  -DFORM_NATIVE_DEMO_TUNE="$native/tools/demotune/demotune.xm" -DFORM_NATIVE_BUILD="$native" >/dev/null
cmake --build --preset win32 -j "$jobs"

echo "== web build and its tests in chromium and firefox-esr"
# maker.html carries the win32 build's form.exe, handed over by name.
cmake --preset web -DFORM_WIN32_FORM_EXE="$root/build/win32/src/window/form.exe" >/dev/null
cmake --build --preset web -j "$jobs"
# The tests compare the page with the native build's xmrender and pakwright,
# and make their patch programs of the win32 build's form.exe: each is
# handed over by name, as the win32 tests get the native tools.
(cd tests/web &&
  FORM_WEB_PAGE="$root/build/web/form.html" FORM_MAKER_PAGE="$root/build/web/maker.html" FORM_EXE="$root/build/win32/src/window/form.exe" \
  FORM_XMRENDER="$native/tools/xmrender/xmrender" FORM_PAKWRIGHT="$native/tools/pakwright/pakwright" \
  FORM_DEMO_TUNE="$native/tools/demotune/demotune.xm" npm test)

echo "== tests under Wine"
source scripts/wine-env.sh
ctest --preset win32 -j 4

echo "== the release: its archives at work, and made again"
cmake --preset release -DFORM_RELEASE_JOBS="$jobs" \
  -DFORM_RELEASE_TEST_SONG="$native/tools/demotune/demotune.xm" >/dev/null
cmake --build --preset release
ctest --preset release

if [ -d tests/fuzz ]; then
  echo "== fuzzing"
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz -j "$jobs" --target fuzz_targets
  # FORM_FUZZ_SECONDS: the phase's whole fuzzing time, shared by the
  # harnesses; the PE harness starts from the form.exe just built.
  bash tests/fuzz/run.sh build/fuzz "${FORM_FUZZ_SECONDS:-200}" build/win32/src/window/form.exe
fi
echo "== all tests passed"
