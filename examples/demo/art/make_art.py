#!/usr/bin/env python3
"""Draws the demo's pictures (this project's own art) as 8-bit indexed BMP files.

Run it from anywhere; it writes the BMP files next to itself. They are committed, so a
build does not need Python: zorgfx turns them into demo.fpg (see art/graphics.lst).

Palette (6-bit game colours are these 8-bit values / 4):
  0        black, transparent in sprites
  1        white (text ink)
  2..15    sprite colours
  16..79   background blues, dark to light
  80..143  background greens
  144..243 a 5 x 5 x 4 colour cube, so see-through sprites find colours near their blends
"""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "tools", "art"))
from bmp8 import from_art, write_bmp8  # noqa: E402


PALETTE = [(0, 0, 0)] * 256
PALETTE[1] = (252, 252, 252)
PALETTE[2] = (252, 200, 40)    # ship body
PALETTE[3] = (200, 120, 20)    # ship shade
PALETTE[4] = (80, 200, 252)    # cockpit
PALETTE[5] = (252, 60, 40)     # enemy body
PALETTE[6] = (140, 20, 20)     # enemy shade
PALETTE[7] = (252, 252, 120)   # enemy eyes
PALETTE[8] = (60, 252, 120)    # gem light
PALETTE[9] = (20, 160, 80)     # gem dark
PALETTE[10] = (200, 252, 220)  # gem shine
PALETTE[11] = (160, 160, 180)  # pointer grey
PALETTE[12] = (252, 120, 200)  # flame
for i in range(64):
    PALETTE[16 + i] = (4, 8 + i, 40 + i * 3)        # night blues
    PALETTE[80 + i] = (8, 40 + i * 3, 20 + i)       # greens
CUBE = [(r * 63, g * 63, b * 84) for r in range(5) for g in range(5) for b in range(4)]
for i, colour in enumerate(CUBE):
    PALETTE[144 + i] = colour


def write_bmp(name, width, height, pixels):
    """pixels: list of rows (top first) of palette indices."""
    write_bmp8(os.path.join(HERE, name), width, height, pixels, PALETTE, important=256)


SHIP = [
    "................",
    "................",
    "..bbb...........",
    "..sbbbb.........",
    "...sbbbbbb......",
    "...sbbbbbbbbb...",
    "ff.sbbbbccbbbbb.",
    "fffsbbbbcccbbbbb",
    "fffsbbbbcccbbbbb",
    "ff.sbbbbccbbbbb.",
    "...sbbbbbbbbb...",
    "...sbbbbbb......",
    "..sbbbb.........",
    "..bbb...........",
    "................",
    "................",
]  # points to the right: angle 0

ENEMY = [
    "................",
    ".....rrrrrr.....",
    "...rrrrrrrrrr...",
    "..rrrrrrrrrrrr..",
    ".rryyrrrrrryyrr.",
    ".rryyyrrrryyyrr.",
    "rrrrrrrrrrrrrrrr",
    "rrrrrrrrrrrrrrrr",
    "rrrrrddddddrrrrr",
    "rrrrddddddddrrrr",
    ".rrrrrrrrrrrrrr.",
    ".rrdrrrdrrdrrrr.",
    "..rr.rr..rr.rr..",
    "..r..r....r..r..",
    "................",
    "................",
]

GEM = [
    "......gg......",
    ".....glgg.....",
    "....gllggg....",
    "...glllgggd...",
    "..glwllgggdd..",
    ".glwwllggggdd.",
    "glllllggggdddd",
    ".gggggggddddd.",
    "..gggggdddd...",
    "...gggdddd....",
    "....ggddd.....",
    ".....gdd......",
    "......d.......",
    "..............",
]

POINTER = [
    "w.......",
    "ww......",
    "wpw.....",
    "wppw....",
    "wpppw...",
    "wppppw..",
    "wppwww..",
    "ww.pw...",
    "w..pw...",
    "....w...",
]


def background():
    w, h = 320, 200
    rows = []
    for y in range(h):
        row = []
        for x in range(w):
            # A night sky fading towards the horizon, a few stars, and hills below.
            c = 16 + min(63, y * 63 // 150)
            hill = 150 + int(12 * math.sin(x / 23.0) + 7 * math.sin(x / 9.0 + 1.3))
            if y >= hill:
                c = 80 + min(63, (y - hill) * 3 + (x * 7 + y * 13) % 5)
            elif (x * 7919 + y * 104729) % 997 == 0:
                c = 1
            row.append(c)
        rows.append(row)
    # A tiled grid of faint lines over the play field, so movement reads well.
    for y in range(16, 192, 32):
        for x in range(w):
            if rows[y][x] < 80:
                rows[y][x] = min(79, rows[y][x] + 6)
    return rows


def main():
    write_bmp("ship.bmp", 16, 16, from_art(SHIP, {".": 0, "b": 2, "s": 3, "c": 4, "f": 12}))
    write_bmp("enemy.bmp", 16, 16, from_art(ENEMY, {".": 0, "r": 5, "d": 6, "y": 7}))
    write_bmp("gem.bmp", 14, 14, from_art(GEM, {".": 0, "g": 8, "d": 9, "l": 10, "w": 1}))
    write_bmp("pointer.bmp", 8, 10, from_art(POINTER, {".": 0, "w": 1, "p": 11}))
    write_bmp("sky.bmp", 320, 200, background())


if __name__ == "__main__":
    main()
