// The DOS-style helpers.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "osdep.h"
#include "resource_fixtures.h"
#include "resource_game.h"

namespace {

// Each path splits at its last slash and then at the first dot of the last part, so "a/b.tar.gz"
// gives ".tar.gz" and ".hidden" is all extension, while a dot inside a directory, as in "x.y/z",
// never starts one.
TEST(Osdep, SplitPath) {
    struct Case {
        const char* path;
        const char* dir;
        const char* fname;
        const char* ext;
    };
    const Case cases[] = {
        {"PLAYER", "", "PLAYER", ""},
        {"a/b.tar.gz", "a/", "b", ".tar.gz"},
        {"x.y/z", "x.y/", "z", ""},
        {"dir/sub/", "dir/sub/", "", ""},
        {"/abs/Hero.FPG", "/abs/", "Hero", ".FPG"},
        {".hidden", "", "", ".hidden"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The drive buffer is pre-filled with "unset" so the last check can tell that none of
        // these drive-less paths writes anything into it.
        char drive[_MAX_DRIVE] = "unset", dir[_MAX_DIR], fname[_MAX_FNAME], ext[_MAX_EXT];
        _splitpath(c.path, drive, dir, fname, ext);
        EXPECT_STREQ(dir, c.dir);
        EXPECT_STREQ(fname, c.fname);
        EXPECT_STREQ(ext, c.ext);
        EXPECT_STREQ(drive, "unset");
    }
}

// Bytes 0x82 and 0xA4 are letters of the DOS code page but not ASCII letters, so both conversions
// leave them as they are.
TEST(Osdep, CaseConversionTouchesOnlyAsciiLetters) {
    char s[] = "aZ\x82\xA4"
               "9_";
    char* end = strupr(s);
    EXPECT_STREQ(s, "AZ\x82\xA4"
                    "9_");
    // strupr returns a pointer to the terminating zero of the six-character string, not to its
    // start.
    EXPECT_EQ(end, s + 6);
    strlwr(s);
    EXPECT_STREQ(s, "az\x82\xA4"
                    "9_");
    char p[_MAX_PATH];
    // The relative path comes back unchanged: "." and ".." are not resolved.
    EXPECT_STREQ(_fullpath(p, "../x/./y", _MAX_PATH), "../x/./y");
}

TEST(Osdep, Itoa) {
    struct Case {
        int value, radix;
        const char* text;
    };
    const Case cases[] = {
        {0, 10, "0"},
        {42, 10, "42"},
        {-7, 10, "-7"},
        {INT_MIN, 10, "-2147483648"},
        {INT_MAX, 10, "2147483647"},
        {123456, 3, "123"},  // at most radix digits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Sixteen bytes hold the longest case, "-2147483648", which is eleven characters plus the
        // terminator.
        char buf[16];
        EXPECT_STREQ(itoa(c.value, buf, c.radix), c.text);
    }
}

// Collects every name from _dos_findfirst and _dos_findnext until one returns nonzero; a trailing
// "/" marks entries reported as _A_SUBDIR.
std::vector<std::string> search(const char* mask, unsigned attrib) {
    std::vector<std::string> names;
    find_t f;
    for (unsigned r = _dos_findfirst(mask, attrib, &f); r == 0; r = _dos_findnext(&f)) {
        names.push_back(std::string(f.name) + (f.attrib == _A_SUBDIR ? "/" : ""));
    }
    return names;
}

TEST(Osdep, DirectorySearch) {
    fixtures::TempDir dir;
    for (const char* n : {"lib.so", "LIB.SO", "Lib.So", ".hidden.so", "..odd.so", "a.txt"})
        fixtures::write_file(n, {1});
    std::filesystem::create_directory("x.so");
    std::filesystem::create_directory("sub");
    // The match ignores case and the names come in byte order, so the upper-case names come before
    // "lib.so"; ".hidden.so" and the directory "x.so" are not listed, while "..odd.so" is.
    EXPECT_EQ(search("*.SO", _A_NORMAL),
              (std::vector<std::string>{"..odd.so", "LIB.SO", "Lib.So", "lib.so"}));
    // Only directories are listed: ".." appears, but "." does not.
    EXPECT_EQ(search("*", _A_SUBDIR), (std::vector<std::string>{"../", "sub/", "x.so/"}));
    EXPECT_TRUE(search("sub", _A_SUBDIR).empty());  // directories need a "*" in the mask
    EXPECT_TRUE(search("*.pcx", _A_NORMAL).empty());
    EXPECT_TRUE(search("*", 2).empty());  // other attributes select nothing
}

}  // namespace
