// File search. A name is tried as given, under a folder named after its extension, then
// bare in the current folder, in the spellings games were written with on case-blind
// systems, and last in the packed data archive.
#include "openfile.h"

#include <cstring>
#include <string>

#include "archive.h"
#include "console.h"
#include "inter.h"

char full[_MAX_PATH + 1] = {};
FILE* es = nullptr;
int file_len = 0;

namespace {

std::string upper(std::string s) {
    strupr(s.data());
    return s;
}
std::string lower(std::string s) {
    strlwr(s.data());
    return s;
}

// "E/rest", or just rest when E is empty or rest is absolute.
std::string under(const std::string& e, const std::string& rest) {
    if (e.empty()) return rest;
    return rest[0] == '/' ? e + rest : e + "/" + rest;
}

}  // namespace

// Only regular files are taken, opened without waiting: a name that is a FIFO, a folder or a
// device counts as not found there and the search goes on.
FILE* (*open_attempt)(const char* path) = fopen_regular;

FILE* open_file(char* name) {
    if (name[0] == 0) return nullptr;
    for (char* p = name; *p; p++)
        if (*p == '\\') *p = '/';
    // Names that do not fit the path buffer fail as not found, without trying anything.
    const size_t len = std::strlen(name);
    if (len <= size_t(_MAX_PATH)) {
        char dir[_MAX_PATH + 1], fname[_MAX_PATH + 1], ext[_MAX_PATH + 1];
        _splitpath(name, nullptr, dir, fname, ext);
        const std::string e = ext[0] ? ext + 1 : "";
        const std::string bare = std::string(fname) + ext;
        const std::string in_e = under(e, name);
        const std::string attempts[] = {
            name,                                                // as given
            in_e,           upper(in_e),                         // under the extension's folder
            bare,           upper(bare),           lower(bare),  // bare, in the current folder
            under(e, bare), lower(under(e, bare)),
        };
        for (const std::string& path : attempts) {
            // A spelling that does not fit the buffer is skipped.
            if (path.size() > size_t(_MAX_PATH)) continue;
            std::memcpy(full, path.c_str(), path.size() + 1);
            if (FILE* f = open_attempt(full)) return f;
        }
        std::memcpy(full, name, len + 1);
        if (FILE* f = memz_open_file(full)) return f;
    }
    progress("failed %s\n", name);
    full[0] = 0;
    return nullptr;
}

FILE* open_game_file(int32_t text) {
    size_t len;
    char* s = game_text_ptr(text, &len);
    for (size_t i = 0; i < len; i++)
        if (s[i] == '\\') s[i] = '/';
    // A text that runs to the end of memory without a zero is cut there.
    std::string name(s, len);
    return open_file(name.data());
}
