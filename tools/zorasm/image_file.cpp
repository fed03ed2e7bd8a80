// Image files: the words after the bytes the run-time skips. Needs nothing of the run-time
// but its layout constants, so the compiler links it without the run-time.
#include <fstream>
#include <iterator>

#include "inter.h"
#include "zorasm.h"

namespace zorasm {

std::vector<uint8_t> image_file_bytes(const std::vector<int32_t>& words) {
    std::vector<uint8_t> bytes(size_t(image_skip) + 4 * words.size(), 0);
    uint8_t* p = bytes.data() + image_skip;
    for (int32_t w : words) {
        auto u = uint32_t(w);
        for (int i = 0; i < 4; i++)
            *p++ = uint8_t(u >> (8 * i));
    }
    return bytes;
}

bool write_image_file(const std::string& path, const std::vector<int32_t>& words) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    // In pieces: an image is up to a megabyte.
    uint8_t chunk[16384] = {};
    out.write(reinterpret_cast<const char*>(chunk), image_skip);
    for (size_t at = 0; at < words.size();) {
        size_t n = 0;
        for (; at < words.size() && n + 4 <= sizeof chunk; at++)
            for (int i = 0; i < 4; i++)
                chunk[n++] = uint8_t(uint32_t(words[at]) >> (8 * i));
        out.write(reinterpret_cast<const char*>(chunk), std::streamsize(n));
    }
    out.close();
    return bool(out);
}

bool read_image_file(const std::string& path, std::vector<int32_t>& words) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    if (in.bad() || bytes.size() < size_t(image_skip)) return false;
    words.clear();
    for (size_t at = image_skip; at + 4 <= bytes.size(); at += 4)
        words.push_back(int32_t(uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 |
                                uint32_t(bytes[at + 2]) << 16 | uint32_t(bytes[at + 3]) << 24));
    return true;
}

}  // namespace zorasm
