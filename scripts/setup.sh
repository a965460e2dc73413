#!/usr/bin/env bash
# Installs everything the builds, tools and tests need on Debian 12.
# Safe to run again: apt skips what is already there.
set -euo pipefail

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi

packages=(
  # native build, unit tests, fuzzing
  cmake ninja-build g++ clang libclang-rt-14-dev googletest libgtest-dev python3
  # pakwright's pictures: stb_image, stb_image_resize (and stb_image_write for tests)
  libstb-dev
  # the command lines of pakwright and xmrender
  libcli11-dev
  # form.exe cross build
  g++-mingw-w64-i686-posix binutils-mingw-w64-i686 mingw-w64-i686-dev
  # the real program under Wine, in a virtual display, with captured sound
  wine wine32:i386 fonts-wine xvfb xauth x11-utils imagemagick libasound2-plugins:i386 alsa-utils
  # benchmarks: peers to compare with, never linked
  openmpt123 xmp time
  # the page (browser build) and its tests in two real browsers
  emscripten chromium firefox-esr
)
# The browser tests' driver comes from npm; a machine whose Node.js is not
# Debian's brings its own npm, which Debian's would conflict with.
if ! command -v npm >/dev/null; then packages+=(npm); fi

$sudo dpkg --add-architecture i386
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${packages[@]}"

# playwright-core drives the chromium installed above, puppeteer-core the
# firefox-esr; neither downloads a browser.
(cd "$(dirname "$0")/../tests/web" &&
  PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund)
# fflate, which the web build puts into maker.html to zip the folder to ship.
(cd "$(dirname "$0")/../web/maker" && npm ci --no-audit --no-fund)
