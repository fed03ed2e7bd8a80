// Archive lookups through minizip. The archive is either the whole file "data.zor" or the
// bytes of the packed executable from `datastartpos` up to its 10-byte trailer; the file
// access functions given to minizip make that window look like a file of its own.
#include "archive.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include <minizip/unzip.h>

#include "console.h"
#include "osdep.h"

int datastartpos = 0;
char exebin[256] = {};
uint8_t* zipptr = nullptr;

namespace {

unzFile zip = nullptr;

// minizip's comparison of the whole stored name, folders included, ignoring case.
constexpr int case_insensitive = 2;

// An open archive window: bytes [base, end) of the host file.
struct Window {
    FILE* f;
    int64_t base;
    int64_t end;
};

voidpf ZCALLBACK win_open(voidpf, const void* filename, int mode) {
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ) return nullptr;
    FILE* f = fopen_regular(static_cast<const char*>(filename));
    if (!f) return nullptr;
    int64_t length = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) length = std::ftell(f);
    auto* w = new Window{f, 0, length};
    // Embedded archive: it starts at datastartpos and stops before the trailer, so the
    // backward search for the end of the central directory begins ten bytes before the end
    // of the host file, and every offset stored in the archive counts from its first byte.
    if (datastartpos != 0) {
        w->base = datastartpos;
        w->end = length - 10;
    }
    if (length < 0 || w->base < 0 || w->end < w->base || std::fseek(f, w->base, SEEK_SET) != 0) {
        std::fclose(f);
        delete w;
        return nullptr;
    }
    return w;
}

uLong ZCALLBACK win_read(voidpf, voidpf stream, void* buf, uLong size) {
    auto* w = static_cast<Window*>(stream);
    const int64_t pos = std::ftell(w->f);
    if (pos < w->base || pos >= w->end) return 0;
    if (int64_t(size) > w->end - pos) size = uLong(w->end - pos);
    return uLong(std::fread(buf, 1, size, w->f));
}

uLong ZCALLBACK win_write(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T ZCALLBACK win_tell(voidpf, voidpf stream) {
    auto* w = static_cast<Window*>(stream);
    const int64_t pos = std::ftell(w->f);
    return pos < w->base ? ZPOS64_T(-1) : ZPOS64_T(pos - w->base);
}

long ZCALLBACK win_seek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    auto* w = static_cast<Window*>(stream);
    int64_t target;
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET: target = w->base + int64_t(offset); break;
    case ZLIB_FILEFUNC_SEEK_CUR: target = std::ftell(w->f) + int64_t(offset); break;
    case ZLIB_FILEFUNC_SEEK_END: target = w->end + int64_t(offset); break;
    default: return -1;
    }
    // Positions outside the window do not exist for the reader.
    if (target < w->base || target > w->end) return -1;
    return std::fseek(w->f, long(target), SEEK_SET) == 0 ? 0 : -1;
}

int ZCALLBACK win_close(voidpf, voidpf stream) {
    auto* w = static_cast<Window*>(stream);
    int r = std::fclose(w->f);
    delete w;
    return r;
}

int ZCALLBACK win_error(voidpf, voidpf stream) {
    return std::ferror(static_cast<Window*>(stream)->f);
}

zlib_filefunc64_def window_functions() {
    zlib_filefunc64_def def{};
    def.zopen64_file = win_open;
    def.zread_file = win_read;
    def.zwrite_file = win_write;
    def.ztell64_file = win_tell;
    def.zseek64_file = win_seek;
    def.zclose_file = win_close;
    def.zerror_file = win_error;
    def.opaque = nullptr;
    return def;
}

void close_zip() {
    if (zip) unzClose(zip);
    zip = nullptr;
}

}  // namespace

int zorz_open_file(const char* name) {
    progress("zorz open file: [%s]\n", name);
    close_zip();
    zlib_filefunc64_def def = window_functions();
    zip = unzOpen2_64(datastartpos == 0 ? "data.zor" : exebin, &def);
    progress("loaded zip: %x %s %d\n", unsigned(uintptr_t(zip)), exebin, datastartpos);
    progress("Looking for %s\n", name);
    if (!zip) return 0;
    unz_file_info64 info;
    if (unzGoToFirstFile(zip) != UNZ_OK || unzLocateFile(zip, name, case_insensitive) != UNZ_OK ||
        unzOpenCurrentFile(zip) != UNZ_OK) {
        close_zip();
        return 0;
    }
    progress("FOUND IT!\n");
    // A member too big for a read counts as not found.
    if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK ||
        info.uncompressed_size > 0x7FFFFFFF) {
        close_zip();
        return 0;
    }
    // A member of 0 bytes reads nothing and counts as not found; the file extracted before
    // stays as it was.
    if (info.uncompressed_size == 0) {
        close_zip();
        progress("Read 0 of 0 byte\n");
        return 0;
    }
    const unsigned size = unsigned(info.uncompressed_size);
    uint8_t* buf = static_cast<uint8_t*>(std::malloc(size));
    if (!buf) {
        close_zip();
        return 0;
    }
    const int got = unzReadCurrentFile(zip, buf, size);
    // Only a whole member that passes its CRC check is handed out.
    const bool ok = got == int(size) && unzCloseCurrentFile(zip) == UNZ_OK;
    close_zip();
    progress("Read %d of %d byte\n", got, int(size));
    if (!ok) {
        std::free(buf);
        return 0;
    }
    std::free(zipptr);
    zipptr = buf;
    return got;
}

FILE* memz_open_file(char* name) {
    for (char* p = name; *p; p++)
        if (*p == '\\') *p = '/';
    // Names longer than a path fail as not found.
    if (std::strlen(name) > size_t(_MAX_PATH) - 1) return nullptr;
    char path[_MAX_PATH], dir[_MAX_PATH], fname[_MAX_PATH], ext[_MAX_PATH];
    _fullpath(path, name, _MAX_PATH);
    _splitpath(path, nullptr, dir, fname, ext);
    std::string member = std::string(fname) + ext;
    int len = zorz_open_file(member.c_str());
    if (len == 0) {
        member = ext[0] ? std::string(ext + 1) + "/" + fname + ext : std::string(fname);
        strlwr(member.data());
        len = zorz_open_file(member.c_str());
        if (len == 0) return nullptr;
    }
    progress("zipptr %x, len: %d\n", unsigned(uintptr_t(zipptr)), len);
    // The stream owns a copy of the member, freed when it is closed: a stream can stay open
    // across later lookups (an animation is read frame by frame), and each lookup frees the
    // member extracted before it. The buffer has one byte to spare, where the C library
    // writes the zero that ends a memory stream's text, after the member's last byte.
    FILE* f = fmemopen(nullptr, size_t(len) + 1, "w+");
    if (f && (std::fwrite(zipptr, 1, size_t(len), f) != size_t(len) ||
              std::fseek(f, 0, SEEK_SET) != 0)) {
        std::fclose(f);
        f = nullptr;
    }
    std::free(zipptr);
    zipptr = nullptr;
    return f;
}
