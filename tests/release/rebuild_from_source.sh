#!/usr/bin/env bash
# The Linux archive's own way to relink its tools with another build of
# the C library, as its README gives it: source/build-tools.sh, run on the
# source beside it and given a folder of the library (here the system's
# own), must build the very tools the archive holds, byte for byte, which
# shows the source is theirs and complete.
#
# usage: rebuild_from_source.sh ARCHIVE.tar.gz JOBS
set -euo pipefail
archive=$1 jobs=$2
scratch=$(mktemp -d "${TMPDIR:-/tmp}/form-rebuild-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
tar -xzf "$archive" -C "$scratch"
folder=$(echo "$scratch"/form-*-linux-x86_64)
library=$(dirname "$(g++ -print-file-name=libc.a)")
cd "$scratch"
if ! CMAKE_BUILD_PARALLEL_LEVEL=$jobs FORM_TOOLS_BUILD="$scratch/build" sh "$folder/source/build-tools.sh" "$library" \
  >"$scratch/build.log" 2>&1; then
  tail -40 "$scratch/build.log"
  exit 1
fi
status=0
for tool in pakwright xmrender; do
  built=$(find "$scratch/build/build/tools" -name "$tool" -type f -perm -u+x | head -1)
  if cmp -s "$built" "$folder/$tool"; then
    echo "$tool: built again from source/, linked with $library: the archive's bytes"
  else
    echo "FAILED: $tool built again from source/ differs from the archive's"
    status=1
  fi
done
exit "$status"
