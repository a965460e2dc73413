#!/usr/bin/env python3
"""usage: compare_capture.py CAPTURE.raw REFERENCE.wav

Checks that the sound the device was given (raw 16-bit stereo, as ALSA's
file plugin writes it) is the reference rendering, block for block.

The program hands the device one looping ring of 16 blocks of 4096 bytes
and refills each block after it has played. So the captured stream must
begin with exactly the first 16 reference blocks. After that, ring slot
s = i mod 16 holds reference blocks s, s + 16, s + 32, ... in this order:
each captured block is the block the slot held on the device's previous
pass (the device came round before the slot was refilled) or a later one.
Wine's device copies the ring a piece at a time, so a slot refilled between
two pieces gives the older block up to some frame and the newer one from
there on. Under Wine the device's clock also runs faster than real time, so
now and then the device laps the thread and a slot is refilled twice before
the device comes back: the block in between is never heard. Such a slip
may reach at most two generations ahead of what the slot held. Anything
else (an older block than the slot held, data of no reference block) is
reordered or foreign. The capture may end in the middle of a block.
"""
import struct
import sys

BLOCK = 4096
FRAME = 4
SLOTS = 16
MAX_STEP = 2  # generations a slot may move on between two passes


def wav_data(path):
    data = open(path, "rb").read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        sys.exit(f"{path}: not a WAV file")
    pos = 12
    while pos + 8 <= len(data):
        tag, size = struct.unpack_from("<4sI", data, pos)
        if tag == b"data":
            return data[pos + 8:pos + 8 + size]
        pos += 8 + size + (size & 1)
    sys.exit(f"{path}: no data chunk")


def split(block, older, newer):
    """True when block is older up to some frame and newer from there on."""
    cut = 0
    while cut < len(block) and block[cut:cut + FRAME] == older[cut:cut + FRAME]:
        cut += FRAME
    return block[cut:] == newer[cut:len(block)]


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    capture = open(sys.argv[1], "rb").read()
    reference = wav_data(sys.argv[2])
    ref = [reference[i:i + BLOCK] for i in range(0, len(reference) - BLOCK + 1, BLOCK)]
    blocks = [capture[i:i + BLOCK] for i in range(0, len(capture), BLOCK)]
    if len(blocks) < SLOTS + 1:
        sys.exit(f"only {len(capture)} bytes captured")
    in_slot = list(range(SLOTS))  # reference index each ring slot holds
    counts = {"fresh": 0, "repeated": 0, "cut over": 0, "skipped": 0}
    for i, block in enumerate(blocks):
        slot = i % SLOTS
        held = in_slot[slot]
        if i < SLOTS:
            if ref[held][:len(block)] != block:
                sys.exit(f"block {i} is not the pre-filled reference block {held}")
            continue
        later = [held + SLOTS * step for step in range(MAX_STEP + 1)]
        if later[-1] >= len(ref):
            sys.exit(f"block {i}: the reference of {len(ref)} blocks is too short")
        whole = [g for g in later if ref[g][:len(block)] == block]
        if whole:
            now = whole[0]
            counts["repeated" if now == held else "fresh"] += 1
        else:
            pairs = [(a, b) for a in later for b in later if a < b and split(block, ref[a], ref[b])]
            if not pairs:
                sys.exit(f"block {i} (slot {slot}) is none of reference blocks "
                         + ", ".join(map(str, later)) + " nor two of them cut over")
            now = pairs[0][1]
            counts["cut over"] += 1
        counts["skipped"] += (now - held) // SLOTS - 1 if now > held else 0
        in_slot[slot] = now
    print(f"{len(capture)} bytes, {len(blocks)} blocks in ring order: reference blocks 0 to "
          f"{max(in_slot)}; " + ", ".join(f"{n} {what}" for what, n in counts.items()))


main()
