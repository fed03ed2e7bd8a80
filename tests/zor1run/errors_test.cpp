// Error reports: the message tables, the report formats and exit statuses, and the
// checks that keep a hostile image inside `mem` and `pila`.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "errors.h"
#include "harness.h"

using zortest::capture_end;
using zortest::Game;

namespace {

// The single report expected from every out-of-range fetch, store, jump, call, text and stack case
// below.
const std::string err140 = "ZOR Execution error: Acceso fuera de rango.";

TEST(Errors, EveryGameErrorHasItsMessageInCodePage850) {
    for (int n = 100; n <= 155; n++) {
        SCOPED_TRACE(n);
        EXPECT_STRNE(error_text(n), "");
        // Every letter was found in code page 850 (an unknown one would print as '?'; only
        // message 124 asks a question).
        std::string text = error_text(n);
        // An unknown letter would show up as an extra '?', so the count is exact: one for message
        // 124, none elsewhere.
        EXPECT_EQ(std::count(text.begin(), text.end(), '?'), n == 124 ? 1 : 0);
    }
    // Numbers just outside 100..155 give an empty text rather than another message.
    EXPECT_STREQ(error_text(99), "");
    EXPECT_STREQ(error_text(156), "");
    // A few messages byte for byte: ó is 0xA2, á 0xA0, ú 0xA3, ñ 0xA4, ¿ 0xA8.
    EXPECT_STREQ(error_text(141), "Se intent\xA2 acceder a un proceso inv\xA0lido.");
    EXPECT_STREQ(error_text(108), "N\xA3mero de regi\xA2n inv\xA0lido (fuera de rango).");
    EXPECT_STREQ(error_text(124), "No se pudo escribir el archivo, \xA8se llen\xA2 el disco?.");
    EXPECT_STREQ(error_text(146), "El tama\xA4o de la regi\xA2n es incorrecto.");
    EXPECT_STREQ(error_text(119), "Indentificador de texto no v\xA0lido.");
}

TEST(Errors, ReportFormatsAndStatuses) {
    // g is never used after construction, but it must stay alive for every capture_end call in the
    // loop.
    zortest::Game g("main:\n lret 0\n");  // installs the exit hook
    struct Case {
        const char* name;
        void (*raise)();
        const char* output;
        bool ended;
        int status;
    } cases[] = {
        {"error inside a built-in names it",
         [] {
             // v_function picks the built-in named in parentheses after the message. Per the
             // cases, 1 gives key and 16 gives write, and -2 gives no name at all.
             v_function = 1;
             e(101);
         },
         "ZOR Execution error: Llamada a key() con un c\xA2"
         "digo de tecla inexistente. (key)",
         true, 1},
        {"the report names the built-in, not its routine",
         [] {
             v_function = 16;
             e(116);
         },
         "ZOR Execution error: C\xA2"
         "digo identificador de fuente de letras inv\xA0lido. (write)",
         true, 1},
        {"identifier check has no name",
         [] {
             v_function = -2;
             e(141);
         },
         "ZOR Execution error: Se intent\xA2 acceder a un proceso inv\xA0lido.", true, 1},
        {"fatal 1", [] { exer(1); }, "Error: Out of memory!", true, 1},
        {"fatal 4", [] { exer(4); }, "Error: DLL not found!", true, 1},
        {"fatal 5", [] { exer(5); }, "Error: System font file missed!", true, 1},
        {"fatal 6", [] { exer(6); }, "Error: System graphic file missed!", true, 1},
        {"unknown fatal code", [] { exer(7); }, "Error: Internal error!", true, 1},
        {"exer(0) ends silently", [] { exer(0); }, "", true, 0},
    };
    // capture_end runs the raiser and reports its printed output, whether the run ended, and the
    // exit status. The status is only compared when the run ended.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = capture_end(c.raise);
        EXPECT_EQ(r.output, c.output);
        EXPECT_EQ(r.ended, c.ended);
        if (c.ended) { EXPECT_EQ(r.status, c.status); }
    }
}

// Each source is a small assembled program run with g.run(10). Every one must stop the whole run
// with status 1 and exactly the expected report, never by touching memory outside mem or pila.
TEST(Errors, HostileCodeIsStoppedWithAReport) {
    struct Case {
        const char* name;
        const char* source;
        std::string output;
    } cases[] = {
        {"fetch outside mem", "main:\n lcar 262144\n lptr\n", err140},
        {"store below mem", "main:\n lcar -1\n lcar 5\n lasi\n", err140},
        {"increment outside mem", "main:\n lcar 300000\n lipt\n", err140},
        {"compound assignment outside mem", "main:\n lcar -7\n lcar 1\n lada\n", err140},
        {"jump outside mem", "main:\n ljmp -5\n", err140},
        {"conditional jump outside mem", "main:\n lcar 0\n ljpf 262144\n", err140},
        {"call outside mem", "main:\n lcal 999999\n", err140},
        {"running off the end of mem", "main:\n ljmp 262000\n", err140},
        {"private copy outside mem", "main:\n lpar 262000\n lpri end\n .word 1\nend:\n", err140},
        {"pop below the stack", "main:\n lasp\n ljmp main\n", err140},
        {"frame unwinding too many arguments", "main:\n lfrm 1000\n", err140},
        {"return address outside mem", "main:\n lcar 262144\n lret 0\n", err140},
        {"call argument index outside the stack", "global x\nmain:\n lcbp -5000\n lcar x\n lcpa\n",
         err140},
        {"text outside mem", "main:\n limp 300000\n", err140},
        {"family link overwritten with a bad address",
         "main:\n lea _Father\n lcar 300000\n lasi\n lasp\n lret 0\n", err140},
        {"resume address overwritten by another process", R"(
process child
    lea _Priority
    lcar 10
    lasi
    lasp
    lfrm 0
    ldl _Father
    lcar _IP
    ladd
    lcar -5
    lasi
    lasp
    lfrm 0
main:
    lcal child
    lasp
    lfrm 0
    lfrm 0
)",
         err140},
        {"identifier check", "main:\n lcar 12\n lchk\n",
         "ZOR Execution error: Se intent\xA2 acceder a un proceso inv\xA0lido."},
        {"push beyond the stack", "main:\n lcar 1\n ljmp main\n", "Error: Stack overflow!"},
        {"calls nested too deep", "process p\n lcal p\nmain:\n lcal p\n", "Error: Stack overflow!"},
        {"too many processes",
         "process leaf\n lfrm 0\n ljmp leaf\nmain:\n lcal leaf\n lasp\n "
         "ljmp main\n",
         "Error: Too many process!"},
        {"plug-in not found", "text lib \"nothere.so\"\nmain:\n limp lib\n",
         "Error: DLL not found!"},
    };
    // A fresh Game per case, so a case that corrupts process blocks cannot affect the next one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game g(c.source);
        auto r = capture_end([&] { g.run(10); });
        EXPECT_TRUE(r.ended);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.output, c.output);
    }
}

// The program stores the identifier returned by calling gone into dead, then lchk's it after gone
// has returned. It next checks its own id (lcid), then the value at its _Father field, which is
// the root block. Each checked value is popped with lasp.
TEST(Errors, IdentifierCheckAcceptsRootAndDeadSlots) {
    // The root block, the running process and a slot whose process returned all pass.
    Game g(R"(
global dead
process gone
    lret 0
main:
    lcar dead
    lcal gone
    lasi
    lasp
    ld dead
    lchk
    lasp
    lcid
    lchk
    lasp
    lcid
    lcar _Father
    ladd
    lptr
    lchk
    lasp
    lret 0
)");
    // Not ending and printing nothing means all three lchk checks passed and main returned
    // normally.
    auto r = capture_end([&] { g.run(10); });
    EXPECT_FALSE(r.ended);
    EXPECT_EQ(r.output, "");
}

// The value passed to exit becomes the process exit status, with no report printed.
TEST(Errors, ExitBuiltinEndsWithTheGamesValue) {
    Game g("main:\n call exit 42\n");
    auto r = capture_end([&] { g.run(10); });
    EXPECT_TRUE(r.ended);
    EXPECT_EQ(r.status, 42);
    EXPECT_EQ(r.output, "");
}

}  // namespace
