#!/usr/bin/env python3
"""Decodes an FLI or FLC file with Pillow, an independent decoder, for the player's tests.

    flic_pillow.py FILE OUTDIR

Writes OUTDIR/NNN.idx (width x height palette indices, top row first) and OUTDIR/NNN.pal
(768 bytes: red, green, blue) for every frame, and prints "WIDTH HEIGHT FRAMES".
"""
import os
import sys

from PIL import Image


def main():
    path, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    im = Image.open(path)
    n = getattr(im, "n_frames", 1)
    for k in range(n):
        im.seek(k)
        im.load()
        with open(os.path.join(out, "%03d.idx" % k), "wb") as f:
            f.write(im.tobytes())
        pal = bytes(im.getpalette()[:768])
        pal += bytes(768 - len(pal))
        with open(os.path.join(out, "%03d.pal" % k), "wb") as f:
            f.write(pal)
    print(im.size[0], im.size[1], n)


if __name__ == "__main__":
    main()
