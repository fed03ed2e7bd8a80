// Plug-in libraries: the export pool, finding and loading libraries, the start-up scan,
// language functions called from games, the hooks, unloading, and --no-plugins. The
// plug-ins are tests/plugins/testplug.c built in variants; each prints a line per entry
// point and per hook call, which the tests read from standard output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"
#include "inter.h"
#include "palette.h"
#include "resource_fixtures.h"
#include "run.h"
#include "zorasm.h"
#include "zordll.h"

namespace fs = std::filesystem;
using zortest::capture_end;
using zortest::Game;

namespace {

// Copies the built variant `variant` to `as`, relative to the current folder.
void install(const std::string& variant, const std::string& as) {
    // The copy goes to a path relative to the current folder, so every test's libraries land in
    // the fixture's working folder. Missing parent folders are created so names such as
    // "lib/first.so" work, and an existing copy is overwritten so loops can reinstall another
    // variant under the same name.
    const fs::path to(as);
    if (to.has_parent_path()) fs::create_directories(to.parent_path());
    fs::copy_file(std::string(ZOR_TEST_PLUGIN_DIR) + "/" + variant + ".so", to,
                  fs::copy_options::overwrite_existing);
}

// The lines the test plug-ins printed ("NAME: ..."), without the run-time's own.
std::vector<std::string> lines_of(const std::string& text) {
    // Only lines beginning with one of these variant names followed by ": " are kept. Since no
    // name contains ": ", each line matches at most one name and is kept at most once, in output
    // order.
    static const char* const names[] = {"plain",  "autoload", "hidden",  "nomain", "nolib",
                                        "refuse", "funcs_a",  "funcs_b", "first",  "second"};
    std::vector<std::string> out;
    std::istringstream in(text);
    // rfind with a start position of 0 can only match at the front, so this is a starts-with test.
    for (std::string line; std::getline(in, line);)
        for (const char* n : names)
            if (line.rfind(std::string(n) + ": ", 0) == 0) out.push_back(line);
    return out;
}

// The lines that contain `part`.
std::vector<std::string> grep(const std::string& text, const std::string& part) {
    // The search runs over lines_of's result, so a line the run-time printed itself never matches,
    // even when it contains `part`.
    std::vector<std::string> out;
    for (const std::string& line : lines_of(text))
        if (line.find(part) != std::string::npos) out.push_back(line);
    return out;
}

// The pool is a singly linked list walked from its head. The head is the newest export, so the
// names come back newest first.
std::vector<std::string> pool_names() {
    std::vector<std::string> names;
    for (EXPORTENTRY* e = pool; e; e = e->next)
        names.push_back(e->name);
    return names;
}

// Sets a local of the running process: lea L, lcar v, lasi, lasp.
std::string set_local(const std::string& local, int value) {
    // The four instructions push the local's address, push the value, store it and drop the stored
    // result. The running process's local is changed and the stack is left as it was.
    return "    lea " + local + "\n    lcar " + std::to_string(value) + "\n    lasi\n    lasp\n";
}

// Both SetUp and TearDown empty the plug-in state and drop the hook list from the environment.
// Each test therefore starts without exports, libraries or hooks left by the one before, whichever
// order the tests run in.
class Plugins : public ::testing::Test {
  protected:
    void SetUp() override {
        reset_plugins();
        unsetenv("ZOR_TEST_HOOKS");
    }
    void TearDown() override {
        reset_plugins();
        unsetenv("ZOR_TEST_HOOKS");
    }
    zortest::ScratchCwd cwd_;
};

// ---------------------------------------------------------------------------------------
// The pool
// ---------------------------------------------------------------------------------------

TEST_F(Plugins, ExportPoolKeepsTheFirstExportAndRemovesBySwappingWithTheNewest) {
    // The array is static so the addresses handed to ZOR_export stay the same in every case, and
    // imports can be compared against &values[v].
    static int values[4];
    struct Step {
        char op;  // 'e' export name with values[v], 'r' remove name
        const char* name;
        int v;
    };
    struct Case {
        const char* title;
        std::vector<Step> steps;
        std::vector<std::string> pool;                     // newest first
        std::vector<std::pair<const char*, int>> imports;  // -1: null
    };
    // Worked case: exporting a, b, c gives the list c, b, a. Removing a copies the newest entry,
    // c, into a's place and unlinks the head, which leaves b, c. That is why "b" is listed before
    // "c" although it was exported later.
    const Case cases[] = {
        {"a second export of a name is ignored", {{'e', "a", 1}, {'e', "a", 2}}, {"a"}, {{"a", 1}}},
        {"removing an older entry moves the newest into its place",
         {{'e', "a", 1}, {'e', "b", 2}, {'e', "c", 3}, {'r', "a", 0}},
         {"b", "c"},
         {{"a", -1}, {"b", 2}, {"c", 3}}},
        {"removing the newest unlinks it",
         {{'e', "a", 1}, {'e', "b", 2}, {'r', "b", 0}},
         {"a"},
         {{"a", 1}, {"b", -1}}},
        {"removing an absent name changes nothing",
         {{'e', "a", 1}, {'r', "z", 0}},
         {"a"},
         {{"a", 1}, {"z", -1}}},
        {"a removed name can be exported anew",
         {{'e', "a", 1}, {'r', "a", 0}, {'e', "a", 2}},
         {"a"},
         {{"a", 2}}},
        {"names are case-sensitive", {{'e', "a", 1}, {'e', "A", 2}}, {"A", "a"}, {{"A", 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // The pool is emptied per case, since the steps of earlier cases would otherwise remain.
        // dll_error is cleared because imports resolve only while it is null.
        reset_plugins();
        dll_error = nullptr;
        for (const Step& s : c.steps) {
            if (s.op == 'e')
                ZOR_export(s.name, &values[s.v]);
            else
                ZOR_RemoveExport(s.name);
        }
        EXPECT_EQ(pool_names(), c.pool);
        // A -1 in the table means the import must fail and return null.
        for (auto [name, v] : c.imports)
            EXPECT_EQ(ZOR_import(name), v < 0 ? nullptr : &values[v]) << name;
    }
}

TEST_F(Plugins, RunTimeExportsInTheirOrder) {
    // The run-time exports are pushed in order, and the list reads newest first, so it is reversed
    // to compare with the export order.
    ZOR_export_runtime();
    std::vector<std::string> oldest_first = pool_names();
    std::reverse(oldest_first.begin(), oldest_first.end());
    const std::vector<std::string> expected = {"zor_fopen",
                                               "zor_fclose",
                                               "zor_malloc",
                                               "zor_free",
                                               "zor_rand",
                                               "zor_text_out",
                                               "stack",
                                               "sp",
                                               "wide",
                                               "height",
                                               "buffer",
                                               "background",
                                               "ss_time",
                                               "ss_status",
                                               "ss_exit",
                                               "process_size",
                                               "id_offset",
                                               "id_init_offset",
                                               "id_start_offset",
                                               "id_end_offset",
                                               "set_palette",
                                               "ghost",
                                               "mem",
                                               "palette",
                                               "active_palette",
                                               "key"};
    EXPECT_EQ(oldest_first, expected);

    // Until the first library search the initial loader error hides everything.
    EXPECT_STREQ(dll_error, "No error");
    // With dll_error still holding its initial text, even a name that is in the pool imports as
    // null.
    EXPECT_EQ(ZOR_import("sp"), nullptr);
    char name[] = "missing";
    char path[64];
    // Searching for a library that does not exist still clears dll_error and returns 0. After
    // that, imports resolve.
    EXPECT_EQ(find_dll(name, path, sizeof path), 0);
    EXPECT_EQ(dll_error, nullptr);
    // The array objects (pila, mem, paleta, dac) are given by name and the scalars by address.
    // Either way, the expected import is the address of the object.
    const std::pair<const char*, void*> objects[] = {{"stack", pila},
                                                     {"sp", &sp},
                                                     {"wide", &vga_an},
                                                     {"height", &vga_al},
                                                     {"buffer", &copia},
                                                     {"mem", mem},
                                                     {"palette", paleta},
                                                     {"active_palette", dac},
                                                     {"id_offset", &id},
                                                     {"ghost", &ghost},
                                                     {"set_palette", &activar_paleta}};
    for (auto [n, obj] : objects)
        EXPECT_EQ(ZOR_import(n), obj) << n;
}

// ---------------------------------------------------------------------------------------
// Finding and loading
// ---------------------------------------------------------------------------------------

TEST_F(Plugins, FindDllTriesTheNameThenTheLibraryExtensionInTheCurrentFolder) {
    // Each case lists the files installed from the "plain" variant, the name asked for, and the
    // path find_dll must write, or null when it must return 0.
    struct Case {
        const char* title;
        std::vector<std::string> files;  // installed copies of a plug-in
        const char* name;
        const char* found;  // null: not found
    };
    const Case cases[] = {
        {"backslashes become slashes; the .so replaces .dll",
         {"Game/Lib.so"},
         "Game\\Lib.dll",
         "./Game/Lib.so"},
        {"the name as given comes first",
         {"Game/Lib.dll", "Game/Lib.so"},
         "Game\\Lib.dll",
         "./Game/Lib.dll"},
        {"no extension", {"lib.so"}, "lib", "./lib.so"},
        {"a leading slash stays after ./", {"lib.so"}, "/lib.so", ".//lib.so"},
        {"a missing library", {}, "gone", nullptr},
        {"another folder is not searched", {"sub/lib.so"}, "lib", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // Files from the previous case are removed first, or a library installed for one case
        // would be found in the next.
        fs::remove_all("Game"), fs::remove_all("sub"), fs::remove("lib.so");
        for (const std::string& f : c.files)
            install("plain", f);
        std::string name = c.name;
        char path[256] = "";
        // dll_error is set beforehand so the check below proves that find_dll clears it, whether
        // or not a file is found.
        dll_error = "No error";
        const int r = find_dll(name.data(), path, sizeof path);
        EXPECT_EQ(dll_error, nullptr);
        // find_dll rewrites the caller's buffer in place: no backslash may remain in `name`
        // afterwards.
        EXPECT_EQ(name.find('\\'), std::string::npos) << name;
        if (c.found) {
            EXPECT_EQ(r, 1);
            EXPECT_STREQ(path, c.found);
        } else {
            EXPECT_EQ(r, 0);
        }
    }
    // The loader finds the library the same way.
    fs::remove_all("Game");
    // The loader is given the Windows-style name and must still open Game/Lib.so. The plug-in's
    // zormain prints exactly one line.
    install("plain", "Game/Lib.so");
    testing::internal::CaptureStdout();
    EXPECT_NE(ZOR_LoadDll("Game\\Lib.dll"), nullptr);
    EXPECT_EQ(grep(testing::internal::GetCapturedStdout(), "zormain").size(), 1u);
}

TEST_F(Plugins, FailedLoadsAreClosedAndLeaveNothingInThePool) {
    struct Case {
        const char* variant;  // installed as lib.so; null: nothing installed
        const char* error;    // dll_error afterwards
        std::vector<std::string> lines;
    };
    // nomain fails before any entry point runs, so it prints nothing. nolib and refuse get as far
    // as zormain, which prints its line, before the load fails. A missing file reports no error at
    // all.
    const Case cases[] = {
        {"nomain", "Couldn't find ZOR entrypoint", {}},
        {"nolib", "Couldn't find ZOR zorlibrary", {"nolib: zormain"}},
        {"refuse",
         "refused by the plug-in",
         {
             "refuse: zormain",
         }},
        {nullptr, nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variant ? c.variant : "missing");
        reset_plugins();
        fs::remove("lib.so");
        if (c.variant) install(c.variant, "lib.so");
        testing::internal::CaptureStdout();
        void* handle = ZOR_LoadDll("lib");
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(handle, nullptr);
        EXPECT_EQ(lines_of(out), c.lines);
        if (c.error) {
            EXPECT_STREQ(dll_error, c.error);
            // While dll_error holds a message, imports are refused, so even a name the library had
            // exported imports as null.
            EXPECT_EQ(ZOR_import("lib_value"), nullptr);  // imports are off meanwhile
        } else {
            EXPECT_EQ(dll_error, nullptr);
        }
        // What zormain exported went with the closed library.
        EXPECT_TRUE(pool_names().empty());
    }
    // A file that is not a library is not found.
    reset_plugins();
    // A file with the library name but no library inside is treated like a missing one: no handle
    // and no error text.
    zortest::write_file("lib.so", "text");
    EXPECT_EQ(ZOR_LoadDll("lib"), nullptr);
    EXPECT_EQ(dll_error, nullptr);
}

TEST_F(Plugins, LoadsPastTheTablesAreRefusedAsIfTheLibraryWereMissing) {
    install("funcs_a", "funcs_a.so");  // registers three language functions
    struct Case {
        const char* title;
        int registered;  // language functions registered before the load
        int registered_after;
    };
    const Case cases[] = {
        {"room for all three", max_externs - 3, max_externs},
        {"the table fills up during the load", max_externs - 2, max_externs},
        {"the table is full", max_externs, max_externs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        reset_plugins();
        // The count is set directly to stand for functions that other libraries registered
        // earlier. funcs_a needs three more slots.
        nExternDirs = c.registered;
        testing::internal::CaptureStdout();
        void* handle = ZOR_LoadDll("funcs_a");
        testing::internal::GetCapturedStdout();
        // Worked: with max_externs - 2 already used, 2 + 3 > 3 free, so the load is refused. The
        // two slots filled before the refusal stay counted (registered_after is max_externs) but
        // must hold null.
        const bool fits = c.registered + 3 <= max_externs;
        EXPECT_EQ(handle != nullptr, fits);
        EXPECT_EQ(dll_error, nullptr);
        EXPECT_EQ(nExternDirs, c.registered_after);
        // Nothing is left pointing into a refused library.
        for (int k = c.registered; k < nExternDirs; k++)
            EXPECT_EQ(ExternDirs[k] != nullptr, fits) << k;
        // A library that was accepted is recorded in pe and counted in nDLL, as an import would
        // be.
        if (handle) pe[nDLL++] = handle;
    }

    // The 129th import stops the game.
    reset_plugins();
    zortest::Ended end = capture_end([] {
        Game game("text lib \"funcs_a\"\nmain:\n    limp lib\n    lret 0\n");
        // nDLL is raised only after the Game is built, so the table is found full at the limp in
        // the first frame and not during start-up.
        nDLL = max_dlls;  // as if 128 libraries were loaded (the handles are never used)
        game.frames(1);
    });
    // The count is put back because the pe slots it covered hold no real handles.
    nDLL = 0;
    EXPECT_NE(end.output.find("Error: DLL not found!"), std::string::npos) << end.output;
}

// ---------------------------------------------------------------------------------------
// The start-up scan
// ---------------------------------------------------------------------------------------

TEST_F(Plugins, ScanKeepsLibrariesOnlyOnceAutoloadIsInThePool) {
    // The scan goes in name order. a_plain is loaded before any Autoload export exists and is
    // closed again. b_auto adds that export, and the later c_late is kept because of it.
    install("plain", "a_plain.so");      // before the Autoload one: closed again
    install("autoload", "b_auto.so");    // stays
    install("funcs_b", "c_late.so");     // no Autoload of its own, but the pool has one
    install("hidden", ".hidden.so");     // hidden files are not scanned
    install("plain", "d_plain.txt");     // not a library name
    fs::create_directories("e_dir.so");  // a folder
    zortest::write_file("e_dir.so/x", "");
    testing::internal::CaptureStdout();
    Game game("main:\n    lret 0\n");
    const std::string out = testing::internal::GetCapturedStdout();

    EXPECT_EQ(lines_of(out), (std::vector<std::string>{"plain: zormain", "plain: zorlibrary",
                                                       "autoload: zormain", "autoload: zorlibrary",
                                                       "funcs_b: zormain", "funcs_b: zorlibrary"}));
    // Only b_auto and c_late stay loaded. The closed a_plain is not counted even though its
    // zormain and zorlibrary ran.
    EXPECT_EQ(nDLL, 2);
    EXPECT_EQ(ZOR_import("plain_value"), nullptr);  // closed: its export left the pool
    EXPECT_NE(ZOR_import("autoload_value"), nullptr);
    EXPECT_NE(ZOR_import("funcs_b_value"), nullptr);
    EXPECT_EQ(nExternDirs, 0);  // scanned libraries register no language function

    // Shutdown unloads the kept ones newest first.
    testing::internal::CaptureStdout();
    // c_late was kept last, so funcs_b's zorend comes before autoload's. Its exports leave the
    // pool with it.
    unload_all_dlls();
    EXPECT_EQ(lines_of(testing::internal::GetCapturedStdout()),
              (std::vector<std::string>{"funcs_b: zorend", "autoload: zorend"}));
    EXPECT_EQ(nDLL, 0);
    EXPECT_EQ(ZOR_import("autoload_value"), nullptr);
}

// ---------------------------------------------------------------------------------------
// Language functions
// ---------------------------------------------------------------------------------------

// funcs_a registers weigh, tally and wreck (0, 1, 2), funcs_b its weigh (3).
constexpr const char* two_imports = R"(
global r[6]
text liba "funcs_a"
text libb "funcs_b.so"
main:
    limp liba
    limp libb
    lcar r
    lcar 1
    lcar 2
    lcar 3
    lext 0          ; weigh(1, 2, 3) of funcs_a
    lasi
    lasp
    lcar r+1
    lext 1          ; tally() of funcs_a
    lasi
    lasp
    lcar r+2
    lcar 4
    lcar 5
    lcar 6
    lext 3          ; weigh(4, 5, 6) of funcs_b
    lasi
    lasp
    lcar r+3
    lext 1
    lasi
    lasp
    lcar r+4
    lcar 77
    lext 9          ; nothing is registered under 9
    lasi
    lasp
)";

// funcs_a's three functions take numbers 0 to 2 and funcs_b's take 3, in the order of the limp
// instructions.
TEST_F(Plugins, LanguageFunctionsAreNumberedAcrossImportsInLoadOrder) {
    install("funcs_a", "funcs_a.so");
    install("funcs_b", "funcs_b.so");
    testing::internal::CaptureStdout();
    Game game(std::string(two_imports) + "    lret 0\n");
    game.frames(1);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(nDLL, 2);
    EXPECT_EQ(nExternDirs, 4);
    // tally returns one more on its second call (3001, then 3002), so funcs_a keeps its count
    // between calls. Number 9 has no function: the 77 pushed as its argument is what gets stored
    // in r[4].
    const int expected[] = {3321, 3001, 4654, 3002, 77};
    for (int k = 0; k < 5; k++)
        EXPECT_EQ(game.global("r", k), expected[k]) << "r[" << k << "]";
}

// exit 3 ends the game with status 3. Both imports are unloaded first, funcs_b before funcs_a
// because it was imported last.
TEST_F(Plugins, ExitUnloadsImportsNewestFirst) {
    install("funcs_a", "funcs_a.so");
    install("funcs_b", "funcs_b.so");
    zortest::Ended end;
    end = capture_end([&] {
        Game game(std::string(two_imports) + "    call exit 3\n");
        game.frames(1);
    });
    EXPECT_TRUE(end.ended);
    EXPECT_EQ(end.status, 3);
    EXPECT_EQ(grep(end.output, "zorend"),
              (std::vector<std::string>{"funcs_b: zorend", "funcs_a: zorend"}));
}

TEST_F(Plugins, ImportAndCallFailuresEndTheGame) {
    struct Case {
        const char* title;
        const char* code;
        const char* message;
    };
    // wreck, number 2 of funcs_a, leaves the stack index out of range. A library without
    // zorlibrary fails its import just as a missing one does. Each case must end the game with
    // status 1.
    const Case cases[] = {
        {"a library that is not there", "    limp gone\n", "Error: DLL not found!"},
        {"a library without zorlibrary", "    limp bad\n", "Error: DLL not found!"},
        {"a function that leaves the stack index outside the stack",
         "    limp liba\n    lext 2\n    lasp\n", "Error: Stack overflow!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        reset_plugins();
        install("funcs_a", "funcs_a.so");
        // The nolib variant is installed as bad.so, so "bad" names a library that exists but lacks
        // zorlibrary.
        install("nolib", "bad.so");
        const std::string source = "text gone \"gone\"\ntext bad \"bad\"\ntext liba \"funcs_a\"\n"
                                   "main:\n" +
                                   std::string(c.code) + "    lret 0\n";
        zortest::Ended end = capture_end([&] {
            Game game(source);
            game.frames(1);
        });
        EXPECT_TRUE(end.ended);
        EXPECT_EQ(end.status, 1);
        EXPECT_NE(end.output.find(c.message), std::string::npos) << end.output;
    }
}

// ---------------------------------------------------------------------------------------
// Hooks
// ---------------------------------------------------------------------------------------

std::string sprite_game(const std::vector<std::string>& imports) {
    // The game declares the font pack, then one text per import, imports them in order, loads the
    // pack, and sets the main process up to show graphic 1 moved, turned, scaled and flagged. It
    // then loops on frames forever.
    std::string s = "text pack \"pack.fpg\"\n";
    for (size_t i = 0; i < imports.size(); i++)
        s += "text lib" + std::to_string(i) + " \"" + imports[i] + "\"\n";
    s += "main:\n";
    for (size_t i = 0; i < imports.size(); i++)
        s += "    limp lib" + std::to_string(i) + "\n";
    s += "    call load_fpg pack\n    lasp\n";
    // These values appear again in the expected put_sprite line: x 100, y 50, angle 2000, size
    // 150, flags 1.
    s += set_local("_Graph", 1) + set_local("_X", 100) + set_local("_Y", 50) +
         set_local("_Angle", 2000) + set_local("_Size", 150) + set_local("_Flags", 1);
    s += "loop:\n    lfrm 0\n    ljmp loop\n";
    return s;
}

TEST_F(Plugins, TheFirstPutSpriteExportedIsTheOneCalledWithTheSpriteArguments) {
    using namespace fixtures;
    // The pack holds a single graphic 1, 2 pixels wide and 3 high, whose first pixel is 5 as the
    // expected call shows.
    write_file("pack.fpg", fpg_file(palette(), {graphic(1, 2, 3, 5)}));
    install("first", "lib/first.so");
    install("second", "lib/second.so");
    // The hooks a plug-in installs are chosen through this variable, which SetUp and TearDown
    // clear.
    setenv("ZOR_TEST_HOOKS", "put_sprite", 1);
    testing::internal::CaptureStdout();
    Game game(sprite_game({"lib/first", "lib/second"}));
    game.frames(2);
    const std::string out = testing::internal::GetCapturedStdout();
    // pixels[0], x, y, width, height, centre x, centre y, angle, size, flags
    const std::string call = "first: put_sprite 5 100 50 2 3 1 1 2000 150 1";
    // Both libraries export put_sprite, and only the one exported first is called, once in each of
    // the two frames.
    EXPECT_EQ(grep(out, "put_sprite"), (std::vector<std::string>{call, call}));
    // The sprite itself is left to the plug-in.
    EXPECT_EQ(copia[50 * 320 + 100], 0);
}

TEST_F(Plugins, FrameHooksRunInTheirPlacesOfTheFrame) {
    install("first", "lib/first.so");
    setenv("ZOR_TEST_HOOKS",
           "background_to_buffer,post_process_buffer,post_process,buffer_to_video", 1);
    testing::internal::CaptureStdout();
    Game game("text lib \"lib/first\"\nmain:\n    limp lib\nloop:\n    lfrm 0\n    ljmp loop\n");
    game.frames(2);
    const std::string out = testing::internal::GetCapturedStdout();
    // The main process's id is the first entry in the process list, and it appears in the
    // post_process lines.
    const std::string main_id = std::to_string(game.processes().at(0));
    // Looked up at the end of the first frame: the first scheduler steps come before.
    EXPECT_EQ(lines_of(out), (std::vector<std::string>{
                                 "first: zormain", "first: zorlibrary",
                                 "first: background_to_buffer", "first: post_process_buffer 9",
                                 "first: buffer_to_video", "first: post_process " + main_id,
                                 "first: post_process 0", "first: background_to_buffer",
                                 "first: post_process_buffer 9", "first: buffer_to_video"}));
    // post_process_buffer was passed 9 and the buffer's first and last pixels (320 × 200) hold 9,
    // so the hook filled the whole buffer.
    EXPECT_EQ(copia[0], 9);
    EXPECT_EQ(copia[320 * 200 - 1], 9);

    // A library imported after the first frame installs no hook.
    reset_plugins();
    testing::internal::CaptureStdout();
    // Here the import comes only after the first frame has ended, so no hook is installed and only
    // the two load lines are printed.
    Game late("text lib \"lib/first\"\nmain:\n    lfrm 0\n    limp lib\nloop:\n    lfrm 0\n"
              "    ljmp loop\n");
    late.frames(3);
    EXPECT_EQ(lines_of(testing::internal::GetCapturedStdout()),
              (std::vector<std::string>{"first: zormain", "first: zorlibrary"}));
}

TEST_F(Plugins, LoaderAndPaletteHooksSeeWhatWasLoaded) {
    using namespace fixtures;
    // Each hook line reports the size of the file as written, so the byte buffers are kept to
    // build the expected lines.
    const Bytes fpg = fpg_file(palette(), {graphic(1, 2, 3, 5)});
    const Bytes map = map_file(palette(), graphic(0, 4, 4));
    const Bytes fnt = fnt_file({{'A', 2, 2, 0}});
    write_file("p.pal", pal_file(palette()));
    write_file("a.fpg", fpg);
    write_file("a.map", map);
    write_file("a.fnt", fnt);
    install("first", "lib/first.so");
    setenv("ZOR_TEST_HOOKS",
           "process_palette,process_active_palette,process_fpg,process_map,"
           "process_fnt",
           1);
    testing::internal::CaptureStdout();
    Game game(R"(
text lib "lib/first"
text pal "p.pal"
text fpg "a.fpg"
text map "a.map"
text fnt "a.fnt"
main:
    limp lib
    lfrm 0          ; the hooks are looked up at the end of this frame
    call load_pal pal
    lasp
    call load_fpg fpg
    lasp
    call load_map map
    lasp
    call load_fnt fnt
    lasp
loop:
    lfrm 0
    ljmp loop
)");
    game.frames(3);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::vector<std::string> files = {
        "first: process_fpg " + std::to_string(fpg.size()) + " fpg",
        "first: process_map " + std::to_string(map.size()) + " map",
        "first: process_fnt " + std::to_string(fnt.size()) + " fnt"};
    // "process_f" matches both the fpg and fnt lines, and the map line is checked on its own. Each
    // file is reported once, with its size and its kind.
    EXPECT_EQ(grep(out, "process_f"), (std::vector<std::string>{files[0], files[2]}));
    EXPECT_EQ(grep(out, "process_map"), (std::vector<std::string>{files[1]}));
    EXPECT_FALSE(grep(out, "process_palette").empty());
    // The palette hook changed colour 1 of the loaded palette before it became current;
    // the active-palette hook changed the palette in use after it was computed.
    EXPECT_EQ(paleta[3], 63);
    EXPECT_EQ(paleta[5], 0);
    EXPECT_EQ(dac[767], 42);
}

TEST_F(Plugins, ScreenSaverRunsItsHooksOnlyWithAFrameHook) {
    install("first", "lib/first.so");
    setenv("ZOR_TEST_HOOKS", "ss_init,ss_frame,ss_end", 1);
    testing::internal::CaptureStdout();
    Game game("text lib \"lib/first\"\nmain:\n    limp lib\nloop:\n    lfrm 0\n    ljmp loop\n");
    game.frames(4);
    const std::vector<std::string> saver =
        grep(testing::internal::GetCapturedStdout(), "first: ss_");
    // The plug-in's frame hook ends the saver on its third frame; with no input and a
    // waiting time of 5 hundredths it starts again.
    ASSERT_GE(saver.size(), 5u);
    // The saver lines must come in whole groups of five: init, three frames and end, repeated each
    // time the saver starts again.
    ASSERT_EQ(saver.size() % 5, 0u);
    for (size_t i = 0; i < saver.size(); i += 5)
        EXPECT_EQ(std::vector<std::string>(saver.begin() + long(i), saver.begin() + long(i) + 5),
                  (std::vector<std::string>{"first: ss_init", "first: ss_frame", "first: ss_frame",
                                            "first: ss_frame", "first: ss_end"}));

    reset_plugins();
    setenv("ZOR_TEST_HOOKS", "ss_init,ss_end", 1);
    // The same "first" variant is installed under another name. With ss_frame left out of the hook
    // list, neither ss_init nor ss_end is called.
    install("first", "lib/again.so");
    testing::internal::CaptureStdout();
    Game without("text lib \"lib/again\"\nmain:\n    limp lib\nloop:\n    lfrm 0\n    ljmp loop\n");
    without.frames(4);
    EXPECT_TRUE(grep(testing::internal::GetCapturedStdout(), "ss_").empty());
}

// ---------------------------------------------------------------------------------------
// The program: --no-plugins
// ---------------------------------------------------------------------------------------

TEST_F(Plugins, NoPluginsOptionSkipsTheScanAndRefusesImports) {
    install("autoload", "auto.so");
    // Each image file is named after the length of its code, so the plain and importing games get
    // separate files.
    auto image = [](const std::string& code) {
        const std::string path = "game" + std::to_string(code.size()) + ".zx";
        zorasm::Result r = zorasm::assemble("text lib \"auto\"\nmain:\n" + code + "    lret 0\n");
        EXPECT_TRUE(r.ok()) << r.error;
        zorasm::write_image_file(path, r.image.words);
        return path;
    };
    const std::string plain = image(""), importing = image("    limp lib\n");
    struct Case {
        std::vector<std::string> options;
        std::string game;
        int zormain_lines;
        bool refused;
    };
    // Without the option, the start-up scan loads auto.so once, and the importing game loads it a
    // second time. With --no-plugins neither happens, and the import fails with "DLL not found!"
    // and status 1.
    const Case cases[] = {
        {{}, plain, 1, false},
        {{}, importing, 2, false},
        {{"--no-plugins"}, plain, 0, false},
        {{"--no-plugins"}, importing, 0, true},
    };
    for (const Case& c : cases) {
        // The program runs headless for two frames in the fixture's folder, where auto.so and the
        // images were written.
        std::vector<std::string> args = {ZOR32RUN_BIN, "--headless", "--no-splash", "--frames",
                                         "2"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(c.game);
        SCOPED_TRACE((c.options.empty() ? "" : "--no-plugins ") + c.game);
        zortest::RunResult r = zortest::run_program(args, cwd_.path());
        EXPECT_EQ(grep(r.out, "autoload: zormain").size(), size_t(c.zormain_lines)) << r.out;
        EXPECT_EQ(r.out.find("DLL not found!") != std::string::npos, c.refused) << r.out;
        EXPECT_EQ(r.status, c.refused ? 1 : 0);
    }
}

}  // namespace
