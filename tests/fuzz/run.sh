#!/usr/bin/env bash
# run.sh <build-dir> <seconds>: fuzzes the module loader and player for that
# many seconds from our own seed corpus, after running every shared module
# (../shared/xm/{malformed,songs}, when present) through the harness once.
# Fails on any crash, sanitizer finding, leak or timeout.
set -euo pipefail
build=${1:?usage: run.sh <build-dir> <seconds>}
seconds=${2:?usage: run.sh <build-dir> <seconds>}
repo=$(cd "$(dirname "$0")/../.." && pwd)
fuzz_bin="$build/tests/fuzz"
harness="$fuzz_bin/fuzz_load_render"
work="$fuzz_bin/run"

rm -rf "$work"
mkdir -p "$work/seeds" "$work/corpus" "$work/artifacts"
"$fuzz_bin/fuzz_seeds" "$work/seeds"

shared=()
for folder in malformed songs; do
  dir="$repo/../shared/xm/$folder"
  if [ -d "$dir" ]; then
    while IFS= read -r -d '' file; do shared+=("$file"); done \
      < <(find "$dir" -maxdepth 1 -type f -name '*.xm' -print0 | sort -z)
  fi
done
if [ ${#shared[@]} -gt 0 ]; then
  echo "fuzz: ${#shared[@]} shared modules, once each"
  "$harness" -artifact_prefix="$work/artifacts/" "${shared[@]}" 2>"$work/shared.log" \
    || { tail -n 60 "$work/shared.log"; exit 1; }
else
  echo "fuzz: no shared modules, skipped"
fi

# Up to four worker processes; in fork mode timeouts and running out of
# memory must count as findings too. The slowest legitimate input (64
# channels, one frame per tick) takes about 10 s under the sanitizers, so
# only a unit far slower than that is a hang.
workers=$(nproc)
[ "$workers" -gt 4 ] && workers=4
parallel=()
[ "$workers" -gt 1 ] && parallel=(-fork="$workers" -ignore_crashes=0 -ignore_timeouts=0 -ignore_ooms=0)

echo "fuzz: ${seconds}s, $workers worker(s), from $(ls "$work/seeds" | wc -l) seeds"
"$harness" "${parallel[@]}" -max_total_time="$seconds" -max_len=65536 -timeout=60 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$work/artifacts/" \
  "$work/corpus" "$work/seeds" 2>"$work/fuzz.log" \
  || { tail -n 80 "$work/fuzz.log"; exit 1; }
grep -E '^#[0-9]+' "$work/fuzz.log" | tail -n 1 || true
echo "fuzz: no findings"
