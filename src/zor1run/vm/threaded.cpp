// The threaded instruction loop: runs one process's slice of a frame, like the plain loop
// in exec.cpp and with the same visible behaviour, but from a decoded form of the code.
//
// Decoded form: one slot per word of mem, holding the address of the handler that runs
// the instruction starting at that word and its operands. A slot starts out as the decode
// handler, which decodes the instruction there on first use. Frequent sequences (the
// table `ZOR_FUSED` below) decode to one fused handler that does the work of all of them;
// a jump into the middle of a sequence uses the slot of the word it lands on, so every
// address still runs exactly what the plain loop would. `ipl` is always a real mem
// address: `_IP` at a frame boundary and `ip` in an error report are the plain loop's.
//
// Safety: constant operands are proven at decode time (an address that must lie in mem, a
// jump target), so their checks leave the hot path; what cannot be proven (stack room, an
// address computed at run time) is checked on entry to the fused handler. When such a
// check fails, or a fused handler would write into decoded code, the handler runs the
// sequence's first instruction by its plain handler instead, and so on one by one: errors
// are reported by the plain handlers, at the plain loop's `ip` and `sp`.
//
// Writes into decoded code: the code lives in mem, so a game can rewrite it. Every store of
// this loop into the range of decoded words invalidates the slots whose instructions cover
// the word. Code outside the loop (built-ins, plug-in functions, the scheduler between
// slices) can store anywhere, so after every call out and at the start of every slice the
// decoded range is compared with a copy of the words it was decoded from; a word that
// changed invalidates its slots the same way.

#include <array>
#include <cstdint>
#include <cstring>

#include "errors.h"
#include "exec_helpers.h"
#include "functions.h"
#include "inter.h"
#include "loop_macros.h"
#include "rerun.h"
#include "turn_order.h"
#include "zordll.h"

#if defined(__GNUC__)

namespace {

using namespace exec_detail;

// The fused sequences, longest first where one begins another (the decoder takes the first
// that matches). Columns: name, operand roles (one letter per instruction with an operand,
// in order: `a` an address proven inside mem, `j` a jump target proven inside mem, `k` any
// constant; they become the slot's operands a, b, c), the instructions, and the effect.
// Chosen from counts of executed sequences on the example games and the bench workloads;
// the local-variable ones (addll ... inckj) from the code zorc emits for loops over locals.
// clang-format off
#define ZOR_FUSED(X)                                                                               \
    X(addg_idx, "aka", lcar, lcar, lcar, lptr, ladd, lptr, lada, lasp) /* mem[a] += mem[b + mem[c]] */ \
    X(addll, "kk", lcar, laid, lcar, laid, lptr, lada, lasp) /* L[a] += L[b] */                     \
    X(idxl, "kk", lcar, lcar, laid, lptr, ladd, lptr) /* push mem[a + L[b]] */                     \
    X(kl_ladd, "kk", lcar, lcar, laid, lptr, ladd) /* push a + L[b] */                             \
    X(inckj_ligu, "kkj", lcar, laid, lipt, lcar, ligu, ljpf) /* ++L[a]; unless L[a] == b: jump to c */ \
    X(inckj_ldis, "kkj", lcar, laid, lipt, lcar, ldis, ljpf)                                       \
    X(inckj_lmay, "kkj", lcar, laid, lipt, lcar, lmay, ljpf)                                       \
    X(inckj_lmen, "kkj", lcar, laid, lipt, lcar, lmen, ljpf)                                       \
    X(inckj_lmei, "kkj", lcar, laid, lipt, lcar, lmei, ljpf)                                       \
    X(inckj_lmai, "kkj", lcar, laid, lipt, lcar, lmai, ljpf)                                       \
    X(ll_ladd, "kk", lcar, laid, lptr, lcar, laid, lptr, ladd) /* push L[a] + L[b] */              \
    X(ll_lsub, "kk", lcar, laid, lptr, lcar, laid, lptr, lsub)                                     \
    X(ll_lmul, "kk", lcar, laid, lptr, lcar, laid, lptr, lmul)                                     \
    X(ll_land, "kk", lcar, laid, lptr, lcar, laid, lptr, land)                                     \
    X(ll_lori, "kk", lcar, laid, lptr, lcar, laid, lptr, lori)                                     \
    X(ll_lxor, "kk", lcar, laid, lptr, lcar, laid, lptr, lxor)                                     \
    X(lkj_ligu, "kkj", lcar, laid, lptr, lcar, ligu, ljpf) /* unless L[a] == b: jump to c */       \
    X(lkj_ldis, "kkj", lcar, laid, lptr, lcar, ldis, ljpf)                                         \
    X(lkj_lmay, "kkj", lcar, laid, lptr, lcar, lmay, ljpf)                                         \
    X(lkj_lmen, "kkj", lcar, laid, lptr, lcar, lmen, ljpf)                                         \
    X(lkj_lmei, "kkj", lcar, laid, lptr, lcar, lmei, ljpf)                                         \
    X(lkj_lmai, "kkj", lcar, laid, lptr, lcar, lmai, ljpf)                                         \
    X(gkj_ligu, "akj", lcar, lptr, lcar, ligu, ljpf) /* unless mem[a] == b: jump to c */           \
    X(gkj_ldis, "akj", lcar, lptr, lcar, ldis, ljpf)                                               \
    X(gkj_lmay, "akj", lcar, lptr, lcar, lmay, ljpf)                                               \
    X(gkj_lmen, "akj", lcar, lptr, lcar, lmen, ljpf)                                               \
    X(gkj_lmei, "akj", lcar, lptr, lcar, lmei, ljpf)                                               \
    X(gkj_lmai, "akj", lcar, lptr, lcar, lmai, ljpf)                                               \
    X(lk_ladd, "kk", lcar, laid, lptr, lcar, ladd) /* push L[a] + b */                             \
    X(lk_lsub, "kk", lcar, laid, lptr, lcar, lsub)                                                 \
    X(lk_lmul, "kk", lcar, laid, lptr, lcar, lmul)                                                 \
    X(lk_land, "kk", lcar, laid, lptr, lcar, land)                                                 \
    X(lk_lori, "kk", lcar, laid, lptr, lcar, lori)                                                 \
    X(lk_lxor, "kk", lcar, laid, lptr, lcar, lxor)                                                 \
    X(lk_lshl, "kk", lcar, laid, lptr, lcar, lshl)                                                 \
    X(lk_lshr, "kk", lcar, laid, lptr, lcar, lshr)                                                 \
    X(gg_ladd, "aa", lcar, lptr, lcar, lptr, ladd) /* push mem[a] + mem[b] */                      \
    X(gg_lsub, "aa", lcar, lptr, lcar, lptr, lsub)                                                 \
    X(gg_lmul, "aa", lcar, lptr, lcar, lptr, lmul)                                                 \
    X(gg_land, "aa", lcar, lptr, lcar, lptr, land)                                                 \
    X(gg_lori, "aa", lcar, lptr, lcar, lptr, lori)                                                 \
    X(gg_lxor, "aa", lcar, lptr, lcar, lptr, lxor)                                                 \
    X(addgg, "aa", lcar, lcar, lptr, lada, lasp) /* mem[a] += mem[b] */                            \
    X(idxg, "ka", lcar, lcar, lptr, ladd, lptr) /* push mem[a + mem[b]] */                         \
    X(kg_ladd, "ka", lcar, lcar, lptr, ladd) /* push a + mem[b] */                                 \
    X(incl, "k", lcar, laid, lipt, lasp) /* L[a]++ */                                              \
    X(setgk, "ak", lcar, lcar, lasi, lasp) /* mem[a] = b */                                        \
    X(kj_ligu, "kj", lcar, ligu, ljpf) /* unless T == a: pop, jump to b */                         \
    X(kj_ldis, "kj", lcar, ldis, ljpf)                                                             \
    X(kj_lmay, "kj", lcar, lmay, ljpf)                                                             \
    X(kj_lmen, "kj", lcar, lmen, ljpf)                                                             \
    X(kj_lmei, "kj", lcar, lmei, ljpf)                                                             \
    X(kj_lmai, "kj", lcar, lmai, ljpf)                                                             \
    X(ldl, "k", lcar, laid, lptr) /* push L[a] */                                                  \
    X(incg, "a", lcar, lipt, lasp) /* mem[a]++ */                                                  \
    X(lea, "k", lcar, laid) /* push id + a */                                                      \
    X(ldg, "a", lcar, lptr) /* push mem[a] */                                                      \
    X(k_ladd, "k", lcar, ladd) /* T = T + a */                                                     \
    X(k_lsub, "k", lcar, lsub)                                                                     \
    X(k_lmul, "k", lcar, lmul)                                                                     \
    X(k_land, "k", lcar, land)                                                                     \
    X(k_lori, "k", lcar, lori)                                                                     \
    X(k_lxor, "k", lcar, lxor)                                                                     \
    X(k_lshl, "k", lcar, lshl)                                                                     \
    X(k_lshr, "k", lcar, lshr)                                                                     \
    X(j_ligu, "j", ligu, ljpf) /* unless N == T: pop both, jump to a */                            \
    X(j_ldis, "j", ldis, ljpf)                                                                     \
    X(j_lmay, "j", lmay, ljpf)                                                                     \
    X(j_lmen, "j", lmen, ljpf)                                                                     \
    X(j_lmei, "j", lmei, ljpf)                                                                     \
    X(j_lmai, "j", lmai, ljpf)                                                                     \
    X(asid, "", lasi, lasp) /* mem[N] = T; pop both */                                             \
    X(adad, "", lada, lasp) /* mem[N] += T; pop both */                                            \
    X(jmp, "j", ljmp) /* jump to a */                                                              \
    X(jpf, "j", ljpf) /* pop; jump to a when even */
// clang-format on

enum FusedId : int {
#define ZOR_FUSED_ENUM(name, roles, ...) fused_##name,
    ZOR_FUSED(ZOR_FUSED_ENUM)
#undef ZOR_FUSED_ENUM
        num_fused
};

constexpr int max_sequence = 8;              // instructions in the longest fused sequence
constexpr int max_cover = 2 * max_sequence;  // words it can cover

struct FusedEntry {
    const char* name;
    const char* roles;
    int ops[max_sequence + 1];  // ends with -1
};

namespace fused_ops {
using namespace op;
constexpr FusedEntry table[] = {
#define ZOR_FUSED_ENTRY(name, roles, ...) {#name, roles, {__VA_ARGS__, -1}},
    ZOR_FUSED(ZOR_FUSED_ENTRY)
#undef ZOR_FUSED_ENTRY
};
}  // namespace fused_ops
static_assert(sizeof(fused_ops::table) / sizeof(fused_ops::table[0]) == num_fused);
static_assert(num_fused < 255);

// For each opcode, the fused sequences that begin with it, in table order, ending with
// num_fused: the decoder tries only those (most opcodes begin none).
constexpr auto fused_starts = [] {
    std::array<std::array<uint8_t, num_fused + 1>, 256> t{};
    for (auto& row : t)
        row.fill(uint8_t(num_fused));
    std::array<int, 256> n{};
    for (int f = 0; f < num_fused; f++) {
        const int first = fused_ops::table[f].ops[0];
        t[size_t(first)][size_t(n[size_t(first)]++)] = uint8_t(f);
    }
    return t;
}();

// The binary operators that fused handlers apply: N op T, as the plain handlers compute it.
template <int O> inline int32_t binop(int32_t x, int32_t y) {
    if constexpr (O == op::ladd) return wrap_add(x, y);
    if constexpr (O == op::lsub) return wrap_sub(x, y);
    if constexpr (O == op::lmul) return wrap_mul(x, y);
    if constexpr (O == op::land) return x & y;
    if constexpr (O == op::lori) return x | y;
    if constexpr (O == op::lxor) return x ^ y;
    if constexpr (O == op::lshl) return shl(x, y);
    if constexpr (O == op::lshr) return shr(x, y);
    if constexpr (O == op::ligu) return x == y;
    if constexpr (O == op::ldis) return x != y;
    if constexpr (O == op::lmay) return x > y;
    if constexpr (O == op::lmen) return x < y;
    if constexpr (O == op::lmei) return x <= y;
    if constexpr (O == op::lmai) return x >= y;
}

// A decoded instruction: its handler and operands.
struct Slot {
    const void* h;
    int32_t a, b, c;
};

constexpr int slot_count = imem_max + mem_guard;
Slot slots[slot_count];
int32_t shadow[slot_count];  // the words as they were decoded, over [dlo, dhi)
int dlo = 0, dhi = 0;        // the range of decoded words
uint32_t dspan = 0;          // dhi - dlo
const void* decode_label = nullptr;

// Forgets the decoded instructions that cover word `a` and takes the word's new value.
[[gnu::noinline]] void touch(int64_t a) {
    for (int64_t s = a - max_cover + 1; s <= a; s++)
        if (s >= 0) slots[s].h = decode_label;
    shadow[a] = mem[a];
}

inline bool decoded(int64_t a) { return uint64_t(a - dlo) < uint64_t(dspan); }

[[gnu::noinline]] void touch_range(int64_t a, int64_t n) {
    int64_t lo = a > dlo ? a : dlo, hi = a + n < dhi ? a + n : dhi;
    for (int64_t w = lo; w < hi; w++)
        touch(w);
}

// Called after code outside the loop ran: finds the decoded words it changed. Blocks of
// unchanged words are stepped over with one comparison each: the range can be large (a game
// that runs code in its data), and most of it is unchanged.
[[gnu::noinline]] void resync() {
    constexpr int block = 64;
    for (int w = dlo; w < dhi; w += block) {
        const int n = dhi - w < block ? dhi - w : block;
        if (std::memcmp(mem + w, shadow + w, size_t(n) * sizeof(int32_t)) == 0) continue;
        for (int k = w; k < w + n; k++)
            if (mem[k] != shadow[k]) touch(k);
    }
}
inline void check_code() {
    if (dspan != 0 && std::memcmp(mem + dlo, shadow + dlo, size_t(dspan) * sizeof(int32_t)) != 0)
        resync();
}

// Adds words [s, s + len) to the decoded range.
void cover(int s, int len) {
    int lo = s, hi = s + len > slot_count ? slot_count : s + len;
    if (dspan == 0) {
        dlo = lo;
        dhi = hi;
        std::memcpy(shadow + lo, mem + lo, size_t(hi - lo) * sizeof(int32_t));
    } else {
        if (lo < dlo) {
            std::memcpy(shadow + lo, mem + lo, size_t(dlo - lo) * sizeof(int32_t));
            dlo = lo;
        }
        if (hi > dhi) {
            std::memcpy(shadow + dhi, mem + dhi, size_t(hi - dhi) * sizeof(int32_t));
            dhi = hi;
        }
    }
    dspan = uint32_t(dhi - dlo);
}

struct Decoded {
    int handler;  // 0..255: the plain handler of that code; 256 + n: fused sequence n
    int32_t a, b, c;
    int len;  // words covered
};

// Decodes the instruction at `s`: the first fused sequence that matches there with every
// operand fitting its role, else the single instruction.
Decoded decode(int s) {
    int code = uint8_t(mem[s]);
    Decoded single{code, 0, 0, 0, 1 + opcode_operands(code)};
    if (s >= imem_max) return single;
    for (const uint8_t* next = fused_starts[size_t(code)].data(); *next != num_fused; next++) {
        const int f = *next;
        const FusedEntry& e = fused_ops::table[f];
        int32_t operand[3] = {0, 0, 0};
        int at = s, role = 0;
        bool match = true;
        for (int i = 0; e.ops[i] >= 0 && match; i++) {
            if (at >= imem_max || uint8_t(mem[at]) != e.ops[i]) {
                match = false;
                break;
            }
            at++;
            if (opcode_operands(e.ops[i]) == 0) continue;
            if (at >= imem_max) {
                match = false;
                break;
            }
            int32_t v = mem[at++];
            char r = e.roles[role];
            if ((r == 'a' || r == 'j') && !mem_ok(v)) match = false;
            operand[role++] = v;
        }
        if (match) return {256 + f, operand[0], operand[1], operand[2], at - s};
    }
    return single;
}

}  // namespace

void run_slice_threaded() {
    int32_t* const m = mem;
    int32_t* const p = pila;
    Slot* const sl = slots;
    const Slot* d;
    int ipl = start_slice();
    int spl = pila_base;
    bool mark_executed = true;

    static const void* const basic[] = ZOR_HANDLERS;
    static_assert(sizeof(basic) / sizeof(basic[0]) == 256);
    static const void* const fused[] = {
#define ZOR_FUSED_LABEL(name, roles, ...) &&f_##name,
        ZOR_FUSED(ZOR_FUSED_LABEL)
#undef ZOR_FUSED_LABEL
    };
    if (!decode_label) {
        decode_label = &&t_decode;
        for (Slot& s : slots)
            s.h = decode_label;
    }
    // The scheduler and the other processes' built-ins ran since this loop last looked.
    check_code();

#ifdef ZOR_UNCHECKED
#define GUARD(cond) ((void)0)
#else
    // A fused handler's check on entry: when it fails, the sequence runs one instruction
    // at a time from its first, whose plain handler expects ipl just past its opcode word.
#define GUARD(cond)                                                                                \
    do {                                                                                           \
        if (__builtin_expect(!(cond), 0)) goto* basic[uint8_t(m[ipl - 1])];                        \
    } while (0)
#endif
    // A fused handler never writes into decoded code itself: the plain handlers do it.
#define UNDECODED(a)                                                                               \
    do {                                                                                           \
        if (__builtin_expect(decoded(a), 0)) goto* basic[uint8_t(m[ipl - 1])];                     \
    } while (0)
    // A fused handler that jumps spends one unit of the jump budget; when that would end the
    // budget, the plain handlers run the sequence and spend it where they do.
#ifdef ZOR_UNCHECKED
#define SPEND() ((void)0)
#else
#define SPEND()                                                                                    \
    do {                                                                                           \
        GUARD(jump_budget > 0);                                                                    \
        jump_budget--;                                                                             \
    } while (0)
#endif
#define WROTE(a)                                                                                   \
    do {                                                                                           \
        if (__builtin_expect(decoded(a), 0)) touch(a);                                             \
    } while (0)
#define WROTE_RANGE(a, n) touch_range(a, n)
#define CALLED_OUT() check_code()
#define NEXT()                                                                                     \
    do {                                                                                           \
        d = &sl[ipl++];                                                                            \
        goto * d->h;                                                                               \
    } while (0)
    NEXT();

t_decode : {
    int s = ipl - 1;
    Decoded r = decode(s);
    Slot& slot = sl[s];
    slot.h = r.handler < 256 ? basic[r.handler] : fused[r.handler - 256];
    slot.a = r.a;
    slot.b = r.b;
    slot.c = r.c;
    cover(s, r.len);
    ipl = s;
    NEXT();
}

#include "exec_ops.h"

    // Fused handlers. On entry ipl is the address after the sequence's first word; S below
    // is spl on entry. Each leaves in pila, above the new top too, exactly what the plain
    // handlers would have left (a game can read those words back through lcpa).
    {
        // Loads of the locals L[k] = mem[id + k] check the address at run time.
#define LOCAL_ADDR(k) int64_t(uint32_t(wrap_add(k, id)))
        // push mem[a] + mem[b]: mem[a] op mem[b] in S+1, mem[b] in S+2.
#define F_GG(name, o)                                                                              \
    f_##name : {                                                                                   \
        GUARD(spl + 2 < pila_max);                                                                 \
        int32_t y = m[d->b];                                                                       \
        p[spl + 2] = y;                                                                            \
        p[spl + 1] = binop<op::o>(m[d->a], y);                                                     \
        spl++;                                                                                     \
        ipl += 6;                                                                                  \
        NEXT();                                                                                    \
    }
        F_GG(gg_ladd, ladd)
        F_GG(gg_lsub, lsub)
        F_GG(gg_lmul, lmul)
        F_GG(gg_land, land)
        F_GG(gg_lori, lori)
        F_GG(gg_lxor, lxor)
        // push L[a] op L[b].
#define F_LL(name, o)                                                                              \
    f_##name : {                                                                                   \
        int64_t a1 = LOCAL_ADDR(d->a), a2 = LOCAL_ADDR(d->b);                                      \
        GUARD(spl + 2 < pila_max && a1 < imem_max && a2 < imem_max);                               \
        int32_t y = m[a2];                                                                         \
        p[spl + 2] = y;                                                                            \
        p[spl + 1] = binop<op::o>(m[a1], y);                                                       \
        spl++;                                                                                     \
        ipl += 8;                                                                                  \
        NEXT();                                                                                    \
    }
        F_LL(ll_ladd, ladd)
        F_LL(ll_lsub, lsub)
        F_LL(ll_lmul, lmul)
        F_LL(ll_land, land)
        F_LL(ll_lori, lori)
        F_LL(ll_lxor, lxor)
        // push L[a] op b.
#define F_LK(name, o)                                                                              \
    f_##name : {                                                                                   \
        int64_t a1 = LOCAL_ADDR(d->a);                                                             \
        GUARD(spl + 2 < pila_max && a1 < imem_max);                                                \
        int32_t y = d->b;                                                                          \
        p[spl + 2] = y;                                                                            \
        p[spl + 1] = binop<op::o>(m[a1], y);                                                       \
        spl++;                                                                                     \
        ipl += 6;                                                                                  \
        NEXT();                                                                                    \
    }
        F_LK(lk_ladd, ladd)
        F_LK(lk_lsub, lsub)
        F_LK(lk_lmul, lmul)
        F_LK(lk_land, land)
        F_LK(lk_lori, lori)
        F_LK(lk_lxor, lxor)
        F_LK(lk_lshl, lshl)
        F_LK(lk_lshr, lshr)
        // unless L[a] cmp b: jump to c.
#define F_LKJ(name, o)                                                                             \
    f_##name : {                                                                                   \
        int64_t a1 = LOCAL_ADDR(d->a);                                                             \
        GUARD(spl + 2 < pila_max && a1 < imem_max);                                                \
        SPEND();                                                                                   \
        int32_t y = d->b, r = binop<op::o>(m[a1], y);                                              \
        p[spl + 2] = y;                                                                            \
        p[spl + 1] = r;                                                                            \
        ipl = r ? ipl + 8 : d->c;                                                                  \
        NEXT();                                                                                    \
    }
        F_LKJ(lkj_ligu, ligu)
        F_LKJ(lkj_ldis, ldis)
        F_LKJ(lkj_lmay, lmay)
        F_LKJ(lkj_lmen, lmen)
        F_LKJ(lkj_lmei, lmei)
        F_LKJ(lkj_lmai, lmai)
        // unless mem[a] cmp b: jump to c.
#define F_GKJ(name, o)                                                                             \
    f_##name : {                                                                                   \
        GUARD(spl + 2 < pila_max);                                                                 \
        SPEND();                                                                                   \
        int32_t y = d->b, r = binop<op::o>(m[d->a], y);                                            \
        p[spl + 2] = y;                                                                            \
        p[spl + 1] = r;                                                                            \
        ipl = r ? ipl + 7 : d->c;                                                                  \
        NEXT();                                                                                    \
    }
        F_GKJ(gkj_ligu, ligu)
        F_GKJ(gkj_ldis, ldis)
        F_GKJ(gkj_lmay, lmay)
        F_GKJ(gkj_lmen, lmen)
        F_GKJ(gkj_lmei, lmei)
        F_GKJ(gkj_lmai, lmai)
        // unless T cmp a: pop T, jump to b.
#define F_KJ(name, o)                                                                              \
    f_##name : {                                                                                   \
        GUARD(spl >= 0 && spl + 1 < pila_max);                                                     \
        SPEND();                                                                                   \
        int32_t y = d->a, r = binop<op::o>(p[spl], y);                                             \
        p[spl + 1] = y;                                                                            \
        p[spl] = r;                                                                                \
        spl--;                                                                                     \
        ipl = r ? ipl + 4 : d->b;                                                                  \
        NEXT();                                                                                    \
    }
        F_KJ(kj_ligu, ligu)
        F_KJ(kj_ldis, ldis)
        F_KJ(kj_lmay, lmay)
        F_KJ(kj_lmen, lmen)
        F_KJ(kj_lmei, lmei)
        F_KJ(kj_lmai, lmai)
        // unless N cmp T: pop both, jump to a.
#define F_J(name, o)                                                                               \
    f_##name : {                                                                                   \
        GUARD(spl >= 1);                                                                           \
        SPEND();                                                                                   \
        int32_t r = binop<op::o>(p[spl - 1], p[spl]);                                              \
        p[spl - 1] = r;                                                                            \
        spl -= 2;                                                                                  \
        ipl = r ? ipl + 2 : d->a;                                                                  \
        NEXT();                                                                                    \
    }
        F_J(j_ligu, ligu)
        F_J(j_ldis, ldis)
        F_J(j_lmay, lmay)
        F_J(j_lmen, lmen)
        F_J(j_lmei, lmei)
        F_J(j_lmai, lmai)
        // T = T op a.
#define F_K(name, o)                                                                               \
    f_##name : {                                                                                   \
        GUARD(spl >= 0 && spl + 1 < pila_max);                                                     \
        int32_t y = d->a;                                                                          \
        p[spl + 1] = y;                                                                            \
        p[spl] = binop<op::o>(p[spl], y);                                                          \
        ipl += 2;                                                                                  \
        NEXT();                                                                                    \
    }
        F_K(k_ladd, ladd)
        F_K(k_lsub, lsub)
        F_K(k_lmul, lmul)
        F_K(k_land, land)
        F_K(k_lori, lori)
        F_K(k_lxor, lxor)
        F_K(k_lshl, lshl)
        F_K(k_lshr, lshr)

    f_addg_idx : {
        // lcar a; lcar b; lcar c; lptr; ladd; lptr; lada; lasp
        GUARD(spl + 3 < pila_max);
        int32_t index = m[d->c];
        int64_t x = int64_t(uint32_t(wrap_add(d->b, index)));
        GUARD(x < imem_max);
        int32_t a = d->a;
        UNDECODED(a);
        int32_t t = m[x];
        p[spl + 3] = index;
        p[spl + 2] = t;
        p[spl + 1] = m[a] = wrap_add(m[a], t);
        turn_store(a);
        ipl += 10;
        NEXT();
    }
    f_addll : {
        // lcar a; laid; lcar b; laid; lptr; lada; lasp
        int64_t a1 = LOCAL_ADDR(d->a), a2 = LOCAL_ADDR(d->b);
        GUARD(spl + 2 < pila_max && a1 < imem_max && a2 < imem_max);
        UNDECODED(a1);
        int32_t t = m[a2];
        p[spl + 2] = t;
        p[spl + 1] = m[a1] = wrap_add(m[a1], t);
        turn_store(int32_t(a1));
        ipl += 8;
        NEXT();
    }
    f_idxl : {
        // lcar a; lcar b; laid; lptr; ladd; lptr
        int64_t a2 = LOCAL_ADDR(d->b);
        GUARD(spl + 2 < pila_max && a2 < imem_max);
        int32_t index = m[a2];
        int64_t x = int64_t(uint32_t(wrap_add(d->a, index)));
        GUARD(x < imem_max);
        p[spl + 2] = index;
        p[++spl] = m[x];
        ipl += 7;
        NEXT();
    }
    f_kl_ladd : {
        // lcar a; lcar b; laid; lptr; ladd
        int64_t a2 = LOCAL_ADDR(d->b);
        GUARD(spl + 2 < pila_max && a2 < imem_max);
        int32_t index = m[a2];
        p[spl + 2] = index;
        p[++spl] = wrap_add(d->a, index);
        ipl += 6;
        NEXT();
    }
    // lcar a; laid; lipt; lcar b; cmp; ljpf c: the step and test of a counting loop.
#define F_INCKJ(name, o)                                                                           \
    f_##name : {                                                                                   \
        int64_t a1 = LOCAL_ADDR(d->a);                                                             \
        GUARD(spl + 2 < pila_max && a1 < imem_max);                                                \
        UNDECODED(a1);                                                                             \
        SPEND();                                                                                   \
        int32_t v = m[a1] = wrap_add(m[a1], 1);                                                    \
        turn_store(int32_t(a1));                                                                   \
        int32_t y = d->b, r = binop<op::o>(v, y);                                                  \
        p[spl + 2] = y;                                                                            \
        p[spl + 1] = r;                                                                            \
        ipl = r ? ipl + 8 : d->c;                                                                  \
        NEXT();                                                                                    \
    }
        F_INCKJ(inckj_ligu, ligu)
        F_INCKJ(inckj_ldis, ldis)
        F_INCKJ(inckj_lmay, lmay)
        F_INCKJ(inckj_lmen, lmen)
        F_INCKJ(inckj_lmei, lmei)
        F_INCKJ(inckj_lmai, lmai)
    f_addgg : {
        // lcar a; lcar b; lptr; lada; lasp
        GUARD(spl + 2 < pila_max);
        int32_t a = d->a;
        UNDECODED(a);
        int32_t t = m[d->b];
        p[spl + 2] = t;
        p[spl + 1] = m[a] = wrap_add(m[a], t);
        turn_store(a);
        ipl += 6;
        NEXT();
    }
    f_idxg : {
        // lcar a; lcar b; lptr; ladd; lptr
        GUARD(spl + 2 < pila_max);
        int32_t index = m[d->b];
        int64_t x = int64_t(uint32_t(wrap_add(d->a, index)));
        GUARD(x < imem_max);
        p[spl + 2] = index;
        p[++spl] = m[x];
        ipl += 6;
        NEXT();
    }
    f_kg_ladd : {
        // lcar a; lcar b; lptr; ladd
        GUARD(spl + 2 < pila_max);
        int32_t index = m[d->b];
        p[spl + 2] = index;
        p[++spl] = wrap_add(d->a, index);
        ipl += 5;
        NEXT();
    }
    f_incl : {
        // lcar a; laid; lipt; lasp
        int64_t a = LOCAL_ADDR(d->a);
        GUARD(spl + 1 < pila_max && a < imem_max);
        UNDECODED(a);
        p[spl + 1] = m[a] = wrap_add(m[a], 1);
        turn_store(int32_t(a));
        ipl += 4;
        NEXT();
    }
    f_setgk : {
        // lcar a; lcar b; lasi; lasp
        GUARD(spl + 2 < pila_max);
        int32_t a = d->a;
        UNDECODED(a);
        p[spl + 1] = p[spl + 2] = m[a] = d->b;
        turn_store(a);
        ipl += 5;
        NEXT();
    }
    f_ldl : {
        // lcar a; laid; lptr
        int64_t a = LOCAL_ADDR(d->a);
        GUARD(spl + 1 < pila_max && a < imem_max);
        p[++spl] = m[a];
        ipl += 3;
        NEXT();
    }
    f_incg : {
        // lcar a; lipt; lasp
        GUARD(spl + 1 < pila_max);
        int32_t a = d->a;
        UNDECODED(a);
        p[spl + 1] = m[a] = wrap_add(m[a], 1);
        turn_store(a);
        ipl += 3;
        NEXT();
    }
    f_lea : {
        // lcar a; laid
        GUARD(spl + 1 < pila_max);
        p[++spl] = wrap_add(d->a, id);
        ipl += 2;
        NEXT();
    }
    f_ldg : {
        // lcar a; lptr
        GUARD(spl + 1 < pila_max);
        p[++spl] = m[d->a];
        ipl += 2;
        NEXT();
    }
    f_asid : {
        // lasi; lasp
        GUARD(spl >= 1);
        int32_t a = p[spl - 1];
        GUARD(uint32_t(a) < uint32_t(imem_max));
        UNDECODED(a);
        p[spl - 1] = m[a] = p[spl];
        turn_store(a);
        spl -= 2;
        ipl += 1;
        NEXT();
    }
    f_adad : {
        // lada; lasp
        GUARD(spl >= 1);
        int32_t a = p[spl - 1];
        GUARD(uint32_t(a) < uint32_t(imem_max));
        UNDECODED(a);
        p[spl - 1] = m[a] = wrap_add(m[a], p[spl]);
        turn_store(a);
        spl -= 2;
        ipl += 1;
        NEXT();
    }
    f_jmp:
        SPEND();
        ipl = d->a;
        NEXT();
    f_jpf:
        GUARD(spl >= 0);
        SPEND();
        ipl = p[spl--] & 1 ? ipl + 1 : d->a;
        NEXT();
    }

slice_end:
    end_slice(ipl, spl, mark_executed);

#undef GUARD
#undef UNDECODED
#undef WROTE
#undef WROTE_RANGE
#undef CALLED_OUT
#undef NEXT
#undef LOCAL_ADDR
#undef F_GG
#undef F_LL
#undef F_LK
#undef F_LKJ
#undef F_GKJ
#undef F_KJ
#undef F_J
#undef F_K
#undef F_INCKJ
}

#endif  // without computed goto there is no threaded loop: run_slice runs the plain one
