#!/usr/bin/env python3
"""usage: compare_capture.py CAPTURE.raw REFERENCE.wav

Checks that the sound the device was given (raw 16-bit stereo, as ALSA's
file plugin writes it) is the reference rendering, block for block.

The program hands the device one looping ring of 16 blocks of 4096 bytes
and refills each block after it has played. So the captured stream must
begin with exactly the first 16 reference blocks, and each later block in
ring slot s = i mod 16 must be either the block the slot held on the device's
previous pass (the device came round before the slot was refilled) or the
reference block 16 further on. When the device reads a slot while it is
being refilled, the block it gives is the two run together: one of them up
to some frame, the other from there on. Anything else is reordered or
foreign data. The capture may end in the middle of a block (the process
ended).
"""
import struct
import sys

BLOCK = 4096
SLOTS = 16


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


def torn(block, fresh, held):
    """True when block is one of fresh and held up to a frame, the other after it."""
    for first, second in ((fresh, held), (held, fresh)):
        cut = 0
        while cut < len(block) and block[cut:cut + 4] == first[cut:cut + 4]:
            cut += 4
        if block[cut:] == second[cut:len(block)]:
            return True
    return False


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
    repeats = 0
    torn_blocks = 0
    for i, block in enumerate(blocks):
        slot = i % SLOTS
        held = in_slot[slot]
        fresh = held + SLOTS
        if i < SLOTS:
            candidates = [held]
        else:
            if fresh >= len(ref):
                sys.exit(f"block {i}: the reference of {len(ref)} blocks is too short")
            candidates = [fresh, held]
        partial = len(block) < BLOCK
        match = next((c for c in candidates if ref[c][:len(block)] == block), None)
        if match is None and i >= SLOTS and torn(block, ref[fresh], ref[held]):
            match = fresh
            torn_blocks += 1
        if match is None:
            sys.exit(f"block {i} (slot {slot}) is neither reference block "
                     + " nor ".join(str(c) for c in candidates))
        if i >= SLOTS and match == held:
            repeats += 1
        in_slot[slot] = match
        if partial:
            break
    print(f"{len(capture)} bytes: {len(blocks)} blocks in reference order, "
          f"{repeats} of them repeated by the device wrapping early, "
          f"{torn_blocks} read while being refilled, "
          f"reference blocks 0 to {max(in_slot)} heard")


main()
