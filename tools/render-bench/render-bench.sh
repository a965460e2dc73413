#!/usr/bin/env bash
# Render speed of xmrender beside two other module players, from one run on
# the same files: seconds of audio per second of CPU (user + system time of
# the whole process). Every player renders each song once to its end. An
# untimed run into a pipe counts the bytes each one writes, which gives the
# audio length; the timed runs write to /dev/null, so that no pipe's cost is
# measured.
#
#   tools/render-bench/render-bench.sh [xmrender] [songs folder]
#
# Defaults: build/native/tools/xmrender/xmrender and ../shared/xm/songs.
# BENCH_REPEAT=n runs every render n times (default 3) to steady the figures.
# openmpt123 and xmp are peers to compare with (installed by
# scripts/setup.sh); a missing one is left out of the table.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
xmrender=${1:-$root/build/native/tools/xmrender/xmrender}
songs=${2:-$root/../shared/xm/songs}
repeat=${BENCH_REPEAT:-3}

[[ -x $xmrender ]] || { echo "render-bench: no xmrender at $xmrender (build the native preset)" >&2; exit 2; }
[[ -d $songs ]] || { echo "render-bench: no songs folder at $songs" >&2; exit 2; }
[[ -x /usr/bin/time ]] || { echo "render-bench: needs GNU time (/usr/bin/time)" >&2; exit 2; }

timing=$(mktemp)
trap 'rm -f "$timing"' EXIT

# audio_seconds RATE HEADER COMMAND...: the audio length the command writes;
# HEADER is its count of non-audio bytes.
audio_seconds() {
  local rate=$1 header=$2
  shift 2
  local bytes
  bytes=$( { "$@" 2>/dev/null || true; } | wc -c)
  awk -v b="$bytes" -v r="$rate" -v h="$header" 'BEGIN { printf "%.6f\n", (b - h) / (4 * r) }'
}

# cpu_seconds COMMAND...: user + system time of one run.
cpu_seconds() {
  /usr/bin/time -f "%U %S" -o "$timing" "$@" >/dev/null 2>&1 || true
  awk '{ printf "%.2f\n", $1 + $2 }' "$timing"
}

players=(xmrender)
command -v openmpt123 >/dev/null && players+=(openmpt123)
command -v xmp >/dev/null && players+=(xmp)

# run_player MODE PLAYER SONG, MODE audio or cpu.
run_player() {
  local mode=$1 player=$2 song=$3
  local -a command rate_header
  case $player in
    xmrender) rate_header=(48000 44) command=("$xmrender" "$song" -o -) ;;
    openmpt123)
      rate_header=(48000 0)
      command=(openmpt123 --batch --stdout --no-float --filter 2 --dither 0 "$song") ;;
    xmp) rate_header=(44100 0) command=(xmp -c -i linear "$song") ;;
  esac
  if [[ $mode == audio ]]; then
    audio_seconds "${rate_header[@]}" "${command[@]}"
  else
    cpu_seconds "${command[@]}"
  fi
}

declare -A audio_total cpu_total
for p in "${players[@]}"; do audio_total[$p]=0; cpu_total[$p]=0; done

printf '%-28s' "song"
for p in "${players[@]}"; do printf ' %24s' "$p (audio s / cpu s)"; done
printf '\n'
for song in "$songs"/*.xm; do
  name=$(basename "$song")
  if ! "$xmrender" --info "$song" >/dev/null 2>&1; then
    printf '%-28s  (xmrender refuses it: left out)\n' "$name"
    continue
  fi
  printf '%-28s' "$name"
  for p in "${players[@]}"; do
    one=$(run_player audio "$p" "$song")
    audio=$(awk -v a="$one" -v n="$repeat" 'BEGIN { print a * n }')
    cpu=0
    for ((i = 0; i < repeat; i++)); do
      c=$(run_player cpu "$p" "$song")
      cpu=$(awk -v x="$cpu" -v y="$c" 'BEGIN { print x + y }')
    done
    audio_total[$p]=$(awk -v x="${audio_total[$p]}" -v y="$audio" 'BEGIN { print x + y }')
    cpu_total[$p]=$(awk -v x="${cpu_total[$p]}" -v y="$cpu" 'BEGIN { print x + y }')
    printf ' %11.1f / %-10.2f' "$(awk -v a="$audio" -v n="$repeat" 'BEGIN { print a / n }')" \
      "$(awk -v c="$cpu" -v n="$repeat" 'BEGIN { print c / n }')"
  done
  printf '\n'
done

printf '\nRender speed over all songs (seconds of audio per second of CPU, %d runs each):\n' "$repeat"
best_peer=0 best_name=""
for p in "${players[@]}"; do
  speed=$(awk -v a="${audio_total[$p]}" -v c="${cpu_total[$p]}" 'BEGIN { if (c > 0) printf "%.0f", a / c; else print "inf" }')
  printf '  %-12s %8s x real time\n' "$p" "$speed"
  if [[ $p != xmrender && $speed != inf ]] && ((speed > best_peer)); then best_peer=$speed best_name=$p; fi
  [[ $p == xmrender ]] && ours=$speed
done
if ((best_peer > 0)) && [[ $ours != inf ]]; then
  awk -v o="$ours" -v b="$best_peer" -v n="$best_name" \
    'BEGIN { printf "xmrender is %.2fx the faster peer (%s); the goal is 2x\n", o / b, n }'
fi
