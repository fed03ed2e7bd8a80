// The instruction set: results, wrap-around, quotient and remainder rules, shifts,
// booleans, jumps and the stack effect of every operation.

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "harness.h"
#include "zordll.h"

using zortest::Game;

namespace {

// Runs `snippet` in the main process; the value it leaves on the stack is stored in the
// global r. The global x starts at `x`.
struct Computed {
    // Final values of the globals r and x after the program has run.
    int32_t r, x;
};
// The program pushes r's address, runs the snippet, then lasi stores the top value into r and lasp
// drops the copy lasi leaves. The snippet must therefore leave exactly one value above that
// address. The default run() limit is enough because main returns with lret 0 in its first frame.
Computed compute(const std::string& snippet, int32_t x = 0) {
    Game g("global r\nglobal x = " + std::to_string(x) + "\nmain:\n lcar r\n" + snippet +
           "\n lasi\n lasp\n lret 0\n");
    g.run();
    return {g.global("r"), g.global("x")};
}

// Pushes n then t, so t is on top and the operation computes n op t. For example, binop(7, 2,
// "ldiv") leaves 3.
std::string binop(int32_t n, int32_t t, const char* op) {
    return "lcar " + std::to_string(n) + "\nlcar " + std::to_string(t) + "\n" + op;
}

// The cases show the run-time rules. A zero divisor, or a negative one for lmod, leaves N
// unchanged, and INT_MIN / -1 gives INT_MIN. Shift counts act modulo 32: 33 behaves as 1 and -1 as
// 31, so 1 << 31 is INT_MIN. Comparisons are signed.
TEST(Exec, ArithmeticAndComparisons) {
    struct Case {
        const char* name;
        int32_t n, t;
        const char* op;
        int32_t want;
    } cases[] = {
        {"add wraps", INT_MAX, 1, "ladd", INT_MIN},
        {"sub wraps", INT_MIN, 1, "lsub", INT_MAX},
        {"mul keeps low 32 bits", 65536, 65536, "lmul", 0},
        {"mul signed", -3, 7, "lmul", -21},
        {"div by zero leaves N", 7, 0, "ldiv", 7},
        {"div truncates toward zero", -7, 2, "ldiv", -3},
        {"div smallest by -1 goes on", INT_MIN, -1, "ldiv", INT_MIN},
        {"mod has the sign of N", -7, 2, "lmod", -1},
        {"mod by negative leaves N", 7, -2, "lmod", 7},
        {"mod by zero leaves N", 7, 0, "lmod", 7},
        {"mod -7 by 3", -7, 3, "lmod", -1},
        {"shl by 33 shifts by 1", 1, 33, "lshl", 2},
        {"shl by -1 shifts by 31", 1, -1, "lshl", INT_MIN},
        {"shr is arithmetic", -8, 1, "lshr", -4},
        {"shr by 32 shifts by 0", -8, 32, "lshr", -8},
        {"or", 0x0F0, 0x00F, "lori", 0x0FF},
        {"xor", 0xFF, 0x0F, "lxor", 0xF0},
        {"and", 0xFF, 0x0F, "land", 0x0F},
        {"equal", 3, 3, "ligu", 1},
        {"not equal", 3, 3, "ldis", 0},
        {"greater is signed", -1, 0, "lmay", 0},
        {"less", -1, 0, "lmen", 1},
        {"less or equal", 2, 2, "lmei", 1},
        {"greater or equal", 1, 2, "lmai", 0},
    };
    // A new Game per case through compute, so no state carries over between operations.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(compute(binop(c.n, c.t, c.op)).r, c.want);
    }
}

// want_r is the value the operation leaves on the stack and want_x is what x holds afterwards.
// That is how pre- and post-increment differ: lpti from 41 leaves 41 and stores 42. lnot is a
// bitwise complement, so 1 becomes -2 and 0 becomes -1.
TEST(Exec, UnaryAndVariableOperations) {
    struct Case {
        const char* name;
        int32_t x;
        const char* snippet;
        int32_t want_r, want_x;
    } cases[] = {
        {"neg of smallest stays", 0, "lcar -2147483648\nlneg", INT_MIN, 0},
        {"not of 1 is -2 (false)", 0, "lcar 1\nlnot", -2, 0},
        {"not of 0 is -1 (true)", 0, "lcar 0\nlnot", -1, 0},
        {"fetch", 42, "lcar x\nlptr", 42, 42},
        {"pre-increment", 41, "lcar x\nlipt", 42, 42},
        {"post-increment", 41, "lcar x\nlpti", 41, 42},
        {"pre-decrement", 43, "lcar x\nldpt", 42, 42},
        {"post-decrement", 43, "lcar x\nlptd", 43, 42},
        {"increment wraps", INT_MAX, "lcar x\nlipt", INT_MIN, INT_MIN},
        {"add-assign", 40, "lcar x\nlcar 2\nlada", 42, 42},
        {"sub-assign", 44, "lcar x\nlcar 2\nlsua", 42, 42},
        {"mul-assign wraps", 65536, "lcar x\nlcar 65536\nlmua", 0, 0},
        {"div-assign by zero yields the value", 17, "lcar x\nlcar 0\nldia", 17, 17},
        {"div-assign truncates", -7, "lcar x\nlcar 2\nldia", -3, -3},
        {"mod-assign by negative computes", -7, "lcar x\nlcar -3\nlmoa", -1, -1},
        {"mod-assign by zero yields the value", -7, "lcar x\nlcar 0\nlmoa", -7, -7},
        {"and-assign", 0xFF, "lcar x\nlcar 0x0F\nlana", 0x0F, 0x0F},
        {"or-assign", 0xF0, "lcar x\nlcar 0x0F\nlora", 0xFF, 0xFF},
        {"xor-assign", 0xFF, "lcar x\nlcar 0x0F\nlxoa", 0xF0, 0xF0},
        {"shr-assign by 33", -8, "lcar x\nlcar 33\nlsra", -4, -4},
        {"shl-assign by 33", 3, "lcar x\nlcar 33\nlsla", 6, 6},
        {"assignment yields the value", 0, "lcar x\nlcar 9\nlasi", 9, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Computed got = compute(c.snippet, c.x);
        EXPECT_EQ(got.r, c.want_r);
        EXPECT_EQ(got.x, c.want_x);
    }
}

// ljpf pops a value and jumps when its bit zero is clear. So 2 jumps, while 3 and -1 fall through.
// On a match, lcse and lcsr drop the case values and keep the switch value (5 + 100 = 105). On a
// miss they jump with it kept (5 + 200 = 205). lcsr includes both bounds, so 9 in 1..9 matches.
TEST(Exec, JumpsTestBitZeroAndCases) {
    struct Case {
        const char* name;
        const char* snippet;
        int32_t want;
    } cases[] = {
        {"jpf jumps on even", "lcar 2\nljpf yes\nlcar 0\nljmp end\nyes: lcar 1\nend:", 1},
        {"jpf goes on on odd", "lcar 3\nljpf yes\nlcar 0\nljmp end\nyes: lcar 1\nend:", 0},
        {"jpf: -1 is true", "lcar -1\nljpf yes\nlcar 0\nljmp end\nyes: lcar 1\nend:", 0},
        {"case match keeps the switch value",
         "lcar 5\nlcar 5\nlcse no\nlcar 100\nladd\nljmp end\nno: lcar 200\nladd\nend:", 105},
        {"case miss",
         "lcar 5\nlcar 6\nlcse no\nlcar 100\nladd\nljmp end\nno: lcar 200\nladd\nend:", 205},
        {"range case inside",
         "lcar 5\nlcar 1\nlcar 9\nlcsr no\nlcar 100\nladd\nljmp end\nno: "
         "lcar 200\nladd\nend:",
         105},
        {"range case bounds are inclusive",
         "lcar 9\nlcar 1\nlcar 9\nlcsr no\nlcar 100\nladd\nljmp end\nno: lcar 200\nladd\nend:",
         109},
        {"range case outside",
         "lcar 10\nlcar 1\nlcar 9\nlcsr no\nlcar 100\nladd\nljmp end\nno: lcar 200\nladd\nend:",
         210},
        {"unused codes are one-word no-ops",
         "lcar 1\n.word 60, 0x1234FF, 0x100, 0x13B\nlcar 2\nladd", 3},
        {"range check skips its operand", "lcar 4\nlrng 77", 4},
        {"upper 24 bits of an instruction are ignored", ".word 0x7654301, 8", 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(compute(c.snippet).r, c.want);
    }
}

// A plug-in function that records the stack height (above the slice's base) when called.
std::vector<int> depths;
// Top value seen at each probe call, used by the built-in test below.
std::vector<int32_t> tops;
// Called through lext 0. It records the stack height above this slice's base and the value on top.
void probe() {
    depths.push_back(sp - pila_base);
    tops.push_back(pila[sp]);
}

// Each operation sits between two lext 0 calls, so probe records the height just before and just
// after it. The trailing lasp lines pop the after values so main returns with its slice as it
// began. The lfun 78 and lfun -1 cases show out-of-range built-in numbers change nothing.
TEST(Exec, StackEffectOfEveryOperation) {
    struct Case {
        const char* name;
        const char* setup;  // pushes what the operation needs
        const char* op;
        int before, after;  // stack height around the operation
    } cases[] = {
        {"lnop", "", "lnop", 0, 0},
        {"ldbg", "", "ldbg", 0, 0},
        {"lcar", "", "lcar 1", 0, 1},
        {"lasi", "lcar x\nlcar 1", "lasi", 2, 1},
        {"lori", "lcar 1\nlcar 2", "lori", 2, 1},
        {"lxor", "lcar 1\nlcar 2", "lxor", 2, 1},
        {"land", "lcar 1\nlcar 2", "land", 2, 1},
        {"ligu", "lcar 1\nlcar 2", "ligu", 2, 1},
        {"ldis", "lcar 1\nlcar 2", "ldis", 2, 1},
        {"lmay", "lcar 1\nlcar 2", "lmay", 2, 1},
        {"lmen", "lcar 1\nlcar 2", "lmen", 2, 1},
        {"lmei", "lcar 1\nlcar 2", "lmei", 2, 1},
        {"lmai", "lcar 1\nlcar 2", "lmai", 2, 1},
        {"ladd", "lcar 1\nlcar 2", "ladd", 2, 1},
        {"lsub", "lcar 1\nlcar 2", "lsub", 2, 1},
        {"lmul", "lcar 1\nlcar 2", "lmul", 2, 1},
        {"ldiv", "lcar 1\nlcar 0", "ldiv", 2, 1},
        {"lmod", "lcar 1\nlcar 0", "lmod", 2, 1},
        {"lneg", "lcar 1", "lneg", 1, 1},
        {"lptr", "lcar x", "lptr", 1, 1},
        {"lnot", "lcar 1", "lnot", 1, 1},
        {"laid", "lcar 1", "laid", 1, 1},
        {"lcid", "", "lcid", 0, 1},
        {"lrng", "", "lrng 5", 0, 0},
        {"ljmp", "", "ljmp next\nnext:", 0, 0},
        {"ljpf", "lcar 1", "ljpf next\nnext:", 1, 0},
        {"lasp", "lcar 1", "lasp", 1, 0},
        {"lcbp", "", "lcbp 0", 0, 0},
        {"lcpa", "lcar 5\nlcbp 0\nlcar x", "lcpa", 2, 1},
        {"ltyp", "", "ltyp 3", 0, 0},
        {"lpri", "", "lpri next\nnext:", 0, 0},
        {"lcse", "lcar 1\nlcar 1", "lcse next\nnext:", 2, 1},
        {"lcsr", "lcar 1\nlcar 0\nlcar 2", "lcsr next\nnext:", 3, 1},
        {"lshr", "lcar 1\nlcar 2", "lshr", 2, 1},
        {"lshl", "lcar 1\nlcar 2", "lshl", 2, 1},
        {"lipt", "lcar x", "lipt", 1, 1},
        {"lpti", "lcar x", "lpti", 1, 1},
        {"ldpt", "lcar x", "ldpt", 1, 1},
        {"lptd", "lcar x", "lptd", 1, 1},
        {"lada", "lcar x\nlcar 1", "lada", 2, 1},
        {"lsua", "lcar x\nlcar 1", "lsua", 2, 1},
        {"lmua", "lcar x\nlcar 1", "lmua", 2, 1},
        {"ldia", "lcar x\nlcar 1", "ldia", 2, 1},
        {"lmoa", "lcar x\nlcar 1", "lmoa", 2, 1},
        {"lana", "lcar x\nlcar 1", "lana", 2, 1},
        {"lora", "lcar x\nlcar 1", "lora", 2, 1},
        {"lxoa", "lcar x\nlcar 1", "lxoa", 2, 1},
        {"lsra", "lcar x\nlcar 1", "lsra", 2, 1},
        {"lsla", "lcar x\nlcar 1", "lsla", 2, 1},
        {"lpar", "", "lpar 2", 0, 0},
        {"lchk", "lcid", "lchk", 1, 1},
        {"lfun without arguments pushes one", "", "lfun stop_cd", 0, 1},
        {"lfun with one argument keeps one", "lcar 9", "lfun play_cd", 1, 1},
        {"lfun 78 is ignored", "", "lfun 78", 0, 0},
        {"lfun -1 is ignored", "", "lfun -1", 0, 0},
    };
    // Installs probe as external function 0, which is the target of every lext 0 here. The global
    // stays set for the later test too.
    nExternDirs = 1;
    ExternDirs[0] = probe;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only depths is reset per case; tops keeps growing here and is cleared by the next test
        // before use.
        depths.clear();
        std::string pops;
        for (int i = 0; i < c.after; i++)
            pops += "lasp\n";
        Game g(std::string("global x\nmain:\n") + c.setup + "\nlext 0\n" + c.op + "\nlext 0\n" +
               pops + "lret 0\n");
        g.run();
        // Exactly two probe calls prove the program reached both lext 0 lines and nothing jumped
        // past one.
        ASSERT_EQ(depths.size(), 2u);
        EXPECT_EQ(depths[0], c.before);
        EXPECT_EQ(depths[1], c.after);
    }
}

// play_cd takes one argument and returns nothing, yet the stack keeps one value. The probe shows
// that value is the argument 1234 itself.
TEST(Exec, BuiltinWithoutResultKeepsItsFirstArgument) {
    nExternDirs = 1;
    ExternDirs[0] = probe;
    // Cleared because the stack-effect test also appended to tops through the same probe.
    tops.clear();
    Game g("main:\n lcar 1234\n lfun play_cd\n lext 0\n lasp\n lret 0\n");
    g.run();
    ASSERT_EQ(tops.size(), 1u);
    EXPECT_EQ(tops[0], 1234);
}

TEST(Exec, PrivateInitialValuesAndCallArguments) {
    // A process taking two arguments into a public local and a private one, with the private
    // area starting after a parameter gap set by lpar.
    Game g(R"(
global out[4]
local a
private gap
private b
private c[2]
process child
    ltyp child.type
    lpar 1
    lcbp 2
    lea a
    lcpa
    lea b
    lcpa
    lpri init_end
    .word 70, 71
init_end:
    lcar out
    ldl a
    lasi
    lasp
    lcar out+1
    ldl b
    lasi
    lasp
    lcar out+2
    ldl c
    lasi
    lasp
    lcar out+3
    ldl c+1
    lasi
    lasp
    lret 2
main:
    lcar 11
    lcar 22
    lcal child
    lasp
    lret 0
)");
    // main pushes 11 and 22 and calls child. Inside child, the first lcpa stores 11 into a and the
    // second stores 22 into b, before lpri runs.
    g.run();
    // lpri copies into the private area from inicio_privadas = pub_len + 1, over `b`.
    EXPECT_EQ(g.global("out", 0), 11);
    // b read 22 after the lcpa, so 70 here shows lpri's copy replaced it. The 71 lands on c[0],
    // and c[1] stays 0 because only two words follow lpri.
    EXPECT_EQ(g.global("out", 1), 70);
    EXPECT_EQ(g.global("out", 2), 71);
    EXPECT_EQ(g.global("out", 3), 0);
}

}  // namespace
