#!/usr/bin/env python3
"""Paints a photo-like landscape at sunset (sky, sun, clouds, mountains, a
lake with their reflection, a grassy bank, film grain) and writes it as a
binary PPM: a picture with the gradients and fine detail of a photo, made
afresh at test time.

usage: landscape_photo.py OUT.ppm [WIDTH HEIGHT]
"""
import math
import random
import sys


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def ridge(width, base, amplitude, seed):
    """A mountain ridge: its height above the horizon for every column."""
    rng = random.Random(seed)
    waves = [(rng.uniform(0.5, 1.0) / (k + 1), rng.uniform(1.5, 3.0) * (k + 1) ** 1.7, rng.uniform(0, 6.3))
             for k in range(6)]
    heights = []
    for x in range(width):
        u = x / width
        h = sum(a * math.sin(u * f * math.pi + p) for a, f, p in waves)
        heights.append(base + amplitude * h)
    return heights


def main(path, width=960, height=640):
    rng = random.Random(1)
    horizon = int(height * 0.70)
    sun_x, sun_y, sun_r = width * 0.66, height * 0.50, height * 0.045
    zenith, high, low = (28, 52, 110), (98, 120, 170), (250, 170, 95)

    far = ridge(width, height * 0.17, height * 0.06, 7)
    near = ridge(width, height * 0.08, height * 0.05, 11)
    clouds = [(rng.uniform(0, width), rng.uniform(height * 0.08, height * 0.38), rng.uniform(60, 170),
               rng.uniform(10, 26)) for _ in range(9)]

    def sky(x, y):
        t = y / horizon
        colour = mix(zenith, high, min(1.0, t * 1.6)) if t < 0.62 else mix(high, low, (t - 0.62) / 0.38)
        d = math.hypot(x - sun_x, y - sun_y)
        glow = math.exp(-d / (height * 0.16)) * 0.85
        colour = mix(colour, (255, 214, 150), glow)
        if d < sun_r:
            colour = mix((255, 246, 220), colour, (d / sun_r) ** 6)
        for cx, cy, rx, ry in clouds:
            q = ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2
            if q < 1.0:
                lit = 0.55 + 0.45 * (1 - (y - cy + ry) / (2 * ry))
                colour = mix(colour, (235 * lit, 190 * lit, 175 * lit), (1 - q) ** 1.5 * 0.8)
        return colour

    def land(x, y):
        """What stands above the horizon at (x, y), or None for sky."""
        above = horizon - y
        if above < near[x]:
            shade = 0.6 + 0.4 * math.sin(x * 0.05 + y * 0.11) * math.sin(x * 0.013)
            return mix((34, 52, 30), (58, 70, 40), shade * (above / max(near[x], 1)))
        if above < far[x]:
            # Lit on the slopes that face the sun, snow near the tops.
            slope = far[min(width - 1, x + 1)] - far[max(0, x - 1)]
            lit = max(0.0, min(1.0, 0.5 + slope * (0.5 if x < sun_x else -0.5)))
            rock = mix((78, 70, 96), (150, 120, 126), lit)
            top = far[x] - above
            if top < height * 0.025 + 6 * math.sin(x * 0.21):
                rock = mix(rock, (236, 222, 226), 0.7 * lit + 0.2)
            return mix(rock, (176, 146, 146), 0.35 * (1 - above / max(far[x], 1)))
        return None

    pixels = bytearray()
    for y in range(height):
        for x in range(width):
            if y < horizon:
                colour = land(x, y) or sky(x, y)
            elif y < height * 0.90:
                # The lake: the scene mirrored, rippled, darker and bluer.
                depth = (y - horizon) / (height * 0.20)
                ripple = int(3 * math.sin(y * 0.9 + x * 0.02) * (0.3 + depth))
                mx = min(width - 1, max(0, x + ripple))
                my = max(0, 2 * horizon - y - 1)
                seen = land(mx, my) or sky(mx, my)
                colour = mix(mix(seen, (20, 40, 70), 0.25 + 0.45 * depth), (255, 230, 190),
                             0.5 * math.exp(-abs(x - sun_x) / 18) * (1 - depth) * (math.sin(y * 1.7) > 0.3))
            else:
                # The bank, grass catching the last light.
                blade = rng.random() * 0.6 + 0.4 * (math.sin(x * 0.31 + y * 0.05) * 0.5 + 0.5)
                colour = mix((22, 34, 14), (110, 112, 44), blade * (0.3 + 0.7 * (y - height * 0.90) / (height * 0.10)))
            grain = rng.gauss(0, 4)
            pixels += bytes(max(0, min(255, int(c + grain))) for c in colour)
    with open(path, "wb") as out:
        out.write(b"P6\n%d %d\n255\n" % (width, height))
        out.write(pixels)


if __name__ == "__main__":
    if len(sys.argv) not in (2, 4):
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    main(sys.argv[1], *map(int, sys.argv[2:]))
