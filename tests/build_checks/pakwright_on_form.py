#!/usr/bin/env python3
"""pakwright against the real form.exe: stamps a date and a picture, appends
a patch, and checks that exactly those bytes changed and that the patch
program's payload is where the program will look for it.

usage: pakwright_on_form.py FORM_EXE WORK_FOLDER [PAKWRIGHT]
PAKWRIGHT is the native build's; without it, or when it has not been
built, the check exits 77 (skipped).
"""
import os
import shutil
import struct
import subprocess
import sys

SKIPPED = 77
WIDTH, HEIGHT = 318, 224
ROW = (WIDTH * 3 + 3) // 4 * 4
DATE = "02/29/2024 13:05:09"


def bmp(width, height, seed):
    row = (width * 3 + 3) // 4 * 4
    pixels = bytearray()
    for y in range(abs(height)):
        line = bytearray(1 + (x * 7 + y * 3 + seed) % 255 for x in range(width * 3))
        pixels += line + bytes(row - len(line))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return header + info + bytes(pixels)


def ips():
    records = struct.pack(">3sH", (0x10).to_bytes(3, "big"), 3) + b"abc"
    records += struct.pack(">3sHHB", (0x20).to_bytes(3, "big"), 0, 5, 0xEE)
    return b"PATCH" + records + b"EOF"


def run(pakwright, *arguments):
    return subprocess.run([pakwright, *arguments], capture_output=True, text=True)


def check(condition, message):
    if not condition:
        print("FAILED:", message)
        sys.exit(1)


def main(form_exe, folder, pakwright=None):
    if pakwright is None:
        print("skipped: no native pakwright given (FORM_NATIVE_PAKWRIGHT)")
        return SKIPPED
    if not os.path.isfile(pakwright):
        print(f"skipped: {pakwright} is not built (build the native preset first)")
        return SKIPPED
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    picture = bmp(WIDTH, HEIGHT, 5)
    patch = ips()
    paths = {name: os.path.join(folder, name) for name in ("art.bmp", "fix.ips", "fix.exe", "notes.txt", "no.exe")}
    with open(paths["art.bmp"], "wb") as f:
        f.write(picture)
    with open(paths["fix.ips"], "wb") as f:
        f.write(patch)
    with open(paths["notes.txt"], "wb") as f:
        f.write(b"not a picture\n")
    with open(form_exe, "rb") as f:
        program = f.read()

    made = run(pakwright, "make", "--program", form_exe, "--ips", paths["fix.ips"], "--out", paths["fix.exe"],
               "--date", DATE, "--picture", paths["art.bmp"])
    check(made.returncode == 0, f"make failed: {made.stderr}")
    with open(paths["fix.exe"], "rb") as f:
        result = f.read()

    # Image, padding up to four zero bytes, then the patch.
    check(result.endswith(patch), "the patch is not at the end")
    image = result[: len(result) - len(patch)]
    check(image.endswith(bytes(4)), "the image does not end in four zero bytes")
    check(result.find(bytes(4) + b"PATCH") == len(image) - 4, "the first signature is not the payload's")
    check(len(image) - len(program) <= 4 and image[len(program):] == bytes(len(image) - len(program)),
          "more than zero padding was added to the image")

    # The picture's pixels, behind a 318 x 224 24-bit bottom-up info header.
    pixels = picture[54:]
    at = image.find(pixels)
    check(at >= 40, "the picture's pixels are not in the program")
    size, width, height, planes, bits, compression = struct.unpack("<IiiHHI", image[at - 40 : at - 20])
    check((size, width, height, planes, bits, compression) == (40, WIDTH, HEIGHT, 1, 24, 0),
          f"the bitmap header reads {(size, width, height, planes, bits, compression)}")

    # The date: text, three spaces, zeros up to 32 bytes.
    stamp = (DATE + "   ").encode().ljust(32, b"\0")
    date_at = image.find(stamp)
    check(date_at >= 0, "the date resource is not in the program")

    # Nothing else changed.
    changed = [i for i in range(len(program)) if program[i] != image[i]]
    outside = [i for i in changed if not (at <= i < at + len(pixels) or date_at <= i < date_at + 32)]
    check(not outside, f"{len(outside)} bytes changed outside the date and the picture, first at {outside[:1]}")

    listed = run(pakwright, "inspect", paths["fix.exe"])
    check(listed.returncode == 0, f"inspect failed: {listed.stderr}")
    check(f"creation date: {DATE}\n" in listed.stdout, f"inspect shows no date:\n{listed.stdout}")
    check("     1      10          12      3  data\n" in listed.stdout, f"inspect lists:\n{listed.stdout}")
    check("     2      20          24      5  run of EE\n" in listed.stdout, f"inspect lists:\n{listed.stdout}")

    refused = run(pakwright, "make", "--program", form_exe, "--ips", paths["fix.ips"], "--out", paths["no.exe"],
                  "--picture", paths["notes.txt"])
    check(refused.returncode == 1 and "is not a picture" in refused.stderr, f"a text for a picture: {refused.stderr}")
    check(not os.path.exists(paths["no.exe"]), "a refused make wrote its output")
    print("pakwright stamped the date and the picture and appended the patch; nothing else changed")
    return 0


if __name__ == "__main__":
    if len(sys.argv) not in (3, 4):
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    sys.exit(main(*sys.argv[1:]))
