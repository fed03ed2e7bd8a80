// zorpack: a packed executable runs its game and serves the game's data from its archive.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>

#include "inter.h"
#include "resource_fixtures.h"
#include "resource_game.h"
#include "run.h"

using namespace fixtures;
namespace fs = std::filesystem;

namespace {

using Outcome = zortest::RunResult;

Outcome run(const std::string& cmd) { return zortest::run_shell(cmd); }

// A game file: 8819 bytes that are not read, then the image. Its main process loads
// "GFX\HERO.FPG", "hero.map" and "GFX\HERO.FPG" again and exits with the sum of the codes
// (0 + 1000 + 1 = 1001, status 233).
Bytes game_file() {
    // The word indexes are into the image after the 8819-byte prefix. The code starts at word 400
    // and the texts at word 500.
    std::vector<int32_t> w(520, 0);
    w[hdr_mode] = 1;  // no sound
    w[hdr_start] = 400;
    w[hdr_iloc] = 300;
    w[hdr_private] = 0;
    w[hdr_pub_len] = num_predefined_locals;
    w[hdr_itxt] = 500;
    w[hdr_txt_len] = 10;
    // lcar 0 pushes text 0, GFX\HERO.FPG, and lcar 4 pushes the text four words in, hero.map. The
    // two ladd steps add the three returned codes, and the final lfun 67 receives the sum.
    const int32_t code[] = {op::lcar, 0, op::lfun, 3, op::lcar, 4,        op::lfun, 73, op::ladd,
                            op::lcar, 0, op::lfun, 3, op::ladd, op::lfun, 67};
    std::copy(std::begin(code), std::end(code), w.begin() + 400);
    // Twelve characters plus four NULs fill exactly 16 bytes, which puts hero.map on a word
    // boundary at word 4 of the text block. sizeof also copies its closing NUL.
    const char texts[] = "GFX\\HERO.FPG\0\0\0\0hero.map";
    std::memcpy(&w[500], texts, sizeof texts);
    // The prefix is zero bytes, and the words are appended little-endian after it.
    Bytes b(8819, 0);
    for (int32_t v : w)
        append32(b, v);
    return b;
}

std::string quoted(const std::string& s) { return "'" + s + "'"; }

TEST(Zorpack, APackedGameLoadsItsDataFromItsOwnArchive) {
    TempDir dir;
    write_file("game.zor", game_file());
    fs::create_directories("data/fpg");
    write_file("data/fpg/hero.fpg", fpg_file(palette(), {graphic(1, 2, 2)}));
    write_file("data/hero.map", map_file(palette(), graphic(0, 3, 3)));
    const Outcome pack =
        run(std::string(ZORPACK_BIN) + " " + quoted(ZOR32RUN_BIN) + " game.zor data packed");
    ASSERT_EQ(pack.status, 0) << pack.out;

    // The trailer, and the archive checked by Info-ZIP's unzip.
    const Bytes packed = read_file("packed");
    const Bytes runtime = read_file(ZOR32RUN_BIN);
    // packed is the run-time, then the game, then the archive, then a 10-byte trailer: the game
    // size at n - 10, the archive size at n - 6, then 'D' and 'X'.
    ASSERT_GT(packed.size(), runtime.size() + 10);
    auto le32 = [&](size_t at) {
        return int32_t(packed[at] | packed[at + 1] << 8 | packed[at + 2] << 16 |
                       uint32_t(packed[at + 3]) << 24);
    };
    const size_t n = packed.size();
    EXPECT_EQ(packed[n - 2], 'D');
    EXPECT_EQ(packed[n - 1], 'X');
    EXPECT_EQ(le32(n - 10), int32_t(game_file().size()));
    const int32_t datsize = le32(n - 6);
    // This size check rules out any gap or padding between the four parts, and the next check
    // requires the run-time bytes to come first, unchanged.
    EXPECT_EQ(n, runtime.size() + game_file().size() + size_t(datsize) + 10);
    EXPECT_TRUE(std::equal(runtime.begin(), runtime.end(), packed.begin()));
    // The archive is cut out from just after the game to just before the trailer, so unzip can
    // test it as a file of its own.
    write_file("archive.zip", Bytes(packed.end() - 10 - datsize, packed.end() - 10));
    const Outcome test = run("unzip -t archive.zip");
    EXPECT_EQ(test.status, 0) << test.out;
    // Entries are named relative to the data folder, so data/fpg/hero.fpg appears as fpg/hero.fpg.
    EXPECT_NE(test.out.find("fpg/hero.fpg"), std::string::npos);
    EXPECT_NE(test.out.find("hero.map"), std::string::npos);

    // Outcome it from a folder without loose data files.
    fs::remove_all("data");
    // With data removed, every load must be served from the archive inside packed.
    const Outcome game = run("./packed --headless --fixed-clock --no-splash");
    // The exit status keeps only the sum's low byte: 1001 - 768 = 233.
    EXPECT_EQ(game.status, 233) << game.out;
    // The game asks for GFX\HERO.FPG, yet the entry opened must be fpg/hero.fpg, so the lookup
    // does not match the name as written.
    EXPECT_NE(game.out.find("zorz open file: [fpg/hero.fpg]"), std::string::npos) << game.out;
    EXPECT_NE(game.out.find("FOUND IT!"), std::string::npos);
}

TEST(Zorpack, WithoutAFolderTheGameReadsDataZor) {
    TempDir dir;
    write_file("game.zor", game_file());
    fs::create_directories("data/fpg");
    write_file("data/fpg/hero.fpg", fpg_file(palette(), {graphic(1, 2, 2)}));
    write_file("data/HERO.MAP", map_file(palette(), graphic(0, 3, 3)));
    ASSERT_EQ(run("cd data && zip -q -r ../data.zor .").status, 0);
    fs::remove_all("data");
    const Outcome pack =
        run(std::string(ZORPACK_BIN) + " " + quoted(ZOR32RUN_BIN) + " game.zor packed");
    ASSERT_EQ(pack.status, 0) << pack.out;
    const Bytes packed = read_file("packed");
    // The byte at n - 6 is the low byte of the archive size; 0 means no archive was attached.
    EXPECT_EQ(packed[packed.size() - 6], 0);  // no archive in the executable
    // Here data.zor beside the executable supplies the files. The map is stored as HERO.MAP while
    // the game asks for hero.map.
    const Outcome game = run("./packed --headless --fixed-clock --no-splash");
    EXPECT_EQ(game.status, 233) << game.out;
}

TEST(Zorpack, AMissingDataFileIsTheLoadersError) {
    TempDir dir;
    write_file("game.zor", game_file());
    fs::create_directories("data");
    write_file("data/other.fpg", fpg_file(palette(), {graphic(1, 2, 2)}));
    // Packing succeeds although the folder holds no HERO.FPG; the failure appears only when the
    // game runs.
    ASSERT_EQ(
        run(std::string(ZORPACK_BIN) + " " + quoted(ZOR32RUN_BIN) + " game.zor data packed").status,
        0);
    const Outcome game = run("./packed --headless --fixed-clock --no-splash");
    EXPECT_EQ(game.status, 1);
    // The reported name has its backslash turned into a slash, and the error is the loader's 105,
    // naming load_fpg.
    EXPECT_NE(game.out.find("failed GFX/HERO.FPG"), std::string::npos) << game.out;
    EXPECT_NE(game.out.find(std::string("ZOR Execution error: ") + error_text(105) + " (load_fpg)"),
              std::string::npos);
}

TEST(Zorpack, BadCommandLines) {
    TempDir dir;
    // With no arguments the usage text is printed and the status is 2. A missing run-time gives
    // status 1.
    const Outcome none = run(ZORPACK_BIN);
    EXPECT_EQ(none.status, 2);
    EXPECT_NE(none.out.find("Usage: zorpack"), std::string::npos);
    EXPECT_EQ(run(std::string(ZORPACK_BIN) + " nothere game.zor out").status, 1);
    write_file("game.zor", game_file());
    // The data folder argument notafolder does not exist, which also gives status 1.
    EXPECT_EQ(run(std::string(ZORPACK_BIN) + " game.zor game.zor notafolder out").status, 1);
}

// zorpack --web: a folder that a web server serves as it is. A stand-in web run-time (three
// small files) is found through ZOR32RUN_WEB.
std::string web_pack(const std::string& args) {
    // ZOR32RUN_WEB names the folder the web run-time files are copied from, and it is set for this
    // one command only.
    return "ZOR32RUN_WEB=runtime " + std::string(ZORPACK_BIN) + " --web " + args;
}

void make_web_runtime() {
    fs::create_directories("runtime");
    // Each file holds a few distinct bytes so its copy in the site can be compared byte for byte.
    write_file("runtime/index.html", Bytes{'<', 'p', '>'});
    write_file("runtime/zor32run.js", Bytes{'j', 's'});
    write_file("runtime/zor32run.wasm", Bytes{0, 'a', 's', 'm'});
}

TEST(ZorpackWeb, WritesTheSiteWithTheGameAndItsArchive) {
    TempDir dir;
    make_web_runtime();
    write_file("game.zor", game_file());
    fs::create_directories("data/fpg");
    write_file("data/fpg/hero.fpg", fpg_file(palette(), {graphic(1, 2, 2)}));
    write_file("data/hero.map", map_file(palette(), graphic(0, 3, 3)));
    const Outcome pack = run(web_pack("game.zor data site"));
    ASSERT_EQ(pack.status, 0) << pack.out;
    // The game is copied into the site as game.zx, unchanged.
    EXPECT_EQ(read_file("site/game.zx"), game_file());
    for (const char* name : {"index.html", "zor32run.js", "zor32run.wasm"})
        EXPECT_EQ(read_file(std::string("site/") + name), read_file(std::string("runtime/") + name))
            << name;
    // Info-ZIP reads the archive, with the data folder's layout.
    const Outcome list = run("unzip -Z1 site/data.zor");
    EXPECT_EQ(list.status, 0) << list.out;
    EXPECT_NE(list.out.find("fpg/hero.fpg"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("hero.map"), std::string::npos) << list.out;

    // Packed again without a data folder, the earlier archive is not left behind.
    ASSERT_EQ(run(web_pack("game.zor site")).status, 0);
    EXPECT_TRUE(fs::exists("site/game.zx"));
    // The data.zor from the first pack must be removed.
    EXPECT_FALSE(fs::exists("site/data.zor"));
}

TEST(ZorpackWeb, RefusesWhatItCannotPack) {
    struct Case {
        const char* what;
        std::string command;
        int status;
        const char* says;
    };
    // The last case points ZOR32RUN_WEB at an existing empty folder, so the folder is found but
    // holds none of the three files.
    const Case cases[] = {
        {"no output folder", web_pack("game.zor"), 2, "Usage: zorpack"},
        {"a missing game", web_pack("nothere.zor site"), 1, "cannot read the game"},
        {"a data folder that is a file", web_pack("game.zor game.zor site"), 1, "is not a folder"},
        {"no web run-time",
         "ZOR32RUN_WEB=empty " + std::string(ZORPACK_BIN) + " --web game.zor site", 1,
         "web run-time is not built"},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh directory with the run-time, the empty folder and a game, so only
        // its own command differs.
        TempDir dir;
        make_web_runtime();
        fs::create_directories("empty");
        write_file("game.zor", game_file());
        const Outcome out = run(c.command);
        EXPECT_EQ(out.status, c.status) << c.what << ": " << out.out;
        EXPECT_NE(out.out.find(c.says), std::string::npos) << c.what << ": " << out.out;
        // No refusal may leave behind a site holding game.zx.
        EXPECT_FALSE(fs::exists("site/game.zx")) << c.what;
    }
}

}  // namespace
