#!/usr/bin/env python3
"""Draws the plug-in demo's film (this project's own art) as 8-bit indexed BMP files: rainbow
rings rippling out from the middle of a black square while a white dot circles them.

Run it from anywhere; it writes film00.bmp ... film15.bmp next to itself. They are
committed, so a build does not need Python: zorgfx turns them into film.flc.

The palette is the one the demo's game shows, so the film's colours change nothing on
the screen: colours 16 .. 23 the rainbow that the plug-in's fx_ramp(16, 8) makes, colours 1
and 255 the white the plug-in sets, every other colour black.
"""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "tools", "art"))
from bmp8 import rows_of, write_bmp8  # noqa: E402

W, H, FRAMES = 96, 64, 16


def rainbow(count):
    """fx_ramp's colours, 6-bit."""
    out = []
    for i in range(count):
        h = i * 300 // (count - 1) if count > 1 else 0
        f, sector = (h % 60) * 63 // 60, h // 60
        r = g = b = 0
        if sector == 0:
            r, g = 63, f
        elif sector == 1:
            r, g = 63 - f, 63
        elif sector == 2:
            g, b = 63, f
        elif sector == 3:
            g, b = 63 - f, 63
        elif sector == 4:
            r, b = f, 63
        else:
            r, b = 63, 63
        out.append((r, g, b))
    return out


PALETTE = [(0, 0, 0)] * 256
PALETTE[1] = PALETTE[255] = (63, 63, 63)
for i, colour in enumerate(rainbow(8)):
    PALETTE[16 + i] = colour
PALETTE = [(r * 4, g * 4, b * 4) for (r, g, b) in PALETTE]


def write_bmp(name, pixels):
    write_bmp8(os.path.join(HERE, name), W, H, rows_of(pixels, W, H), PALETTE)


def frame(k):
    px = [0] * (W * H)
    cx, cy = W // 2, H // 2
    for y in range(H):
        for x in range(W):
            d = math.hypot(x - cx, y - cy)
            if d < 30:
                px[y * W + x] = 16 + (int(d / 3) - k) % 8  # rings move outwards
    a = k * 2 * math.pi / FRAMES
    dx, dy = cx + int(round(26 * math.cos(a))), cy + int(round(26 * math.sin(a)))
    for y in range(dy - 2, dy + 3):
        for x in range(dx - 2, dx + 3):
            if (x - dx) ** 2 + (y - dy) ** 2 <= 5:
                px[y * W + x] = 1
    return px


for k in range(FRAMES):
    write_bmp("film%02d.bmp" % k, frame(k))
