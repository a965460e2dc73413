#!/usr/bin/env python3
"""Writes the default creation-date resource: exactly 32 bytes, the date
text "MM/DD/YYYY H:MM:SS", three spaces, then zero bytes. pakwright
rewrites these 32 bytes in place for each instance.

The date is the build's, in UTC, or SOURCE_DATE_EPOCH when set, so that a
reproducible build stays reproducible.

usage: make_creation_date.py OUT.bin
"""
import datetime
import os
import sys

WIDTH = 32


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_creation_date.py OUT.bin")
    epoch = os.environ.get("SOURCE_DATE_EPOCH")
    when = (datetime.datetime.fromtimestamp(int(epoch), datetime.timezone.utc) if epoch
            else datetime.datetime.now(datetime.timezone.utc))
    text = f"{when:%m/%d/%Y} {when.hour}:{when:%M:%S}   ".encode("ascii")
    data = text + bytes(WIDTH - len(text))
    assert len(data) == WIDTH
    with open(sys.argv[1], "wb") as out:
        out.write(data)


if __name__ == "__main__":
    main()
