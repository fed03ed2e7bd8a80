"""Writes 8-bit indexed BMP files: the one BMP writer of the example games' art scripts.

A picture is a list of rows (top first) of palette indices; the palette is a list of 256
(r, g, b) triples. The file is an uncompressed bottom-up BMP with a 40-byte info header,
rows padded to four bytes, as zorgfx reads it.
"""
import struct


def bmp8_bytes(width, height, rows, palette, important=0):
    """The whole file; `important` is the info header's count of important colours."""
    row_size = (width + 3) // 4 * 4
    data = b"".join(bytes(row) + bytes(row_size - width) for row in reversed(rows))
    pal = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in palette)
    offset = 14 + 40 + len(pal)
    header = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, len(data), 2835, 2835,
                       256, important)
    return header + info + pal + data


def write_bmp8(path, width, height, rows, palette, important=0):
    with open(path, "wb") as f:
        f.write(bmp8_bytes(width, height, rows, palette, important))


def rows_of(pixels, width, height):
    """A flat list of width x height indices as rows."""
    return [pixels[y * width:(y + 1) * width] for y in range(height)]


def from_art(art, colours):
    """Rows of indices from rows of characters, each mapped through `colours`."""
    return [[colours[c] for c in line] for line in art]
