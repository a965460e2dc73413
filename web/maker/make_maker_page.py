#!/usr/bin/env python3
"""Puts the maker's page together: maker.html with pakwright's core as
WebAssembly for its worker, form.exe and form.html to make the outputs of,
and the preview's window as form.html draws it: Form1's markup, the note
box and the Content-Security-Policy are taken from form.html's source, the
controls, styles and script modules from make_page.py and web/, so that
the two pages share one window layer. fflate (npm) zips the folder to ship;
it goes in with its licence. Prints the page's size."""

import argparse
import base64
import json
import os
import re
import sys

# maker.html carries form.exe and form.html in base64; it should stay small
# enough to open and to mail around.
SIZE_GOAL = 3 * 1024 * 1024

# The page's script: form.html's window layer (all of its script but its
# start, page_main.js), then the maker's own parts.
WINDOW_START = "page_main.js"
MAKER_PARTS = ["maker_session.js", "maker_work.js", "maker_downloads.js", "maker_inputs.js", "maker_preview.js",
               "maker_main.js"]


def window_module(window_dir):
    sys.path.insert(0, window_dir)
    import make_page
    return make_page


def element_of(source, id_):
    """The element of source with this id, to its matching end tag."""
    starts = list(re.finditer(rf'<(\w+)\b[^>]*\bid="{id_}"', source))
    if len(starts) != 1:
        sys.exit(f"make_maker_page: form.html must hold the element #{id_} exactly once")
    begin, tag, what = starts[0].start(), starts[0].group(1), f"#{id_}"
    depth = 0
    for match in re.finditer(rf"<{tag}\b|</{tag}>", source[begin:]):
        depth += -1 if match.group(0).startswith("</") else 1
        if depth == 0:
            return source[begin:begin + match.end()]
    sys.exit(f"make_maker_page: {what} in form.html has no end")


def script_data(id_, data):
    return f'<script type="application/octet-stream" id="{id_}">' + base64.b64encode(data).decode("ascii") + "</script>"


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def fflate_script(folder):
    """fflate as its package ships it, its licence in a comment before it."""
    with open(os.path.join(folder, "LICENSE"), encoding="utf-8") as f:
        licence = f.read().replace("*/", "* /")
    with open(os.path.join(folder, "package.json"), encoding="utf-8") as f:
        version = re.search(r'"version"\s*:\s*"([^"]+)"', f.read()).group(1)
    with open(os.path.join(folder, "umd", "index.js"), encoding="utf-8") as f:
        code = f.read()
    return f"/* fflate {version}, from npm: zips the folder to ship.\n\n{licence}*/\n{code}\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    for option in ["--source-dir", "--window-dir", "--facts", "--form-wasm", "--maker-wasm", "--form-exe",
                   "--form-page", "--fflate", "--out"]:
        parser.add_argument(option, required=True)
    args = parser.parse_args()
    if not os.path.isfile(args.form_exe):
        sys.exit(f"make_maker_page: {args.form_exe} is missing: build the win32 preset first "
                 "(maker.html carries its form.exe)")

    page = window_module(args.window_dir)
    with open(args.facts, encoding="utf-8") as f:
        facts = json.load(f)
    folder = args.source_dir
    window_source = page.read_text(args.window_dir, "form.html")
    # Form1's window, the note box, the music's button and words, and the
    # line that offers the preview's patched copy.
    form1 = element_of(window_source, "form1").replace("<!--@form1-controls-->", page.controls_markup(facts))
    note = element_of(window_source, "note")
    music = element_of(window_source, "music-button") + "\n" + element_of(window_source, "music-words")
    download = element_of(window_source, "download")
    csp = re.search(r'<meta http-equiv="Content-Security-Policy"[^>]*>', window_source)
    if csp is None:
        sys.exit("make_maker_page: form.html has no Content-Security-Policy to take")

    worker_body = page.checked_script(fflate_script(args.fflate), "fflate") + page.script_body(
        args.window_dir, ["form_wasm.js"]) + "\n" + page.script_body(folder, ["maker_worker.js"])
    script = (page.script_prelude(facts) + page.script_body(args.window_dir, [part for part in page.SCRIPT_PARTS if part != WINDOW_START]) + "\n"
              + page.script_body(folder, MAKER_PARTS))
    replacements = {
        "<!--@csp-->": "<!-- Everything the page needs is inside it: no request leaves the machine. -->\n"
        + csp.group(0),
        "<!--@style-->": "<style>\n" + page.styles(facts) + page.read_text(args.window_dir, "form.css")
        + page.read_text(folder, "maker.css") + "</style>",
        "<!--@form1-->": form1,
        "<!--@note-->": note,
        "<!--@music-->": music,
        "<!--@download-->": download,
        "<!--@carried-->": script_data("maker-form-exe", read_bytes(args.form_exe)) + "\n"
        + script_data("maker-form-page", read_bytes(args.form_page)),
        "<!--@worklet-->": '<script type="text/plain" id="music-worklet-source">\n'
        + page.script_body(args.window_dir, page.WORKLET_PARTS) + "</script>",
        "<!--@worker-->": '<script type="text/plain" id="program-worker-source">\n'
        + page.script_body(args.window_dir, page.WORKER_PARTS) + "</script>",
        "<!--@maker-worker-->": '<script type="text/plain" id="maker-worker-source">\n' + worker_body + "</script>",
        "<!--@wasm-->": script_data("form-wasm", read_bytes(args.form_wasm)) + "\n"
        + script_data("maker-wasm", read_bytes(args.maker_wasm)),
        "<!--@script-->": "<script>\n(() => {\n'use strict';\n" + script + "})();\n</script>",
    }
    data = page.filled(page.read_text(folder, "maker.html"), replacements, "make_maker_page: maker.html").encode("utf-8")
    page.write_whole(args.out, data)
    verdict = "within" if len(data) <= SIZE_GOAL else "ABOVE"
    print(f"maker.html: {len(data)} bytes ({len(data) / 1024 / 1024:.2f} MiB, {verdict} the goal of "
          f"{SIZE_GOAL // 1024 // 1024} MiB)")


if __name__ == "__main__":
    main()
