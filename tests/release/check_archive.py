#!/usr/bin/env python3
"""A release archive at work, as a patch maker meets it: unpacked into an
empty folder, its own pakwright makes a patch program of two files there,
with nothing but what the archive holds (form.exe and form.html beside
pakwright), and applies it to a copy of the original, which must then be
the modified file byte for byte. Its xmrender renders the music given.

Besides: one folder in the archive; README.txt with CR LF line ends; the
licences of CLI11 and stb; no path of the machine that built it in any
file; the Linux tools linked statically. With --wine the tools are the
Windows ones, run under Wine.

usage: check_archive.py ARCHIVE [--wine] --version V [--song SONG.xm] [--forbid TEXT]...
"""
import argparse
import os
import random
import shutil
import struct
import subprocess
import sys
import tarfile
import tempfile
import zipfile

failures = []


def expect(holds, what):
    if not holds:
        failures.append(what)
        print(f"FAILED: {what}")


def unpack(archive, into):
    """The archive's one top folder, unpacked into the empty folder into."""
    if archive.endswith(".zip"):
        with zipfile.ZipFile(archive) as packed:
            names = packed.namelist()
            packed.extractall(into)
    else:
        with tarfile.open(archive) as packed:
            names = packed.getnames()
            # Python's own check of the entries, where it has one.
            packed.extractall(into, **({"filter": "data"} if hasattr(tarfile, "data_filter") else {}))
    tops = {name.split("/")[0] for name in names}
    if len(tops) != 1:
        sys.exit(f"FAILED: {archive} holds more than one folder: {sorted(tops)}")
    return os.path.join(into, tops.pop())


def statically_linked(path):
    """An ELF program without an interpreter (PT_INTERP) loads no library."""
    with open(path, "rb") as file:
        elf = file.read()
    if elf[:4] != b"\x7fELF" or elf[4] != 2:
        return False
    (phoff,) = struct.unpack_from("<Q", elf, 0x20)
    phentsize, phnum = struct.unpack_from("<HH", elf, 0x36)
    return all(struct.unpack_from("<I", elf, phoff + i * phentsize)[0] != 3 for i in range(phnum))


def the_pair(folder):
    """game.bin and game-fixed.bin: edits, a fill and growth."""
    rng = random.Random(16)
    original = bytearray(rng.randrange(256) for _ in range(200000))
    modified = bytearray(original)
    for _ in range(300):
        modified[rng.randrange(len(modified))] ^= 0x5A
    modified[5000:9000] = bytes(4000)
    modified += bytes(rng.randrange(256) for _ in range(3000))
    for name, data in (("game.bin", original), ("game-fixed.bin", modified)):
        with open(os.path.join(folder, name), "wb") as file:
            file.write(data)
    return bytes(original), bytes(modified)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("archive")
    parser.add_argument("--wine", action="store_true")
    parser.add_argument("--version", required=True)
    parser.add_argument("--song", default="")
    parser.add_argument("--forbid", action="append", default=[])
    args = parser.parse_args()
    exe = ".exe" if args.wine else ""

    with tempfile.TemporaryDirectory(prefix="form-release-") as scratch:
        unpacked = os.path.join(scratch, "unpacked")
        work = os.path.join(scratch, "work")
        os.mkdir(unpacked)
        os.mkdir(work)
        folder = unpack(args.archive, unpacked)
        name = os.path.basename(args.archive)
        expect(os.path.basename(folder) == name.removesuffix(".zip").removesuffix(".tar.gz"),
               "the folder is named as the archive")

        held = sorted(os.path.relpath(os.path.join(top, name), folder)
                      for top, _, names in os.walk(folder) for name in names)
        for name in (f"pakwright{exe}", f"xmrender{exe}", "form.exe", "form.html", "README.txt",
                     "licences/CLI11.txt", "licences/stb.txt"):
            expect(name in held, f"the archive holds {name}")
        readme = open(os.path.join(folder, "README.txt"), "rb").read()
        expect(readme.count(b"\n") > 10 and readme.count(b"\r\n") == readme.count(b"\n"),
               "README.txt has CR LF line ends")
        expect(b"pakwright make --original game.bin --modified game-fixed.bin --out dist/fix.exe" in readme,
               "README.txt gives the one command")
        for name in held:
            data = open(os.path.join(folder, name), "rb").read()
            for text in args.forbid:
                expect(text.encode() not in data, f"{name} holds no path of the build ({text})")
        if not args.wine:
            for tool in ("pakwright", "xmrender"):
                expect(statically_linked(os.path.join(folder, tool)), f"{tool} is linked statically")

        def run(tool, *arguments):
            command = [os.path.join(folder, tool + exe), *arguments]
            if args.wine:
                command.insert(0, "wine")
            done = subprocess.run(command, cwd=work, capture_output=True, text=True)
            print(f"$ {tool} {' '.join(arguments)}\n{done.stdout}{done.stderr}", end="")
            expect(done.returncode == 0, f"{tool} {' '.join(arguments)} exits with 0, not {done.returncode}")
            return done.stdout

        for tool in ("pakwright", "xmrender"):
            expect(run(tool, "--version") == f"{tool} {args.version}\n", f"{tool} --version says {args.version}")

        # The one command of the README, with the page as well, and the
        # music when there is a song to give it.
        original, modified = the_pair(work)
        music = []
        if args.song:
            shutil.copy(args.song, os.path.join(work, "song.xm"))
            music = ["--music", "song.xm"]
        else:
            print("(no --song: the patch program gets no music)")
        said = run("pakwright", "make", "--original", "game.bin", "--modified", "game-fixed.bin",
                   "--out", "dist/fix.exe", "--html", *music)
        expect(said.startswith("dist/fix.exe: "), "make names the patch program")
        for name in ["fix.exe", "fix.html"] + (["fix.xm"] if music else []):
            expect(os.path.isfile(os.path.join(work, "dist", name)), f"make writes dist/{name}")
        form = open(os.path.join(folder, "form.exe"), "rb").read()
        program = open(os.path.join(work, "dist", "fix.exe"), "rb").read()
        expect(len(program) > len(form) and program.endswith(b"EOF"), "fix.exe is form.exe with the patch behind it")

        shutil.copy(os.path.join(work, "game.bin"), os.path.join(work, "target.bin"))
        run("pakwright", "apply", "dist/fix.exe", "target.bin", "--backup")
        expect(open(os.path.join(work, "target.bin"), "rb").read() == modified, "the patched file is game-fixed.bin")
        expect(open(os.path.join(work, "target.bin_backup"), "rb").read() == original, "the backup is game.bin")

        if args.song:
            run("xmrender", "song.xm", "-o", "song.wav", "--seconds", "1")
            wav = open(os.path.join(work, "song.wav"), "rb").read()
            expect(len(wav) == 44 + 47 * 4096 and wav[:4] == b"RIFF" and any(wav[44:]),
                   "xmrender renders a second of the song: 47 blocks")

    if failures:
        sys.exit(f"{len(failures)} failed in {args.archive}")
    print(f"{os.path.basename(args.archive)}: works")


if __name__ == "__main__":
    main()
