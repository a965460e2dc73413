#!/usr/bin/env bash
# Writes what the tools produce for a fixed set of inputs into a folder, with
# a list of their checksums, so that a change meant to keep behaviour can be
# compared before and after it:
#
#   bash scripts/output-snapshot.sh /tmp/before            # on the old tree
#   bash scripts/output-snapshot.sh /tmp/after /tmp/before # on the new one
#
# The second form takes form.exe and form.html from the first snapshot, so
# that only the tools' own work is compared (a page or program rebuilt from
# changed code differs in its own bytes), and ends with the differences.
# Needs the native build; the win32 and web builds for the make and html
# cases. The songs come from ../shared/xm when it is there.
#
# FORM_SNAPSHOT_WINE=1 takes the win32 build's pakwright.exe and
# xmrender.exe instead, under Wine: their snapshot must be the Linux
# tools' to the byte, messages included (the paths are the ones given).
# FORM_SNAPSHOT_LAYOUT=disjoint makes the diffs in that layout, to compare
# with a snapshot of a tree whose diff knew only it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(mkdir -p "$1" && cd "$1" && pwd)
before=${2:+$(cd "$2" && pwd)}
native=${FORM_NATIVE_BUILD:-$root/build/native}
pakwright=("$native/tools/pakwright/pakwright")
xmrender=("$native/tools/xmrender/xmrender")
if [ -n "${FORM_SNAPSHOT_WINE:-}" ]; then
  win32=${FORM_WIN32_BUILD:-$root/build/win32}
  pushd "$root" >/dev/null
  source scripts/wine-env.sh
  popd >/dev/null
  pakwright=(wine "$win32/tools/pakwright/pakwright.exe")
  xmrender=(wine "$win32/tools/xmrender/xmrender.exe")
fi
shared=$root/../shared/xm
layout=()
[ -n "${FORM_SNAPSHOT_LAYOUT:-}" ] && layout=(--layout "$FORM_SNAPSHOT_LAYOUT")

rm -rf "$out/inputs" "$out/outputs"
mkdir -p "$out/inputs" "$out/outputs"
in=$out/inputs
res=$out/outputs

if [ -n "$before" ]; then
  cp "$before/inputs/form.exe" "$before/inputs/form.html" "$in/" 2>/dev/null || true
else
  cp "$root/build/win32/src/window/form.exe" "$in/" 2>/dev/null || true
  cp "$root/build/web/form.html" "$in/" 2>/dev/null || true
fi
cp "$native/tools/demotune/demotune.xm" "$in/demo.xm"

# Inputs built from a fixed seed: pairs of files with the kinds of edit the
# diff meets, pictures of each format, a text with characters to convert.
python3 - "$in" <<'EOF'
import random, struct, sys, zlib, os
d = sys.argv[1]
rng = random.Random(20261225)
def put(name, data):
    open(os.path.join(d, name), "wb").write(bytes(data))
base = bytearray(rng.randrange(256) for _ in range(300000))
put("a.bin", base)
edits = {
    "scattered": lambda b: [b.__setitem__(rng.randrange(len(b)), rng.randrange(256)) for _ in range(3000)],
    "fills": lambda b: [b.__setitem__(slice(s, s + 2000), bytes([v]) * 2000) for s, v in ((rng.randrange(len(b) - 2000), rng.randrange(256)) for _ in range(20))],
    "cleared": lambda b: [b.__setitem__(slice(s, s + 5000), bytes(5000)) or [b.__setitem__(s + rng.randrange(5000), 7) for _ in range(20)] for s in (rng.randrange(len(b) - 5000) for _ in range(10))],
    "growth": lambda b: b.extend(bytes(40000) + bytes(rng.randrange(256) for _ in range(500))),
}
for name, edit in edits.items():
    b = bytearray(base)
    edit(b)
    put("b-%s.bin" % name, b)
text = ("Caf\u00e9 na\u00efve \u2014 \u20ac5\n" * 40 + "\U0001F600 end\n").encode("utf-8")
put("info.txt", text)
w, h = 200, 150
rows = []
for y in range(h):
    rows.append(b"\0" + bytes(c for x in range(w) for c in ((x * 255) // w, (y * 255) // h, (x ^ y) & 255)))
png = b"\x89PNG\r\n\x1a\n"
def chunk(t, data):
    return struct.pack(">I", len(data)) + t + data + struct.pack(">I", zlib.crc32(t + data) & 0xffffffff)
png += chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
png += chunk(b"IDAT", zlib.compress(b"".join(rows)))
png += chunk(b"IEND", b"")
put("picture.png", png)
tga = struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, 400, 100, 24, 0)
tga += bytes(c for y in range(100) for x in range(400) for c in (x & 255, y * 2, 128))
put("picture.tga", tga)
EOF

cd "$res"
run() {  # name, then the command: its exit code, standard output and error kept
  local name=$1; shift
  set +e
  "$@" >"$name.stdout" 2>"$name.stderr"
  echo $? >"$name.exit"
  set -e
}

for pair in "$in"/b-*.bin; do
  kind=$(basename "$pair" .bin)
  run "diff-$kind" "${pakwright[@]}" diff "${layout[@]}" "$in/a.bin" "$pair" -o "diff-$kind.ips"
  run "inspect-$kind" "${pakwright[@]}" inspect "diff-$kind.ips"
  cp "$in/a.bin" "apply-$kind.bin"
  run "apply-$kind" "${pakwright[@]}" apply "diff-$kind.ips" "apply-$kind.bin"
done
run diff-identical "${pakwright[@]}" diff "${layout[@]}" "$in/a.bin" "$in/a.bin" -o diff-identical.ips
run diff-shorter "${pakwright[@]}" diff "${layout[@]}" "$in/b-growth.bin" "$in/a.bin" -o diff-shorter.ips
run diff-keep-tail "${pakwright[@]}" diff "${layout[@]}" "$in/b-growth.bin" "$in/a.bin" -o diff-keep-tail.ips --keep-tail

if [ -f "$in/form.exe" ]; then
  date='12/25/2026 9:30:00'
  mkdir -p make-plain make-full make-fit make-tga
  run make-plain "${pakwright[@]}" make --program "$in/form.exe" --ips diff-b-scattered.ips --date "$date" \
    --out make-plain/fix.exe
  page=(); [ -f "$in/form.html" ] && page=(--page "$in/form.html")
  run make-full "${pakwright[@]}" make "${layout[@]}" "${page[@]}" --program "$in/form.exe" --original "$in/a.bin" --modified "$in/b-fills.bin" \
    --date "$date" --picture "$in/picture.png" --music "$in/demo.xm" --text "$in/info.txt" \
    --out make-full/fix.exe $([ -f "$in/form.html" ] && echo --html)
  run make-fit "${pakwright[@]}" make --program "$in/form.exe" --ips diff-b-cleared.ips --date "$date" \
    --picture "$in/picture.png" --picture-fit --out make-fit/fix.exe
  run make-tga "${pakwright[@]}" make --program "$in/form.exe" --ips diff-b-growth.ips --date "$date" \
    --picture "$in/picture.tga" --out make-tga/fix.exe
  run inspect-program "${pakwright[@]}" inspect make-full/fix.exe
  run extract "${pakwright[@]}" extract make-full/fix.exe -o extract.ips
  cp "$in/a.bin" apply-program.bin
  run apply-program "${pakwright[@]}" apply make-full/fix.exe apply-program.bin --backup
  if [ -f "$in/form.html" ]; then
    run html "${pakwright[@]}" html make-full/fix.exe -o html.html --page "$in/form.html"
  fi
fi

render() {  # name, module, options
  local name=$1 module=$2; shift 2
  run "render-$name" "${xmrender[@]}" "$module" -o "render-$name.wav" "$@"
}
render demo-30s "$in/demo.xm" --seconds 30
render demo-once "$in/demo.xm" --noloop
if [ -d "$shared" ]; then
  for song in "$shared"/songs/*.xm; do
    name=$(basename "$song" .xm)
    render "$name-30s" "$song" --seconds 30
    render "$name-once" "$song"
  done
  for song in "$shared"/malformed/*; do
    render "malformed-$(basename "$song")" "$song" --seconds 2
  done
fi

# Messages name the folders they were run in; the list compares what is
# written, not where.
find . -type f | sort | while read -r file; do
  case $file in
    *.stdout|*.stderr) sum=$(sed "s#$res#OUT#g; s#$in#IN#g; s#$root#ROOT#g" "$file" | sha256sum) ;;
    *) sum=$(sha256sum <"$file") ;;
  esac
  printf '%s  %s\n' "${sum%% *}" "$file"
done >"$out/sums.txt"
echo "$(wc -l <"$out/sums.txt") outputs in $out/sums.txt"
if [ -n "$before" ]; then
  if diff "$before/sums.txt" "$out/sums.txt"; then echo "identical to $before"; else echo "DIFFERENT from $before"; exit 1; fi
fi
