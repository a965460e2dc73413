#!/usr/bin/env python3
"""Fails when a file holds the payload signature: 00 00 00 00 "PATCH".

A generated patch program is the image followed by the payload, and the
program takes the first signature in the file for the payload, so one inside
the image would hide the real payload.
"""
import sys

SIGNATURE = bytes(4) + b"PATCH"


def main(paths):
    failed = False
    for path in paths:
        with open(path, "rb") as file:
            data = file.read()
        at = data.find(SIGNATURE)
        if at >= 0:
            print(f"{path}: payload signature at offset {at}")
            failed = True
        else:
            print(f"{path}: no payload signature in {len(data)} bytes")
    return 1 if failed else 0


if __name__ == "__main__":
    if len(sys.argv) < 2:
        print("usage: find_payload_signature.py FILE...", file=sys.stderr)
        sys.exit(2)
    sys.exit(main(sys.argv[1:]))
