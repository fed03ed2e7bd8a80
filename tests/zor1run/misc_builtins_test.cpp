// save, load, set_mode, set_fps and the built-ins with fixed answers, through the real
// dispatcher: the files a save leaves on disk byte for byte, where names may lead, the
// words a load brings back, the screen after a mode change, and the errors.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "builtins.h"
#include "host.h"
#include "input.h"
#include "mini_game.h"
#include "palette.h"
#include "planes.h"
#include "regions.h"
#include "run.h"
#include "scheduler.h"

using mini_game::add_process;
using mini_game::call;
using mini_game::error_of;
using mini_game::IdleGame;
namespace fs = std::filesystem;

namespace {

// Built-in numbers as the dispatcher knows them. call() writes one into the lfun operand word and
// runs the real dispatcher, so each test reaches the built-in by the same path a game does.
enum Code {
    save_ = 34,
    load_ = 35,
    set_mode_ = 36,
    set_fps_ = 42,
    system_ = 47,
    play_cd_ = 51,
    stop_cd_ = 52,
    is_playing_cd_ = 53,
    get_joy_button_ = 70,
    get_joy_position_ = 71
};

// A name written into free game memory; returns its offset from itxt.
int32_t text(const std::string& s) {
    // Every name goes to the same word 200000, so each call overwrites the one before. Calling
    // text() again with the same name gives the same offset, which is why a test can compare a
    // built-in's answer against a second text(...). Name arguments are passed as offsets from
    // itxt, as the returned value shows.
    constexpr int at = 200000;
    // Zeroes whole words from the start through at least one word past the terminator. For "x.dat"
    // (6 bytes with its zero) that is 4 × (5 / 4 + 2) = 12 bytes, so no bytes of a longer earlier
    // name trail behind the new one.
    std::memset(&mem[at], 0, 4 * (s.size() / 4 + 2));
    std::memcpy(&mem[at], s.c_str(), s.size() + 1);
    return at - itxt;
}

// Every file under the current folder, as relative paths, sorted.
std::vector<std::string> files() {
    std::vector<std::string> out;
    // is_directory follows links, and the iterator does not enter a link to a folder. A link to a
    // folder (as "dat" in the link test) is therefore neither listed nor walked, and each saved
    // file appears once, under its real folder. A link to a file is listed under its own name.
    for (const auto& entry : fs::recursive_directory_iterator("."))
        if (!entry.is_directory()) out.push_back(entry.path().lexically_relative(".").string());
    // Sorted so the lists compare equal whatever order the folder yields its entries in.
    std::sort(out.begin(), out.end());
    return out;
}

// Lays each word out least significant byte first, the order save is expected to write.
// words({0x04030201}) is the bytes 01 02 03 04.
std::string words(std::initializer_list<uint32_t> ws) {
    std::string b;
    for (uint32_t w : ws)
        for (int i = 0; i < 4; i++)
            b += char(uint8_t(w >> (8 * i)));
    return b;
}

// One save case: the name to write; whether a "dat" folder exists beforehand; whether save answers
// with the name's offset (true) or 0 (false); and the files expected afterwards.
struct SaveCase {
    const char* name;
    std::string text;
    bool dat_folder;
    bool ok;
    std::vector<std::string> want;  // files afterwards
};

TEST(Save, WhereNamesLead) {
    const std::string long_name(200, 'a');
    // 136 + 4 = 140 bytes, 144 with "dat/", and accepted. The 137-character case below is 141
    // bytes, 145 once placed under its existing "dat" folder, and is refused.
    const std::string at_limit = std::string(136, 'b') + ".dat";  // "dat/" and it: 144 bytes
    // The cases show the rule. Only the part of the name after the last slash or backslash is
    // kept. It goes into a folder named after its extension when such a folder exists, otherwise
    // into the current folder. A name whose last part is empty or "..", or whose extension names
    // the parent folder, is refused.
    const SaveCase cases[] = {
        {"bare name without a dat folder", "x.dat", false, true, {"x.dat"}},
        {"bare name with a dat folder", "x.dat", true, true, {"dat/x.dat"}},
        {"the folder part is dropped", "sav/x.dat", true, true, {"dat/x.dat"}},
        {"dropped without a dat folder", "sav/x.dat", false, true, {"x.dat"}},
        {"backslashes are folders too", "..\\..\\x.dat", false, true, {"x.dat"}},
        {"absolute name", "/tmp/x.dat", false, true, {"x.dat"}},
        {"parent folders", "../../x.dat", false, true, {"x.dat"}},
        {"no extension", "save", false, true, {"save"}},
        {"an extension naming the parent folder", "x...", false, false, {}},
        {"the parent folder itself", "..", false, false, {}},
        {"a folder without a file name", "dat/", true, false, {}},
        {"empty name", "", false, false, {}},
        {"over-long name", long_name + ".dat", false, false, {}},
        {"too long with its extension's folder", std::string(137, 'c') + ".dat", true, false, {}},
        {"long name that fits", at_limit, false, true, {at_limit}},
    };
    for (const SaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh game and an empty scratch folder for every case, so files from one case never
        // show up in the next.
        IdleGame game;
        zortest::ScratchCwd dir;
        if (c.dat_folder) fs::create_directory("dat");
        // One word with four distinct bytes, so the file's byte order is checked as well as its
        // length.
        mem[40000] = 0x04030201;
        const int32_t t = text(c.text);
        int32_t r = -1;
        // A refused name is not a game error: error_of must see no report, and the refusal shows
        // only in the returned 0.
        EXPECT_EQ(error_of([&] { r = call(save_, {t, 40000, 1}); }), 0);
        EXPECT_EQ(r, c.ok ? t : 0);
        EXPECT_EQ(files(), c.want);
        // Each file written must hold exactly the one saved word, four bytes.
        for (const std::string& f : c.want)
            EXPECT_EQ(zortest::read_file(f), words({0x04030201}));
    }
}

// The lowest word a block may start at is 36: offset 35 raises error 122. 262140 + 4 ends exactly
// at the last word, while + 5 passes it. A length whose end overflows 32 bits is refused too. A
// negative length counts as zero words and gives an empty file. Each accepted word is four bytes.
TEST(Save, BlocksAndTheirBytes) {
    struct Case {
        const char* name;
        int offset, length;
        int error;
        size_t bytes;
    } cases[] = {
        {"offset 36, length 0: an empty file", 36, 0, 0, 0},
        {"offset 35", 35, 1, 122, 0},
        {"the last four words", 262140, 4, 0, 16},
        {"one word past the end", 262140, 5, 122, 0},
        {"a length that wraps", 100, 0x7FFFFFFF, 122, 0},
        {"negative length: an empty block", 100, -5, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IdleGame game;
        zortest::ScratchCwd dir;
        const int32_t t = text("x.dat");
        int32_t r = -1;
        EXPECT_EQ(error_of([&] { r = call(save_, {t, c.offset, c.length}); }), c.error);
        // A refused block leaves no file behind, not even an empty one.
        if (c.error) {
            EXPECT_FALSE(fs::exists("x.dat"));
            continue;
        }
        EXPECT_EQ(r, t);
        EXPECT_EQ(fs::file_size("x.dat"), c.bytes);
    }
}

TEST(SaveLoad, RoundTripAndPartialWords) {
    IdleGame game;
    zortest::ScratchCwd dir;
    // Ten distinct values with varied bytes, the first of them -7.
    for (int i = 0; i < 10; i++)
        mem[50000 + i] = i * 1000003 - 7;
    // The sign bit alone in one word, to show it survives the trip through the file.
    mem[50005] = int32_t(0x80000000);
    const int32_t t = text("round.sav");
    ASSERT_EQ(call(save_, {t, 50000, 10}), t);
    // The first two words on disk are -7 (0xFFFFFFF9) and 1000003 - 7, each least significant byte
    // first.
    EXPECT_EQ(zortest::read_file("round.sav").substr(0, 8), words({uint32_t(-7), 1000003 - 7}));
    // Filled with -1, so any word the load misses stays visibly different.
    for (int i = 0; i < 10; i++)
        mem[60000 + i] = -1;
    // load takes no length: the ten words come from the file's size. It answers with the name's
    // offset, as save does.
    EXPECT_EQ(call(load_, {t, 60000}), t);
    for (int i = 0; i < 10; i++)
        EXPECT_EQ(mem[60000 + i], mem[50000 + i]) << i;

    // A 10-byte file is two whole words; the last two bytes are ignored.
    ASSERT_TRUE(zortest::write_file("ten.dat", words({11, 22}) + "zz"));
    // A sentinel just past the two whole words. It must stay 99, showing the two stray bytes are
    // not loaded as a third word.
    mem[70002] = 99;
    EXPECT_EQ(call(load_, {text("ten.dat"), 70000}), text("ten.dat"));
    EXPECT_EQ(mem[70000], 11);
    EXPECT_EQ(mem[70001], 22);
    EXPECT_EQ(mem[70002], 99);

    // A save under the extension's folder is found by the load too.
    fs::create_directory("sav");
    mem[50000] = 4242;
    // With a "sav" folder present, a ".sav" name is stored there. The load's folder part
    // "elsewhere/" is dropped by the same rule, so that name leads to "sav/two.sav" too.
    ASSERT_EQ(call(save_, {text("two.sav"), 50000, 1}), text("two.sav"));
    ASSERT_TRUE(fs::exists("sav/two.sav"));
    EXPECT_EQ(call(load_, {text("elsewhere/two.sav"), 60000}), text("elsewhere/two.sav"));
    EXPECT_EQ(mem[60000], 4242);
}

// An offset below 36, or a file longer than memory has left, raises error 125. A name that leads
// to no file raises 126. The two-word file at 262143 would need word 262144, one past the end; at
// 262142 it ends exactly on the last word.
TEST(Load, Errors) {
    struct Case {
        const char* name;
        std::string text;
        int offset;
        int error;
    } cases[] = {
        {"offset 35", "w.dat", 35, 125},
        {"missing file", "none.dat", 1000, 126},
        {"more words than memory has left", "w.dat", 262143, 125},
        {"the words just fit", "w.dat", 262142, 0},
        {"over-long name", std::string(300, 'w') + ".dat", 1000, 126},
        {"a file in the parent folder is not reached", "../outside.dat", 1000, 126},
        {"nor through backslashes", "..\\outside.dat", 1000, 126},
        {"an extension naming the parent folder", "x...", 1000, 126},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IdleGame game;
        zortest::ScratchCwd dir;
        // Decoys in the scratch folder, one level above where the load runs. A load that climbed
        // out of "inner" would find them and succeed.
        ASSERT_TRUE(zortest::write_file("outside.dat", words({3})));
        ASSERT_TRUE(zortest::write_file("x...", words({3})));  // found as ../x... otherwise
        fs::create_directory("inner");
        // The load runs inside "inner", where only w.dat exists.
        fs::current_path("inner");
        ASSERT_TRUE(zortest::write_file("w.dat", words({1, 2})));
        EXPECT_EQ(error_of([&] { call(load_, {text(c.text), c.offset}); }), c.error);
        // Back to the scratch folder this case started in, before dir goes out of scope.
        fs::current_path(dir.path());
    }
}

// A save that fails half-way leaves the earlier file byte for byte, and no temporary.
TEST(Save, FailureKeepsTheEarlierFile) {
    struct Case {
        const char* name;
        bool small_file_limit;  // writes beyond 64 bytes fail, as on a full disk
        bool target_is_folder;  // the finished file cannot take the target's place
    } cases[] = {
        {"the disk fills up", true, false},
        {"the target cannot be replaced", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IdleGame game;
        zortest::ScratchCwd dir;
        const std::string old = "the earlier save, kept";
        if (c.target_is_folder) {
            fs::create_directories("x.dat/inside");
            ASSERT_TRUE(zortest::write_file("x.dat/inside/f", old));
        } else {
            ASSERT_TRUE(zortest::write_file("x.dat", old));
        }
        const int32_t t = text("x.dat");
        int32_t r = -1;
        // The file size limit and the SIGXFSZ handler are process-wide. The old values are kept
        // and restored right after the save, before any expectation can end the case.
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        // With SIGXFSZ ignored, a write past the limit fails with an error instead of the signal
        // ending the test program.
        auto old_handler = signal(SIGXFSZ, SIG_IGN);
        if (c.small_file_limit) {
            rlimit small = saved;
            // 64 bytes is less than the 4000 bytes of the 1000 words saved below, so the write
            // fails part-way through.
            small.rlim_cur = 64;
            setrlimit(RLIMIT_FSIZE, &small);
        }
        // Called without error_of: the failure is not a game error and shows only as the returned
        // 0.
        r = call(save_, {t, 1000, 1000});
        setrlimit(RLIMIT_FSIZE, &saved);
        signal(SIGXFSZ, old_handler);
        EXPECT_EQ(r, 0);
        if (c.target_is_folder) {
            // Only the folder standing in the target's place and its file remain, with nothing
            // beside them.
            EXPECT_EQ(files(), std::vector<std::string>{"x.dat/inside/f"});
            EXPECT_EQ(zortest::read_file("x.dat/inside/f"), old);
        } else {
            EXPECT_EQ(files(), std::vector<std::string>{"x.dat"});
            EXPECT_EQ(zortest::read_file("x.dat"), old);
        }
    }
}

// A save over an existing file replaces it whole, longer or shorter.
TEST(Save, ReplacesAnEarlierFile) {
    IdleGame game;
    zortest::ScratchCwd dir;
    // The earlier file is 100 bytes and the new save is 4. Any bytes of the old file left past the
    // new word would show in the read below.
    ASSERT_TRUE(zortest::write_file("x.dat", std::string(100, 'z')));
    mem[1000] = 5;
    EXPECT_EQ(call(save_, {text("x.dat"), 1000, 1}), text("x.dat"));
    EXPECT_EQ(zortest::read_file("x.dat"), words({5}));
    EXPECT_EQ(files(), std::vector<std::string>{"x.dat"});
}

// A "dat" folder that is a link to another folder is followed, as a folder is: only the
// person who set up the game's folder can make such a link (no built-in makes links or
// folders), so it leads where they chose, for instance to keep saves on another disk. The
// game's names stay confined: whatever the name, the file lands directly in the linked
// folder; and a link standing where the file goes is replaced, never written through.
TEST(Save, ADatFolderThatIsALinkIsFollowed) {
    IdleGame game;
    zortest::ScratchCwd dir;
    fs::create_directories("saves");
    // "dat" is a link to "saves", so every ".dat" name is stored in "saves".
    fs::create_directory_symlink("saves", "dat");
    fs::create_directories("outside");
    ASSERT_TRUE(zortest::write_file("outside/keep.dat", "keep"));
    // A link standing where "linked.dat" will land, pointing out of the saves folder. The save
    // must put a plain file there and leave keep.dat as it was.
    fs::create_symlink("../outside/keep.dat", "saves/linked.dat");
    mem[1000] = 7;
    struct Case {
        const char* name;
        const char* lands;  // the file written
    } cases[] = {
        {"x.dat", "saves/x.dat"},
        {"../../y.dat", "saves/y.dat"},
        {"/tmp/z.dat", "saves/z.dat"},
        {"linked.dat", "saves/linked.dat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Names with parent folders or an absolute path still land in "saves". load with the same
        // name reads the word back from there.
        EXPECT_EQ(call(save_, {text(c.name), 1000, 1}), text(c.name));
        EXPECT_FALSE(fs::is_symlink(c.lands));
        EXPECT_EQ(zortest::read_file(c.lands), words({7}));
        mem[2000] = 0;
        EXPECT_EQ(call(load_, {text(c.name), 2000}), text(c.name));
        EXPECT_EQ(mem[2000], 7);
    }
    EXPECT_TRUE(fs::is_symlink("dat"));
    EXPECT_EQ(zortest::read_file("outside/keep.dat"), "keep");
    // "dat" is absent from the list because files() neither lists nor enters links to folders.
    // Each save therefore appears once, under "saves".
    EXPECT_EQ(files(), (std::vector<std::string>{"outside/keep.dat", "saves/linked.dat",
                                                 "saves/x.dat", "saves/y.dat", "saves/z.dat"}));
}

// fps is held to 4..100 and the frame skips to 0..10, each limit applied on its own. (0, 20)
// becomes (4, 10), and (500, -1) becomes (100, 0). ireloj becomes 100 / fps, so 30 fps gives
// 3.333...
TEST(SetFps, Clamps) {
    struct Case {
        int fps, skips;
        int want_fps, want_skips;
    } cases[] = {
        {0, 20, 4, 10}, {500, -1, 100, 0},  {3, 0, 4, 0},     {4, 10, 4, 10},
        {30, 5, 30, 5}, {100, 11, 100, 10}, {101, 2, 100, 2}, {-50, 3, 4, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fps) + "," + std::to_string(c.skips));
        IdleGame game;
        testing::internal::CaptureStdout();
        const int32_t r = call(set_fps_, {c.fps, c.skips});
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(r, c.want_fps);
        EXPECT_EQ(max_saltos, c.want_skips);
        EXPECT_DOUBLE_EQ(ireloj, 100.0 / c.want_fps);
        // The built-in prints the clamped values, not the ones asked for.
        EXPECT_EQ(out, "setting fps(" + std::to_string(c.want_fps) + "," +
                           std::to_string(c.want_skips) + ")\n");
    }
}

// Answers given while no pad is marked present. Every button from 0 to 3 reads 1, and axis 1 reads
// 0 after printing a line. Button numbers outside 0..3 and axis 4 raise error 134. play_cd echoes
// its argument, and the other two CD built-ins answer 0.
TEST(FixedAnswers, JoystickCdAndSystem) {
    struct Case {
        const char* name;
        int code;
        std::vector<int32_t> args;
        int32_t want;
        int error;
        const char* out;
    } cases[] = {
        {"button 0", get_joy_button_, {0}, 1, 0, ""},
        {"button 2", get_joy_button_, {2}, 1, 0, ""},
        {"button 3", get_joy_button_, {3}, 1, 0, ""},
        {"button 4", get_joy_button_, {4}, 0, 134, ""},
        {"button -1", get_joy_button_, {-1}, 0, 134, ""},
        {"axis 1", get_joy_position_, {1}, 0, 0, "get joy pos\n"},
        {"axis 4", get_joy_position_, {4}, 0, 134, ""},
        {"play_cd keeps its argument", play_cd_, {5}, 5, 0, ""},
        {"stop_cd", stop_cd_, {}, 0, 0, ""},
        {"is_playing_cd", is_playing_cd_, {}, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IdleGame game;
        // -7 is not any expected answer, so a call that never set r is caught.
        int32_t r = -7;
        zortest::Ended end;
        end = zortest::capture_end([&] {
            // call takes a braced list, so the zero- and one-argument forms are written out
            // separately.
            if (c.args.empty())
                r = call(c.code, {});
            else
                r = call(c.code, {c.args[0]});
        });
        // For errors only the report text is checked.
        if (c.error) {
            EXPECT_NE(end.output.find(error_text(c.error)), std::string::npos);
            continue;
        }
        // A valid query must not end the game and must print exactly what c.out lists.
        EXPECT_FALSE(end.ended);
        EXPECT_EQ(r, c.want);
        EXPECT_EQ(end.output, c.out);
    }
}

TEST(JoystickQueries, AnswerFromTheRecordWhileAJoystickIsPresent) {
    IdleGame game;
    // The pad is marked present so the built-ins answer from its state instead of the fixed
    // values. The comment below counts buttons from 1 while the built-in counts from 0, so the
    // held buttons answer as 0 and 2.
    pad.present = true;
    // Buttons 1 and 3 held, the pad pushed left and down.
    pad.on = {1, 0, 1, 0, 1, 0, 0, 1};
    // The built-ins answer from the record read_joy fills, so it runs after pad.on is set.
    read_joy();
    struct Case {
        const char* name;
        int code;
        int32_t arg, want;
    } cases[] = {
        {"button 0 held", get_joy_button_, 0, 1},    {"button 1 free", get_joy_button_, 1, 0},
        {"button 2 held", get_joy_button_, 2, 1},    {"button 3 free", get_joy_button_, 3, 0},
        {"axis 0 left", get_joy_position_, 0, -1},   {"axis 1 down", get_joy_position_, 1, 1},
        {"axis 2 centred", get_joy_position_, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStdout();
        EXPECT_EQ(call(c.code, {c.arg}), c.want);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");  // no "get joy pos"
    }
    // --no-joystick: the fixed answers again, whatever the pad holds.
    input_options.joystick = false;
    // Button 1 is free on the pad, yet it answers 1 once the joystick is turned off.
    EXPECT_EQ(call(get_joy_button_, {1}), 1);
    testing::internal::CaptureStdout();
    EXPECT_EQ(call(get_joy_position_, {0}), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "get joy pos\n");
    // These globals outlive the test, so both are put back to their defaults for the tests that
    // follow.
    input_options = InputOptions{};
    pad_reset();
}

// The argument is a shell command that would create "ran" and "ran2". system answers with its
// argument, and the scratch folder stays empty.
TEST(FixedAnswers, SystemRunsNothing) {
    IdleGame game;
    zortest::ScratchCwd dir;
    const int32_t t = text("touch ran; echo ran > ran2");
    EXPECT_EQ(call(system_, {t}), t);
    EXPECT_TRUE(files().empty());
}

TEST(SetMode, NewScreenStopsPlanes) {
    IdleGame game;
    region[0] = {10, 20, 30, 40};
    region[1] = {1, 2, 3, 4};
    // One scroll and one mode 7 plane are on, with a process living in each (_Ctype 1 and 2)
    // beside a screen process. The mode change must turn both planes off and free those two
    // processes, leaving the screen process alive.
    iscroll[3].on = 1;
    im7[5].on = 1;
    const int in_scroll = add_process(7);
    mem[in_scroll + _Ctype] = 1;
    const int in_m7 = add_process(7);
    mem[in_m7 + _Ctype] = 2;
    const int on_screen = add_process(7);
    // A mark in the second buffer. It must read 0 afterwards, showing the buffer was made anew and
    // cleared.
    copia2[5] = 9;
    testing::internal::CaptureStdout();
    // The mode number is width × 1000 + height, so 640480 gives 640 × 480.
    const int32_t r = call(set_mode_, {640480});
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(r, 0);
    EXPECT_EQ(vga_an, 640);
    EXPECT_EQ(vga_al, 480);
    EXPECT_EQ(region[0].x0, 0);
    EXPECT_EQ(region[0].x1, 640);
    EXPECT_EQ(region[0].y0, 0);
    EXPECT_EQ(region[0].y1, 480);
    EXPECT_EQ(region[1].x1, 2);  // other regions keep their values
    EXPECT_EQ(iscroll[3].on, 0);
    EXPECT_EQ(im7[5].on, 0);
    EXPECT_EQ(mem[in_scroll + _Status], status_free);
    EXPECT_EQ(mem[in_m7 + _Status], status_free);
    EXPECT_EQ(mem[on_screen + _Status], status_alive);
    // Both screens are new and black, the palette is black and fades in from now on.
    EXPECT_EQ(copia2[5], 0);
    // Writing the last pixel of each buffer at 640 × 480 must stay inside both, showing they were
    // made at the new size.
    copia[640 * 480 - 1] = 1;
    copia2[640 * 480 - 1] = 1;
    EXPECT_EQ(now_dacout_r, 64);
    EXPECT_EQ(dacout_r, 0);
    for (int i = 0; i < 768; i++)
        ASSERT_EQ(dac[i], 0) << i;
    EXPECT_NE(out.find("setting new video mode 640 480"), std::string::npos);
    // The frame cycle draws the new screen.
    EXPECT_EQ(game.frames(2), 2);
}

// The mode number is split as mode / 1000 by mode % 1000, signs kept. -320200 gives -320 × -200,
// and 2147483647 gives 2147483 × 647. Each size here ends the program with status 1 and a message
// naming the size.
TEST(SetMode, RefusedSizes) {
    struct Case {
        int mode;
        const char* size;
    } cases[] = {
        {0, "0x0"},
        {320000, "320x0"},
        {999, "0x999"},
        {-320200, "-320x-200"},
        {40000200, "40000x200"},
        {2147483647, "2147483x647"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        IdleGame game;
        // Kept to show that a refused mode neither replaces the buffer nor changes the screen
        // width.
        uint8_t* const screen = copia;
        const int an = vga_an;
        zortest::Ended end = zortest::capture_end([&] { call(set_mode_, {c.mode}); });
        EXPECT_TRUE(end.ended);
        EXPECT_EQ(end.status, 1);
        EXPECT_NE(
            end.output.find(std::string("Error: the video mode ") + c.size + " cannot be set: "),
            std::string::npos)
            << end.output;
        // Checked before anything was freed.
        EXPECT_EQ(copia, screen);
        EXPECT_EQ(vga_an, an);
    }
}

}  // namespace
