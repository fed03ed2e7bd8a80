#!/usr/bin/env python3
"""Compares the colours of two pictures pixel by pixel (here: a browser's canvas saved as
PNG and the desktop run-time's dumped BMP frame), read with Pillow. Exits with 0 when the
sizes and every pixel's colour agree, else says where they first differ."""
import sys

from PIL import Image

a = Image.open(sys.argv[1]).convert("RGB")
b = Image.open(sys.argv[2]).convert("RGB")
if a.size != b.size:
    print(f"sizes differ: {a.size} and {b.size}")
    sys.exit(1)
pa, pb = a.load(), b.load()
diff = [(x, y) for y in range(a.size[1]) for x in range(a.size[0]) if pa[x, y] != pb[x, y]]
if diff:
    x, y = diff[0]
    print(f"{len(diff)} pixels differ; the first at ({x}, {y}): {pa[x, y]} and {pb[x, y]}")
    sys.exit(1)
