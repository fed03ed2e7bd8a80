// The Zor compiler: programs compiled and run in the run-time (their globals afterwards),
// the errors it reports (message, line, column), the image header, texts, and the debug
// map's round trip.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "debug_map.h"
#include "harness.h"
#include "run.h"
#include "zorc.h"

namespace fs = std::filesystem;
using zortest::capture_end;
using zortest::Game;

namespace {

// Every compile uses the name "test.zs", which the error tests expect in diagnostics.
zorc::Output compile(const std::string& source) { return zorc::compile_source(source, "test.zs"); }

// The address of a global of a compiled program, from its debug map.
int32_t global_addr(const zorc::Output& out, const std::string& name) {
    // Linear search of the debug map's globals by name.
    for (const auto& v : out.map.globals)
        if (v.name == name) return v.offset;
    // A missing name fails the test but returns 0, so the caller goes on and reads from address 0
    // without crashing.
    ADD_FAILURE() << "no global " << name;
    return 0;
}

// The words a global must hold after the run, from its first word on.
struct Expect {
    const char* global;
    std::vector<int32_t> words;
};

// A program, the globals it must leave, the frames it may run, and how the game must end.
struct RunCase {
    const char* name;
    const char* source;
    std::vector<Expect> expect;
    // The game is run for at most this many frames.
    int frames = 20;
    int exit_status = 0;  // the status the game ends with (exit or no process left: 0)
};

// Each program ends by itself (exit, or when no process is left) within its frames.
const RunCase run_cases[] = {
    {"arithmetic wraps, x / 0 is x, % follows the sign of x and leaves x for y <= 0",
     R"(global r[12];
        global big = 2147483647, zero, m7n = -7, three = 3;
        process main() {
            r[0] = big + 1;            r[1] = -big - 2;         r[2] = big * 2;
            r[3] = 7 / zero;           r[4] = m7n / 2;          r[5] = m7n % 2;
            r[6] = 7 % -2;             r[7] = 7 % zero;         r[8] = m7n % three;
            r[9] = (-2147483647 - 1) / -1;  r[10] = 0x80000000 % -1;  r[11] = 100 / three;
        })",
     {{"r",
       {int32_t(0x80000000), 2147483647, -2, 7, -3, -1, 7, 7, -1, int32_t(0x80000000),
        int32_t(0x80000000), 33}}}},
    {"shifts take the count's low five bits; >> is arithmetic",
     R"(global r[6]; global n33 = 33, n32 = 32, m = -16;
        process main() {
            r[0] = 1 << n33; r[1] = 5 << n32; r[2] = m >> 2; r[3] = m >> n33;
            r[4] = 1 << 31; r[5] = -1 >> 40;
        })",
     {{"r", {2, 5, -4, -8, int32_t(0x80000000), -1}}}},
    {"comparisons are signed and give 0 or 1; ! ~ unary minus",
     R"(global r[8]; global a = -1, b = 1;
        process main() {
            r[0] = a < b; r[1] = a > b; r[2] = a <= -1; r[3] = b >= 2; r[4] = a == -1;
            r[5] = a != -1; r[6] = !a + !0 * 10; r[7] = ~b + -b * 10;
        })",
     {{"r", {1, 0, 1, 0, 1, 0, 10, -12}}}},
    {"&& and || short-circuit and give 0 or 1; | ^ & evaluate both sides",
     R"(global r[8]; global calls;
        function hit(v) { calls++; return v; }
        process main() {
            r[0] = 0 && hit(1);  r[1] = 5 && hit(7);  r[2] = 3 || hit(1);  r[3] = 0 || hit(0);
            r[4] = calls;
            r[5] = hit(6) & hit(3); r[6] = hit(6) | hit(3) ^ hit(5);
            r[7] = calls;
        })",
     {{"r", {0, 1, 1, 0, 2, 2, 6, 7}}}},
    {"conditions are true when not 0, whatever bit 0 is",
     R"(global r[6]; global two = 2, minus = -2, one = 1;
        process main() {
            if (two) r[0] = 1;
            if (minus) r[1] = 1;
            if (!two) r[2] = 1; else r[2] = 2;
            while (two) { r[3]++; two -= one; two -= one; }
            r[4] = two ? 10 : 20;  r[5] = minus ? 10 : 20;
        })",
     {{"r", {1, 1, 2, 1, 20, 10}}}},
    {"? : evaluates the condition and one branch",
     R"(global r[3]; global calls;
        function hit(v) { calls++; return v; }
        process main() { r[0] = hit(1) ? hit(2) : hit(3); r[1] = calls; r[2] = 0 ? 1 : 0 ? 2 : 3; })",
     {{"r", {2, 2, 3}}}},
    {"compound assignments store and give the stored value; /= and %= are x = x / y, x % y",
     R"(global r[14]; global a = 10, zero, m3 = -3;
        process main() {
            r[0] = (a += 5); r[1] = (a -= 3); r[2] = (a *= 2); r[3] = (a /= 5); r[4] = (a %= 3);
            a = 7; r[5] = (a /= zero); r[6] = (a %= m3); r[7] = (a %= zero);
            a = -7; a %= 3; r[8] = a;
            a = 6; a &= 3; r[9] = a; a |= 8; r[10] = a; a ^= 1; r[11] = a;
            a = 1; a <<= 33; r[12] = a; a = -64; a >>= 3; r[13] = a;
        })",
     {{"r", {15, 12, 24, 4, 1, 7, 7, 7, -1, 2, 10, 11, 2, -8}}}},
    {"%= on a computed place evaluates the place once",
     R"(global r[4]; global k[3] = {17, 0, 0}; global idx, calls, neg = -5;
        function at() { calls++; return idx; }
        process main() {
            k[at()] %= 5; r[0] = k[0]; r[1] = calls;
            k[at()] %= neg; r[2] = k[0]; r[3] = calls;
        })",
     {{"r", {2, 1, 2, 2}}}},
    {"++ and -- before and after",
     R"(global r[8]; global a = 5; global arr[3];
        process main() {
            r[0] = a++; r[1] = a; r[2] = ++a; r[3] = a--; r[4] = --a;
            arr[1]++; ++arr[1]; r[5] = arr[1]; x = 3; x++; r[6] = x; r[7] = -a--;
        })",
     {{"r", {5, 6, 7, 7, 5, 2, 4, -5}}}},
    {"operands and arguments are evaluated left to right, once each",
     R"(global r[4]; global log, n;
        function note(v) { log = log * 10 + v; return v; }
        process main() { r[0] = note(1) - note(2) * note(3); r[1] = log;
                          log = 0; r[2] = rand(note(4), note(4)); r[3] = log; })",
     {{"r", {-5, 123, 4, 44}}}},
    {"loops: while, do, for with continue and break, loop",
     R"(global r[6];
        process main() {
            private i, j;
            i = 0; while (i < 10) { i++; if (i % 2) continue; r[0] += i; }
            i = 0; do { i++; if (i == 3) continue; r[1] += i; } while (i < 5);
            for (i = 0; i < 10; i++) { if (i == 2) continue; if (i == 5) break; r[2] += i; }
            r[3] = i;
            i = 0; loop { i++; if (i > 4) break; } r[4] = i;
            for (i = 0; i < 3; i++) for (j = 0; j < 3; j++) { if (j == 1) break; r[5]++; }
            for (;;) { break; }
        })",
     {{"r", {30, 12, 8, 5, 5, 3}}}},
    {"switch: lists, ranges, default anywhere, no fall-through, value taken once",
     R"(global r[8]; global calls;
        function v(x) { calls++; return x; }
        function pick(x) {
            switch (x) { default: return 9; case 1: return 1; case 2, 5: return 2;
                         case 7..9: return 3; case 10..8: return 4; }
        }
        process main() {
            r[0] = pick(1); r[1] = pick(5); r[2] = pick(8); r[3] = pick(9); r[4] = pick(10);
            r[5] = pick(-1);
            switch (v(3)) { case 1: r[6] = 1; case 2: r[6] = 2; case 3: r[6] = 3; case 4: r[6] = 4; }
            r[7] = calls;
        })",
     {{"r", {1, 2, 3, 3, 9, 9, 3, 1}}}},
    {"counting loops: the step and test at the bottom, continue and break, K CMP i",
     R"(global r[6]; global arr[5];
        process main() {
            private i, s, n;
            for (i = 0; i < 5; i++) s += i;
            r[0] = s; r[1] = i;
            for (i = 10; 3 <= i; ++i) { n++; if (i == 12) break; }
            r[2] = n; r[3] = i;
            n = 0; for (i = 0; i != 6; i++) { if (i % 2) continue; n += i; arr[i / 2] = i; }
            r[4] = n; for (i = 7; i < 3; i++) n = 99; r[5] = n + i;
        })",
     {{"r", {10, 5, 3, 12, 6, 13}}}},
    {"break inside a switch leaves the enclosing loop",
     R"(global r[2];
        process main() { private i;
            for (i = 0; i < 10; i++) { switch (i) { case 3: break; default: r[0]++; } }
            r[1] = i; })",
     {{"r", {3, 3}}}},
    {"a frame inside a switch and inside loops keeps the process going",
     R"(global r[2];
        process main() { private i;
            for (i = 0; i < 3; i++) { switch (i) { case 0..1: frame; r[0]++; default: r[1]++; } } })",
     {{"r", {2, 1}}}},
    {"functions give values; recursion; 0 at the end of the body and on return;",
     R"(global r[4];
        function fact(n) { if (n <= 1) return 1; return n * fact(n - 1); }
        function nothing() { }
        function early(a) { if (a) return; return 5; }
        process main() { r[0] = fact(10); r[1] = nothing(); r[2] = early(1); r[3] = early(0); })",
     {{"r", {3628800, 0, 0, 5}}}},
    {"a process call gives the identifier once it reaches its frame; return EXPR gives EXPR",
     R"(global r[5];
        process walker(x, y, speed) { r[1] = x + y + speed; loop { x += speed; frame; } }
        process quick() { return 42; }
        process main() {
            private w;
            w = walker(10, 20, 3); r[0] = w.x; r[2] = quick();
            frame; frame; r[3] = w.x; r[4] = (w == son);
            signal(w, KILL); })",
     {{"r", {13, 33, 42, 16, 1}}}},
    {"parameters named like locals store there; other parameters are privates",
     R"(global r[4]; local speed;
        process mover(x, speed, extra) { r[0] = x; r[1] = speed; r[2] = extra; r[3] = father.x; }
        process main() { x = 77; mover(5, 6, 7); })",
     {{"r", {5, 6, 7, 77}}}},
    {"privates start with their values in every new process; a clone starts with its creator's",
     R"(global r[6]; global n;
        process counter(k) { private c = 10, arr[3] = {1, 2, 3}; r[n] = c + arr[2] + k; n++; c = 99; arr[2] = 0; }
        process cloner() {
            private v = 4;
            v = 7;
            clone { r[4] = v; v = 0; }
            r[5] += v;
        }
        process main() { counter(1); counter(2); counter(3); cloner(); })",
     {{"r", {14, 15, 16, 0, 7, 7}}},
     5},
    {"clone: the copy runs the block then goes on; the original skips the block",
     R"(global r[3];
        process main() {
            clone { r[0]++; }
            r[1]++;
            clone { r[2] += 10; } clone { r[2] += 1; }
        })",
     {{"r", {1, 2, 24}}}},
    {"frame(200) waits two frames; frame(50) runs twice a frame",
     R"(global slow, fast, frames;
        process sl() { loop { slow++; frame(200); } }
        process fa() { loop { fast++; frame(50); } }
        process main() { sl(); fa(); loop { frames++; if (frames == 10) exit(0); frame; } })",
     {{"slow", {5}}, {"fast", {18}}, {"frames", {10}}}},
    {"p.NAME reads and writes public and predefined locals of another process",
     R"(global r[4]; local hp = 3, inv[2] = {7, 8};
        process enemy() { loop frame; }
        process main() {
            private e;
            e = enemy();
            e.hp = e.hp + 4; e.x = 12; e.inv[1] += 10; e.x++;
            r[0] = e.hp; r[1] = e.x; r[2] = e.inv[1]; r[3] = sizeof(e.inv) + sizeof(hp);
            let_me_alone(); })",
     {{"r", {7, 13, 18, 3}}}},
    {"type NAME and get_id find processes of a type; members of a call's value",
     R"(global r[3];
        process enemy() { graph = 5; loop frame; }
        process main() {
            enemy(); enemy();
            r[0] = type enemy; r[1] = get_id(type enemy).graph; r[2] = type main;
            let_me_alone(); })",
     {{"r", {1, 5, 2}}}},
    {"constants, sizeof, texts as values, character literals, literals' forms",
     R"(const A = 3, B = A * 4 + C;  const C = 0x10;  const NEG = -2147483648;
        global r[10]; global tbl[B - 20] = {1, 2};
        global t = "hi"; global u = "hi";
        process main() {
            r[0] = B; r[1] = sizeof(tbl); r[2] = sizeof(r); r[3] = t == u; r[4] = 'A' + '\n';
            r[5] = 0b1010_1010; r[6] = 1_000_000; r[7] = 0xFFFFFFFF; r[8] = NEG; r[9] = 'é';
        })",
     {{"r", {28, 8, 10, 1, 75, 170, 1000000, -1, int32_t(0x80000000), 0x82}}}},
    {"predefined globals: records, arrays of records, timer",
     R"(global r[4];
        process main() {
            mouse.x = 5; scroll[2].camera = 9; m7[9].height = 11; timer[3] = 4;
            r[0] = mouse.x; r[1] = scroll[1 + 1].camera; r[2] = m7[9].height + setup.master;
            r[3] = timer[3] + sizeof(scroll) + sizeof(timer); })",
     {{"r", {5, 9, 26, 24}}}},
    {"& gives addresses for the built-ins that take one",
     R"(global r[3]; global a[4];
        process main() {
            private p;
            r[0] = &a[2] - &a; r[1] = &p - id; r[2] = &x - id;
        })",
     {{"r", {2, 35, 22}}}},
    {"exit ends the game with its status", R"(process main() { exit(3); })", {}, 20, 3},
};

// Parameterized over run_cases; each parameter is one RunCase.
class ZorcRun : public testing::TestWithParam<RunCase> {};

// Each case runs on the threaded interpreter (with its fused handlers for the code zorc
// emits) and on the plain one.
TEST_P(ZorcRun, GlobalsAfterTheRun) {
    // Example of the arithmetic case's expectations: 2147483647 + 1 wraps to 0x80000000, 7 / 0
    // gives 7, -7 / 2 gives -3, -7 % 2 gives -1, and 7 % -2 gives 7.
    const RunCase& c = GetParam();
    zorc::Output out = compile(c.source);
    ASSERT_TRUE(out.ok()) << zorc::format_errors(out.errors);
    // The same compiled words are run twice, threaded first, then with plain_loop set.
    for (bool plain : {false, true}) {
        SCOPED_TRACE(plain ? "plain loop" : "threaded loop");
        // plain_loop is global state read by the run-time, so it is set before the Game is built.
        plain_loop = plain;
        // capture_end runs the lambda and reports whether the game ended, its status and its
        // output, so an exit inside the run does not end the test.
        zortest::Ended end = capture_end([&] {
            Game game(out.words);
            game.frames(c.frames);
        });
        // Reset so later tests use the threaded loop again.
        plain_loop = false;
        // The output printed on failure shows what the run wrote.
        EXPECT_EQ(end.status, c.exit_status) << end.output;
        for (const Expect& e : c.expect) {
            int32_t addr = global_addr(out, e.global);
            // mem is read after the Game has gone out of scope, so the values come from what the
            // run left in memory.
            std::vector<int32_t> got(mem + addr, mem + addr + e.words.size());
            EXPECT_EQ(got, e.words) << e.global;
        }
    }
}

// Names are "case" plus the index because test names cannot hold the cases' spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Constructs, ZorcRun, testing::ValuesIn(run_cases),
                         [](const testing::TestParamInfo<RunCase>& i) {
                             return "case" + std::to_string(i.index);
                         });

// Plug-in functions, numbered across the imports in order: funcs_a registers weigh, tally
// and wreck (tag 3), funcs_b weigh (tag 4); the names in the source are the program's own.
TEST(ZorcImport, PluginFunctionsByOrderAcrossImports) {
    // The imports name the libraries by relative paths, so they are copied into a scratch folder
    // made current for the test.
    zortest::ScratchCwd cwd;
    for (const char* lib : {"funcs_a", "funcs_b"})
        fs::copy_file(std::string(ZOR_TEST_PLUGIN_DIR) + "/" + lib + ".so",
                      std::string(lib) + ".so");
    // The names used in the source (weigh_b for the second library's weigh) are the program's own.
    // The functions are found by their order across the imports, not by the names.
    zorc::Output out = compile(R"(
        global r[3];
        import "funcs_a.so" { weigh(3), tally(0), wreck(0) };
        import "funcs_b.so" { weigh_b(3) };
        process main() { r[0] = weigh(1, 2, 3); r[1] = tally() + tally(); r[2] = weigh_b(1, 2, 3); }
    )");
    ASSERT_TRUE(out.ok()) << zorc::format_errors(out.errors);
    zortest::Ended end = capture_end([&] {
        Game game(out.words);
        game.frames(2);
    });
    // After two frames the game must not have ended; its output is shown if it has.
    EXPECT_FALSE(end.ended) << end.output;
    const int32_t r = global_addr(out, "r");
    EXPECT_EQ(std::vector<int32_t>(mem + r, mem + r + 3), (std::vector<int32_t>{3321, 6003, 4321}));

    // The argument count comes from the import's declaration, so the call is refused even though
    // no x.so exists.
    zorc::Output wrong = compile("import \"x.so\" { f(1) };\nprocess main() { f(); }");
    ASSERT_FALSE(wrong.ok());
    EXPECT_EQ(wrong.errors[0].message, "'f' takes 1 argument, not 0");
}

// ---------------------------------------------------------------------------------------
// Errors
// ---------------------------------------------------------------------------------------

struct ErrorCase {
    // Used as the parameter's label only through its index.
    const char* name;
    const char* source;
    // Matched as a substring of the first error only.
    const char* message;  // a part of the first error's message
    // 1-based line and column of the first error, with a tab counted as one column.
    int line, col;
};

// Columns count characters: in "\tx = nope" the tab is column 1, and the UTF-8 é in the tab case
// is one column at 2.
const ErrorCase error_cases[] = {
    {"undeclared name", "process main() {\n    x = yy;\n}\n", "undeclared name 'yy'", 2, 9},
    {"duplicate global", "global a;\nglobal a;\nprocess main() {}\n", "'a' is already declared", 2,
     8},
    {"predefined name", "global x;\nprocess main() {}\n", "'x' is a predefined name", 1, 8},
    {"built-in declared again", "function key(a) {}\nprocess main() {}\n", "predefined", 1, 10},
    {"wrong argument count, built-in", "process main() { key(1, 2); }",
     "'key' takes 1 argument, not 2", 1, 18},
    {"wrong argument count, process", "process p(a) {}\nprocess main() { p(); }",
     "'p' takes 1 argument, not 0", 2, 18},
    {"frame in a function", "function f() {\n  frame;\n}\nprocess main() {}",
     "'frame' in a function", 2, 3},
    {"break outside a loop", "process main() {\n  break;\n}", "'break' outside a loop", 2, 3},
    {"continue outside a loop, even in a switch",
     "process main() { switch (1) { case 1: continue; } }", "'continue' outside a loop", 1, 39},
    {"non-constant where a constant is needed", "global g;\nglobal a[g];\nprocess main() {}",
     "'g' is not a constant", 2, 10},
    {"non-constant case label", "global g;\nprocess main() { switch (1) { case g: } }",
     "'g' is not a constant", 2, 36},
    {"integer literal out of range", "process main() { x = 4294967296; }", "out of range", 1, 22},
    {"assigning to a constant", "const K = 1;\nprocess main() { K = 2; }",
     "cannot assign to the constant 'K'", 2, 18},
    {"assigning to something that is not a variable", "process main() { 3 = x; }", "not a variable",
     1, 18},
    {"incrementing a call", "process main() { rand(1, 2)++; }", "not a variable", 1, 18},
    {"no process main", "global a;\n", "no 'process main()'", 1, 1},
    {"main with parameters", "process main(a) {}", "takes no parameters", 1, 14},
    {"syntax error at the token", "process main() {\n  x = (1 + ;\n}",
     "expected an expression, found ';'", 2, 12},
    {"missing semicolon", "process main() {\n  x = 1\n  y = 2;\n}", "expected ';', found 'y'", 3,
     3},
    {"text with no CP850 code", "process main() { write(0, 0, 0, 0, \"a\xe2\x82\xac\"); }",
     "code page 850", 1, 38},
    {"columns count characters, a tab is one", "process main() {\n\t\xc3\xa9 = 1;\n}",
     "unexpected character", 2, 2},
    {"unterminated comment", "process main() {}\n/* open", "unterminated comment", 2, 1},
    {"an array needs an index", "global a[2];\nprocess main() { a = 1; }", "give an index", 2, 18},
    {"a record needs a field", "process main() { mouse = 1; }", "name a field", 1, 18},
    {"scroll needs an index", "process main() { scroll.z = 1; }", "give an index", 1, 18},
    {"unknown field", "process main() { mouse.q = 1; }", "no field 'q'", 1, 24},
    {"p.NAME of a private", "process main() { private v; father.v = 1; }",
     "not a local of every process", 1, 36},
    {"type of something that is not a process", "global g;\nprocess main() { x = type g; }",
     "not a process type", 2, 27},
    {"private twice", "process main() { private a; private a; }", "already declared", 1, 37},
    {"parameter twice", "process p(a, a) {}\nprocess main() {}", "given twice", 1, 14},
    {"calling a variable", "global g;\nprocess main() { g(); }", "cannot be called", 2, 18},
    {"too many values", "global a[2] = {1, 2, 3};\nprocess main() {}", "too many values", 1, 22},
    {"constant depending on itself", "const A = B;\nconst B = A;\nprocess main() {}",
     "depends on itself", 1, 7},
    {"keyword as a name", "global loop;\nprocess main() {}", "keyword", 1, 8},
    {"bad escape", "process main() { x = \"\\q\"; }", "unknown escape", 1, 23},
    {"case outside a switch", "process main() { case 1: }", "outside a switch", 1, 18},
};

// Parameterized over error_cases.
class ZorcError : public testing::TestWithParam<ErrorCase> {};

TEST_P(ZorcError, MessageLineAndColumn) {
    const ErrorCase& c = GetParam();
    zorc::Output out = compile(c.source);
    // A failed compile must produce no words, so nothing half-built can be run.
    ASSERT_FALSE(out.ok());
    EXPECT_TRUE(out.words.empty());
    const zorc::Diagnostic& d = out.errors[0];
    EXPECT_NE(d.message.find(c.message), std::string::npos) << d.message;
    EXPECT_EQ(d.line, c.line) << d.message;
    EXPECT_EQ(d.col, c.col) << d.message;
    EXPECT_EQ(d.file, "test.zs");
}

INSTANTIATE_TEST_SUITE_P(Errors, ZorcError, testing::ValuesIn(error_cases),
                         [](const testing::TestParamInfo<ErrorCase>& i) {
                             return "case" + std::to_string(i.index);
                         });

TEST(ZorcErrors, EveryErrorIsReportedWithItsLineAndCaretAtMostFifty) {
    std::string src = "process main() {\n";
    for (int i = 0; i < 60; i++)
        src += "\tx = nope" + std::to_string(i) + ";\n";
    src += "}\n";
    zorc::Output out = compile(src);
    ASSERT_EQ(out.errors.size(), 50u);
    EXPECT_EQ(out.errors[49].line, 51);
    const std::string text = zorc::format_errors({out.errors[0]});
    // The format is file:line:col, then the source line, then a caret line that keeps the line's
    // tab. For column 6 the caret line is the tab plus four spaces, so it lines up under nope0 in
    // any tab width.
    EXPECT_EQ(text, "test.zs:2:6: error: undeclared name 'nope0'\n\tx = nope0;\n\t    ^\n");
}

// After each error the parser resynchronizes. "  x = ;" fails at the ';' in column 7. "global 5"
// fails at the 5 in column 8. "{ frame }" fails at the '}' in column 21, where a ';' was expected.
TEST(ZorcErrors, RecoveryReportsErrorsOfLaterStatementsAndDeclarations) {
    zorc::Output out = compile(
        "process main() {\n  x = ;\n  y = undeclared;\n}\nglobal 5;\nprocess p() { frame }\n");
    std::vector<std::pair<int, int>> at;
    for (const auto& d : out.errors)
        at.emplace_back(d.line, d.col);
    EXPECT_EQ(at, (std::vector<std::pair<int, int>>{{2, 7}, {3, 7}, {5, 8}, {6, 21}}));
}

// ---------------------------------------------------------------------------------------
// The image
// ---------------------------------------------------------------------------------------

TEST(ZorcImage, ModeTextsAndHeader) {
    // The expected header mode for a source.
    struct Case {
        const char* source;
        int32_t mode;
    };
    // A call to sound or load_pcm gives mode 0 even under if (0), so the mode depends on the calls
    // present, not the calls reached.
    const Case cases[] = {
        {"process main() { }", 1},
        {"process main() { if (0) sound(0, 0, 0); }", 0},
        {"process main() { x = load_pcm(\"a.pcm\", 0); }", 0},
        {"process main() { play_cd(1); }", 1},
    };
    for (const Case& c : cases) {
        zorc::Output out = compile(c.source);
        ASSERT_TRUE(out.ok()) << zorc::format_errors(out.errors);
        EXPECT_EQ(out.words[hdr_mode], c.mode) << c.source;
    }

    // In CP850, é t é \x01 are the four bytes 0x82, 0x74, 0x82, 0x01, packed lowest first into
    // 0x01827482, with a zero word after them. "abcd" fills word 2 and its terminator word 3, so
    // there are 4 text words in all. c equals a and shares offset 0.
    zorc::Output out = compile("global a = \"\xc3\xa9t\xc3\xa9\\x01\"; global b = \"abcd\"; global "
                               "c = \"\xc3\xa9t\xc3\xa9\\x01\";\n"
                               "local l = 5;\nprocess main() { private p[3]; }\n");
    ASSERT_TRUE(out.ok()) << zorc::format_errors(out.errors);
    const auto& w = out.words;
    const int32_t itxt = w[hdr_itxt];
    EXPECT_EQ(w[global_addr(out, "a")], 0);
    EXPECT_EQ(w[global_addr(out, "b")], 2);
    EXPECT_EQ(w[global_addr(out, "c")], 0);  // equal texts are stored once
    EXPECT_EQ(w[hdr_txt_len], 4);
    EXPECT_EQ(uint32_t(w[size_t(itxt)]), 0x01827482u);  // CP850 é t é \x01
    EXPECT_EQ(w[size_t(itxt) + 1], 0);
    EXPECT_EQ(w[size_t(itxt) + 2], 0x64636261);
    // 36 public locals: the 35 predefined ones and l, whose initial 5 sits at template index 35.
    // The private array p[3] counts 3 words.
    EXPECT_EQ(w[hdr_pub_len], 36);
    EXPECT_EQ(w[hdr_private], 3);
    EXPECT_EQ(w[size_t(w[hdr_iloc]) + 35], 5);
    EXPECT_EQ(w[size_t(w[hdr_iloc]) + _Size], 100);
    // The texts are the last part of the image.
    EXPECT_EQ(size_t(itxt + w[hdr_txt_len]), w.size());
}

// ---------------------------------------------------------------------------------------
// The debug map
// ---------------------------------------------------------------------------------------

TEST(ZorcMap, RoundTripAndLookups) {
    zorc::Output out = compile("global g[3];\nlocal hp;\n\nprocess main() {\n    private v;\n"
                               "    v = 1;\n    walker(1);\n}\nprocess walker(speed) {\n"
                               "    loop {\n        x += speed;\n        frame;\n    }\n}\n");
    ASSERT_TRUE(out.ok()) << zorc::format_errors(out.errors);
    const DebugMap& m = out.map;
    DebugMap back;
    std::string why;
    // parse must accept what to_text writes and rebuild a map that writes the same text again.
    ASSERT_TRUE(back.parse(m.to_text(), &why)) << why;
    EXPECT_EQ(back.to_text(), m.to_text());

    ASSERT_EQ(m.processes.size(), 2u);
    // Process types follow declaration order: main is 1 and walker 2.
    const DebugMap::Process* walker = m.process_of_type(2);
    ASSERT_NE(walker, nullptr);
    EXPECT_EQ(walker->name, "walker");
    // A process covers the addresses from start up to end, end itself excluded.
    EXPECT_EQ(m.process_at(walker->start), walker);
    EXPECT_EQ(m.process_at(walker->end - 1), walker);

    // Every code word has a position, in the file and process it comes from.
    const auto& w = out.words;
    for (int32_t a = w[hdr_code_start]; a < w[hdr_code_end]; a++) {
        const DebugMap::Line* l = m.line_at(a);
        ASSERT_NE(l, nullptr) << a;
        EXPECT_EQ(m.file_name(*l), "test.zs");
        EXPECT_EQ(l->line >= 9, a >= walker->start) << a;
    }
    EXPECT_EQ(m.line_at(walker->start)->line, 9);
    bool step_found = false;  // `x += speed;` on line 11, column 9
    for (const auto& l : m.lines)
        step_found |= l.line == 11 && l.col == 9 && l.addr > walker->start;
    EXPECT_TRUE(step_found);

    // A missing name gives offset and length -1, which fails the checks below without a crash.
    auto find = [](const std::vector<DebugMap::Variable>& vars, const std::string& name) {
        for (const auto& v : vars)
            if (v.name == name) return v;
        return DebugMap::Variable{"", "", -1, -1};
    };
    EXPECT_EQ(find(m.globals, "g").offset, 255);
    EXPECT_EQ(find(m.globals, "g").len, 3);
    // scroll starts at 48 in records of 10 words with y1 at field 9 (scroll.y1 is 57), so
    // scroll[9].y1 is 48 + 9 * 10 + 9 = 147. That is the last word before m7 at 148.
    EXPECT_EQ(find(m.globals, "scroll[9].y1").offset, 48 + 99);
    EXPECT_EQ(find(m.locals, "hp").offset, 35);
    EXPECT_EQ(find(m.locals, "x").offset, 22);
    EXPECT_EQ(find(m.privates, "v").process, "main");
    EXPECT_EQ(find(m.privates, "speed").process, "walker");
    // walker's parameter speed is not a local, so it becomes a private, placed after the 36 public
    // locals (35 predefined and hp).
    EXPECT_EQ(find(m.privates, "speed").offset, 36);
    // An address inside an array finds the array: 256 is g[1].
    ASSERT_NE(m.global_at(256), nullptr);
    EXPECT_EQ(m.global_at(256)->name, "g");
    EXPECT_EQ(m.private_at("walker", 36)->name, "speed");

    // What is not a map is refused.
    const char* bad[] = {"",
                         "zormap 2\n",
                         "zormap 1\nline 5 0 1\n",
                         "zormap 1\nfile 1 a.zs\n",
                         "zormap 1\nline 9 0 1 1\nline 8 0 1 1\n",
                         "hello\n"};
    for (const char* text : bad)
        EXPECT_FALSE(back.parse(text)) << text;
    // An unknown record kind is skipped, and a file name runs to the end of its line, spaces
    // included.
    EXPECT_TRUE(back.parse("zormap 1\nfuture record\nfile 0 my game.zs\n"));
    EXPECT_EQ(back.files[0], "my game.zs");
}

// Only the file name's last extension is replaced. A dot in a folder name is not an extension, so
// "dir.v2/game" only gains ".zmap".
TEST(ZorcMap, PathBesideTheImage) {
    EXPECT_EQ(debug_map_path("game.zx"), "game.zmap");
    EXPECT_EQ(debug_map_path("dir.v2/game"), "dir.v2/game.zmap");
    EXPECT_EQ(debug_map_path("a/b.c.zx"), "a/b.c.zmap");
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Random expressions, compiled and run, against an evaluator of the language's rules
// ---------------------------------------------------------------------------------------

namespace {

// The language's arithmetic, written from its rules (not from the compiler's folding).
struct Rules {
    // Keeps the low 32 bits as two's complement: 2147483648 becomes INT32_MIN.
    static int32_t w(int64_t v) { return int32_t(uint32_t(uint64_t(v))); }
    static int32_t div(int32_t x, int32_t y) {
        // Dividing by zero leaves x unchanged, as the language says.
        if (y == 0) return x;
        // INT32_MIN / -1 overflows in C++, so -1 is handled as negation, which wraps INT32_MIN
        // back to itself.
        if (y == -1) return w(-int64_t(x));
        // C++ truncates toward zero, as the language does: -7 / 2 is -3.
        return x / y;
    }
    // For y > 0 the result takes the sign of x, as C++ % does (-7 % 3 is -1). For y <= 0 the
    // result is x (7 % -2 is 7).
    static int32_t mod(int32_t x, int32_t y) { return y > 0 ? x % y : x; }
};

struct Gen {
    // Seeded per program, so a failing seed regenerates the same source.
    std::mt19937 rng;
    // The four globals' values, also written into the program as their initializers.
    std::vector<int32_t> vars;  // values of the globals v0 .. v3
    // Only the calls the language runs are counted: skipped branches and short-circuited operands
    // are taken back out.
    int calls = 0;              // calls of hit() made by the evaluation

    // The pool holds the overflow edges, -1 for division, and shift counts 31, 32 and 33 around
    // the five-bit mask.
    explicit Gen(uint32_t seed) : rng(seed) {
        const int32_t pool[] = {0, 1, -1, 2, 3, 7, -7, 31, 32, 33, 100, INT32_MIN, INT32_MAX};
        for (int i = 0; i < 4; i++)
            vars.push_back(pool[rng() % std::size(pool)]);
    }
    int pick(int n) { return int(rng() % uint32_t(n)); }

    // Literals are never negative; negative values come from unary minus and the variables.
    int32_t literal() {
        const int32_t pool[] = {0, 1, 2, 3, 5, 7, 31, 32, 33, 64, 1000, 65535, INT32_MAX};
        return pool[pick(std::size(pool))];
    }

    // Builds an expression's text and computes its value (and the calls it makes).
    std::string expr(int depth, int32_t& value) {
        // At depth 0 a leaf is forced; above it, one draw in four stops early, so trees vary in
        // depth.
        if (depth == 0 || pick(4) == 0) {
            switch (pick(3)) {
            // Variable leaves, literal leaves and hit calls are equally likely.
            case 0: {
                int v = pick(4);
                value = vars[size_t(v)];
                return "v" + std::to_string(v);
            }
            case 1: value = literal(); return std::to_string(value);
            default: {
                int v = pick(4);
                value = vars[size_t(v)];
                // hit(v) returns its argument, so the value is the variable's and only the count
                // changes.
                calls++;
                return "hit(v" + std::to_string(v) + ")";
            }
            }
        }
        static const char* const ops[] = {"+", "-",  "*",  "/", "%", "<<", ">>", "&",  "|",
                                          "^", "==", "!=", "<", ">", "<=", ">=", "&&", "||"};
        // Kinds 0 to 17 index ops, 18 to 20 are unary, and 21 to 23 the conditional, so binary
        // operators come up 18 times in 24.
        int kind = pick(24);
        if (kind >= 18 && kind < 21) {
            int32_t a;
            std::string s = expr(depth - 1, a);
            const char* u[] = {"-", "!", "~"};
            // Unary minus wraps: -INT32_MIN stays INT32_MIN. ! gives 1 only for 0.
            value = kind == 18 ? Rules::w(-int64_t(a)) : kind == 19 ? int32_t(a == 0) : ~a;
            // Parenthesized so the text means the same tree whatever the precedence rules.
            return std::string("(") + u[kind - 18] + s + ")";
        }
        if (kind >= 21) {
            int32_t c, a, b;
            std::string sc = expr(depth - 1, c);
            // Only the chosen branch counts its calls.
            int before = calls;
            std::string sa = expr(depth - 1, a);
            int after_a = calls;
            std::string sb = expr(depth - 1, b);
            // Both branches were generated and counted, so only the chosen branch's calls are
            // kept. With before 2, a adding 1 and b adding 2, calls ends at 3 for a true condition
            // and at 4 for a false one.
            calls = before + (c != 0 ? after_a - before : calls - after_a);
            value = c != 0 ? a : b;
            return "(" + sc + " ? " + sa + " : " + sb + ")";
        }
        std::string op = ops[kind];
        int32_t a, b;
        std::string sa = expr(depth - 1, a);
        int before_b = calls;
        std::string sb = expr(depth - 1, b);
        // The right side's text is still built, but its calls are dropped when the left side
        // decides the result.
        if ((op == "&&" && a == 0) || (op == "||" && a != 0)) calls = before_b;  // b not run
        if (op == "+") value = Rules::w(int64_t(a) + b);
        if (op == "-") value = Rules::w(int64_t(a) - b);
        if (op == "*") value = Rules::w(int64_t(a) * b);
        if (op == "/") value = Rules::div(a, b);
        if (op == "%") value = Rules::mod(a, b);
        // The shift is done unsigned so that 1 << 31 gives 0x80000000 without signed overflow, and
        // the count keeps its low five bits: 1 << 33 gives 2.
        if (op == "<<") value = int32_t(uint32_t(a) << (b & 31));
        // Arithmetic for negative a, as the language requires: -16 >> 2 gives -4.
        if (op == ">>") value = a >> (b & 31);
        if (op == "&") value = a & b;
        if (op == "|") value = a | b;
        if (op == "^") value = a ^ b;
        // The comparisons give 0 or 1 through the bool-to-int conversion.
        if (op == "==") value = a == b;
        if (op == "!=") value = a != b;
        if (op == "<") value = a < b;
        if (op == ">") value = a > b;
        if (op == "<=") value = a <= b;
        if (op == ">=") value = a >= b;
        if (op == "&&") value = a != 0 && b != 0;
        if (op == "||") value = a != 0 || b != 0;
        return "(" + sa + " " + op + " " + sb + ")";
    }
};

}  // namespace

// 12 seeds, each giving one program of 60 expressions of depth up to 4.
TEST(ZorcProperty, RandomExpressionsComputeAsTheLanguageSays) {
    constexpr int programs = 12, per_program = 60;
    for (uint32_t seed = 1; seed <= programs; seed++) {
        Gen g(seed);
        // The variables' values become the globals' initializers, so the program starts with the
        // same values the evaluator used.
        std::string src =
            "global v0 = " + std::to_string(g.vars[0]) + ", v1 = " + std::to_string(g.vars[1]) +
            ", v2 = " + std::to_string(g.vars[2]) + ", v3 = " + std::to_string(g.vars[3]) + ";\n";
        // r holds each value, t each condition's outcome, and c the running count of hit calls.
        src += "global r[" + std::to_string(per_program) + "], t[" + std::to_string(per_program) +
               "], c[" + std::to_string(per_program) + "], calls;\n";
        src += "function hit(v) { calls++; return v; }\nprocess main() {\n";
        std::vector<int32_t> want_r, want_t, want_c;
        int total = 0;
        // hit increments calls, and c[i] must equal the running total after expression i.
        for (int i = 0; i < per_program; i++) {
            int32_t v;
            // Reset before each expression, since it counts just that expression's calls.
            g.calls = 0;
            // The same text is used twice, once as a value and once as a condition.
            std::string e = g.expr(4, v);
            // The value, then the same expression as a condition.
            src += "  r[" + std::to_string(i) + "] = " + e + ";\n";
            // The condition form checks truth by non-zero, whatever the value's bits: 2 goes to 1
            // and 0 goes to 2.
            src += "  if (" + e + ") t[" + std::to_string(i) + "] = 1; else t[" +
                   std::to_string(i) + "] = 2;\n";
            // Each expression runs twice, so it adds twice its calls.
            total += 2 * g.calls;
            src += "  c[" + std::to_string(i) + "] = calls;\n";
            want_r.push_back(v);
            want_t.push_back(v != 0 ? 1 : 2);
            want_c.push_back(total);
        }
        src += "}\n";
        zorc::Output out = compile(src);
        ASSERT_TRUE(out.ok()) << zorc::format_errors(out.errors);
        zortest::Ended end = capture_end([&] {
            Game game(out.words);
            game.frames(3);
        });
        // The run must not have ended; its output is shown if it has.
        ASSERT_FALSE(end.ended) << end.output;
        // Reads the 60 words of one result array from memory after the run.
        auto words = [&](const char* name) {
            int32_t a = global_addr(out, name);
            return std::vector<int32_t>(mem + a, mem + a + per_program);
        };
        // The full source is printed with a failure, so it can be compiled again on its own.
        EXPECT_EQ(words("r"), want_r) << "seed " << seed << "\n" << src;
        EXPECT_EQ(words("t"), want_t) << "seed " << seed;
        EXPECT_EQ(words("c"), want_c) << "seed " << seed;
    }
}
