// zorgfx: builds palettes (PAL), graphics packs (FPG), maps (MAP) and fonts (FNT) from 8-bit
// indexed BMP images, and lists what a resource file holds.
//
//   zorgfx pal OUT.pal IMAGE.bmp
//   zorgfx map OUT.map IMAGE.bmp [X,Y ...]
//   zorgfx fpg OUT.fpg GRAPHIC ... | @LIST      GRAPHIC = CODE:IMAGE.bmp[:X,Y[:X,Y ...]]
//   zorgfx fnt OUT.fnt IMAGE.bmp CELL_W CELL_H [FIRST_CHAR] [--fixed]
//   zorgfx fli OUT.flc FRAME.bmp ... [--speed MS]
//   zorgfx list FILE
//
// Control points are pixel positions; point 0 is the graphic's centre. A LIST file holds one
// graphic per line, "CODE IMAGE.bmp [X,Y ...]", with # comments and blank lines ignored.
// Palettes are the images' own, brought from 8-bit to 6-bit components; an FPG takes the
// palette of its first graphic. A font image is a grid of cells, 16 a row, from FIRST_CHAR
// (default 32) on; a cell without ink has no glyph, and glyphs are as wide as their inked
// columns unless --fixed keeps every glyph CELL_W wide. An animation's frames all have the
// first frame's size; each frame keeps its own palette (8-bit components, as in the image).
#include <SDL.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "flc_encode.h"
#include "loaders.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Builds 8-bit resource files (palettes, maps, graphics packs, fonts) and FLC animations from
// indexed BMP images, and summarises existing resource files. main picks a handler from the
// commands table by the first argument and passes it only the arguments after it, so each handler
// finds the output path, or the file to list, in argv[0]. Every image goes through load_bmp into
// an Image holding pixels plus 6-bit and 8-bit palettes; the resource writers use the 6-bit one
// and cmd_fli the 8-bit one. A resource file starts as a zero-filled buffer from header(), sized
// to a layout offset from loaders.h; fixed fields are patched in place with put16/put32 and
// variable data is appended. Bad input and write errors end the process through fail with status
// 1.
struct Image {
    int w = 0, h = 0;
    Bytes pixels;    // w * h palette indices, top row first
    Bytes palette;   // 768 bytes, 6-bit components
    Bytes palette8;  // the same with the image's 8-bit components
};

struct Points {
    std::vector<std::pair<int, int>> list;
};

// Prints the message with a "zorgfx:" prefix and exits with status 1; being noreturn lets callers
// go on as if the check passed.
[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "zorgfx: %s\n", message.c_str());
    std::exit(1);
}

// Rejects files SDL cannot read, images that are not 8-bit palettised, and sides outside the range
// checked; each rejected surface is freed before fail. Palette slots beyond ncolors stay zero. The
// 6-bit palette drops the two low bits, so 255 becomes 63 and 130 becomes 32.
Image load_bmp(const std::string& path) {
    SDL_Surface* s = SDL_LoadBMP(path.c_str());
    if (!s) fail("cannot read " + path + ": " + SDL_GetError());
    if (s->format->BitsPerPixel != 8 || !s->format->palette) {
        SDL_FreeSurface(s);
        fail(path + " is not an 8-bit indexed image");
    }
    if (s->w < 1 || s->h < 1 || s->w > max_graphic_side || s->h > max_graphic_side) {
        SDL_FreeSurface(s);
        fail(path + ": sizes must be 1 to 32768");
    }
    Image img;
    img.w = s->w;
    img.h = s->h;
    img.palette.assign(768, 0);
    img.palette8.assign(768, 0);
    const SDL_Palette* pal = s->format->palette;
    for (int c = 0; c < pal->ncolors && c < 256; c++) {
        img.palette8[3 * c] = pal->colors[c].r;
        img.palette8[3 * c + 1] = pal->colors[c].g;
        img.palette8[3 * c + 2] = pal->colors[c].b;
        img.palette[3 * c] = uint8_t(pal->colors[c].r >> 2);
        img.palette[3 * c + 1] = uint8_t(pal->colors[c].g >> 2);
        img.palette[3 * c + 2] = uint8_t(pal->colors[c].b >> 2);
    }
    // Rows are copied one by one because a surface row spans pitch bytes, which can exceed the
    // width; a single copy of w * h bytes would shear the image.
    SDL_LockSurface(s);
    img.pixels.resize(size_t(img.w) * size_t(img.h));
    for (int y = 0; y < img.h; y++)
        std::memcpy(&img.pixels[size_t(y) * size_t(img.w)],
                    static_cast<const uint8_t*>(s->pixels) + size_t(y) * s->pitch, size_t(img.w));
    SDL_UnlockSurface(s);
    SDL_FreeSurface(s);
    return img;
}

// A value is accepted only when strtol consumed the whole string and it fits 32 bits, so "12x" and
// "" fail, and "0x10" fails at the 'x' because the base is 10.
int to_int(const std::string& s, const char* what) {
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, 10);
    if (s.empty() || *end || v < INT32_MIN || v > INT32_MAX)
        fail(std::string("bad ") + what + ": " + s);
    return int(v);
}

// Splits at the first comma only, so "3,4,5" leaves "4,5" for y and fails in to_int. Both values
// must fit in 16 bits, as the writers store each as a 16-bit word.
std::pair<int, int> parse_point(const std::string& s) {
    const size_t comma = s.find(',');
    if (comma == std::string::npos) fail("bad control point (X,Y): " + s);
    const int x = to_int(s.substr(0, comma), "control point"),
              y = to_int(s.substr(comma + 1), "control point");
    if (x < 0 || x > 65535 || y < 0 || y > 65535) fail("control point out of range: " + s);
    return {x, y};
}

// Little-endian; a negative value is written as its two's complement through the uint32_t cast.
void put32(Bytes& b, size_t at, int32_t v) {
    for (int i = 0; i < 4; i++)
        b[at + size_t(i)] = uint8_t(uint32_t(v) >> (8 * i));
}
// Keeps only the low 16 bits, little-endian, so callers range-check values before writing them.
void put16(Bytes& b, size_t at, int v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
void append16(Bytes& b, int v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

// Every field a writer leaves alone stays zero. The first three bytes are copied from `kind`,
// which must therefore have at least three characters, and the next five are a fixed signature.
Bytes header(const char* kind, size_t size) {
    Bytes b(size, 0);
    std::memcpy(b.data(), kind, 3);
    b[3] = 0x1A, b[4] = 0x0D, b[5] = 0x0A, b[6] = 0x00, b[7] = 0x00;
    return b;
}

// Fails on an open error, a short write or a failed close; the close is checked because buffered
// data may only fail to reach the file when it is flushed then.
void write_file(const std::string& path, const Bytes& b) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(b.data(), 1, b.size(), f) != b.size() || std::fclose(f) != 0)
        fail("cannot write " + path);
}

// Reads 64 KiB at a time until fread returns nothing, so a file of any size ends up in one buffer.
Bytes read_file(const std::string& path) {
    Bytes b;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) fail("cannot read " + path);
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        b.insert(b.end(), buf, buf + n);
    std::fclose(f);
    return b;
}

// Points may lie outside the graphic (the run-time allows it); say so, as it is often a slip.
// Point 0 with x 65535 means "centre in the middle" and is not warned about.
void check_points(const Image& img, const Points& pts, const std::string& what) {
    for (size_t k = 0; k < pts.list.size(); k++) {
        const auto [x, y] = pts.list[k];
        if (k == 0 && x == 65535) continue;
        if (x >= img.w || y >= img.h)
            std::fprintf(stderr, "zorgfx: warning: %s: point %zu (%d,%d) is outside %dx%d\n",
                         what.c_str(), k, x, y, img.w, img.h);
    }
}

// 776 is the eight bytes written by header() plus the 768-byte palette.
int cmd_pal(int argc, char** argv) {
    if (argc != 2) fail("usage: zorgfx pal OUT.pal IMAGE.bmp");
    const Image img = load_bmp(argv[1]);
    Bytes b = header("pal", 776);
    std::copy(img.palette.begin(), img.palette.end(), b.begin() + pal_palette);
    write_file(argv[0], b);
    return 0;
}

// The header is sized to map_points, so the points are appended straight after it, each as two
// 16-bit words, followed by the pixels row by row. The count and sides are checked first because
// put16 would truncate them.
int cmd_map(int argc, char** argv) {
    if (argc < 2) fail("usage: zorgfx map OUT.map IMAGE.bmp [X,Y ...]");
    const Image img = load_bmp(argv[1]);
    Points pts;
    for (int i = 2; i < argc; i++)
        pts.list.push_back(parse_point(argv[i]));
    if (pts.list.size() > 65535) fail("too many control points");
    if (img.w > 65535 || img.h > 65535) fail("a map is at most 65535 wide and high");
    check_points(img, pts, argv[1]);
    Bytes b = header("map", map_points);
    put16(b, map_width, img.w);
    put16(b, map_height, img.h);
    std::copy(img.palette.begin(), img.palette.end(), b.begin() + map_palette);
    put16(b, map_npuntos, int(pts.list.size()));
    for (auto [x, y] : pts.list)
        append16(b, x), append16(b, y);
    b.insert(b.end(), img.pixels.begin(), img.pixels.end());
    write_file(argv[0], b);
    return 0;
}

struct FpgEntry {
    int code;
    std::string image;
    Points pts;
};

// Splits on every ':'; "5:hero.bmp:10,20" gives code 5, image hero.bmp and point (10,20). Anything
// after the image is read as control points.
FpgEntry parse_fpg_arg(const std::string& arg) {
    std::vector<std::string> parts;
    std::stringstream ss(arg);
    std::string part;
    while (std::getline(ss, part, ':'))
        parts.push_back(part);
    if (parts.size() < 2) fail("bad graphic (CODE:IMAGE.bmp[:X,Y ...]): " + arg);
    FpgEntry e{to_int(parts[0], "graphic code"), parts[1], {}};
    for (size_t i = 2; i < parts.size(); i++)
        e.pts.list.push_back(parse_point(parts[i]));
    return e;
}

// Text from '#' on is dropped, and a line without tokens is skipped. Tokens are separated by
// whitespace: code, image, then points. A line with a code but no image is fatal.
std::vector<FpgEntry> read_list(const std::string& path) {
    std::ifstream in(path);
    if (!in) fail("cannot read " + path);
    std::vector<FpgEntry> out;
    std::string line;
    while (std::getline(in, line)) {
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        std::stringstream ss(line);
        std::string code, image, point;
        if (!(ss >> code)) continue;
        if (!(ss >> image)) fail("bad line in " + path + ": " + line);
        FpgEntry e{to_int(code, "graphic code"), image, {}};
        while (ss >> point)
            e.pts.list.push_back(parse_point(point));
        out.push_back(e);
    }
    return out;
}

// Entries keep the order of the arguments, with a list file's graphics inserted where its '@'
// argument stands. Codes are range-checked and images loaded one by one while the records are
// built, so an error can stop the command partway through.
int cmd_fpg(int argc, char** argv) {
    if (argc < 2) fail("usage: zorgfx fpg OUT.fpg CODE:IMAGE.bmp[:X,Y ...] ... | @LIST");
    std::vector<FpgEntry> entries;
    for (int i = 1; i < argc; i++) {
        if (argv[i][0] == '@') {
            for (FpgEntry& e : read_list(argv[i] + 1))
                entries.push_back(e);
        } else {
            entries.push_back(parse_fpg_arg(argv[i]));
        }
    }
    if (entries.empty()) fail("no graphics");
    Bytes b = header("fpg", fpg_records);
    for (size_t n = 0; n < entries.size(); n++) {
        const FpgEntry& e = entries[n];
        if (e.code < 1 || e.code > 999)
            fail("graphic codes are 1 to 999: " + std::to_string(e.code));
        const Image img = load_bmp(e.image);
        check_points(img, e.pts, e.image);
        // Only the first entry's palette is stored; later images' palettes are ignored.
        if (n == 0) std::copy(img.palette.begin(), img.palette.end(), b.begin() + pal_palette);
        Bytes r(grf_header, 0);
        // A record is the fixed header, four bytes per point and one byte per pixel; a 16x16
        // graphic with two points takes grf_header + 8 + 256 bytes.
        const size_t length = grf_header + 4 * e.pts.list.size() + img.pixels.size();
        if (length > 0x7FFFFFFF) fail(e.image + " is too big");
        put32(r, 0, e.code);
        put32(r, 4, int32_t(length));
        // The 32-byte description and 12-byte file name of a record, for people listing it.
        const std::string desc = e.image.substr(e.image.find_last_of('/') + 1);
        std::memcpy(&r[8], desc.c_str(), std::min<size_t>(desc.size(), 31));
        put32(r, 4 * grf_word_an, img.w);
        put32(r, 4 * grf_word_al, img.h);
        put32(r, 4 * grf_word_npuntos, int32_t(e.pts.list.size()));
        for (auto [x, y] : e.pts.list)
            append16(r, x), append16(r, y);
        r.insert(r.end(), img.pixels.begin(), img.pixels.end());
        b.insert(b.end(), r.begin(), r.end());
    }
    write_file(argv[0], b);
    return 0;
}

// "--fixed" is removed wherever it appears, and the remaining arguments are positional. Only whole
// cells count: a 128x48 image with 8x16 cells gives 16 across and 3 rows, 48 cells, characters 32
// to 79 by default.
int cmd_fnt(int argc, char** argv) {
    bool fixed = false;
    std::vector<std::string> args;
    for (int i = 0; i < argc; i++) {
        if (!std::strcmp(argv[i], "--fixed"))
            fixed = true;
        else
            args.push_back(argv[i]);
    }
    if (args.size() != 4 && args.size() != 5)
        fail("usage: zorgfx fnt OUT.fnt IMAGE.bmp CELL_W CELL_H [FIRST_CHAR] [--fixed]");
    const Image img = load_bmp(args[1]);
    const int cw = to_int(args[2], "cell width"), ch = to_int(args[3], "cell height");
    const int first = args.size() == 5 ? to_int(args[4], "first character") : 32;
    if (cw < 1 || ch < 1 || cw > img.w || ch > img.h) fail("bad cell size");
    if (first < 0 || first > 255) fail("the first character is 0 to 255");
    const int across = std::min(16, img.w / cw), rows = img.h / ch;
    Bytes b = header("fnt", fnt_min);
    std::copy(img.palette.begin(), img.palette.end(), b.begin() + pal_palette);
    int glyphs = 0;
    // Cells are also cut off at character 255, so a grid larger than the characters left from
    // FIRST_CHAR is only partly read.
    for (int cell = 0; cell < across * rows && first + cell < 256; cell++) {
        const int x0 = (cell % across) * cw, y0 = (cell / across) * ch;
        int width = 0;
        // A pixel is ink when its index is not 0; the width is the rightmost inked column plus
        // one, so blank columns on the left stay part of the glyph.
        for (int y = 0; y < ch; y++)
            for (int x = 0; x < cw; x++)
                if (img.pixels[size_t(y0 + y) * size_t(img.w) + size_t(x0 + x)])
                    width = std::max(width, x + 1);
        if (width == 0) continue;  // no ink: no glyph
        if (fixed) width = cw;
        // Each character owns a 16-byte entry in the table: width, height, a zero word, then the
        // file offset of its bitmap. That offset is b.size() taken before the bitmap (width x ch
        // bytes, row by row) is appended.
        const size_t at = fnt_table + 16 * size_t(first + cell);
        put32(b, at, width);
        put32(b, at + 4, ch);
        put32(b, at + 8, 0);
        put32(b, at + 12, int32_t(b.size()));
        for (int y = 0; y < ch; y++)
            for (int x = 0; x < width; x++)
                b.push_back(img.pixels[size_t(y0 + y) * size_t(img.w) + size_t(x0 + x)]);
        glyphs++;
    }
    write_file(args[0], b);
    std::printf("%d glyphs\n", glyphs);
    return 0;
}

int cmd_fli(int argc, char** argv) {
    std::vector<std::string> images;
    int speed = 70;
    // The loop starts at 1 because argv[0] is the output path; "--speed" consumes the following
    // argument as milliseconds (default 70).
    for (int i = 1; i < argc; i++) {
        if (!std::strcmp(argv[i], "--speed") && i + 1 < argc) {
            speed = to_int(argv[++i], "speed");
            if (speed < 0) fail("the speed is 0 or more milliseconds");
        } else {
            images.push_back(argv[i]);
        }
    }
    if (argc < 2 || images.empty()) fail("usage: zorgfx fli OUT.flc FRAME.bmp ... [--speed MS]");
    std::vector<flcenc::Frame> frames;
    int w = 0, h = 0;
    for (const std::string& path : images) {
        Image img = load_bmp(path);
        if (frames.empty()) {
            w = img.w;
            h = img.h;
        } else if (img.w != w || img.h != h) {
            fail(path + " is " + std::to_string(img.w) + "x" + std::to_string(img.h) +
                 ", the first frame " + std::to_string(w) + "x" + std::to_string(h));
        }
        // The pixels and 8-bit palette are moved out of img, which is not used again; FLC palettes
        // keep 8-bit components.
        frames.push_back({std::move(img.pixels), std::move(img.palette8)});
    }
    std::string error;
    const Bytes b = flcenc::encode(frames, w, h, speed, &error);
    // encode returns an empty buffer only after setting error.
    if (b.empty()) fail(error);
    write_file(argv[0], b);
    std::printf("%zu frames, %dx%d, %zu bytes\n", frames.size(), w, h, b.size());
    return 0;
}

// Prints each point as " x,y" on the current line; the caller ends the line.
void list_points(const uint8_t* record) {
    for (int k = 0; k < grf_npuntos(record); k++) {
        int x, y;
        grf_point(record, k, &x, &y);
        std::printf(" %d,%d", x, y);
    }
}

// The kinds are recognised by their signatures and tried in the order pal, fpg, map, fnt. A file
// that fails its check, or matches none, returns 1.
int cmd_list(int argc, char** argv) {
    if (argc != 1) fail("usage: zorgfx list FILE");
    Bytes b = read_file(argv[0]);
    const uint8_t* p = b.data();
    size_t offset;
    if (res_magic(p, b.size(), ResKind::pal)) {
        const int err = check_pal_image(p, b.size(), &offset);
        std::printf("%s: palette%s\n", argv[0], err ? " (invalid: too short)" : "");
        return err ? 1 : 0;
    }
    if (res_magic(p, b.size(), ResKind::fpg)) {
        if (int err = check_fpg_image(p, b.size())) {
            std::printf("%s: graphics pack, invalid (error %d)\n", argv[0], err);
            return 1;
        }
        // One slot per code; a slot left null means the pack has no graphic with that code, and
        // those codes are skipped in the listing.
        std::vector<uint8_t*> table(fpg_graphics, nullptr);
        enter_fpg(table.data(), b.data(), b.size());
        int count = 0;
        for (uint8_t* r : table)
            count += r != nullptr;
        std::printf("%s: graphics pack, %d graphics\n", argv[0], count);
        for (int code = 1; code < fpg_graphics; code++) {
            if (!table[code]) continue;
            std::printf("  %d: %dx%d, %d points", code, grf_an(table[code]), grf_al(table[code]),
                        grf_npuntos(table[code]));
            list_points(table[code]);
            std::printf("\n");
        }
        return 0;
    }
    if (res_magic(p, b.size(), ResKind::map)) {
        if (int err = check_map_image(p, b.size())) {
            std::printf("%s: map, invalid (error %d)\n", argv[0], err);
            return 1;
        }
        const uint8_t* r = map_to_record(b.data());
        std::printf("%s: map %dx%d, %d points", argv[0], grf_an(r), grf_al(r), grf_npuntos(r));
        list_points(r);
        std::printf("\n");
        return 0;
    }
    if (res_magic(p, b.size(), ResKind::fnt)) {
        if (int err = check_fnt_image(p, b.size())) {
            std::printf("%s: font, invalid (error %d)\n", argv[0], err);
            return 1;
        }
        const _fnt_info info = font_metrics(p);
        int glyphs = 0;
        std::string chars;
        // A character has a glyph when the width word of its table entry is non-zero. Only
        // characters 33 to 126 are shown in the sample line, so space and control or high
        // characters are counted but not printed.
        for (int c = 0; c < 256; c++) {
            int32_t ancho;
            std::memcpy(&ancho, p + fnt_table + 16 * c, 4);
            if (ancho == 0) continue;
            glyphs++;
            if (c > 32 && c < 127) chars += char(c);
        }
        std::printf("%s: font, %d glyphs, average width %d, height %d\n  %s\n", argv[0], glyphs,
                    info.ancho, info.alto, chars.c_str());
        return 0;
    }
    std::printf("%s: not a resource file\n", argv[0]);
    return 1;
}

struct Command {
    const char* name;
    int (*run)(int argc, char** argv);
};
// main searches this table by name in order.
constexpr Command commands[] = {
    {"pal", cmd_pal}, {"map", cmd_map}, {"fpg", cmd_fpg},
    {"fnt", cmd_fnt}, {"fli", cmd_fli}, {"list", cmd_list},
};

constexpr const char* usage =
    "Usage:\n"
    "  zorgfx pal OUT.pal IMAGE.bmp\n"
    "  zorgfx map OUT.map IMAGE.bmp [X,Y ...]\n"
    "  zorgfx fpg OUT.fpg CODE:IMAGE.bmp[:X,Y[:X,Y ...]] ... | @LIST\n"
    "  zorgfx fnt OUT.fnt IMAGE.bmp CELL_W CELL_H [FIRST_CHAR] [--fixed]\n"
    "  zorgfx fli OUT.flc FRAME.bmp ... [--speed MS]\n"
    "  zorgfx list FILE\n"
    "Images are 8-bit indexed BMP files; colour 0 is transparent. Control points are pixel\n"
    "positions, point 0 is the centre. A LIST file has lines \"CODE IMAGE.bmp [X,Y ...]\".\n";

}  // namespace

// Help goes to stdout with status 0. A missing or unknown command prints the usage on stderr with
// status 2, apart from the status 1 of a failing handler. A handler receives argc - 2 and argv +
// 2, so neither the program name nor the command name reaches it.
int main(int argc, char** argv) {
    if (argc >= 2 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h"))) {
        std::printf("%s", usage);
        return 0;
    }
    if (argc >= 2)
        for (const Command& c : commands)
            if (!std::strcmp(argv[1], c.name)) return c.run(argc - 2, argv + 2);
    std::fprintf(stderr, "%s", usage);
    return 2;
}
