// DOS-style helpers. One directory search at a time: the state below is shared.
#include "osdep.h"

#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

char findmask[255];
dirent** namelist = nullptr;
int nummatch = 0;
int np = 0;
unsigned type = 0;
char findname[256];

// Copies `src` into `dst` of `size` bytes, cut to fit, always terminated.
void copy_text(char* dst, const char* src, size_t size) {
    size_t n = std::strlen(src);
    if (n > size - 1) n = size - 1;
    std::memcpy(dst, src, n);
    dst[n] = 0;
}

void free_listing() {
    if (!namelist) return;
    // Entries already passed were released on the way.
    for (int i = np; i < nummatch; i++)
        std::free(namelist[i]);
    std::free(namelist);
    namelist = nullptr;
    nummatch = np = 0;
}

}  // namespace

FILE* fopen_regular(const char* path) {
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return nullptr;
    }
    FILE* f = fdopen(fd, "rb");
    if (!f) ::close(fd);
    return f;
}

void _splitpath(const char* path, char* drive, char* dir, char* fname, char* ext) {
    (void)drive;
    const char* slash = std::strrchr(path, '/');
    const char* last = slash ? slash + 1 : path;
    const char* dot = std::strchr(last, '.');
    const char* end = last + std::strlen(last);
    if (!dot) dot = end;
    if (dir) {
        std::memcpy(dir, path, size_t(last - path));
        dir[last - path] = 0;
    }
    if (fname) {
        std::memcpy(fname, last, size_t(dot - last));
        fname[dot - last] = 0;
    }
    if (ext) {
        std::memcpy(ext, dot, size_t(end - dot));
        ext[end - dot] = 0;
    }
}

char* _fullpath(char* out, const char* path, int) {
    std::memmove(out, path, std::strlen(path) + 1);
    return out;
}

char* strupr(char* s) {
    for (; *s; s++)
        if (*s >= 'a' && *s <= 'z') *s = char(*s - 'a' + 'A');
    return s;
}

char* strlwr(char* s) {
    for (; *s; s++)
        if (*s >= 'A' && *s <= 'Z') *s = char(*s - 'A' + 'a');
    return s;
}

// Decimal whatever the radix; the radix only bounds the digits written: the leading ones
// are kept, as a bounded print would keep them. The magnitude is taken as unsigned so that
// the most negative value keeps all its digits.
char* itoa(int value, char* buf, int radix) {
    char digits[16];
    int n = 0;
    uint32_t v = value < 0 ? 0u - uint32_t(value) : uint32_t(value);
    do {
        digits[n++] = char('0' + v % 10);
        v /= 10;
    } while (v != 0);
    const int keep = n < radix ? n : radix > 0 ? radix : 0;
    char* p = buf;
    if (value < 0) *p++ = '-';
    for (int i = 0; i < keep; i++)
        *p++ = digits[n - 1 - i];
    *p = 0;
    return buf;
}

unsigned _dos_findfirst(const char* mask, unsigned attrib, find_t* result) {
    copy_text(findmask, mask, sizeof findmask);
    strlwr(findmask);
    free_listing();
    nummatch = scandir(".", &namelist, nullptr, alphasort);
    if (nummatch < 0) {
        namelist = nullptr;
        nummatch = 0;
    }
    type = attrib;
    np = 0;
    return _dos_findnext(result);
}

unsigned _dos_findnext(find_t* result) {
    while (np < nummatch) {
        dirent* entry = namelist[np++];
        copy_text(result->name, entry->d_name, sizeof result->name);
        result->attrib = 0;
        const bool is_dir = entry->d_type == DT_DIR;
        copy_text(findname, entry->d_name, sizeof findname);
        std::free(entry);
        // Hidden names are skipped; ".." and names starting with two dots pass.
        if (findname[0] == '.' && findname[1] != '.') continue;
        if (is_dir && type == _A_SUBDIR && std::strchr(findmask, '*')) {
            result->attrib = _A_SUBDIR;
            return 0;
        }
        strlwr(findname);
        if (!is_dir && type == _A_NORMAL && fnmatch(findmask, findname, FNM_PATHNAME) == 0)
            return 0;
    }
    free_listing();
    return 1;
}
