// DOS-style path, case, number and directory helpers, over the C library and POSIX.
// Paths use "/" only: callers turn backslashes into slashes before calling them.
#pragma once

#include <cstdint>
#include <cstdio>

// Buffer sizes the callers use, terminating zero included.
constexpr int _MAX_PATH = 144;
constexpr int _MAX_DRIVE = 26;
constexpr int _MAX_DIR = 66;
constexpr int _MAX_FNAME = 356;
constexpr int _MAX_EXT = 64;

constexpr unsigned _A_NORMAL = 0x00;
constexpr unsigned _A_SUBDIR = 0x10;

struct find_t {
    char reserved[21];
    uint8_t attrib;  // 0 for a file, _A_SUBDIR for a directory
    uint16_t wr_time;
    uint16_t wr_date;
    uint32_t size;
    char name[256];
};

// Opens `path` for reading when it is a regular file, else null. The open does not wait (a
// FIFO would wait for a writer for ever) and the type is checked on the opened file itself,
// so a name that changes between the check and the read cannot slip through.
FILE* fopen_regular(const char* path);
// Splits `path` into directory (up to and including the last "/"), base name and extension
// (from the first "." of the last component, dot included). `drive` is not written; any
// output may be null.
void _splitpath(const char* path, char* drive, char* dir, char* fname, char* ext);
// Copies `path` into `out` unchanged (relative parts are not resolved); returns `out`.
char* _fullpath(char* out, const char* path, int size);
// In-place case conversion of ASCII letters; the result is the terminating zero. The web
// toolchain's C library declares both with C linkage: ours take their place there.
#ifdef __EMSCRIPTEN__
extern "C" {
#endif
char* strupr(char* s);
char* strlwr(char* s);
#ifdef __EMSCRIPTEN__
}
#endif
// Writes `value` in decimal into `buf` (at most radix digits, a sign and a zero).
char* itoa(int value, char* buf, int radix);
// Searches the current directory for entries matching `mask` (case-insensitive for plain
// files) of kind `attrib`; 0 when an entry was found, 1 when none is left.
unsigned _dos_findfirst(const char* mask, unsigned attrib, find_t* result);
unsigned _dos_findnext(find_t* result);
