#!/usr/bin/env python3
"""Names the entries in which two archives (.zip or .tar.gz) differ: their
bytes, their times or their modes, or their order.

usage: archive_differences.py FIRST SECOND
"""
import sys
import tarfile
import zipfile


def entries(path):
    """[(name, bytes, time, mode)] in the archive's order."""
    if path.endswith(".zip"):
        with zipfile.ZipFile(path) as archive:
            return [(info.filename, archive.read(info), info.date_time, info.external_attr)
                    for info in archive.infolist()]
    with tarfile.open(path) as archive:
        return [(info.name, archive.extractfile(info).read() if info.isfile() else b"", info.mtime, info.mode)
                for info in archive.getmembers()]


def main():
    first, second = (entries(path) for path in sys.argv[1:3])
    if [entry[0] for entry in first] != [entry[0] for entry in second]:
        print("  the entries differ in names or order")
    theirs = {entry[0]: entry for entry in second}
    for name, data, time, mode in first:
        other = theirs.get(name)
        if other is None:
            print(f"  {name}: only in the first")
        elif other[1] != data:
            print(f"  {name}: different bytes")
        elif other[2:] != (time, mode):
            print(f"  {name}: a different time or mode")


if __name__ == "__main__":
    main()
