#!/usr/bin/env python3
"""Puts the page together: form.html with its styles, scripts and the
program's WebAssembly inlined, so that the one file works when opened from
disk and asks nothing of the network. Prints the page's size."""

import argparse
import base64
import os
import sys

# The page without a payload should stay small enough to mail around.
SIZE_GOAL = 512 * 1024

# The page's script, in this order, runs as one function of its own; the
# audio worklet's and the worker's are scripts of their own.
SCRIPT_PARTS = ["form_wasm.js", "page_bytes.js", "page_program.js", "form1_page.js",
                "program_session.js", "patched_copy.js", "page_inputs.js", "music_output.js",
                "render_song.js", "page_main.js"]
WORKLET_PARTS = ["form_wasm.js", "music_worklet.js"]
WORKER_PARTS = ["form_wasm.js", "program_worker.js"]


def read_text(folder, name):
    with open(os.path.join(folder, name), encoding="utf-8") as f:
        return f.read()


def script_body(folder, names):
    body = "\n".join(read_text(folder, name) for name in names)
    # Inside a script element the first "</script" ends it, whatever follows.
    if "</script" in body.lower():
        sys.exit(f"make_page: {', '.join(names)} must not hold '</script'")
    return body


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--source-dir", required=True)
    parser.add_argument("--wasm", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()

    folder = args.source_dir
    with open(args.wasm, "rb") as f:
        wasm = base64.b64encode(f.read()).decode("ascii")
    replacements = {
        "<!--@style-->": "<style>\n" + read_text(folder, "form.css") + "</style>",
        "<!--@worklet-->": '<script type="text/plain" id="music-worklet-source">\n'
        + script_body(folder, WORKLET_PARTS) + "</script>",
        "<!--@worker-->": '<script type="text/plain" id="program-worker-source">\n'
        + script_body(folder, WORKER_PARTS) + "</script>",
        "<!--@wasm-->": '<script type="application/octet-stream" id="form-wasm">'
        + wasm + "</script>",
        "<!--@script-->": "<script>\n(() => {\n'use strict';\n" + script_body(folder, SCRIPT_PARTS)
        + "})();\n</script>",
    }
    page = read_text(folder, "form.html")
    for marker, part in replacements.items():
        if page.count(marker) != 1:
            sys.exit(f"make_page: form.html must hold {marker} exactly once")
        page = page.replace(marker, part)

    data = page.encode("utf-8")
    temporary = args.out + ".part"
    with open(temporary, "wb") as f:
        f.write(data)
    os.replace(temporary, args.out)
    verdict = "within" if len(data) <= SIZE_GOAL else "ABOVE"
    print(f"form.html: {len(data)} bytes ({len(data) / 1024:.1f} KiB, {verdict} the goal of "
          f"{SIZE_GOAL // 1024} KiB)")


if __name__ == "__main__":
    main()
