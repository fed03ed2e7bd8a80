#include "console.h"

#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <cstdarg>
#include <cstring>
#include <string_view>

bool console_quiet = false;

namespace {

bool converting = false;

// Code page 850, bytes 0x80 to 0xFF, as Unicode code points.
constexpr char16_t cp850_high[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0,  // B0
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,  // C8
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE,  // D0
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,  // D8
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,  // E0
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4,  // E8
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,  // F0
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,  // F8
};

void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// The write side of the converting stream: every byte the stdio buffer hands over is
// converted and written whole to the terminal.
ssize_t converted_write(void*, const char* data, size_t size) {
    const std::string text = cp850_to_utf8(data, size);
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, text.data() + done, text.size() - done);
        if (n < 0) return -1;
        done += size_t(n);
    }
    return ssize_t(size);
}

bool utf8_locale() {
    // The character set comes from the user's environment (LC_ALL, LC_CTYPE, LANG).
    const char* previous = std::setlocale(LC_CTYPE, nullptr);
    const std::string saved = previous ? previous : "C";
    if (!std::setlocale(LC_CTYPE, "")) return false;
    const std::string_view set = nl_langinfo(CODESET);
    const bool utf8 = set == "UTF-8" || set == "utf8";
    std::setlocale(LC_CTYPE, saved.c_str());  // the run-time itself keeps the C locale
    return utf8;
}

}  // namespace

std::string cp850_to_utf8(const char* text, size_t length) {
    std::string out;
    out.reserve(length);
    for (size_t i = 0; i < length; i++) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80)
            out += char(c);
        else
            append_utf8(out, cp850_high[c - 0x80]);
    }
    return out;
}

std::string utf8_to_cp850(const char* utf8) {
    std::string out;
    for (const unsigned char* s = reinterpret_cast<const unsigned char*>(utf8); *s;) {
        if (*s < 0x80) {
            out += char(*s++);
            continue;
        }
        // A sequence of two or three bytes (the code page has nothing beyond the BMP's
        // first plane); a broken one becomes '?' and is skipped byte by byte.
        char32_t cp = 0;
        int extra = (*s & 0xE0) == 0xC0 ? 1 : (*s & 0xF0) == 0xE0 ? 2 : 0;
        cp = extra == 1 ? (*s & 0x1F) : (*s & 0x0F);
        const unsigned char* p = s + 1;
        for (int i = 0; i < extra; i++, p++) {
            if ((*p & 0xC0) != 0x80) {
                extra = 0;
                break;
            }
            cp = (cp << 6) | (*p & 0x3F);
        }
        if (extra == 0) {
            out += '?';
            s++;
            continue;
        }
        s = p;
        char byte = '?';
        for (int i = 0; i < 128; i++)
            if (cp850_high[i] == cp) byte = char(0x80 + i);
        out += byte;
    }
    return out;
}

void console_init() {
    converting = false;
#ifdef __EMSCRIPTEN__
    // A web page shows the messages; there is no terminal to convert for.
    (void)converted_write;
    (void)utf8_locale;
#else
    if (!isatty(STDOUT_FILENO) || !utf8_locale()) return;
    cookie_io_functions_t io = {};
    io.write = converted_write;
    FILE* converted = fopencookie(nullptr, "w", io);
    if (!converted) return;  // the exact bytes are still readable enough
    std::fflush(stdout);
    // Line-buffered like a terminal's standard output: messages appear as they are written.
    setvbuf(converted, nullptr, _IOLBF, BUFSIZ);
    stdout = converted;
    converting = true;
#endif
}

bool console_converts() { return converting; }

void progress(const char* format, ...) {
    if (console_quiet) return;
    va_list args;
    va_start(args, format);
    std::vfprintf(stdout, format, args);
    va_end(args);
}
