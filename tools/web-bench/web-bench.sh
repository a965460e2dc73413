#!/usr/bin/env bash
# The page's benchmark (web_bench.mjs) on the large patch, and the maker's
# on the 16 MB pair of the diff's benchmark: their inputs are written
# afresh into a temporary folder, the patch program made of the win32
# build's form.exe. Needs the native, web (with maker.html) and win32
# builds, and the browser tests' npm packages (tests/web).
#
#   web-bench.sh [web-bench-inputs] [pakwright] [form.exe]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$here/../.."
inputs="${1:-$root/build/native/tools/web-bench/web-bench-inputs}"
pakwright="${2:-$root/build/native/tools/pakwright/pakwright}"
program="${3:-$root/build/win32/src/window/form.exe}"

folder="$(mktemp -d)"
trap 'rm -rf "$folder"' EXIT
"$inputs" "$folder" >/dev/null
"$pakwright" make --program "$program" --ips "$folder/fix.ips" --out "$folder/fix.exe" >/dev/null
node "$here/web_bench.mjs" "$folder" "$pakwright" "$program"
