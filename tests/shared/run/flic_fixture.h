// Animation files built in code for the player's tests: chunks, frames and whole FLI or
// FLC files, byte by byte.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace flic {

using Bytes = std::vector<uint8_t>;

inline void put16(Bytes& b, size_t at, uint32_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
inline void put32(Bytes& b, size_t at, uint32_t v) {
    put16(b, at, v & 0xFFFF);
    put16(b, at + 2, v >> 16);
}

// Data bytes written in order; a value outside 0..255 is taken modulo 256, so that signed
// counts read naturally (-3 is 253).
struct Data : Bytes {
    Data() = default;
    Data(std::initializer_list<int> v) {
        for (int x : v)
            push_back(uint8_t(x));
    }
    Data& w16(int v) {
        push_back(uint8_t(v));
        push_back(uint8_t(v >> 8));
        return *this;
    }
    Data& b(std::initializer_list<int> v) {
        for (int x : v)
            push_back(uint8_t(x));
        return *this;
    }
    Data& bytes(const Bytes& v) {
        insert(end(), v.begin(), v.end());
        return *this;
    }
};

// A chunk of `type` around `data`; `size` overrides the size field.
inline Bytes chunk(int type, const Bytes& data, int64_t size = -1) {
    Bytes c(6, 0);
    c.insert(c.end(), data.begin(), data.end());
    put32(c, 0, uint32_t(size >= 0 ? size : int64_t(c.size())));
    put16(c, 4, uint32_t(type));
    return c;
}

// A frame of `chunks`; `count` overrides the chunk count, `size` the size field.
inline Bytes frame(const std::vector<Bytes>& chunks, uint16_t magic = 0xF1FA, int count = -1,
                   int64_t size = -1) {
    Bytes f(16, 0);
    for (const Bytes& c : chunks)
        f.insert(f.end(), c.begin(), c.end());
    put32(f, 0, uint32_t(size >= 0 ? size : int64_t(f.size())));
    put16(f, 4, magic);
    put16(f, 6, uint32_t(count >= 0 ? count : int(chunks.size())));
    return f;
}

// A whole file; `nframes` overrides the frame count of the header.
inline Bytes file(uint16_t magic, int w, int h, const std::vector<Bytes>& frames,
                  int nframes = -1) {
    Bytes out(128, 0);
    for (const Bytes& f : frames)
        out.insert(out.end(), f.begin(), f.end());
    put32(out, 0, uint32_t(out.size()));
    put16(out, 4, magic);
    put16(out, 6, uint32_t(nframes >= 0 ? nframes : int(frames.size())));
    put16(out, 8, uint32_t(w));
    put16(out, 10, uint32_t(h));
    put16(out, 12, 8);
    put16(out, 14, 3);
    put32(out, 16, 5);
    return out;
}

inline Bytes flc(int w, int h, const std::vector<Bytes>& frames, int nframes = -1) {
    return file(0xAF12, w, h, frames, nframes);
}
inline Bytes fli(int w, int h, const std::vector<Bytes>& frames, int nframes = -1) {
    return file(0xAF11, w, h, frames, nframes);
}

// A full 256-colour packet of `type` (4: 8-bit, 11: 6-bit components) from `rgb`.
inline Bytes full_palette(int type, const Bytes& rgb) {
    return chunk(type, Data{}.w16(1).b({0, 0}).bytes(rgb));
}

inline std::string text(const Bytes& b) { return std::string(b.begin(), b.end()); }

}  // namespace flic
