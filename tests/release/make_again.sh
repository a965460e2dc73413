#!/usr/bin/env bash
# Makes the release again, from scratch, in another folder, and compares
# its archives byte for byte with the ones given; on a difference, names
# the entries that differ.
#
# usage: make_again.sh SOURCE FOLDER JOBS ARCHIVE...
set -euo pipefail
source=$1 folder=$2 jobs=$3
shift 3
rm -rf "$folder"
cmake -S "$source" -B "$folder" -G Ninja -DFORM_MAKE_RELEASE=ON -DFORM_RELEASE_JOBS="$jobs" >/dev/null
cmake --build "$folder" >"$folder.log" 2>&1 || { tail -40 "$folder.log"; exit 1; }
status=0
for archive in "$@"; do
  again=$folder/$(basename "$archive")
  if cmp -s "$archive" "$again"; then
    echo "$(basename "$archive"): the same bytes ($(stat -c %s "$archive") bytes)"
  else
    echo "$(basename "$archive"): DIFFERENT when made again in $folder"
    python3 "$(dirname "$0")/archive_differences.py" "$archive" "$again" || true
    status=1
  fi
done
# Kept to look into when different; gone when not.
if [ "$status" -eq 0 ]; then rm -rf "$folder" "$folder.log"; fi
exit "$status"
