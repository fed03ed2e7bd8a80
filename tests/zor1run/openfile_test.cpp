// The loaders' file search: the spellings tried, in order, and the archive as last resort.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "openfile.h"
#include "resource_fixtures.h"
#include "resource_game.h"

using namespace fixtures;

namespace {

// Every path handed to open_attempt while a Watch is alive, in call order; the tests compare it
// whole, so one extra or reordered spelling fails them.
std::vector<std::string> attempts;
std::string found_at;  // the attempt that succeeds; empty: none
// Gives a real readable handle only for the exact path in found_at, so the search stops there and
// the caller can fclose it; every other spelling gets nullptr, as a missing file would.
FILE* record_attempt(const char* path) {
    attempts.push_back(path);
    return path == found_at ? std::fopen("/dev/null", "rb") : nullptr;
}

// Installs record_attempt for its scope after clearing the log and setting the hit; the destructor
// puts back a plain read-binary fopen, so later tests, such as the one reading real files, reach
// the disk.
struct Watch {
    Watch(std::string hit = "") {
        attempts.clear();
        found_at = hit;
        open_attempt = record_attempt;
    }
    ~Watch() {
        open_attempt = [](const char* p) { return std::fopen(p, "rb"); };
    }
};

TEST(OpenFile, TriesEverySpellingInOrderThenTheArchive) {
    ResourceGame game;
    Watch watch;
    const int32_t name = game.text("GFX\\Title.FPG");
    testing::internal::CaptureStdout();
    EXPECT_EQ(open_game_file(name), nullptr);
    const std::string out = testing::internal::GetCapturedStdout();
    // The name with its backslash made a slash, then the extension's folder in front as given and
    // in upper case, then the bare file name as given, in upper and in lower case, then the folder
    // with the bare name, then everything in lower case.
    const std::vector<std::string> expected = {
        "GFX/Title.FPG", "FPG/GFX/Title.FPG", "FPG/GFX/TITLE.FPG", "Title.FPG",
        "TITLE.FPG",     "title.fpg",         "FPG/Title.FPG",     "fpg/title.fpg",
    };
    EXPECT_EQ(attempts, expected);
    // The backslash is rewritten in the game's memory.
    EXPECT_EQ(game_text(name), "GFX/Title.FPG");
    // Then the archive, by both of its tries, and the report.
    const size_t first = out.find("zorz open file: [Title.FPG]");
    const size_t second = out.find("zorz open file: [fpg/title.fpg]");
    EXPECT_NE(first, std::string::npos);
    EXPECT_NE(second, std::string::npos);
    EXPECT_LT(first, second);
    EXPECT_NE(out.find("failed GFX/Title.FPG\n"), std::string::npos);
    // After every try fails, full holds an empty string.
    EXPECT_EQ(full[0], 0);
}

// The game's own folder comes after everything else, so that it changes no earlier result.
TEST(OpenFile, TriesTheGamesFolderLast) {
    ResourceGame game;
    game_folder = "games/dir";
    Watch watch("games/dir/title.fpg");
    const int32_t name = game.text("GFX\\Title.FPG");
    testing::internal::CaptureStdout();
    FILE* f = open_game_file(name);
    testing::internal::GetCapturedStdout();
    // Cleared before the ASSERT below, which would return early and leave the global set for later
    // tests.
    game_folder.clear();
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    const std::vector<std::string> expected = {
        "GFX/Title.FPG",       "FPG/GFX/Title.FPG",   "FPG/GFX/TITLE.FPG",
        "Title.FPG",           "TITLE.FPG",           "title.fpg",
        "FPG/Title.FPG",       "fpg/title.fpg",       "games/dir/GFX/Title.FPG",
        "games/dir/Title.FPG", "games/dir/TITLE.FPG", "games/dir/title.fpg",
    };
    EXPECT_EQ(attempts, expected);
    EXPECT_STREQ(full, "games/dir/title.fpg");
}

TEST(OpenFile, StopsAtTheFirstSpellingThatOpens) {
    struct Case {
        const char* name;
        const char* hit;
        size_t tries;
    };
    // tries counts attempts up to and including the hit: HERO.MAP comes fifth, as TITLE.FPG does
    // in the full sequence above.
    const Case cases[] = {
        {"a.fpg", "a.fpg", 1},
        {"/abs/a.fpg", "fpg/abs/a.fpg", 2},  // no slash doubled for an absolute name
        {"dir/Hero.Map", "HERO.MAP", 5},
        {"readme", "readme", 1},
        {"x/readme", "readme", 4},  // no extension: no folder in front
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResourceGame game;
        Watch watch(c.hit);
        // open_file takes a non-const buffer, so it gets a modifiable copy rather than the
        // literal.
        std::string name = c.name;
        FILE* f = open_file(name.data());
        ASSERT_NE(f, nullptr);
        std::fclose(f);
        EXPECT_EQ(attempts.size(), c.tries);
        EXPECT_STREQ(full, c.hit);
    }
}

TEST(OpenFile, EmptyAndOverlongNamesFail) {
    ResourceGame game;
    Watch watch;
    std::string empty;
    testing::internal::CaptureStdout();
    EXPECT_EQ(open_file(empty.data()), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");  // no message
    std::string longname(145, 'a');
    testing::internal::CaptureStdout();
    EXPECT_EQ(open_file(longname.data()), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("failed aaa"), std::string::npos);
    // Neither the empty nor the 145-character name reached open_attempt; only the long one is
    // reported.
    EXPECT_TRUE(attempts.empty());
    // 144 characters still fit.
    std::string fits(144, 'b');
    // The Watch is already installed, so setting found_at alone makes this exact name open.
    found_at = fits;
    FILE* f = open_file(fits.data());
    ASSERT_NE(f, nullptr);
    std::fclose(f);
}

TEST(OpenFile, ReadsRealFilesFromTheFolderOfTheirExtension) {
    ResourceGame game;
    std::filesystem::create_directory("fpg");
    write_file("fpg/title.fpg", Bytes{1, 2, 3});
    const int32_t name = game.text("GFX\\Title.FPG");
    FILE* f = open_game_file(name);
    ASSERT_NE(f, nullptr);
    uint8_t b[4];
    EXPECT_EQ(std::fread(b, 1, 4, f), 3u);
    std::fclose(f);
    EXPECT_STREQ(full, "fpg/title.fpg");
}

}  // namespace
