// Archive lookups in "data.zor" and in the archive appended to a packed executable, with
// archives written by Info-ZIP's zip.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "archive.h"
#include "builtins.h"
#include "inter.h"
#include "resource_fixtures.h"
#include "resource_game.h"

using namespace fixtures;
namespace fs = std::filesystem;

namespace {

// Zips the files into `out` with Info-ZIP, stored (-0) or deflated; files are name, bytes.
void make_zip(const std::string& out, const std::vector<std::pair<std::string, Bytes>>& files,
              bool stored) {
    fs::create_directory("stage");
    for (const auto& [name, bytes] : files) {
        fs::create_directories(fs::path("stage") / fs::path(name).parent_path());
        write_file("stage/" + name, bytes);
    }
    const std::string cmd =
        std::string("cd stage && zip -q -r -X ") + (stored ? "-0 " : "-9 ") + "../" + out + " .";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    fs::remove_all("stage");
}

// A packed executable: a run-time stand-in, a game stand-in, the archive and the trailer.
Bytes packed(const Bytes& zip) {
    Bytes exe(3000, 0x90);
    Bytes game(9000, 0);
    for (size_t i = 0; i < game.size(); i++)
        game[i] = uint8_t(i * 7);
    Bytes out = exe;
    out.insert(out.end(), game.begin(), game.end());
    out.insert(out.end(), zip.begin(), zip.end());
    append32(out, int32_t(game.size()));
    append32(out, int32_t(zip.size()));
    out.push_back('D');
    out.push_back('X');
    datastartpos = int(exe.size() + game.size());
    return out;
}

Bytes read_stream(FILE* f) {
    Bytes b;
    int c;
    while ((c = std::fgetc(f)) != EOF)
        b.push_back(uint8_t(c));
    std::fclose(f);
    return b;
}

Bytes content(const char* s) { return Bytes(s, s + std::strlen(s)); }

// Looks `name` up quietly; the bytes of the stream, or "none".
std::string lookup(const char* name) {
    std::string n = name;
    testing::internal::CaptureStdout();
    FILE* f = memz_open_file(n.data());
    testing::internal::GetCapturedStdout();
    if (!f) return "none";
    Bytes b = read_stream(f);
    return std::string(b.begin(), b.end());
}

TEST(Archive, FindsMembersByBothTriesInDataZorAndInAPackedExecutable) {
    struct Where {
        const char* name;
        bool embedded;
        bool stored;
    };
    const Where wheres[] = {{"data.zor deflated", false, false},
                            {"data.zor stored", false, true},
                            {"packed deflated", true, false},
                            {"packed stored", true, true}};
    struct Case {
        const char* request;
        const char* found;
    };
    const Case cases[] = {
        {"Hero.FPG", "hero-in-fpg"},       // second try: fpg/hero.fpg
        {"FPG\\HERO.FPG", "hero-in-fpg"},  // the folder asked for does not matter
        {"x/hero.fpg", "hero-in-fpg"},
        {"ABC.PAL", "abc-at-root"},  // first try, ignoring case
        {"sub/deep.fnt", "none"},    // folders of members must match whole
        {"deep.fnt", "none"},
        {"empty.dat", "none"},  // a member of 0 bytes counts as not found
        {"missing.map", "none"},
    };
    const std::vector<std::pair<std::string, Bytes>> files = {
        {"fpg/hero.fpg", content("hero-in-fpg")},
        {"abc.pal", content("abc-at-root")},
        {"fnt/sub/deep.fnt", content("deep")},
        {"empty.dat", {}},
    };
    for (const Where& w : wheres) {
        SCOPED_TRACE(w.name);
        TempDir dir;
        make_zip("a.zip", files, w.stored);
        const Bytes zip = read_file("a.zip");
        datastartpos = 0;
        if (w.embedded) {
            write_file("game.bin", packed(zip));
            std::snprintf(exebin, sizeof exebin, "%s", "game.bin");
            // A data.zor next to a packed executable is not used.
            write_file("data.zor", zip);
            make_zip("other.zip", {{"abc.pal", content("wrong")}}, true);
            fs::rename("other.zip", "data.zor");
        } else {
            fs::rename("a.zip", "data.zor");
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(c.request);
            EXPECT_EQ(lookup(c.request), c.found);
        }
        datastartpos = 0;
    }
}

TEST(Archive, TheRequestIsRewrittenAndTheLookupReported) {
    TempDir dir;
    make_zip("data.zor", {{"fpg/hero.fpg", content("x")}}, false);
    char name[] = "FPG\\Hero.fpg";
    testing::internal::CaptureStdout();
    FILE* f = memz_open_file(name);
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_STREQ(name, "FPG/Hero.fpg");
    EXPECT_NE(out.find("zorz open file: [Hero.fpg]\n"), std::string::npos);
    EXPECT_NE(out.find("zorz open file: [fpg/hero.fpg]\n"), std::string::npos);
    EXPECT_NE(out.find("FOUND IT!\n"), std::string::npos);
    EXPECT_NE(out.find("Read 1 of 1 byte\n"), std::string::npos);
    EXPECT_NE(out.find(", len: 1\n"), std::string::npos);
}

// A stream handed out holds its member for as long as it is open: later lookups (which
// replace the extracted member) leave it whole, with its length and its last byte.
TEST(Archive, AStreamOutlivesLaterLookups) {
    TempDir dir;
    Bytes big(300 * 1024);
    for (size_t i = 0; i < big.size(); i++)
        big[i] = uint8_t(i * 13 + 1);
    big.back() = 0xFF;
    make_zip("data.zor", {{"big.flc", big}, {"small.fpg", content("small")}}, false);
    char a[] = "big.flc", b[] = "small.fpg";
    testing::internal::CaptureStdout();
    FILE* first = memz_open_file(a);
    FILE* second = memz_open_file(b);
    testing::internal::GetCapturedStdout();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(std::fseek(first, 0, SEEK_END), 0);
    EXPECT_EQ(std::ftell(first), long(big.size()));
    std::rewind(first);
    EXPECT_EQ(read_stream(first), big);
    EXPECT_EQ(read_stream(second), content("small"));
}

// A member of 0 bytes is found and read (nothing), then counts as not found: both tries
// report it, and no stream is handed out.
TEST(Archive, AnEmptyMemberIsReadAndCountsAsNotFound) {
    TempDir dir;
    make_zip("data.zor", {{"e.dat", {}}, {"dat/e.dat", {}}}, false);
    char name[] = "e.dat";
    testing::internal::CaptureStdout();
    FILE* f = memz_open_file(name);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(f, nullptr);
    const std::string tries[] = {"zorz open file: [e.dat]\n", "zorz open file: [dat/e.dat]\n"};
    size_t at = 0;
    for (const std::string& t : tries) {
        SCOPED_TRACE(t);
        at = out.find(t, at);
        ASSERT_NE(at, std::string::npos);
        const size_t found = out.find("FOUND IT!\n", at);
        ASSERT_NE(found, std::string::npos);
        at = out.find("Read 0 of 0 byte\n", found);
        ASSERT_NE(at, std::string::npos);
    }
    EXPECT_EQ(out.find("zipptr"), std::string::npos);
}

TEST(Archive, NoArchiveAndDamagedArchivesFindNothing) {
    struct Case {
        const char* name;
        size_t keep;  // bytes of the archive kept; 0 = no archive at all
        bool embedded;
    };
    const Case cases[] = {
        {"no data.zor", 0, false},
        {"data.zor cut in its directory", 40, false},
        {"data.zor cut in the member", 60, false},
        {"packed, cut", 60, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        datastartpos = 0;
        Bytes big(3000);
        for (size_t i = 0; i < big.size(); i++)
            big[i] = uint8_t(i * 13 + i / 7);
        make_zip("a.zip", {{"a.fpg", big}}, false);
        Bytes zip = read_file("a.zip");
        if (c.keep) {
            // Keep the end-of-directory record but cut bytes out of the middle.
            zip.erase(zip.begin() + long(c.keep), zip.begin() + long(c.keep) + 30);
            if (c.embedded) {
                write_file("game.bin", packed(zip));
                std::snprintf(exebin, sizeof exebin, "%s", "game.bin");
            } else {
                write_file("data.zor", zip);
            }
        }
        EXPECT_EQ(lookup("a.fpg"), "none");
        datastartpos = 0;
    }
}

TEST(Archive, EachExtractionReplacesThePreviousOne) {
    TempDir dir;
    make_zip("data.zor", {{"a.dat", content("first")}, {"b.dat", content("second")}}, false);
    // Each stream is read and closed before the next lookup (the sanitizer build checks
    // that the earlier buffer is released without being read again).
    EXPECT_EQ(lookup("a.dat"), "first");
    EXPECT_EQ(lookup("b.dat"), "second");
    EXPECT_EQ(lookup("missing.dat"), "none");
    EXPECT_EQ(lookup("a.dat"), "first");
}

// A game loads a graphics pack that exists only in its packed executable's archive.
TEST(Archive, LoadFpgFromAPackedExecutable) {
    ResourceGame game;
    make_zip("a.zip", {{"fpg/hero.fpg", fpg_file(palette(), {graphic(4, 3, 2, 9)})}}, false);
    write_file("game.bin", packed(read_file("a.zip")));
    std::snprintf(exebin, sizeof exebin, "%s", "game.bin");
    const int32_t name = game.text("GFX\\HERO.FPG");
    testing::internal::CaptureStdout();
    const int file = ResourceGame::call(load_fpg, name);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(file, 0);
    ASSERT_NE(g[0].grf[4], nullptr);
    EXPECT_EQ(grf_an(g[0].grf[4]), 3);
    EXPECT_EQ(grf_pixels(g[0].grf[4])[5], 14);
    datastartpos = 0;
}

}  // namespace
