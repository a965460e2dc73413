#!/usr/bin/env python3
"""Puts the page together: form.html with its styles, scripts and the
program's WebAssembly inlined, so that the one file works when opened from
disk and asks nothing of the network. Form1's controls, their places and
the names and numbers the script shares with the program come from the
facts page_facts wrote from the program's code. Prints the page's size."""

import argparse
import base64
import html
import json
import os
import sys

# The page without a payload should stay small enough to mail around.
SIZE_GOAL = 512 * 1024

# The page's script, in this order, runs as one function of its own; the
# audio worklet's and the worker's are scripts of their own.
SCRIPT_PARTS = ["form_wasm.js", "page_bytes.js", "page_vocabulary.js", "page_program.js", "form1_page.js",
                "program_session.js", "patched_copy.js", "page_inputs.js", "music_output.js",
                "render_song.js", "page_main.js"]
WORKLET_PARTS = ["form_wasm.js", "music_worklet.js"]
WORKER_PARTS = ["form_wasm.js", "program_worker.js"]

# What the page's script takes of the facts; the rest builds the page.
SCRIPT_FACTS = ["pageEvents", "windowOperations", "waitingStatus", "sideFiles", "picture", "music"]


def read_text(folder, name):
    with open(os.path.join(folder, name), encoding="utf-8") as f:
        return f.read()


def checked_script(body, what):
    # Inside a script element the first "</script" ends it, whatever follows.
    if "</script" in body.lower():
        sys.exit(f"make_page: {what} must not hold '</script'")
    return body


def script_body(folder, names, prelude=""):
    return checked_script(prelude + "\n".join(read_text(folder, name) for name in names), ", ".join(names))


def pixels(value):
    return f"{value}px"


def styles(facts):
    """Form1's client area and every control at its place, as the program
    lays them out; the look is form.css's."""
    form1 = facts["form1"]
    font = form1["controlFont"]
    rules = [":root {\n"
             f"  --form1-client-width: {pixels(form1['clientWidth'])};\n"
             f"  --form1-client-height: {pixels(form1['clientHeight'])};\n"
             f"  --control-font-size: {pixels(font['cellHeight'])};\n"
             f"  --control-font-name: \"{font['name']}\";\n"
             "}\n"]
    for control in facts["controls"]:
        place = control["place"]
        declarations = [f"left: {pixels(place['left'])}", f"top: {pixels(place['top'])}",
                        f"width: {pixels(place['width'])}", f"height: {pixels(place['height'])}"]
        # A stand-in's one line sits in the middle of the control's place.
        if control["page"]["standIn"] is not None:
            declarations.append(f"line-height: {pixels(place['height'])}")
        rules.append(f"#{control['page']['id']} {{ {'; '.join(declarations)}; }}\n")
    return "".join(rules)


def element(tag, attributes, content=None):
    """An element with its attributes in order; True stands alone."""
    text = "".join(f" {name}" if value is True else f' {name}="{html.escape(str(value))}"'
                   for name, value in attributes.items() if value is not None and value is not False)
    return f"<{tag}{text}>" + ("" if content is None else f"{content}</{tag}>")


def control_markup(control, picture):
    """The element of one of Form1's controls. The texts of a static text and
    a memo are the program's to set; a button shows its own."""
    page = control["page"]
    common = {"id": page["id"], "role": page["role"], "aria-label": page["label"]}
    if page["standIn"] is not None:
        return element("p", {"class": "stand-in", **common}, html.escape(page["standIn"]))
    kind = control["kind"]
    if kind == "PushButton":
        return element("button", {"type": "button", "class": "button", **common}, html.escape(control["text"]))
    if kind == "StaticText":
        # The status line is told as it changes.
        live = "polite" if page["role"] == "status" else None
        return element("p", {"class": "label", **common, "aria-live": live}, "")
    if kind == "Memo":
        return element("textarea", {"class": "memo", **common, "readonly": True}, "")
    if kind == "Picture":
        canvas = element("canvas", {"id": "picture", "width": picture["width"], "height": picture["height"]}, "")
        return element("div", {"class": "picture-box", **common}, canvas)
    sys.exit(f"make_page: the page has no {kind}; give {control['name']} a stand-in")


def controls_markup(facts):
    # In reading order, top to bottom and left to right, for the keyboard and
    # for screen readers.
    controls = sorted(facts["controls"], key=lambda control: (control["place"]["top"], control["place"]["left"]))
    return "\n      ".join(control_markup(control, facts["picture"]) for control in controls)


def script_prelude(facts):
    shared = {name: facts[name] for name in SCRIPT_FACTS}
    return ("// Taken from the program's code by the web build (page_facts.cpp).\n"
            f"const pageFacts = {json.dumps(shared, separators=(',', ':'))};\n")


def filled(text, replacements, who):
    """text with each marker replaced by its part; each must stand once."""
    for marker, part in replacements.items():
        if text.count(marker) != 1:
            sys.exit(f"{who} must hold {marker} exactly once")
        text = text.replace(marker, part)
    return text


def write_whole(path, data):
    """Writes data to path through a temporary beside it, so that a build
    cut short leaves no half page under the page's name."""
    temporary = path + ".part"
    with open(temporary, "wb") as f:
        f.write(data)
    os.replace(temporary, path)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--source-dir", required=True)
    parser.add_argument("--facts", required=True)
    parser.add_argument("--wasm", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()

    folder = args.source_dir
    with open(args.facts, encoding="utf-8") as f:
        facts = json.load(f)
    with open(args.wasm, "rb") as f:
        wasm = base64.b64encode(f.read()).decode("ascii")
    replacements = {
        "<!--@style-->": "<style>\n" + styles(facts) + read_text(folder, "form.css") + "</style>",
        "<!--@form1-controls-->": controls_markup(facts),
        "<!--@worklet-->": '<script type="text/plain" id="music-worklet-source">\n'
        + script_body(folder, WORKLET_PARTS) + "</script>",
        "<!--@worker-->": '<script type="text/plain" id="program-worker-source">\n'
        + script_body(folder, WORKER_PARTS) + "</script>",
        "<!--@wasm-->": '<script type="application/octet-stream" id="form-wasm">'
        + wasm + "</script>",
        "<!--@script-->": "<script>\n(() => {\n'use strict';\n"
        + script_body(folder, SCRIPT_PARTS, script_prelude(facts)) + "})();\n</script>",
    }
    data = filled(read_text(folder, "form.html"), replacements, "make_page: form.html").encode("utf-8")
    write_whole(args.out, data)
    verdict = "within" if len(data) <= SIZE_GOAL else "ABOVE"
    print(f"form.html: {len(data)} bytes ({len(data) / 1024:.1f} KiB, {verdict} the goal of "
          f"{SIZE_GOAL // 1024} KiB)")


if __name__ == "__main__":
    main()
