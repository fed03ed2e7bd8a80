#!/usr/bin/env python3
"""Packs the system font glyphs drawn in sysfont.txt into src/shared/media/sysfont_data.cpp.

sysfont.txt holds the 256 glyphs of code page 850 in character order. Each glyph is a header
line "0xNN" (optionally followed by the character itself, for the reader) and then 8 lines of
6 characters, '#' for an ink pixel and '.' for a blank one, top row first. Blank lines and lines
starting with ';' are ignored.

The packed form is one bit stream, most significant bit first: 48 bits (6 bytes) per character,
8 rows of 6 bits, top row first.

Usage: make_sysfont.py [sysfont.txt [output.cpp]]
"""

import os
import sys

WIDTH = 6
HEIGHT = 8
COUNT = 256
BYTES_PER_GLYPH = WIDTH * HEIGHT // 8

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_SOURCE = os.path.join(HERE, "sysfont.txt")
DEFAULT_OUTPUT = os.path.join(HERE, "..", "..", "src", "shared", "media", "sysfont_data.cpp")


def fail(path, lineno, message):
    sys.exit(f"{path}:{lineno}: {message}")


def read_glyphs(path):
    """Returns a list of 256 glyphs, each a list of 8 strings of 6 '#'/'.' characters."""
    glyphs = []
    current = None
    with open(path, encoding="utf-8") as f:
        for lineno, raw in enumerate(f, 1):
            line = raw.rstrip("\n").rstrip()
            if not line or line.startswith(";"):
                continue
            if line.startswith("0x"):
                if current is not None and len(current) != HEIGHT:
                    fail(path, lineno, f"glyph 0x{len(glyphs) - 1:02X} has {len(current)} rows")
                try:
                    code = int(line.split()[0], 16)
                except ValueError:
                    fail(path, lineno, f"bad glyph header {line!r}")
                if code != len(glyphs):
                    fail(path, lineno, f"expected glyph 0x{len(glyphs):02X}, found 0x{code:02X}")
                current = []
                glyphs.append(current)
                continue
            if current is None:
                fail(path, lineno, "pixel row before the first glyph header")
            if len(line) != WIDTH or set(line) - set("#."):
                fail(path, lineno, f"row must be {WIDTH} characters of '#' and '.': {line!r}")
            if len(current) == HEIGHT:
                fail(path, lineno, f"glyph 0x{len(glyphs) - 1:02X} has more than {HEIGHT} rows")
            current.append(line)
    if current is not None and len(current) != HEIGHT:
        sys.exit(f"{path}: last glyph has {len(current)} rows")
    if len(glyphs) != COUNT:
        sys.exit(f"{path}: {len(glyphs)} glyphs, expected {COUNT}")
    return glyphs


def pack(glyph):
    """Packs one glyph into 6 bytes, most significant bit first, top row first."""
    value = 0
    for row in glyph:
        for pixel in row:
            value = (value << 1) | (pixel == "#")
    return value.to_bytes(BYTES_PER_GLYPH, "big")


def label(code):
    """The comment for a line of the array: the code, and the character if printable ASCII."""
    if 0x20 < code < 0x7F:
        return f"0x{code:02X} '{chr(code)}'"
    if code == 0x20:
        return "0x20 ' '"
    return f"0x{code:02X}"


def write_cpp(glyphs, path):
    out = [
        "// System font: the 256 glyphs of code page 850, 6 x 8 pixels each.",
        "//",
        "// Generated from tools/fontgen/sysfont.txt by tools/fontgen/make_sysfont.py; edit the",
        "// drawing there and run the script again rather than editing this file. The glyphs are",
        "// this project's own drawing.",
        "//",
        "// One bit stream, most significant bit first: 48 bits (6 bytes) per character in",
        "// character order, 8 rows of 6 bits each, top row first. A set bit is an ink pixel.",
        "",
        '#include "sysfont.h"',
        "",
        f"const uint8_t sysfont_bits[{COUNT * BYTES_PER_GLYPH}] = {{",
    ]
    for code, glyph in enumerate(glyphs):
        data = ", ".join(f"0x{b:02X}" for b in pack(glyph))
        out.append(f"    {data}, // {label(code)}")
    out.append("};")
    with open(path, "w", encoding="ascii", newline="\n") as f:
        f.write("\n".join(out) + "\n")


def main():
    source = sys.argv[1] if len(sys.argv) > 1 else DEFAULT_SOURCE
    output = sys.argv[2] if len(sys.argv) > 2 else DEFAULT_OUTPUT
    write_cpp(read_glyphs(source), output)


if __name__ == "__main__":
    main()
