// The image assembler: the words a source produces, its error reports, image files, the
// listing, and the command.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "inter.h"
#include "run.h"
#include "zorasm.h"

namespace {

// Instruction codes as they appear in an image.
constexpr int32_t op_lcar = 1, op_lptr = 18, op_laid = 20, op_ljmp = 23, op_lfun = 25, op_lcal = 26,
                  op_lret = 27, op_ltyp = 32;
// Built-in numbers as lfun takes them for its operand; the listing shows 24 with the note "put".
constexpr int32_t fn_rand = 21, fn_put = 24, fn_key = 1, fn_clear_screen = 33;

// A run of words expected from address `at` on.
struct Words {
    // Word address in the image where the expected run begins.
    int32_t at;
    // The words the image must hold from `at` on, one per address.
    std::vector<int32_t> words;
};

// One source text and the word runs it must assemble to; `name` labels any failure through
// SCOPED_TRACE.
struct AssembleCase {
    const char* name;
    const char* source;
    std::vector<Words> expect;
    // Zero leaves the image's length unchecked, so only cases that pin the whole layout set it.
    size_t size = 0;  // words of the whole image, when checked
};

// In the smallest program the header holds start 255 at word 1, template 257 at word 2, public
// locals 35 at word 6, text start 292 at word 7, text words 0 at word 8, and the code bounds 255
// and 257 at words 9 and 10. lret 0 fills 255 and 256, and the 35-word template fills 257 to 291
// with 100 at index 27, so the image is 292 words. In the layout case the four global words move
// the code to 259, its 14 words put the template at 273, and its 38 words put the texts at 311.
const AssembleCase assemble_cases[] = {
    {"smallest program: header, code after the predefined areas, template, no texts",
     "main: lret 0\n",
     {{0, {0, 255, 257, 0, 0, 0, 35, 292, 0, 255, 257}},
      {255, {op_lret, 0}},
      {257, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0,   0, 0, 0, 0, 0, 0, 0, 0,
             0, 0, 0, 0, 0, 0, 0, 0, 0, 100, 0, 0, 0, 0, 0, 0, 0}}},
     292},
    {"mode, trace, start and private count in the header",
     ".mode 1\n.trace\n.start go\nprivate a\nprivate b[3]\nmain: lnop\ngo: lnop\n",
     {{0, {0x81, 256}}, {5, {4, 35}}}},
    {"globals, locals, privates and texts are laid out in order",
     "global g = 7\n"
     "global arr[3] = 1, 2\n"
     "local speed = 9\n"
     "local v[2] = 3\n"
     "private p\n"
     "text t1 \"abc\"\n"
     "text t2 \"abcd\"\n"
     "main:\n"
     "  lcar g\n"
     "  lcar arr + 2\n"
     "  lcar speed\n"
     "  lcar v + 1\n"
     "  lcar p\n"
     "  lcar t2\n"
     "  lret 0\n",
     {{0, {0, 259, 273, 0, 0, 1, 38, 311, 3, 259, 273}},
      {255, {7, 1, 2, 0}},
      {259,
       {op_lcar, 255, op_lcar, 258, op_lcar, 35, op_lcar, 37, op_lcar, 38, op_lcar, 1, op_lret, 0}},
      {273 + 27, {100}},
      {273 + 35, {9, 3, 0}},
      {311, {0x00636261, 0x64636261, 0}}},
     314},
    {"labels and processes, used before and after their definition",
     "main: ljmp end\n"
     "loop: lcal enemy\n"
     "  ljmp loop\n"
     "end: lret 0\n"
     "process enemy\n"
     "  ltyp enemy.type\n"
     "process boss\n"
     "  lcar boss.type\n",
     {{255, {op_ljmp, 261, op_lcal, 263, op_ljmp, 257, op_lret, 0, op_ltyp, 1, op_lcar, 2}}}},
    {"expressions: precedence, unary minus, hex, characters, 32-bit wrap",
     "main: .word 2+3*4, (2+3)*4, -5, - -5, 10-2-3, -(1+2)*3, 0x7fffffff+1, 0xFFFFFFFF, "
     "'A', '\\n', main + 1\n",
     {{255, {14, 20, -5, 5, 5, -9, INT32_MIN, -1, 65, 10, 256}}}},
    {"predefined globals and locals",
     "main: .word mouse, mouse.x, mouse.right, scroll, scroll.y1, m7, m7.color, joy.down, "
     "setup.cd_audio, timer, timer + 9, text_z, dump_type, fps, _Id, _Size, _Resolution\n",
     {{255, {36, 36, 47, 48, 57, 148, 154, 225, 233, 234, 243, 244, 252, 254, 0, 27, 34}}}},
    {".set writes below the globals, over computed header words too; .template the template",
     ".set dump_type = 1\n"
     ".set mouse.z = -100\n"
     ".set 8 = 42\n"
     ".template _Size = 50\n"
     ".template _Graph = 3\n"
     "main: lnop\n",
     {{8, {42}}, {38, {-100}}, {252, {1}}, {256 + 25, {3, 0, 50}}}},
    {"ld pushes a global's value", "main: ld fps", {{255, {op_lcar, 254, op_lptr}}}},
    {"ldl pushes an own local's value",
     "local speed\nmain: ldl speed",
     {{255, {op_lcar, 35, op_laid, op_lptr}}}},
    {"lea pushes an own local's address", "main: lea _X", {{255, {op_lcar, 22, op_laid}}}},
    {"call pushes the arguments in order, then calls the built-in by name",
     "main: call put 0, 1, 2, -3",
     {{255, {op_lcar, 0, op_lcar, 1, op_lcar, 2, op_lcar, -3, op_lfun, fn_put}}}},
    {"call without arguments", "main: call clear_screen", {{255, {op_lfun, fn_clear_screen}}}},
    {"call with a comma after the name",
     "main: call rand, 1, 10",
     {{255, {op_lcar, 1, op_lcar, 10, op_lfun, fn_rand}}}},
    {"call by number, arguments unchecked", "main: call 99 5", {{255, {op_lcar, 5, op_lfun, 99}}}},
    {"lfun takes a built-in's name or an expression",
     "main: lfun key\n lfun 77 + 1",
     {{255, {op_lfun, fn_key, op_lfun, 78}}, {10, {259}}}},
    {"texts: empty, escapes, raw bytes, padding to whole words",
     "text a \"\"\n"
     "text b \"\\\"\\\\\\t\\n\"\n"
     "text c \"\\x82\\xA4\xC3\xA9\"\n"
     "text d \"x;y\" ; the comment starts after the string\n"
     "main: .word a, b, c, d\n",
     {{7, {294, 6}},
      {255, {0, 1, 3, 5}},
      {294, {0, 0x0A095C22, 0, int32_t(0xA9C3A482), 0, 0x00793B78}}},
     300},
};

// Every case runs in one test; SCOPED_TRACE names the failing case and the address names the
// failing run.
TEST(ZorasmAssemble, ProducesTheExpectedWords) {
    for (const AssembleCase& c : assemble_cases) {
        SCOPED_TRACE(c.name);
        // Forward references resolve in one call: in the labels case `ljmp end` at 255 gets 261
        // although end is defined later, and the processes enemy and boss get types 1 and 2 in the
        // order they appear.
        const zorasm::Result r = zorasm::assemble(c.source);
        // A failed assembly leaves the image empty, so the word checks would be meaningless; the
        // error text is printed instead.
        ASSERT_TRUE(r.ok()) << r.error;
        const std::vector<int32_t>& w = r.image.words;
        // In the texts case the image is the text start 294 plus the 6 text words, 300 in all.
        if (c.size) { EXPECT_EQ(w.size(), c.size); }
        for (const Words& e : c.expect) {
            // Guards the slice below: a run that would end past the image stops the case instead
            // of reading outside the vector.
            ASSERT_LE(e.at + e.words.size(), w.size()) << "at " << e.at;
            // Only the listed addresses are compared, so a case pins just the words it names. In
            // the texts case "\"\\\t\n" packs its first byte lowest (0x22, 0x5C, 0x09, 0x0A give
            // 0x0A095C22), and its terminating zero takes a whole second word.
            const std::vector<int32_t> got(w.begin() + e.at, w.begin() + e.at + e.words.size());
            EXPECT_EQ(got, e.words) << "at " << e.at;
        }
    }
}

// Only names the source defines appear. Globals are addresses (g 255), locals and privates are
// template indexes (l 35 after the 35 predefined, p 36 after l), texts are text-word offsets (t
// 0), labels and processes are code addresses, and q.type is the process's type number.
TEST(ZorasmAssemble, ReportsTheProgramsOwnSymbols) {
    const zorasm::Result r =
        zorasm::assemble("global g\nlocal l\nprivate p\ntext t \"x\"\nmain: lnop\nprocess q\n");
    ASSERT_TRUE(r.ok()) << r.error;
    const std::map<std::string, int32_t> expected{{"g", 255},    {"l", 35},  {"p", 36},    {"t", 0},
                                                  {"main", 256}, {"q", 257}, {"q.type", 1}};
    EXPECT_EQ(r.image.symbols, expected);
}

// A source and the exact error text expected for it; several errors are joined by newlines, each
// prefixed by its line.
struct ErrorCase {
    const char* source;
    const char* error;
};

// The '.set' and '.template' limits come from the layout: addresses below 255 hold the header and
// predefined globals, and 35 public locals give template indexes 0..35 once one local is declared.
const ErrorCase error_cases[] = {
    {"main: lcar nowhere", "1: unknown symbol 'nowhere'"},
    {"main: lcar put", "1: unknown symbol 'put'"},
    {"main:\n  lpush 1", "2: unknown instruction 'lpush'"},
    {"main: lnop\n.bogus 1", "2: unknown directive '.bogus'"},
    {"main: lcar", "1: 'lcar' takes 1 operand"},
    {"main: lcar 1, 2", "1: 'lcar' takes 1 operand"},
    {"main: lasp 1", "1: 'lasp' takes no operand"},
    {"main: ldl", "1: expression expected"},
    {"global x\nlocal x\nmain: lnop", "2: 'x' is already defined on line 1"},
    {"main: lnop\nprocess p\nglobal p.type", "3: 'p.type' is already defined on line 2"},
    {"global fps\nmain: lnop", "1: 'fps' is a predefined name"},
    {"text t \"a\\qb\"\nmain: lnop", "1: bad escape '\\q'"},
    {"text t \"\\x4\"\nmain: lnop", "1: bad escape '\\x': two hex digits expected"},
    {"text t \"abc\nmain: lnop", "1: unterminated string"},
    {"text t abc\nmain: lnop", "1: string expected after the text's name"},
    {"lnop\n; no main\n", "2: no start: define the label 'main' or use '.start'"},
    {"main: call put 1, 2", "1: 'put' takes 4 arguments, got 2"},
    {"main: call nothing 1", "1: unknown built-in 'nothing'"},
    {".set 255 = 1\nmain: lnop", "1: '.set' address 255 is not below the game's globals (255)"},
    {"local a\n.template 36 = 1\nmain: lnop",
     "2: '.template' index 36 is not a public local (0..35)"},
    {"global a[n]\nmain: lnop", "1: bad length of 'a': 'n' in a constant expression"},
    {"global a[0]\nmain: lnop", "1: bad length of 'a': 0"},
    {"global a[2] = 1, 2, 3\nmain: lnop", "1: too many values for 'a' (2)"},
    {"main: lcar (1 + 2", "1: ')' expected"},
    {"main: lcar 4294967296", "1: bad number '4294967296'"},
    {"main: lcar 1 2", "1: 'lcar' takes 1 operand"},
    {"main: lcar 'ab'", "1: bad character literal"},
    {"main: lcar $", "1: unexpected character '$'"},
    {"global big[262144]\nmain: lnop", "2: the image is too large (more than 262144 words)"},
    {"main: lcar a\n  lcar b\n", "1: unknown symbol 'a'\n2: unknown symbol 'b'"},
    // Every error in one run: unknown names with the syntax errors, but not the names that a
    // broken line may have defined.
    {"main: lcar a\n  lpush 1\n  lcar b\n", "1: unknown symbol 'a'\n2: unknown instruction "
                                            "'lpush'\n3: unknown symbol 'b'"},
    {"main: lcar far\nfar: lpush\n", "2: unknown instruction 'lpush'"},
    {"main: lcar 1, 2\n  lcar gone\n", "1: 'lcar' takes 1 operand\n2: unknown symbol 'gone'"},
};

// Each failing source must also leave the image empty, so no partial image can be written out.
TEST(ZorasmAssemble, ReportsErrorsWithTheirLine) {
    for (const ErrorCase& c : error_cases) {
        SCOPED_TRACE(c.source);
        const zorasm::Result r = zorasm::assemble(c.source);
        EXPECT_EQ(r.error, c.error);
        EXPECT_TRUE(r.image.words.empty());
    }
}

// A directory of its own for each test, removed afterwards.
class ZorasmFiles : public testing::Test {
  protected:
    // The folder name joins the process id and the test name, so concurrent runs and the tests of
    // this fixture get separate folders; removing it first clears anything an earlier run left
    // behind.
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("zorasm_test_" + std::to_string(getpid()) + "_" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    // Runs after each test, even a failed one, so image files from one test do not reach the next.
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // Full path of a file inside this test's folder.
    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    // Reads the whole file as raw bytes, with no newline translation.
    static std::string read(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // The temporary stream is flushed and closed at the end of the statement, so the file is
    // complete before the next line reads it.
    static void write(const std::string& p, const std::string& bytes) {
        std::ofstream(p, std::ios::binary) << bytes;
    }

    // Set in SetUp for each test; path() depends on it.
    std::filesystem::path dir_;
};

// The file is 8819 leading zero bytes and then each word in little-endian order: 0x01020304
// becomes 04 03 02 01, -2 becomes FE FF FF FF, and 255 becomes FF 00 00 00. image_file_bytes must
// give the same bytes, and reading the file back must give the words.
TEST_F(ZorasmFiles, ImageFileHas8819LeadingBytesThenLittleEndianWords) {
    const std::vector<int32_t> words{0x01020304, -2, 255};
    const std::string file = path("game.zx");
    ASSERT_TRUE(zorasm::write_image_file(file, words));

    std::string expected(8819, '\0');
    expected += std::string("\x04\x03\x02\x01\xFE\xFF\xFF\xFF\xFF\x00\x00\x00", 12);
    EXPECT_EQ(read(file), expected);
    const std::vector<uint8_t> bytes = zorasm::image_file_bytes(words);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), expected);

    std::vector<int32_t> back;
    ASSERT_TRUE(zorasm::read_image_file(file, back));
    EXPECT_EQ(back, words);
}

// The 8819 leading bytes are skipped unread. A file of 8818 bytes is too short even for them and
// fails, as does a file that does not exist.
TEST_F(ZorasmFiles, ReadingSkipsTheLeadingBytesWhateverTheyHold) {
    write(path("a.zx"), std::string(8819, 'x') + std::string("\x07\x00\x00\x00\x01", 5));
    std::vector<int32_t> words;
    ASSERT_TRUE(zorasm::read_image_file(path("a.zx"), words));
    EXPECT_EQ(words, std::vector<int32_t>{7});  // the trailing partial word is dropped

    write(path("short.zx"), std::string(8818, '\0'));
    EXPECT_FALSE(zorasm::read_image_file(path("short.zx"), words));
    EXPECT_FALSE(zorasm::read_image_file(path("missing.zx"), words));
}

// Layout of this source: g at 255 puts the code at 256, and `.word 61, 0x101, 7` sits at 262 to
// 264 inside the code. 61 lists as a .word, while 0x101 lists as lcar with 7 as its operand, so
// the listing decodes plain words as instructions where it can.
const char* const listing_source = ".trace\n"
                                   "global g\n"
                                   "private p\n"
                                   "text t \"hi\"\n"
                                   "main: lcar g\n"
                                   "  lfun put\n"
                                   "  call 200\n"
                                   "  .word 61, 0x101, 7\n"
                                   "  lret 0\n"
                                   "  .word 1\n";

// .trace alone sets mode bit 0x80, hence 128. The template starts at 268, after the last code word
// at 267, and the texts at 268 + 35 = 303, where "hi" with its terminator takes one word.
const char* const listing_header = "; mode 128\n"
                                   "; start 256\n"
                                   "; iloc 268\n"
                                   "; public locals 35\n"
                                   "; private locals 1\n"
                                   "; itxt 303\n"
                                   "; text words 1\n";

// docs/zorasm.md lists every instruction by its code, with an operand column that agrees
// with the run-time's operand counts.
TEST(ZorasmDoc, EveryInstructionIsDescribed) {
    // ZOR_SOURCE_DIR must be defined for the build, pointing at the source tree that holds the
    // docs.
    const std::string doc = zortest::read_file(std::string(ZOR_SOURCE_DIR) + "/docs/zorasm.md");
    for (int code = 0; code < num_opcodes; code++) {
        SCOPED_TRACE(opcode_name(code));
        // A table row starts "| code | `name` | ", so each instruction needs a row with both its
        // code and its name.
        const std::string row = "| " + std::to_string(code) + " | `" + opcode_name(code) + "` | ";
        const size_t at = doc.find(row);
        ASSERT_NE(at, std::string::npos);
        // The em dash is three bytes in UTF-8, so exactly the three bytes after the row's start
        // are compared.
        const bool dash = doc.compare(at + row.size(), 3, "\u2014") == 0;
        // A dash in the operand column must match an instruction with no operand, and any other
        // text one with operands.
        EXPECT_EQ(dash, opcode_operands(code) == 0);
    }
}

// The first instruction is listed at 256, not the predefined area, because word 9 gives where the
// code starts.
TEST(ZorasmListing, ListsHeaderAndInstructions) {
    const zorasm::Result r = zorasm::assemble(listing_source);
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(zorasm::disassemble(r.image.words), std::string(listing_header) +
                                                      "   256  lcar  255\n"
                                                      "   258  lfun  24 ; put\n"
                                                      "   260  lfun  200\n"
                                                      "   262  .word 61\n"
                                                      "   263  lcar  7\n"
                                                      "   265  lret  0\n"
                                                      "   267  .word 1\n");
}

// Zeroing word 9 removes the code bounds, and word 1 moves the start to 265. The listing then runs
// from 265 up to the template at 268: lret at 265 and 266, then the .word at 267.
TEST(ZorasmListing, WithoutCodeBoundsListsFromStartToTemplate) {
    zorasm::Result r = zorasm::assemble(listing_source);
    ASSERT_TRUE(r.ok()) << r.error;
    r.image.words[9] = 0;
    r.image.words[1] = 265;
    const std::string listing = zorasm::disassemble(r.image.words);
    EXPECT_NE(listing.find("; start 265\n"), std::string::npos) << listing;
    EXPECT_EQ(listing.substr(listing.find("   ")), "   265  lret  0\n   267  .word 1\n");
}

// An empty image still gives the seven header lines, with every value shown as 0.
TEST(ZorasmListing, DamagedImagesListWithoutReadingPastTheEnd) {
    EXPECT_EQ(zorasm::disassemble({}), "; mode 0\n; start 0\n; iloc 0\n; public locals 0\n"
                                       "; private locals 0\n; itxt 0\n; text words 0\n");
    // Word 9 says the code starts at 9, and word 10 claims it ends at 1000.
    std::vector<int32_t> words(11, 0);
    words[9] = 9;
    words[10] = 1000;  // past the end: only words 9 (holding 9, lmen) and 10 exist to list
    const std::string listing = zorasm::disassemble(words);
    // Nothing may be read past word 10. lmen shows no operand, so word 10 is listed on its own
    // line and not taken as lmen's operand.
    EXPECT_EQ(listing.substr(listing.find("     9")), "     9  lmen\n    10  .word 1000\n");
}

// One run of the built assembler with its exit status and output.
struct CommandCase {
    const char* name;
    const char* args;  // after the command; {dir} stands for the test's directory
    int status;
    const char* out;  // exact standard output; nullptr: not checked
    // An empty string always matches, since find("") returns 0.
    const char* err;  // text the standard error must contain
};

// The failing source must be reported by its file name before the line, and must leave no image
// behind.
TEST_F(ZorasmFiles, CommandAssemblesListsAndReportsErrors) {
    const std::string good = "main: lcar 5\n  lfun put\n";
    write(path("good.zs"), good);
    write(path("bad.zs"), "main: lnop\n  lcar nowhere\n");
    const zorasm::Result expected = zorasm::assemble(good);
    ASSERT_TRUE(expected.ok()) << expected.error;
    // The list case must print exactly what disassemble gives for the same source.
    const std::string listing = zorasm::disassemble(expected.image.words);

    // Exit status 0 is success, 1 a source that cannot be read or assembled, and 2 a usage error.
    // The list case reads out.zx, which only the first case writes, so the order matters.
    // Assembling without -o writes good.zx beside the source.
    const CommandCase cases[] = {
        {"assemble to a named file", "-o {dir}/out.zx {dir}/good.zs", 0, "", ""},
        {"assemble next to the source", "{dir}/good.zs", 0, "", ""},
        {"list", "-d {dir}/out.zx", 0, listing.c_str(), ""},
        {"source error", "-o {dir}/bad.zx {dir}/bad.zs", 1, "",
         "bad.zs:2: unknown symbol 'nowhere'\n"},
        {"missing source", "{dir}/none.zs", 1, "", "cannot read"},
        {"no source", "", 2, "", "usage: zorasm"},
        {"unknown option", "-q {dir}/good.zs", 2, "", "unknown option -q"},
        {"help", "--help", 0, nullptr, ""},
    };
    // The standard output and error of each case overwrite those of the previous case.
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string args = c.args;
        // Replaces every {dir}, since one argument string may name the folder twice.
        for (size_t at; (at = args.find("{dir}")) != std::string::npos;)
            args.replace(at, 5, dir_.string());
        // The shell redirects both streams to files in the test's folder so they can be read and
        // compared after the run.
        const std::string cmd =
            std::string(ZORASM_BIN) + " " + args + " >" + path("stdout") + " 2>" + path("stderr");
        // std::system returns a wait status, so the status is decoded with WIFEXITED and
        // WEXITSTATUS.
        const int rc = std::system(cmd.c_str());
        ASSERT_TRUE(WIFEXITED(rc));
        EXPECT_EQ(WEXITSTATUS(rc), c.status);
        // help's text is not pinned, only its status.
        if (c.out) { EXPECT_EQ(read(path("stdout")), c.out); }
        EXPECT_NE(read(path("stderr")).find(c.err), std::string::npos) << read(path("stderr"));
    }
    // The command must write the same words as the library, both with -o and beside the source.
    for (const char* image : {"out.zx", "good.zx"}) {
        std::vector<int32_t> words;
        ASSERT_TRUE(zorasm::read_image_file(path(image), words)) << image;
        EXPECT_EQ(words, expected.image.words) << image;
    }
    // A failed assembly writes no image file.
    EXPECT_FALSE(std::filesystem::exists(path("bad.zx")));
}

}  // namespace
