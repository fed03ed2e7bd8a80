#!/usr/bin/env python3
"""Draws the frames of the animation example (this project's own art) as 8-bit indexed BMP
files: a rocket lifting off under a night sky with a moon and twinkling stars.

Run it from anywhere; it writes frame00.bmp ... frame15.bmp next to itself. They are
committed, so a build does not need Python: zorgfx turns them into rocket.flc.

Palette:
  0        black
  1..4     stars, dim to bright
  5..7     moon light, shade, crater
  8..12    rocket white, grey, red, window blue, window rim
  13..16   flame yellow, orange, red, smoke grey
  32..95   sky blues, dark (top) to lighter (horizon)
  96..127  ground greens and browns
"""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "tools", "art"))
from bmp8 import rows_of, write_bmp8  # noqa: E402

W, H, FRAMES = 160, 100, 16

PALETTE = [(0, 0, 0)] * 256
PALETTE[1:5] = [(90, 90, 120), (150, 150, 180), (210, 210, 230), (255, 255, 255)]
PALETTE[5:8] = [(250, 245, 200), (200, 195, 150), (170, 165, 130)]
PALETTE[8:13] = [(240, 240, 245), (150, 150, 165), (220, 40, 40), (90, 180, 250), (60, 60, 80)]
PALETTE[13:17] = [(255, 240, 90), (255, 150, 30), (230, 60, 20), (120, 120, 130)]
for i in range(64):
    PALETTE[32 + i] = (4 + i // 4, 8 + i // 2, 30 + i * 2)
for i in range(32):
    PALETTE[96 + i] = (20 + i * 2, 60 + i * 3, 20 + i)


def write_bmp(name, pixels):
    write_bmp8(os.path.join(HERE, name), W, H, rows_of(pixels, W, H), PALETTE)


STARS = [((i * 37 + 11) % W, (i * 23 + 5) % 60, i % 4) for i in range(40)]
GROUND = 84


def frame(k):
    px = [0] * (W * H)

    def put(x, y, c):
        if 0 <= x < W and 0 <= y < H:
            px[y * W + x] = c

    for y in range(H):
        for x in range(W):
            px[y * W + x] = 32 + min(63, y * 63 // GROUND) if y < GROUND else \
                96 + (x * 7 + y * 13) % 5 + (y - GROUND) * 26 // 16
    for n, (x, y, phase) in enumerate(STARS):  # twinkling: each star's level cycles
        put(x, y, 1 + (phase + k + n) % 4)
    for y in range(-9, 10):  # the moon, with a crater
        for x in range(-9, 10):
            d = x * x + y * y
            if d <= 81:
                put(130 + x, 18 + y, 7 if (x - 3) ** 2 + (y + 2) ** 2 <= 6 else 6 if x > 4 else 5)
    # The rocket rises faster and faster from the pad.
    ry = GROUND - 22 - (k * k) // 3
    cx = 60
    for y in range(22):
        half = 1 if y < 3 else 2 if y < 6 else 4
        for x in range(-half, half + 1):
            c = 8 if x < 2 else 9
            if y >= 18 and abs(x) >= 3:
                c = 10
            put(cx + x, ry + y, c)
    for x in (-6, -5, 5, 6):  # fins
        for y in range(16, 22):
            if abs(x) - 4 <= (y - 16) // 2 + 1:
                put(cx + x, ry + y, 10)
    for y in range(8, 12):  # window
        for x in range(-2, 3):
            if x * x + (y - 10) ** 2 <= 4:
                put(cx + x, ry + y, 11 if x * x + (y - 10) ** 2 < 3 else 12)
    flame = 6 + (k * 5) % 4 + min(k, 8)
    for y in range(flame):
        w = max(0, 3 - y // 4)
        for x in range(-w, w + 1):
            put(cx + x, ry + 22 + y, 13 if y < 3 else 14 if y < 7 else 15)
    for n in range(k):  # smoke left behind on the pad
        r = 3 + n // 2
        sx = cx + (-1) ** n * (4 + n * 2)
        for y in range(-r, 1):
            for x in range(-r, r + 1):
                if x * x + y * y <= r * r:
                    put(sx + x, GROUND + y, 16)
    return px


for k in range(FRAMES):
    write_bmp("frame%02d.bmp" % k, frame(k))
