#!/usr/bin/env python3
"""Makes the release's two archives from what the release's builds made.

Each archive holds one folder, form-VERSION-windows/ or
form-VERSION-linux-x86_64/, with the system's tools, the files both share
(form.exe, form.html), README.txt and licences/NAME.txt. The bytes depend
only on the files and the date given: the entries come in the order of
their names, every time is the date, owners and permissions are fixed,
and the text files have CR LF line ends.

usage: make_archives.py --version V --date EPOCH --readme README.txt
           [--both NAME=FILE]... [--licence NAME=FILE]... [--linux-licence NAME=FILE]...
           --windows ARCHIVE.zip NAME=FILE... --linux ARCHIVE.tar.gz NAME=FILE...
"""
import argparse
import gzip
import io
import os
import tarfile
import time
import zipfile


def pairs(words):
    result = {}
    for word in words:
        name, _, path = word.partition("=")
        if not path:
            raise SystemExit(f"make_archives.py: {word!r} is not NAME=FILE")
        result[name] = path
    return result


def read(path):
    with open(path, "rb") as file:
        return file.read()


def crlf(text):
    if b"\r" in text:
        raise SystemExit("make_archives.py: a text to be given CR LF line ends has CR already")
    return text.replace(b"\n", b"\r\n")


def contents(args, tools, licences, version):
    """The archive's files: {path inside the folder: (bytes, executable)}."""
    files = {name: (read(path), True) for name, path in tools.items()}
    files.update({name: (read(path), False) for name, path in pairs(args.both or []).items()})
    readme = read(args.readme).replace(b"@VERSION@", version.encode("ascii"))
    files["README.txt"] = (crlf(readme), False)
    for name, path in pairs(licences).items():
        files[f"licences/{name}.txt"] = (crlf(read(path)), False)
    return files


def entries(folder, files):
    """Folders and files in the order of their paths, folders before what they hold."""
    paths = set()
    for name in files:
        parts = name.split("/")
        for depth in range(len(parts)):
            paths.add("/".join(parts[:depth]) + ("/" if depth else ""))
    ordered = []
    for path in sorted(paths | set(files)):
        full = folder + "/" + path if path else folder + "/"
        ordered.append((full, files.get(path)))
    return ordered


def write_zip(folder, files, date):
    stamp = time.gmtime(date)[:6]
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w") as archive:
        for name, file in entries(folder, files):
            info = zipfile.ZipInfo(name, date_time=stamp)
            info.create_system = 3  # Unix: the permissions below apply where they mean anything
            if file is None:
                info.external_attr = (0o40755 << 16) | 0x10
                archive.writestr(info, b"")
            else:
                data, executable = file
                info.external_attr = (0o100755 if executable else 0o100644) << 16
                info.compress_type = zipfile.ZIP_DEFLATED
                archive.writestr(info, data, compresslevel=9)
    return buffer.getvalue()


def write_tar_gz(folder, files, date):
    buffer = io.BytesIO()
    # No name and the fixed date in the gzip header.
    with gzip.GzipFile(filename="", mode="wb", fileobj=buffer, mtime=date, compresslevel=9) as packed:
        with tarfile.open(fileobj=packed, mode="w", format=tarfile.USTAR_FORMAT) as archive:
            for name, file in entries(folder, files):
                info = tarfile.TarInfo(name.rstrip("/"))
                info.mtime = date
                info.uid = info.gid = 0
                info.uname = info.gname = "root"
                if file is None:
                    info.type = tarfile.DIRTYPE
                    info.mode = 0o755
                    archive.addfile(info)
                else:
                    data, executable = file
                    info.mode = 0o755 if executable else 0o644
                    info.size = len(data)
                    archive.addfile(info, io.BytesIO(data))
    return buffer.getvalue()


def put(target, data):
    """The archive whole or not at all."""
    temporary = target + ".part"
    with open(temporary, "wb") as file:
        file.write(data)
    os.replace(temporary, target)
    print(f"{os.path.basename(target)}: {len(data)} bytes")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--version", required=True)
    parser.add_argument("--date", required=True, type=int)
    parser.add_argument("--readme", required=True)
    parser.add_argument("--both", action="append")
    parser.add_argument("--licence", action="append", default=[])
    parser.add_argument("--linux-licence", action="append", default=[])
    parser.add_argument("--windows", nargs="+", required=True)
    parser.add_argument("--linux", nargs="+", required=True)
    args = parser.parse_args()
    for system, suffix, write in (("windows", ".zip", write_zip), ("linux-x86_64", ".tar.gz", write_tar_gz)):
        windows = system == "windows"
        target, *tools = args.windows if windows else args.linux
        if not target.endswith(suffix):
            raise SystemExit(f"make_archives.py: {target} should end in {suffix}")
        licences = args.licence + ([] if windows else args.linux_licence)
        folder = f"form-{args.version}-{system}"
        put(target, write(folder, contents(args, pairs(tools), licences, args.version), args.date))


if __name__ == "__main__":
    main()
