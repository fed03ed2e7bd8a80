// PCX screenshots.
#include "pcx.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "palette.h"

namespace {

void put16(uint8_t* p, int v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

}  // namespace

void pcx_header(int width, int height, uint8_t out[pcx_header_size]) {
    std::memset(out, 0, pcx_header_size);
    out[0] = 10;  // manufacturer
    out[1] = 5;   // version
    out[2] = 1;   // run-length encoding
    out[3] = 8;   // bits per pixel
    put16(out + 8, width - 1);
    put16(out + 10, height - 1);
    put16(out + 12, width);
    put16(out + 14, height);
    out[65] = 1;  // colour planes
    put16(out + 66, width);
    put16(out + 70, width);
    put16(out + 72, height);
}

size_t pcx_encode(const uint8_t* image, int width, int height, uint8_t* out) {
    uint8_t* o = out;
    for (int y = 0; y < height; y++) {
        const uint8_t* row = image + size_t(y) * size_t(width);
        // Runs never continue into the next line.
        for (int x = 0; x < width;) {
            const uint8_t v = row[x];
            int n = 1;
            while (n < 63 && x + n < width && row[x + n] == v)
                n++;
            if (n > 1 || v >= 64) *o++ = uint8_t(192 + n);
            *o++ = v;
            x += n;
        }
    }
    return size_t(o - out);
}

int graba_PCX(const uint8_t* image, int width, int height, FILE* f) {
    uint8_t* buf = static_cast<uint8_t*>(std::malloc(size_t(width) * size_t(height) * 2 + 1));
    if (!buf) return 1;
    uint8_t header[pcx_header_size];
    pcx_header(width, height, header);
    size_t n = pcx_encode(image, width, height, buf);
    uint8_t pal[769];
    pal[0] = 12;
    for (int i = 0; i < 768; i++)
        pal[i + 1] = shown_palette[i];
    std::fwrite(header, 1, sizeof header, f);
    std::fwrite(buf, 1, n, f);
    std::fwrite(pal, 1, sizeof pal, f);
    std::free(buf);
    return 0;
}

void snapshot(const uint8_t* buffer, int w, int h) {
    char name[32];
    // The first name that is free. After SNAP9999 the names would grow a fifth digit; stop
    // there instead of searching on. The file is created new: a name already there, of any
    // kind (a FIFO, which an open would wait on for ever, or a link), is taken and skipped.
    for (int n = 0; n < 10000; n++) {
        std::snprintf(name, sizeof name, "SNAP%04d.PCX", n);
        const int fd = ::open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST) continue;
        FILE* f = fd < 0 ? nullptr : fdopen(fd, "wb");
        if (!f) {
            if (fd >= 0) ::close(fd);
            return;  // the screenshot is skipped
        }
        graba_PCX(buffer, w, h, f);
        std::fclose(f);
        return;
    }
}
