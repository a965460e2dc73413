#!/usr/bin/env python3
"""Draws the program's default art: the 318 x 224 background picture (a
24-bit bottom-up BMP, the size every instance's picture must keep) and the
MAINICON icon (32 x 32 and 16 x 16, 32-bit with alpha).

Pure standard library so the build needs nothing beyond python3; the output
is deterministic, so two builds carry identical resources.

usage: make_art.py PICTURE.bmp ICON.ico
"""
import math
import struct
import sys

PICTURE_WIDTH, PICTURE_HEIGHT = 318, 224


def mix(a, b, t):
    t = max(0.0, min(1.0, t))
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def smooth(edge0, edge1, x):
    t = max(0.0, min(1.0, (x - edge0) / (edge1 - edge0)))
    return t * t * (3 - 2 * t)


def noise(i):
    """Cheap integer hash in 0..1, stable across platforms."""
    i = (i * 2654435761) & 0xFFFFFFFF
    i ^= i >> 15
    i = (i * 2246822519) & 0xFFFFFFFF
    i ^= i >> 13
    return (i & 0xFFFF) / 65535.0


HORIZON = 150
SUN_X, SUN_Y, SUN_R = 159.0, 110.0, 46.0


def ridge(x, base, amplitude, seed):
    """Height of a mountain ridge: a few sines of different periods."""
    y = base
    for k, (period, weight) in enumerate(((97.0, 1.0), (41.0, 0.45), (17.0, 0.18))):
        y -= amplitude * weight * math.sin(x / period * 2 * math.pi + seed * (k + 1.7))
    return y


def sky(x, y):
    t = y / HORIZON
    top, middle, low = (18, 16, 54), (112, 42, 108), (246, 140, 74)
    colour = mix(top, middle, t / 0.6) if t < 0.6 else mix(middle, low, (t - 0.6) / 0.4)
    # Stars fade out towards the warm horizon.
    if y < 80 and noise(int(x) * 7919 + int(y) * 104729) > 0.9935:
        colour = mix(colour, (255, 250, 235), 1.0 - y / 80.0)
    # A soft glow around the sun.
    d = math.hypot(x - SUN_X, y - SUN_Y)
    glow = math.exp(-max(0.0, d - SUN_R) / 38.0) * 0.55
    return mix(colour, (255, 196, 120), glow)


def sun(x, y):
    """Sun colour and coverage; the lower half is cut by widening stripes."""
    d = math.hypot(x - SUN_X, y - SUN_Y)
    cover = smooth(SUN_R + 0.7, SUN_R - 0.7, d)
    if y > SUN_Y - 6:
        band = (y - (SUN_Y - 6)) / (SUN_R + 6)
        period = 9.0
        gap = 0.8 + band * 5.0
        phase = (y - (SUN_Y - 6)) % period
        if phase < gap:
            cover = 0.0
    colour = mix((255, 236, 130), (252, 96, 86), (y - (SUN_Y - SUN_R)) / (2 * SUN_R))
    return colour, cover


def scene(x, y):
    if y < HORIZON:
        colour = sky(x, y)
        sun_colour, cover = sun(x, y)
        colour = mix(colour, sun_colour, cover)
        layers = (
            (ridge(x, 128, 14, 0.3), (92, 40, 96)),
            (ridge(x + 400, 139, 10, 2.1), (60, 26, 74)),
            (ridge(x + 900, 147, 6, 4.4), (34, 16, 52)),
        )
        for top, shade in layers:
            colour = mix(colour, shade, smooth(top - 0.6, top + 0.6, y))
        return colour
    # Water: the sky reflected, darker, broken into ripples.
    depth = (y - HORIZON) / (PICTURE_HEIGHT - HORIZON)
    ripple = math.sin(y * 1.9 + math.sin(x / 23.0) * 2.0) * (2.0 + depth * 6.0)
    mirror_y = HORIZON - (y - HORIZON) * 1.6 - 4
    colour = sky(x + ripple, max(0.0, mirror_y))
    sun_colour, cover = sun(x + ripple, mirror_y)
    colour = mix(colour, sun_colour, cover * 0.8)
    return mix(colour, (16, 12, 40), 0.35 + depth * 0.5)


def render(width, height, shade, samples):
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(samples):
                for sx in range(samples):
                    px = shade(x + (sx + 0.5) / samples, y + (sy + 0.5) / samples)
                    for i in range(len(px)):
                        acc[i] += px[i]
            n = samples * samples
            row.append(tuple(int(round(max(0.0, min(255.0, v / n)))) for v in acc[:len(px)]))
        rows.append(row)
    return rows


def write_picture(path):
    rows = render(PICTURE_WIDTH, PICTURE_HEIGHT, scene, 2)
    stride = (PICTURE_WIDTH * 3 + 3) & ~3
    pixels = bytearray()
    for row in reversed(rows):  # bottom-up
        line = bytearray()
        for r, g, b in row:
            line += bytes((b, g, r))
        line += bytes(stride - len(line))
        pixels += line
    info = struct.pack("<IiiHHIIiiII", 40, PICTURE_WIDTH, PICTURE_HEIGHT, 1, 24, 0,
                       len(pixels), 2835, 2835, 0, 0)
    header = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(pixels), 0, 0, 14 + len(info))
    with open(path, "wb") as out:
        out.write(header + info + pixels)


def icon_shader(size):
    """A rounded tile in the picture's sunset colours with a white plaster
    (the patch) laid across it diagonally."""
    def shade(x, y):
        u, v = x / size, y / size
        # Rounded square tile.
        r = 0.2
        dx = max(abs(u - 0.5) - (0.5 - r), 0.0)
        dy = max(abs(v - 0.5) - (0.5 - r), 0.0)
        inside = math.hypot(dx, dy) <= r - 0.02
        if not inside:
            return (0, 0, 0, 0)
        colour = mix((70, 30, 110), (246, 120, 70), v)
        # Plaster: a rounded bar along the diagonal.
        a = (u - 0.5 + v - 0.5) / math.sqrt(2)  # along the bar
        b = (u - 0.5 - (v - 0.5)) / math.sqrt(2)  # across it
        half_length, half_width = 0.40, 0.15
        ex = max(abs(a) - (half_length - half_width), 0.0)
        if math.hypot(ex, b) <= half_width:
            colour = (250, 236, 214)
            if abs(a) < 0.13 and abs(b) < 0.09:
                colour = (232, 196, 160)  # the pad in the middle
        return (colour[0], colour[1], colour[2], 255)
    return shade


def icon_image(size):
    rows = render(size, size, icon_shader(size), 4)
    pixels = bytearray()
    for row in reversed(rows):
        for r, g, b, a in row:
            pixels += bytes((b, g, r, a))
    mask_stride = ((size + 31) // 32) * 4
    mask = bytes(mask_stride * size)  # alpha carries the shape
    info = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0,
                       len(pixels) + len(mask), 0, 0, 0, 0)
    return info + pixels + mask


def write_icon(path):
    images = [icon_image(32), icon_image(16)]
    out = bytearray(struct.pack("<HHH", 0, 1, len(images)))
    offset = 6 + 16 * len(images)
    for size, data in zip((32, 16), images):
        out += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    for data in images:
        out += data
    with open(path, "wb") as f:
        f.write(out)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: make_art.py PICTURE.bmp ICON.ico")
    write_picture(sys.argv[1])
    write_icon(sys.argv[2])
