// The packed data archive: data files looked up in "data.zor" or in the zip archive
// appended to a packed executable, extracted whole into memory.
#pragma once

#include <cstdint>
#include <cstdio>

// Where the archive is: 0 for the file "data.zor"; else the offset of the archive inside
// the packed executable `exebin` (set by the start-up from the executable's trailer).
extern int datastartpos;
extern char exebin[256];

// The file last extracted by zorz_open_file (freed when the next one is extracted), or null.
extern uint8_t* zipptr;

// A stream over a copy of the archived file for `name` (backslashes in it are rewritten to
// slashes in place), or null; the copy lives as long as the stream, whatever is looked up
// after it. Tries the bare file name, then "ext/name.ext" in lower case.
FILE* memz_open_file(char* name);
// Looks up one member name (case-insensitively); on success the member is in `zipptr` and
// the result is its length; 0 means not found.
int zorz_open_file(const char* name);
