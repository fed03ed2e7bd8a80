// FLC writer. Every frame takes the smallest of the encodings it may use: the first frame
// a byte run or the plain pixels; later frames also a word-oriented delta from the frame
// before, which is usually far smaller. A frame that changes nothing has no chunks.
#include "flc_encode.h"

#include <algorithm>
#include <optional>

namespace flcenc {

namespace {

using Bytes = std::vector<uint8_t>;

constexpr int chunk_colour_256 = 4, chunk_word_delta = 7, chunk_byte_run = 15, chunk_copy = 16;

void put16(Bytes& b, size_t at, uint32_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
void put32(Bytes& b, size_t at, uint32_t v) {
    put16(b, at, v & 0xFFFF);
    put16(b, at + 2, v >> 16);
}
void add8(Bytes& b, int v) { b.push_back(uint8_t(v)); }
void add16(Bytes& b, int v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

// A chunk of `type` around `data`, padded to an even size.
Bytes chunk(int type, const Bytes& data) {
    Bytes c(6, 0);
    c.insert(c.end(), data.begin(), data.end());
    if (c.size() % 2) c.push_back(0);
    put32(c, 0, uint32_t(c.size()));
    put16(c, 4, uint32_t(type));
    return c;
}

// Colours first..last (inclusive) of `pal` as one packet.
Bytes colour_chunk(const Bytes& pal, int first, int last) {
    Bytes d;
    add16(d, 1);
    add8(d, first);
    add8(d, last - first + 1 == 256 ? 0 : last - first + 1);
    d.insert(d.end(), pal.begin() + 3 * first, pal.begin() + 3 * (last + 1));
    return chunk(chunk_colour_256, d);
}

// Byte run: per row a packet count, then runs (count > 0, one byte) and literal strings
// (count < 0). None when a row would need more than 255 packets.
std::optional<Bytes> byte_run(const Bytes& px, int w, int h) {
    Bytes d;
    for (int y = 0; y < h; y++) {
        const uint8_t* row = &px[size_t(y) * size_t(w)];
        const size_t count_at = d.size();
        add8(d, 0);
        int packets = 0;
        for (int x = 0; x < w;) {
            int run = 1;
            while (x + run < w && run < 127 && row[x + run] == row[x])
                run++;
            if (run >= 3 || run == w - x) {
                add8(d, run);
                add8(d, row[x]);
                x += run;
            } else {
                // A literal string up to the next run of three or 128 bytes.
                int n = 0;
                while (x + n < w && n < 128) {
                    if (x + n + 2 < w && row[x + n] == row[x + n + 1] &&
                        row[x + n] == row[x + n + 2])
                        break;
                    n++;
                }
                add8(d, -n);
                d.insert(d.end(), row + x, row + x + n);
                x += n;
            }
            packets++;
        }
        if (packets > 255) return std::nullopt;
        d[count_at] = uint8_t(packets);
    }
    return chunk(chunk_byte_run, d);
}

Bytes plain(const Bytes& px) { return chunk(chunk_copy, px); }

// Word-oriented delta from `prev` to `px`: for each changed row, the rows skipped since
// the last one, the last pixel of an odd-width row when it changed, and packets over
// pixel pairs: a column skip, then a count of pairs copied (> 0) or of one pair repeated
// (< 0). None when nothing changed or a row would need too many packets.
std::optional<Bytes> word_delta(const Bytes& prev, const Bytes& px, int w, int h, bool* same) {
    Bytes d;
    add16(d, 0);
    int lines = 0, skipped = 0;
    const int pairs = w / 2;
    for (int y = 0; y < h; y++) {
        const uint8_t* a = &prev[size_t(y) * size_t(w)];
        const uint8_t* b = &px[size_t(y) * size_t(w)];
        const bool last_changed = (w % 2) && a[w - 1] != b[w - 1];
        auto pair_changed = [&](int k) {
            return a[2 * k] != b[2 * k] || a[2 * k + 1] != b[2 * k + 1];
        };
        bool any = last_changed;
        for (int k = 0; k < pairs && !any; k++)
            any = pair_changed(k);
        if (!any) {
            skipped++;
            continue;
        }
        while (skipped > 0) {  // a skip word holds at most 16384 rows
            const int n = std::min(skipped, 16384);
            add16(d, 65536 - n);
            skipped -= n;
        }
        if (last_changed) add16(d, 0x8000 | b[w - 1]);
        const size_t count_at = d.size();
        add16(d, 0);
        int packets = 0, k = 0, col = 0;  // k: the next pair; col: the pair the decoder is at
        while (true) {
            while (k < pairs && !pair_changed(k))
                k++;
            if (k >= pairs) break;
            int gap = 2 * (k - col);
            while (gap > 254) {  // an empty packet moves the column without writing
                add8(d, 254);
                add8(d, 0);
                gap -= 254;
                packets++;
            }
            add8(d, gap);
            auto same_pair = [&](int i, int j) {
                return b[2 * i] == b[2 * j] && b[2 * i + 1] == b[2 * j + 1];
            };
            int run = 1;
            while (k + run < pairs && run < 128 && same_pair(k, k + run))
                run++;
            if (run >= 3) {
                add8(d, -run);
                add8(d, b[2 * k]);
                add8(d, b[2 * k + 1]);
                k += run;
            } else {
                // Changed pairs copied up to an unchanged pair or a run of three.
                int n = 0;
                while (k + n < pairs && n < 127 && pair_changed(k + n)) {
                    if (k + n + 2 < pairs && same_pair(k + n, k + n + 1) &&
                        same_pair(k + n, k + n + 2))
                        break;
                    n++;
                }
                if (n == 0) n = 1;
                add8(d, n);
                d.insert(d.end(), b + 2 * k, b + 2 * (k + n));
                k += n;
            }
            col = k;
            packets++;
        }
        if (packets > 0x3FFF) return std::nullopt;
        put16(d, count_at, uint32_t(packets));
        lines++;
    }
    *same = lines == 0;
    if (lines == 0 || lines > 0xFFFF) return std::nullopt;
    put16(d, 0, uint32_t(lines));
    return chunk(chunk_word_delta, d);
}

}  // namespace

std::vector<uint8_t> encode(const std::vector<Frame>& frames, int width, int height, int speed,
                            std::string* error) {
    if (frames.empty() || frames.size() > 65535) {
        *error = "an animation has 1 to 65535 frames";
        return {};
    }
    if (width < 1 || height < 1 || width > 65535 || height > 65535) {
        *error = "an animation is 1 to 65535 pixels wide and high";
        return {};
    }
    const size_t area = size_t(width) * size_t(height);
    for (const Frame& f : frames)
        if (f.pixels.size() != area || f.palette.size() != 768) {
            *error = "every frame must have the size of the first";
            return {};
        }
    Bytes out(128, 0);
    for (size_t n = 0; n < frames.size(); n++) {
        const Frame& f = frames[n];
        std::vector<Bytes> chunks;
        if (n == 0) {
            chunks.push_back(colour_chunk(f.palette, 0, 255));
        } else {
            const Bytes& was = frames[n - 1].palette;
            int first = -1, last = -1;
            for (int c = 0; c < 256; c++)
                if (!std::equal(&f.palette[3 * c], &f.palette[3 * c + 3], &was[3 * c])) {
                    if (first < 0) first = c;
                    last = c;
                }
            if (first >= 0) chunks.push_back(colour_chunk(f.palette, first, last));
        }
        Bytes best = plain(f.pixels);
        if (std::optional<Bytes> r = byte_run(f.pixels, width, height);
            r && r->size() < best.size())
            best = *r;
        bool same = false;
        if (n > 0) {
            std::optional<Bytes> d =
                word_delta(frames[n - 1].pixels, f.pixels, width, height, &same);
            if (d && d->size() <= best.size()) best = *d;
        }
        if (!same) chunks.push_back(best);
        const size_t at = out.size();
        out.resize(at + 16, 0);
        for (const Bytes& c : chunks)
            out.insert(out.end(), c.begin(), c.end());
        if (out.size() - at > 0xFFFFFFFFu) {
            *error = "a frame is too large";
            return {};
        }
        put32(out, at, uint32_t(out.size() - at));
        put16(out, at + 4, 0xF1FA);
        put16(out, at + 6, uint32_t(chunks.size()));
        if (n == 1) put32(out, 84, uint32_t(at));  // offset of the second frame
    }
    if (out.size() > 0xFFFFFFFFu) {
        *error = "the animation is too large";
        return {};
    }
    put32(out, 0, uint32_t(out.size()));
    put16(out, 4, 0xAF12);
    put16(out, 6, uint32_t(frames.size()));
    put16(out, 8, uint32_t(width));
    put16(out, 10, uint32_t(height));
    put16(out, 12, 8);                     // bits per pixel
    put16(out, 14, 3);                     // flags: written completely
    put32(out, 16, uint32_t(speed));       // milliseconds between frames
    put16(out, 22, 1), put16(out, 24, 1);  // square pixels
    put32(out, 80, 128);                   // offset of the first frame
    return out;
}

}  // namespace flcenc
