// The run-time's console: what it writes on standard output.
//
// The run-time's own texts are code page 850 bytes. On a UTF-8 terminal they are written
// converted to UTF-8 so that a person can read the accented letters; piped or redirected
// output, and terminals in other character sets, get the exact bytes.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

// Set by --quiet: progress lines (start-up, file search, mode changes, loaders) are not
// written. Error reports and what a game prints on purpose always are.
extern bool console_quiet;

// Chooses how standard output is written: converted when it is a terminal whose locale
// character set is UTF-8. Call once, before anything is printed.
void console_init();

// True when standard output is being converted to UTF-8.
bool console_converts();

// printf for progress lines: nothing at all under --quiet.
void progress(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The UTF-8 form of code page 850 text (ASCII stays as it is).
std::string cp850_to_utf8(const char* text, size_t length);
inline std::string cp850_to_utf8(const std::string& text) {
    return cp850_to_utf8(text.data(), text.size());
}

// The code page 850 form of UTF-8 text (the run-time's own messages are written in UTF-8
// in the sources): a character the code page lacks becomes '?'.
std::string utf8_to_cp850(const char* utf8);
