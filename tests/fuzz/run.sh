#!/usr/bin/env bash
# run.sh <build-dir> <seconds> [form.exe]: the fuzz phase. <seconds> is the
# whole phase's fuzzing time, shared evenly among the harnesses, which run
# one after another. Each harness first runs once over its seeds (written
# in code by fuzz_<name>_seeds) and its kept regression inputs
# (regressions/<name>/), the module harness over the shared modules
# (../shared/xm/{malformed,songs}, when present) too, and then fuzzes from
# them. form.exe, the win32 build's, seeds the PE harness; without it that
# harness starts from a small image built in code.
# Fails on any crash, sanitizer finding, leak, timeout or running out of
# memory, naming the input it kept.
set -euo pipefail
usage="usage: run.sh <build-dir> <seconds> [form.exe]"
build=${1:?$usage}
seconds=${2:?$usage}
form_exe=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
fuzz_bin="$build/tests/fuzz"
work="$fuzz_bin/run"

harnesses=(load_render patch_flow pe_stamp ips_diff picture)
# The most one input may take, kept inputs and seeds included: a unit this
# slow under the sanitizers is a finding, as a hostile file that costs
# seconds in the tools is a fault. The slowest legitimate inputs take some
# 5 s here (a picture of 33 megapixels in 64 KB of JPEG, the most such a
# file can hold).
unit_seconds=10
share=$((seconds / ${#harnesses[@]}))
[ "$share" -lt 1 ] && share=1

if [ -n "$form_exe" ] && [ ! -f "$form_exe" ]; then
  echo "fuzz: $form_exe is missing" >&2
  exit 1
fi

# Up to four worker processes; in fork mode timeouts and running out of
# memory must count as findings too.
workers=$(nproc)
[ "$workers" -gt 4 ] && workers=4
parallel=()
[ "$workers" -gt 1 ] && parallel=(-fork="$workers" -ignore_crashes=0 -ignore_timeouts=0 -ignore_ooms=0)

rm -rf "$work"

# Runs the harness once over the given files; stops the phase on a finding.
replay() {
  local name=$1 log=$2
  shift 2
  "$fuzz_bin/fuzz_$name" -artifact_prefix="$work/$name/artifacts/" -timeout="$unit_seconds" -rss_limit_mb=2048 \
    "$@" 2>"$log" \
    || { tail -n 60 "$log"; echo "fuzz: $name failed on a kept input (see above)"; exit 1; }
}

for name in "${harnesses[@]}"; do
  dir="$work/$name"
  mkdir -p "$dir/seeds" "$dir/corpus" "$dir/artifacts"
  if [ "$name" = pe_stamp ] && [ -n "$form_exe" ]; then
    "$fuzz_bin/fuzz_${name}_seeds" "$dir/seeds" "$form_exe"
  else
    "$fuzz_bin/fuzz_${name}_seeds" "$dir/seeds"
  fi

  kept=("$dir/seeds")
  [ -d "$here/regressions/$name" ] && kept+=("$here/regressions/$name")
  inputs=()
  while IFS= read -r -d '' file; do inputs+=("$file"); done < <(find "${kept[@]}" -type f -print0 | sort -z)
  # Inputs as long as the longest kept one, so none is cut when mutated.
  max_len=65536
  for file in "${inputs[@]}"; do
    size=$(stat -c %s "$file")
    [ "$size" -gt "$max_len" ] && max_len=$size
  done
  if [ "$name" = load_render ]; then
    for folder in malformed songs; do
      shared="$repo/../shared/xm/$folder"
      [ -d "$shared" ] || continue
      while IFS= read -r -d '' file; do inputs+=("$file"); done \
        < <(find "$shared" -maxdepth 1 -type f -name '*.xm' -print0 | sort -z)
    done
  fi
  echo "fuzz: $name: ${#inputs[@]} kept inputs, once each"
  replay "$name" "$dir/kept.log" "${inputs[@]}"

  echo "fuzz: $name: ${share}s, $workers worker(s)"
  "$fuzz_bin/fuzz_$name" "${parallel[@]}" -max_total_time="$share" -max_len="$max_len" -timeout="$unit_seconds" \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$dir/artifacts/" \
    "$dir/corpus" "${kept[@]}" 2>"$dir/fuzz.log" \
    || { tail -n 80 "$dir/fuzz.log"; echo "fuzz: $name found a fault; its input is in $dir/artifacts/"; exit 1; }
  grep -E '^#[0-9]+' "$dir/fuzz.log" | tail -n 1 || true
  # In fork mode an input that fails only in a fresh process (as when the
  # corpus is merged) leaves its artifact without failing the run.
  found=$(find "$dir/artifacts" -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \))
  if [ -n "$found" ]; then
    echo "fuzz: $name left inputs that fail:"
    echo "$found"
    for file in $found; do "$fuzz_bin/fuzz_$name" "$file" 2>&1 | tail -n 30; done
    exit 1
  fi
done
echo "fuzz: no findings"
