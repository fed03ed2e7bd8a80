// The threaded instruction loop against the plain one: the same game run by each must
// leave the same mem, stack and registers after every slice, end with the same status and
// print the same text. Games: the examples, the bench workloads (made smaller), one case
// per fused sequence, self-modifying code, faults, and many generated programs.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "harness.h"
#include "random.h"
#include "run.h"
#include "scheduler.h"
#include "zorasm.h"
#include "zordll.h"

using zortest::Game;

namespace {

// What a run shows: a digest of mem, pila and the registers after every slice, then how it
// ended and the whole of mem and pila at the end.
struct Trace {
    std::vector<uint64_t> slices;
    bool ended = false;
    int status = 0;
    std::string output;
    std::vector<int32_t> mem, stack;
    int ip = 0, sp = 0, id = 0;
};

// Every word with its position, so that a moved or changed word changes the digest.
uint64_t digest_words(const int32_t* w, int n, uint64_t salt) {
    uint64_t h = salt;
    for (int i = 0; i < n; i++)
        h += ((uint64_t(i) << 32) ^ uint32_t(w[i])) * 0x9E3779B97F4A7C15ull;
    return h ^ (h >> 29);
}
uint64_t digest() {
    const int32_t regs[] = {ip, sp, id, ide};
    return digest_words(mem, imem_max, 1) * 31 + digest_words(pila, pila_max, 2) * 7 +
           digest_words(regs, 4, 3);
}

Trace* recording = nullptr;
void record_slice() { recording->slices.push_back(digest()); }

// Runs `source` (or `words`) for at most `frames` frames on one loop.
Trace run_on(bool plain, const std::vector<int32_t>& words, int frames,
             void (*between_slices)() = nullptr) {
    Trace t;
    plain_loop = plain;
    // What a fresh start has: the random generator unseeded, an empty stack.
    std::memset(seed, 0, sizeof seed);
    std::memset(pila, 0, sizeof pila);
    ip = sp = id = ide = id2 = 0;
    ffps = 18.2f;
    {
        Game g(words);
        dll_loaded = 1;  // no plug-ins: keep the slice hook installed here
        recording = &t;
        static void (*extra)() = nullptr;
        extra = between_slices;
        post_process = [] {
            if (extra) extra();
            record_slice();
        };
        auto r = zortest::capture_end([&] { g.frames(frames); });
        t.ended = r.ended;
        t.status = r.status;
        t.output = r.output;
    }
    post_process = nullptr;
    recording = nullptr;
    plain_loop = false;
    t.mem.assign(mem, mem + imem_max);
    t.stack.assign(pila, pila + pila_max);
    t.ip = ip;
    t.sp = sp;
    t.id = id;
    return t;
}

// The first difference between the two runs, or "" when they agree.
std::string compare(const Trace& plain, const Trace& threaded) {
    size_t n = std::min(plain.slices.size(), threaded.slices.size());
    for (size_t i = 0; i < n; i++)
        if (plain.slices[i] != threaded.slices[i])
            return "state differs after slice " + std::to_string(i);
    if (plain.slices.size() != threaded.slices.size())
        return "slices: " + std::to_string(plain.slices.size()) + " plain, " +
               std::to_string(threaded.slices.size()) + " threaded";
    if (plain.ended != threaded.ended || plain.status != threaded.status)
        return "end: plain " + std::to_string(plain.ended) + "/" + std::to_string(plain.status) +
               ", threaded " + std::to_string(threaded.ended) + "/" +
               std::to_string(threaded.status);
    if (plain.output != threaded.output)
        return "output: plain \"" + plain.output + "\", threaded \"" + threaded.output + "\"";
    for (int i = 0; i < imem_max; i++)
        if (plain.mem[size_t(i)] != threaded.mem[size_t(i)])
            return "mem[" + std::to_string(i) + "]: plain " + std::to_string(plain.mem[size_t(i)]) +
                   ", threaded " + std::to_string(threaded.mem[size_t(i)]);
    for (int i = 0; i < pila_max; i++)
        if (plain.stack[size_t(i)] != threaded.stack[size_t(i)])
            return "pila[" + std::to_string(i) + "] differs";
    if (plain.ip != threaded.ip || plain.sp != threaded.sp || plain.id != threaded.id)
        return "registers: plain ip " + std::to_string(plain.ip) + " sp " +
               std::to_string(plain.sp) + ", threaded ip " + std::to_string(threaded.ip) + " sp " +
               std::to_string(threaded.sp);
    return "";
}

std::string differential(const std::string& source, int frames, Trace* out = nullptr,
                         void (*between_slices)() = nullptr) {
    std::vector<int32_t> words = zortest::assemble_or_fail(source);
    Trace plain = run_on(true, words, frames, between_slices);
    Trace threaded = run_on(false, words, frames, between_slices);
    if (out) *out = threaded;
    return compare(plain, threaded);
}

std::string replace_all(std::string s, const std::string& from, const std::string& to) {
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
    return s;
}

TEST(Threaded, ExamplesAndWorkloadsAgreeWithThePlainLoop) {
    struct Case {
        const char* name;
        std::string file;
        std::vector<std::pair<std::string, std::string>> smaller;
        int frames;
        int status;  // expected exit status
    } cases[] = {
        {"family example", "examples/family.zasm", {}, 200, 0},
        {"count", "bench/interp/count.zasm", {{"50000000", "20000"}}, 5, 200010000},
        {"array", "bench/interp/array.zasm", {{"100000", "300"}, {"250", "3"}}, 5, -1},
        {"spawn", "bench/interp/spawn.zasm", {{"10000000", "3000"}}, 5, -1},
        {"procs", "bench/interp/procs.zasm", {{"500", "12"}, {"2000", "9"}}, 40, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string source = zortest::read_file(std::string(ZOR_SOURCE_DIR "/") + c.file);
        ASSERT_FALSE(source.empty());
        for (const auto& [from, to] : c.smaller)
            source = replace_all(source, from, to);
        Trace t;
        EXPECT_EQ(differential(source, c.frames, &t), "");
        EXPECT_TRUE(t.ended);
        if (c.status >= 0) { EXPECT_EQ(t.status, c.status); }
    }
}

TEST(Threaded, TheDemoAgreesWithThePlainLoop) {
    // The demo's code without its graphics: loading them fails the same way on both loops
    // once the run reaches them, and every slice before that is compared.
    std::string source = zortest::read_file(ZOR_SOURCE_DIR "/examples/demo/demo.zasm");
    ASSERT_FALSE(source.empty());
    EXPECT_EQ(differential(source, 60), "");
}

// One program per fused sequence, each run in the ordinary case and in the cases where the
// fused handler must hand over to the plain ones (a bad address, a full stack, a write
// into decoded code).
TEST(Threaded, EveryFusedSequenceAgreesWithThePlainLoop) {
    struct Case {
        const char* name;
        const char* body;  // main's code; globals g[4] = 5, 6, 7, 8 and t, locals v, w
    } cases[] = {
        {"ldg, incg, setgk, addgg",
         "ld g\nlcar t\nlcar g+1\nlipt\nlasp\nlcar g+2\nlcar -4\nlasi\nlasp\nlcar t\nlcar g\nlptr\n"
         "lada\nlasp"},
        {"gg ops",
         "ld g\nld g+1\nladd\nld g\nld g+1\nlsub\nld g\nld g+1\nlmul\nld g\nld g+1\nland\n"
         "ld g\nld g+1\nlori\nld g\nld g+1\nlxor\nladd\nladd\nladd\nladd\nladd"},
        {"ll and lk ops",
         "lea v\nlcar 9\nlasi\nlasp\nlea w\nlcar 3\nlasi\nlasp\nldl v\nldl w\nladd\nldl v\nldl w\n"
         "lsub\nldl v\nldl w\nlmul\nldl v\nldl w\nland\nldl v\nldl w\nlori\nldl v\nldl w\nlxor\n"
         "ldl v\nlcar 2\nladd\nldl v\nlcar 2\nlsub\nldl v\nlcar 2\nlmul\nldl v\nlcar 2\nland\n"
         "ldl v\nlcar 2\nlori\nldl v\nlcar 2\nlxor\nldl v\nlcar 33\nlshl\nldl v\nlcar -1\nlshr"},
        {"compare and jump",
         "ld g\nlcar 5\nligu\nljpf a1\nlcar 1\na1:\nld g\nlcar 5\nldis\nljpf a2\n"
         "lcar 2\na2:\nld g\nlcar 5\nlmay\nljpf a3\nlcar 3\na3:\nld g\nlcar 5\n"
         "lmen\nljpf a4\nlcar 4\na4:\nld g\nlcar 5\nlmei\nljpf a5\nlcar 5\na5:\n"
         "ld g\nlcar 5\nlmai\nljpf a6\nlcar 6\na6:\nldl v\nlcar 0\nligu\nljpf b1\n"
         "lcar 7\nb1:\nldl v\nlcar 1\nlmen\nljpf b2\nlcar 8\nb2:\nlcar 3\nlcar 4\n"
         "lmen\nljpf b3\nlcar 9\nb3:\nlcar 4\nlcar 3\nlmai\nljpf b4\nlcar 10\n"
         "b4:\nlcar 0\nljpf b5\nlcar 11\nb5:\nljmp b6\nlcar 12\nb6:\nladd\nladd"},
        {"constant ops", "lcar 7\nlcar 3\nladd\nlcar 3\nlsub\nlcar 3\nlmul\nlcar 6\nland\nlcar 8\n"
                         "lori\nlcar 5\nlxor\nlcar 2\nlshl\nlcar 1\nlshr"},
        {"array idioms", "lcar t\nlcar g\nlcar g+3\nlptr\nladd\nlptr\nlada\nlasp\nlcar g\nld g+3\n"
                         "ladd\nlcar g\nld g+3\nladd\nlptr\nladd\nlcar t\nlcar 3\nlada\nlasp\n"
                         "lea w\nlipt\nlasp\nlea w\nlcar 1\nlasi\nlasp"},
        {"index past mem", "lcar t\nlcar 262143\nlcar g+1\nlptr\nladd\nlptr\nlada\nlasp"},
        {"local past mem", "lcar 300000\nlaid\nlptr"},
        {"local increment past mem", "lcar -1000000\nlaid\nlipt\nlasp"},
        {"store through bad pointer", "lcar -5\nlcar 1\nlasi\nlasp"},
        {"compound through bad pointer", "lcar 262144\nlcar 1\nlada\nlasp"},
        {"pop of an empty stack", "lasp\nlasp\nlasp\nlasp\nlasp\nlasp\nlasp\nlasp\nlasp\nlasp\nlasp"
                                  "\nlasp\nlasp\nlasp\nlasp\n"
                                  "lasp\nlasp\nlasp\nlasp\nlasp\nlasp\nlasp\nlasp\nlasp\nlasp\nlasp"
                                  "\nlasp\nlasp\nlasp\nlasp\n"
                                  "lasp\nlasp\nlasp\nlasp\nlasp\nlasp\nlasp\nlasp\nlasp\nlasp\nlasp"
                                  "\nlasp\nlasp\nlasp\nlasp\n"
                                  "lasp\nlasp\nlasp\nlasp\nlasp\nlasp\nlasp\nlasp\nlasp\nlasp\nlasp"
                                  "\nlasp\nlasp\nlasp\nlasp\n"
                                  "lasp\nlasp\nlasp\nlasp\nlasp\nlcar 1\nlcar 2\nligu\nljpf "
                                  "e1\ne1:\nlasp\nlasp\nlcar 1\nladd"},
        {"stack filled by a loop", "fill:\nld g\nljmp fill"},
        {"stack filled by local loads", "fill:\nldl v\nldl w\nladd\nljmp fill"},
        {"stack filled by compares", "fill:\nld g\nld g\nlcar 5\nligu\nljpf fill\nljmp fill"},
        {"store into the next instruction",
         "lcar patch+1\nlcar 41\nlasi\nlasp\npatch:\nlcar 1\nlcar t\nlcar 2\nlasi\nlasp"},
        {"fused store into decoded code",
         "lcar 0\nljpf first\nagain:\nlcar patch+1\nlcar 99\nlasi\nlasp\nlcar t\nlcar patch\nlptr\n"
         "lasi\nlasp\nljmp done\nfirst:\npatch:\nlcar 1\nlcar 1\nlasi\nlasp\nljmp again\ndone:"},
        {"increment of a jump operand", "lcar 0\nlcar 0\nligu\nljpf skip\nhop:\nljmp out1\nout1:\n"
                                        "lcar t\nlcar 5\nlada\nlasp\nlcar hop+1\nlipt\nlasp\nld t\n"
                                        "lcar 12\nlmen\nljpf skip\nljmp hop\nout2:\nskip:"},
        {"rewritten compare", "lcar 0\nloop:\nlcar 1\nladd\nlcar cmp\nlcar 12\nlasi\nlasp\ncmp:\n"
                              "lmen\nlcar 1\nlcar 1\nlmen\nljpf out\nout:\nlcar t\nlcar 1\nlasi\n"
                              "lasp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string source = std::string("global g[4] = 5, 6, 7, 8\nglobal t\nlocal v\nlocal w\n"
                                         "main:\n") +
                             c.body + "\nlfrm 0\nlcar 1\nlfrm 0\nlret 0\n";
        EXPECT_EQ(differential(source, 4), "");
    }
}

// Built-ins, plug-ins and the scheduler write mem outside the loop. Here a hook between
// slices rewrites an instruction the loop has already decoded.
int32_t patch_at = 0;
void patch_code() {
    if (patch_at && mem[patch_at] == 5) mem[patch_at] = 11;
}
TEST(Threaded, CodeRewrittenBetweenSlicesIsDecodedAgain) {
    // t = t + 5 runs as two fused handlers, the second holding the 5 as its operand.
    const char* source = "global t\nmain:\nloop:\nlcar t\nld t\npatch:\nlcar 5\nladd\nlasi\n"
                         "lasp\nlfrm 0\nld t\nlcar 40\nlmai\nljpf loop\nld t\nlfun exit\nlret 0\n";
    std::vector<int32_t> words = zortest::assemble_or_fail(source);
    zorasm::Result r = zorasm::assemble(source);
    patch_at = r.image.symbols.at("patch") + 1;
    Trace t;
    EXPECT_EQ(differential(source, 20, &t, patch_code), "");
    patch_at = 0;
    // 5 in the first frame, then 11 a frame: 5 + 11 * 4 = 49 ends the loop after 5 frames.
    EXPECT_TRUE(t.ended);
    EXPECT_EQ(t.status, 49);
}

TEST(Threaded, ErrorsReportTheSameInstruction) {
    // The report of a fault inside a fused sequence names the fault and leaves ip on the
    // instruction the plain loop stopped at.
    struct Case {
        const char* name;
        const char* body;
        const char* message;
    } cases[] = {
        {"load of a local past mem", "lcar 5\nlcar 300000\nlaid\nlptr\nlcar 5\nladd",
         "ZOR Execution error"},
        {"compound through a bad index", "lcar g\nlcar 400000\nlcar g\nlptr\nladd\nlptr\nlada",
         "ZOR Execution error"},
        {"stack overflow", "fill:\nld g\nld g\nladd\nld g\nljmp fill", "Error:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string source = std::string("global g = 3\nmain:\n") + c.body + "\nlret 0\n";
        Trace t;
        EXPECT_EQ(differential(source, 3, &t), "");
        EXPECT_TRUE(t.ended);
        EXPECT_EQ(t.status, 1);
        EXPECT_NE(t.output.find(c.message), std::string::npos) << t.output;
    }
}

// A generated program: a main process and one child type, built from random statements
// over a few globals and locals; jumps go forward, and backward only to a frame boundary,
// so a program ends unless it rewrites its own jumps (a run is cut off then, see below).
struct Generator {
    std::mt19937 rng;
    int labels = 0;
    std::vector<bool> placed;
    std::string place(int n) {
        if (size_t(n) >= placed.size()) placed.resize(size_t(n) + 1);
        placed[size_t(n)] = true;
        return "L" + std::to_string(n) + ":\n";
    }
    explicit Generator(uint32_t seed) : rng(seed) {}
    int pick(int n) { return int(rng() % uint32_t(n)); }
    std::string constant() {
        static const int32_t k[] = {0, 1, 2, 3, -1, 7, 31, 100, 255, -2147483647 - 1, 2147483647};
        return pick(4) == 0 ? std::to_string(int32_t(rng())) : std::to_string(k[pick(11)]);
    }
    std::string global() { return "g+" + std::to_string(pick(6)); }
    std::string local() { return pick(2) ? "v" : "w"; }
    std::string value() {
        switch (pick(6)) {
        case 0: return "ld " + global() + "\n";
        case 1: return "ldl " + local() + "\n";
        case 2: return "lcid\n";
        case 3: return "ld " + global() + "\nld " + global() + "\n" + binop();
        default: return "lcar " + constant() + "\n";
        }
    }
    std::string binop() {
        static const char* ops[] = {"ladd", "lsub", "lmul", "ldiv", "lmod", "land", "lori", "lxor",
                                    "lshl", "lshr", "ligu", "ldis", "lmay", "lmen", "lmei", "lmai"};
        return std::string(ops[pick(16)]) + "\n";
    }
    std::string address() {
        switch (pick(12)) {
        case 0: return "lcar " + constant() + "\n";  // mostly a fault
        case 1:
            return "lcar L" + std::to_string(pick(labels + 1)) + "+" +  // code
                   std::to_string(pick(3)) + "\n";
        case 2:
        case 3: return "lea " + local() + "\n";
        default: return "lcar " + global() + "\n";
        }
    }
    std::string statement(int depth, bool in_main) {
        std::string s;
        switch (pick(in_main ? 16 : 14)) {
        case 0:
        case 1: return address() + value() + "lasi\nlasp\n";
        case 2: return address() + value() + std::string(pick(2) ? "lada" : "lsua") + "\nlasp\n";
        case 3: {
            static const char* c[] = {"lmua", "ldia", "lmoa", "lana",
                                      "lora", "lxoa", "lsra", "lsla"};
            return address() + value() + c[pick(8)] + "\nlasp\n";
        }
        case 4: {
            static const char* c[] = {"lipt", "lpti", "ldpt", "lptd"};
            return address() + c[pick(4)] + "\nlasp\n";
        }
        case 5:
        case 6: {
            int l = ++labels;
            s = value() + value() + binop() + "ljpf L" + std::to_string(l) + "\n";
            if (depth < 3) s += statement(depth + 1, in_main);
            return s + place(l);
        }
        case 7: return value() + (pick(2) ? "lneg\n" : "lnot\n") + "lasp\n";
        case 8: return value() + "lcar 1\nlfun abs\nlasp\nlasp\n";
        case 9: return "lfrm 0\n";
        case 10: {
            // A counted loop: a frame at its head.
            int l = ++labels;
            std::string n = "L" + std::to_string(l);
            std::string g = "g+" + std::to_string(pick(6));
            s = "lcar " + g + "\nlcar 0\nlasi\nlasp\n" + place(l) + "lfrm 0\n";
            if (depth < 3) s += statement(depth + 1, in_main);
            return s + "lcar " + g + "\nlipt\nlcar " + std::to_string(1 + pick(4)) +
                   "\nlmen\nljpf " + n + "_end\nljmp " + n + "\n" + n + "_end:\n";
        }
        case 11: return pick(8) == 0 ? "lcar 1\nlchk\nlasp\n" : "lcid\nlchk\nlasp\n";
        case 12: return value() + "lasp\n";
        case 13:
            return value() + value() + (pick(2) ? "lcse" : "ladd\nlasp\nlcar 0\nlcar 0\nlcse") +
                   " L" + std::to_string(labels + 1 + pick(2)) + "\n";
        case 14: return value() + "lcal child\nlasp\n";
        default: return value() + "lfun exit\nlasp\n";
        }
    }
    std::string program() {
        std::string main_code, child_code;
        for (int i = 0, n = 8 + pick(20); i < n; i++)
            main_code += place(++labels) + statement(0, true);
        for (int i = 0, n = 2 + pick(6); i < n; i++)
            child_code += place(++labels) + statement(0, false);
        // Labels that statements jump to but that were not placed get a place at the end.
        std::string rest;
        for (int l = 0; l <= labels + 2; l++)
            if (size_t(l) >= placed.size() || !placed[size_t(l)]) rest += place(l);
        return "global g[6] = 1, 2, 3, 4, 5, 6\nlocal v = 3\nlocal w\nmain:\n" + main_code +
               "lret 0\nprocess child\nltyp child.type\nlcbp 1\nlea v\nlcpa\n" + child_code +
               "lret 1\n" + rest + "lret 0\n";
    }
};

// Runs `source` on both loops in a child process, so that a program that rewrote its
// jumps into an endless loop can be cut off. Returns the comparison, "looped" or "crashed".
std::string differential_in_child(const std::string& source) {
    int fds[2];
    if (pipe(fds) != 0) return "no pipe";
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        alarm(5);
        std::string result;
        try {
            result = differential(source, 12);
        } catch (const std::exception& e) { result = std::string("exception: ") + e.what(); }
        result += "\n";
        ssize_t ignored = write(fds[1], result.data(), result.size());
        (void)ignored;
        _exit(0);
    }
    close(fds[1]);
    std::string result;
    char buf[512];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
        result.append(buf, size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFSIGNALED(status)) return WTERMSIG(status) == SIGALRM ? "looped" : "crashed";
    if (!result.empty() && result.back() == '\n') result.pop_back();
    return result;
}

TEST(Threaded, GeneratedProgramsAgreeWithThePlainLoop) {
    int looped = 0, ended = 0;
    const int programs = 300;
    for (int seed = 1; seed <= programs; seed++) {
        std::string source = Generator(uint32_t(seed)).program();
        std::string result = differential_in_child(source);
        if (result == "looped") {
            looped++;
            continue;
        }
        ASSERT_EQ(result, "") << "seed " << seed << "\n" << source;
        ended++;
    }
    // Only a program that rewrites its own jumps can loop for ever.
    EXPECT_LT(looped, programs / 10);
    EXPECT_GT(ended, programs * 9 / 10);
}

}  // namespace
