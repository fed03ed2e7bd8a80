#!/usr/bin/env python3
"""Draws Hill Run's pictures (this project's own art) as 8-bit indexed BMP files.

Run it from anywhere; it writes the BMP files next to itself. They are committed, so a
build does not need Python: zorgfx turns them into hills.fpg (see art/graphics.lst).

Palette (6-bit game colours are these 8-bit values / 4):
  0        transparent in sprites and in the level (the mountains show through)
  1        white (text ink)
  2..7     the runner: body, shade, face, boots, scarf
  8..11    the slimes: body, shade, eyes, shine
  16..47   sky, light blue at the top to pale at the horizon (far plane)
  48..63   mountains, violet, with snow (far plane)
  64..79   clouds (far plane)
  80..111  grass and leaves, greens (level)
  112..143 earth, stones and wood, browns (level)
  144..159 water around the drive stage's meadow
"""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "tools", "art"))
from bmp8 import from_art, write_bmp8  # noqa: E402


PALETTE = [(0, 0, 0)] * 256
PALETTE[1] = (252, 252, 252)
PALETTE[2] = (240, 80, 40)     # runner body
PALETTE[3] = (160, 40, 20)     # runner shade
PALETTE[4] = (252, 200, 160)   # face
PALETTE[5] = (60, 40, 30)      # boots
PALETTE[6] = (252, 220, 40)    # scarf
PALETTE[7] = (20, 20, 40)      # eye
PALETTE[8] = (180, 60, 220)    # slime body
PALETTE[9] = (100, 20, 140)    # slime shade
PALETTE[10] = (252, 252, 200)  # slime eyes
PALETTE[11] = (230, 170, 252)  # slime shine
for i in range(32):
    PALETTE[16 + i] = (60 + i * 4, 140 + i * 3, 252 - i)           # sky
for i in range(16):
    PALETTE[48 + i] = (70 + i * 8, 60 + i * 6, 120 + i * 7)         # mountains
PALETTE[62] = (220, 224, 240)                                       # snow shade
PALETTE[63] = (250, 250, 252)                                       # snow
for i in range(16):
    PALETTE[64 + i] = (200 + i * 3, 210 + i * 2, 230 + i)           # clouds
for i in range(32):
    PALETTE[80 + i] = (20 + i * 3, 90 + i * 5, 20 + i * 2)          # greens
for i in range(32):
    PALETTE[112 + i] = (80 + i * 4, 50 + i * 3, 20 + i * 2)         # browns

for i in range(16):
    PALETTE[144 + i] = (20 + i * 4, 80 + i * 6, 160 + i * 5)       # water

GROUND = 168          # top of the grass in the level; the game keeps its runners there
LEVEL_W, LEVEL_H = 1280, 200
FAR_W, FAR_H = 256, 200


def write_bmp(name, width, height, pixels):
    """pixels: list of rows (top first) of palette indices."""
    write_bmp8(os.path.join(HERE, name), width, height, pixels, PALETTE, important=256)


RUNNER = [
    "......ssss......",
    ".....ssssss.....",
    ".....bbbbbb.....",
    "....bffffffb....",
    "....bfffefff....",
    "....bfffefff....",
    ".....ffffff.....",
    "...yyyyyyyyyy...",
    "..yyybbbbbbyyyy.",
    "..bbbbbbbbbbb.y.",
    ".bbbbbbbbbbbbb..",
    ".bb.bbbbbbbb.bb.",
    ".ff.bbbbbbbb.ff.",
    "....bbbbbbbb....",
    "....ssssssss....",
    "....bbbbbbbb....",
    "....bbb..bbb....",
    "....bbb..bbb....",
    "...bbb....bbb...",
    "...bbb....bbb...",
    "..bbb......bbb..",
    "..ooo......ooo..",
    ".oooo......oooo.",
    ".oooo......oooo.",
]  # faces right; control point 0 at its feet

SLIME = [
    "................",
    "......pppp......",
    "....pppppppp....",
    "...pplppppppp...",
    "..pplpppppppppp.",
    "..plppwwppwwppp.",
    ".pppppwkppwkpppp",
    ".pppppwwppwwpppp",
    ".pppppppppppppdp",
    "pppppppppppppddp",
    "ppppppdddddppddp",
    "pppppppppppppddp",
    "pdppppppppppdddp",
    ".ddddddddddddddd",
    "..dddd.ddd.dddd.",
    "................",
]


def far_plane():
    """Sky, clouds and mountains; repeats every 256 columns."""
    rows = [[0] * FAR_W for _ in range(FAR_H)]
    for y in range(FAR_H):
        for x in range(FAR_W):
            rows[y][x] = 16 + min(31, y * 32 // 170)
    # Clouds: soft ellipses, wrapped around the picture's sides.
    for (cx, cy, rx, ry) in [(40, 30, 26, 8), (60, 26, 18, 7), (150, 50, 30, 9),
                             (176, 46, 16, 6), (225, 20, 22, 6)]:
        for y in range(cy - ry, cy + ry + 1):
            for dx in range(-rx, rx + 1):
                d = (dx / rx) ** 2 + ((y - cy) / ry) ** 2
                if d <= 1:
                    rows[y][(cx + dx) % FAR_W] = 64 + int(15 * (1 - d))
    # Mountains: peaks from sines whose periods divide 256, snow on the high parts.
    for x in range(FAR_W):
        t = 2 * math.pi * x / FAR_W
        top = int(120 - 28 * math.sin(2 * t + 0.5) - 16 * math.sin(5 * t + 1.7)
                  - 6 * math.sin(11 * t))
        for y in range(top, FAR_H):
            shade = 48 + min(13, (y - top) // 6 + (3 if math.cos(2 * t + 0.5) > 0 else 0))
            if y < top + 6 and top < 92:
                shade = 63 if (x + y) % 5 else 62
            rows[y][x] = shade
    return rows


def level():
    """The level: ground, hills of earth, floating ledges, trees; 0 is open sky."""
    rows = [[0] * LEVEL_W for _ in range(LEVEL_H)]

    def put(x, y, c):
        if 0 <= x < LEVEL_W and 0 <= y < LEVEL_H:
            rows[y][x] = c

    # Ground: grass on top, earth with stones below.
    for x in range(LEVEL_W):
        for y in range(GROUND, LEVEL_H):
            d = y - GROUND
            if d < 4:
                c = 100 + (x * 3 + d * 5) % 8
            else:
                c = 116 + (d // 6) + ((x * 13 + y * 7) % 9 == 0) * 12
            rows[y][x] = c
        if (x * 7) % 11 < 3:  # tufts of grass above the edge
            put(x, GROUND - 1, 96 + x % 6)
    # Trees: trunks and round crowns standing on the ground.
    for tx in range(70, LEVEL_W, 173):
        h = 40 + (tx * 7) % 25
        for y in range(GROUND - h, GROUND):
            for x in range(tx - 3, tx + 4):
                put(x, y, 124 + (x - tx + 3))
        cy = GROUND - h
        r = 18 + (tx % 5)
        for y in range(cy - r, cy + r):
            for x in range(tx - r, tx + r):
                d = math.hypot(x - tx, y - cy)
                if d < r - ((x * 5 + y * 3) % 3):
                    put(x, y, 84 + int(10 * (1 - d / r)) + (x + y) % 3)
    # Floating ledges of wood with grass.
    for lx, ly, lw in [(260, 120, 70), (480, 100, 50), (700, 130, 90), (930, 110, 60),
                       (1130, 125, 80)]:
        for y in range(ly, ly + 8):
            for x in range(lx, lx + lw):
                put(x, y, 102 + x % 4 if y < ly + 3 else 130 + (x // 8 + y) % 4)
    # Signposts every 160 pixels so that the distance run reads at a glance.
    for sx in range(160, LEVEL_W, 160):
        for y in range(GROUND - 22, GROUND):
            put(sx, y, 136)
            put(sx + 1, y, 137)
        for y in range(GROUND - 24, GROUND - 16):
            for x in range(sx - 6, sx + 8):
                put(x, y, 140 if y in (GROUND - 24, GROUND - 17) else 1)
    return rows


PINE = [
    ".......gg.......",
    "......gGgg......",
    ".....gGgggg.....",
    "....gGggggd.....",
    ".....gggdd......",
    "....gGgggggd....",
    "...gGgggggggd...",
    "..gGgggggggdd...",
    "....ggggggdd....",
    "...gGggggggdd...",
    "..gGggggggggdd..",
    ".gGggggggggggdd.",
    "...gggggggggd...",
    "..gGgggggggggd..",
    ".gGggggggggggdd.",
    "gGggggggggggggdd",
    "gggggggggggggddd",
    ".ddddddddddddddd",
    "......tttT......",
    "......tttT......",
    "......tttT......",
    "......tttT......",
    ".....ttttTT.....",
    "....ttt..tTT....",
]  # stands on control point 0, the middle of its bottom row


def floor():
    """The drive stage's meadow: grass with flowers, a sand track around the middle."""
    w = 256
    rows = [[0] * w for _ in range(w)]
    for y in range(w):
        for x in range(w):
            d = math.hypot(x - 128, y - 128)
            if abs(d - 115) < 9:
                c = 120 + int(abs(d - 115)) + ((x * 3 + y * 5) % 7 == 0) * 6
                if abs(d - 115) < 1 and int(math.atan2(y - 128, x - 128) * 40) % 2:
                    c = 1  # the dashed middle line
            else:
                c = 84 + ((x // 16 + y // 16) % 2) * 6 + (x * 7 + y * 3) % 4
                if (x * 31 + y * 17) % 97 == 0:
                    c = 1 if (x + y) % 2 else 6
            rows[y][x] = c
    return rows


def water():
    return [[144 + int(7 + 6 * math.sin(2 * math.pi * (x + 2 * y) / 32)
                       * math.cos(2 * math.pi * y / 16)) for x in range(32)]
            for y in range(32)]


def main():
    write_bmp("runner.bmp", 16, 24,
              from_art(RUNNER, {".": 0, "b": 2, "s": 3, "f": 4, "e": 7, "o": 5, "y": 6}))
    write_bmp("slime.bmp", 16, 16,
              from_art(SLIME, {".": 0, "p": 8, "d": 9, "w": 10, "k": 7, "l": 11}))
    write_bmp("far.bmp", FAR_W, FAR_H, far_plane())
    write_bmp("level.bmp", LEVEL_W, LEVEL_H, level())
    write_bmp("pine.bmp", 16, 24,
              from_art(PINE, {".": 0, "g": 92, "G": 104, "d": 84, "t": 126, "T": 120}))
    write_bmp("floor.bmp", 256, 256, floor())
    write_bmp("water.bmp", 32, 32, water())


if __name__ == "__main__":
    main()
