// 8-bit BMP writer and the frame dump of --dump-frames.
#include "framedump.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <unistd.h>

#include "palette.h"

// Builds 8-bit BMP files byte by byte and writes the frames of --dump-frames as numbered files.
// bmp_8bit scales a 6-bit palette and hands over to bmp_8bit_rgb, which lays out the file header,
// info header, a 1024-byte palette and then the rows bottom to top. dump_frame numbers each file
// from dump_count and stops trying after its first failure through dump_failed.
// prepare_dump_folder checks a folder by creating and removing a probe file in it.
std::string dump_dir;
int dump_count = 0;
bool dump_failed = false;

namespace {

// Low byte first; put32 writes its low half first, so every field is little-endian on any host.
void put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    put16(b, at, v & 0xFFFF);
    put16(b, at + 2, v >> 16);
}

}  // namespace

std::vector<uint8_t> bmp_8bit(const uint8_t* pixels, int width, int height,
                              const uint8_t* palette6) {
    uint8_t palette8[768];
    for (int i = 0; i < 768; i++)
        palette8[i] = uint8_t(palette6[i] * 4);
    return bmp_8bit_rgb(pixels, width, height, palette8);
}

std::vector<uint8_t> bmp_8bit_rgb(const uint8_t* pixels, int width, int height,
                                  const uint8_t* palette8) {
    constexpr uint32_t file_header = 14, info_header = 40, palette_bytes = 1024;
    constexpr uint32_t data_at = file_header + info_header + palette_bytes;
    // Example: width 5 gives (5 + 3) & ~3 = 8, and the 3 padding bytes stay zero from the vector's
    // fill.
    const uint32_t stride = (uint32_t(width) + 3) & ~3u;  // rows padded to 4 bytes
    const uint32_t data_size = stride * uint32_t(height);
    std::vector<uint8_t> b(data_at + data_size, 0);
    b[0] = 'B';
    b[1] = 'M';
    put32(b, 2, data_at + data_size);
    put32(b, 10, data_at);
    put32(b, 14, info_header);
    put32(b, 18, uint32_t(width));
    put32(b, 22, uint32_t(height));  // positive: rows stored bottom to top
    put16(b, 26, 1);                 // planes
    put16(b, 28, 8);                 // bits per pixel
    put32(b, 30, 0);                 // no compression
    put32(b, 34, data_size);
    put32(b, 38, 2835);  // 72 dots per inch
    put32(b, 42, 2835);
    put32(b, 46, 256);  // colours used
    // BMP palette entries run blue, green, red, then a reserved byte that stays zero.
    for (int i = 0; i < 256; i++) {
        uint8_t* q = &b[file_header + info_header + 4 * uint32_t(i)];
        q[0] = palette8[3 * i + 2];
        q[1] = palette8[3 * i + 1];
        q[2] = palette8[3 * i];
    }
    for (int y = 0; y < height; y++) {
        const uint8_t* row = pixels + size_t(y) * size_t(width);
        // Row y goes to slot height - 1 - y, so the top row (y = 0) is stored last, as a positive
        // height requires.
        uint8_t* out = &b[data_at + stride * uint32_t(height - 1 - y)];
        std::copy(row, row + width, out);
    }
    return b;
}

bool write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The close result counts too: buffered bytes may fail to reach the file only when it is
    // closed.
    return std::fclose(f) == 0 && ok;
}

void dump_frame(const uint8_t* buffer, int w, int h) {
    if (dump_failed) return;
    char name[32];
    std::snprintf(name, sizeof name, "/frame%05d.bmp", dump_count++);
    // A script that collects the frames must not pass with frames missing.
    errno = 0;
    if (!write_file(dump_dir + name, bmp_8bit_rgb(buffer, w, h, shown_palette))) {
        std::fprintf(stderr, "zor32run: cannot write the frame file %s%s: %s\n", dump_dir.c_str(),
                     name, errno != 0 ? std::strerror(errno) : "write failed");
        dump_failed = true;
    }
}

std::string prepare_dump_folder(const std::string& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) return ec.message();
    if (!std::filesystem::is_directory(dir, ec)) return "not a folder";
    // mkstemp replaces the XXXXXX in place, hence the writable buffer; the probe is then closed
    // and removed.
    std::string probe = dir + "/.zor32run-XXXXXX";
    errno = 0;
    int fd = mkstemp(probe.data());
    if (fd < 0) return errno != 0 ? std::strerror(errno) : "cannot create a file";
    close(fd);
    unlink(probe.c_str());
    return "";
}
