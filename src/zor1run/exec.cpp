// The instruction loop: runs one process's slice of a frame.
//
// `ip` and `sp` live in locals inside the loop and are written back to the globals before
// anything that reads them (built-ins, plug-in functions, error reports). On GCC and Clang
// the dispatch is a computed-goto table; elsewhere a switch.
//
// Safety: the game image is outside input. Data addresses are checked against `mem`
// (error 140), pushes against the end of `pila` (fatal error 3) and pops against its start
// (error 140). Jump targets are checked where they are taken; straight-line execution that
// runs off the end of `mem` lands on the guard words past it, which decode as no-ops, and
// the no-op handler stops it there. Built with ZOR_UNCHECKED the checks compile away (only
// to measure their cost).

#include <cstring>

#include "errors.h"
#include "functions.h"
#include "inter.h"
#include "scheduler.h"
#include "turn_order.h"
#include "zordll.h"

int32_t pila[pila_max];
int ip = 0, sp = 0, id = 0, ide = 0, id2 = 0, bp = 0;

const char* opcode_name(int code) {
    static const char* const names[] = {
#define ZOR_OP_NAME(name, nops) #name,
        ZOR_OPCODES(ZOR_OP_NAME)
#undef ZOR_OP_NAME
    };
    return code >= 0 && code < num_opcodes ? names[code] : nullptr;
}

int opcode_operands(int code) {
    static const int operands[] = {
#define ZOR_OP_NOPS(name, nops) nops,
        ZOR_OPCODES(ZOR_OP_NOPS)
#undef ZOR_OP_NOPS
    };
    return code >= 0 && code < num_opcodes ? operands[code] : 0;
}

namespace {

[[noreturn, maybe_unused]] void stack_overflow() { exer(3); }

// The lowest free process slot, or a new one above id_end (fatal error 2 when it would not
// fit in mem). Used by process creation and clones.
int find_slot() {
    for (int s = id_start; s <= id_end; s += iloc_len)
        if (mem[s + _Status] == status_free) return s;
    int s = id_end + iloc_len;
    if (s > imem_max - iloc_len) exer(2);
    id_end = s;
    return s;
}

// Links `child` as the youngest child of `father`.
void link_child(int child, int father) {
    int big = local(father, _Son);
    mem[child + _BigBro] = big;
    if (big != 0) local(big, _SmallBro) = child;
    local(father, _Son) = child;
    mem[child + _Father] = father;
}

// limp: loads the plug-in named by text k (fatal error 4 when it cannot be loaded). Kept
// out of the loop so that no object with a destructor lives in the dispatch's scope.
void import_plugin(int32_t k) {
    std::string name = game_text(k);
    void* handle = nDLL < max_dlls ? ZOR_LoadDll(name.c_str()) : nullptr;
    if (!handle) exer(4);
    pe[nDLL++] = handle;
}

inline int32_t wrap_add(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
inline int32_t wrap_sub(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }
inline int32_t wrap_mul(int32_t a, int32_t b) { return int32_t(uint32_t(a) * uint32_t(b)); }
// Quotient and remainder truncated toward zero. The smallest value divided by -1 wraps to
// itself (its remainder is 0) instead of trapping.
inline int32_t quot(int32_t a, int32_t b) { return b == -1 ? wrap_sub(0, a) : a / b; }
inline int32_t rem(int32_t a, int32_t b) { return b == -1 ? 0 : a % b; }
inline int32_t shl(int32_t a, int32_t n) { return int32_t(uint32_t(a) << (n & 31)); }
inline int32_t shr(int32_t a, int32_t n) { return a >> (n & 31); }

}  // namespace

// Runs the slice of process `ide` until a frame boundary or a return unwinds to the
// scheduler's mark; then marks `ide` executed (unless FRAME(n) ended it: the scheduler
// settles the percentage) and leaves `id` = `ide`.
void run_slice() {
    int32_t* const m = mem;
    int32_t* const p = pila;
    id = ide;
    int ipl = local(id, _IP);
    int spl = pila_base;
    // A game can write its own _IP: resume only inside mem.
    if (!mem_ok(ipl)) out_of_range();
    p[spl] = 0;  // return address 0: back to the scheduler
    bool mark_executed = true;

#ifdef ZOR_UNCHECKED
#define ZCHECK(cond, fail) ((void)0)
#else
#define ZCHECK(cond, fail)                                                                         \
    do {                                                                                           \
        if (__builtin_expect(!(cond), 0)) {                                                        \
            ip = ipl;                                                                              \
            sp = spl;                                                                              \
            fail();                                                                                \
        }                                                                                          \
    } while (0)
#endif
#define SYNC() (ip = ipl, sp = spl)
#define RELOAD() (ipl = ip, spl = sp)
    // Stack effects: NEED(k) = the instruction reads k values below the top as well;
    // ROOM = it pushes one value.
#define NEED(k) ZCHECK(spl >= (k), out_of_range)
#define ROOM() ZCHECK(spl < pila_max - 1, stack_overflow)
#define ADDR(a) ZCHECK(uint32_t(a) < uint32_t(imem_max), out_of_range)
#define TARGET(k) ZCHECK(uint32_t(k) < uint32_t(imem_max), out_of_range)
#define T p[spl]
#define N p[spl - 1]
#define BINOP(expr)                                                                                \
    NEED(1);                                                                                       \
    N = (expr);                                                                                    \
    spl--;
#define COMPOUND(expr)                                                                             \
    {                                                                                              \
        NEED(1);                                                                                   \
        int32_t a = N;                                                                             \
        ADDR(a);                                                                                   \
        int32_t v = m[a], t = T;                                                                   \
        (void)t;                                                                                   \
        m[a] = (expr);                                                                             \
        turn_store(a);                                                                             \
        N = m[a];                                                                                  \
        spl--;                                                                                     \
    }

#if defined(__GNUC__)
    static const void* const labels[] = {
#define ZOR_OP_LABEL(name, nops) &&op_##name,
        ZOR_OPCODES(ZOR_OP_LABEL)
#undef ZOR_OP_LABEL
    // Codes 60..255: one-word no-ops.
#define L4 &&op_lnop, &&op_lnop, &&op_lnop, &&op_lnop,
#define L16 L4 L4 L4 L4
#define L64 L16 L16 L16 L16
            L64 L64 L64 L4  // 196 entries
#undef L64
#undef L16
#undef L4
    };
    static_assert(sizeof(labels) / sizeof(labels[0]) == 256);
#define CASE(name) op_##name:
#define NEXT() goto* labels[uint8_t(m[ipl++])]
    NEXT();
#else
#define CASE(name) case op::name:
#define NEXT() goto dispatch
dispatch:
    switch (uint8_t(m[ipl++])) {
    default:
#endif

    CASE(lnop)
    CASE(ldbg)
    // Straight-line code that ran past the end of mem is on the guard words here.
    ZCHECK(ipl <= imem_max, out_of_range);
    NEXT();
    CASE(lcar)
    ROOM();
    p[++spl] = m[ipl++];
    NEXT();
    CASE(lasi) {
        NEED(1);
        int32_t a = N;
        ADDR(a);
        m[a] = T;
        turn_store(a);
        N = T;
        spl--;
        NEXT();
    }
    CASE(lori) BINOP(N | T) NEXT();
    CASE(lxor) BINOP(N ^ T) NEXT();
    CASE(land) BINOP(N & T) NEXT();
    CASE(ligu) BINOP(N == T) NEXT();
    CASE(ldis) BINOP(N != T) NEXT();
    CASE(lmay) BINOP(N > T) NEXT();
    CASE(lmen) BINOP(N < T) NEXT();
    CASE(lmei) BINOP(N <= T) NEXT();
    CASE(lmai) BINOP(N >= T) NEXT();
    CASE(ladd) BINOP(wrap_add(N, T)) NEXT();
    CASE(lsub) BINOP(wrap_sub(N, T)) NEXT();
    CASE(lmul) BINOP(wrap_mul(N, T)) NEXT();
    CASE(ldiv) BINOP(T != 0 ? quot(N, T) : N) NEXT();
    CASE(lmod) BINOP(T > 0 ? N % T : N) NEXT();
    CASE(lneg)
    NEED(0);
    T = wrap_sub(0, T);
    NEXT();
    CASE(lptr)
    NEED(0);
    ADDR(T);
    T = m[T];
    NEXT();
    CASE(lnot)
    NEED(0);
    T = ~T;
    NEXT();
    CASE(laid)
    NEED(0);
    T = wrap_add(T, id);
    NEXT();
    CASE(lcid)
    ROOM();
    p[++spl] = id;
    NEXT();
    CASE(lrng)
    ipl++;
    NEXT();
    CASE(ljmp) {
        int32_t k = m[ipl];
        TARGET(k);
        ipl = k;
        NEXT();
    }
    CASE(ljpf) {
        NEED(0);
        if (p[spl--] & 1) {
            ipl++;
        } else {
            int32_t k = m[ipl];
            TARGET(k);
            ipl = k;
        }
        NEXT();
    }
    CASE(lfun) {
        const int32_t code = m[ipl];
        SYNC();
        function();
        RELOAD();
        turn_after_builtin(code);
    }
    NEXT();
    CASE(lcal) {
        int32_t k = m[ipl];
        TARGET(k);
        ZCHECK(spl + 2 < pila_max, stack_overflow);
        id2 = id;
        p[++spl] = id2;
        p[++spl] = ipl + 1;
        if (spl > long_pila) {
            SYNC();
            exer(3);
        }
        procesos++;
        ipl = k;
        SYNC();
        int slot = find_slot();
        ADDR(iloc);
        ZCHECK(mem_block_ok(iloc, iloc_pub_len), out_of_range);
        std::memmove(&m[slot], &m[iloc], size_t(iloc_pub_len) * sizeof(int32_t));
        m[slot + _Id] = slot;
        m[slot + _Status] = status_alive;
        link_child(slot, id2);
        turn_created(slot);
        id = slot;
        NEXT();
    }
    CASE(lasp)
    NEED(0);
    spl--;
    NEXT();
    CASE(lcbp)
    local(id, _Param) = wrap_sub(wrap_sub(spl, m[ipl++]), 1);
    NEXT();
    CASE(lcpa) {
        NEED(0);
        int32_t a = p[spl--];
        ADDR(a);
        int32_t& param = local(id, _Param);
        ZCHECK(uint32_t(param) < uint32_t(pila_max), out_of_range);
        m[a] = p[param];
        turn_store(a);
        param++;
        NEXT();
    }
    CASE(ltyp)
    local(id, _Bloque) = m[ipl++];
    inicio_privadas = m[hdr_pub_len];
    NEXT();
    CASE(lpri) {
        // Copies the words between the operand and k to the private locals.
        int32_t k = m[ipl];
        TARGET(k);
        int64_t count = int64_t(k) - ipl - 1;
        if (count > 0) {
            int64_t dst = int64_t(id) + inicio_privadas;
            ZCHECK(mem_block_ok(dst, count), out_of_range);
            std::memmove(&m[dst], &m[ipl + 1], size_t(count) * sizeof(int32_t));
            turn_stored_range(dst, count);
        }
        ipl = k;
        NEXT();
    }
    CASE(lcse) {
        NEED(1);
        if (N == T) {
            ipl++;
        } else {
            int32_t k = m[ipl];
            TARGET(k);
            ipl = k;
        }
        spl--;
        NEXT();
    }
    CASE(lcsr) {
        NEED(2);
        int32_t v = p[spl - 2];
        if (v >= N && v <= T) {
            ipl++;
        } else {
            int32_t k = m[ipl];
            TARGET(k);
            ipl = k;
        }
        spl -= 2;
        NEXT();
    }
    CASE(lshr) BINOP(shr(N, T)) NEXT();
    CASE(lshl) BINOP(shl(N, T)) NEXT();
    CASE(lipt) {
        NEED(0);
        int32_t a = T;
        ADDR(a);
        T = m[a] = wrap_add(m[a], 1);
        turn_store(a);
        NEXT();
    }
    CASE(lpti) {
        NEED(0);
        int32_t a = T;
        ADDR(a);
        T = m[a];
        m[a] = wrap_add(m[a], 1);
        turn_store(a);
        NEXT();
    }
    CASE(ldpt) {
        NEED(0);
        int32_t a = T;
        ADDR(a);
        T = m[a] = wrap_sub(m[a], 1);
        turn_store(a);
        NEXT();
    }
    CASE(lptd) {
        NEED(0);
        int32_t a = T;
        ADDR(a);
        T = m[a];
        m[a] = wrap_sub(m[a], 1);
        turn_store(a);
        NEXT();
    }
    CASE(lada) COMPOUND(wrap_add(v, t)) NEXT();
    CASE(lsua) COMPOUND(wrap_sub(v, t)) NEXT();
    CASE(lmua) COMPOUND(wrap_mul(v, t)) NEXT();
    CASE(ldia) COMPOUND(t != 0 ? quot(v, t) : v) NEXT();
    CASE(lmoa) COMPOUND(t != 0 ? rem(v, t) : v) NEXT();
    CASE(lana) COMPOUND(v & t) NEXT();
    CASE(lora) COMPOUND(v | t) NEXT();
    CASE(lxoa) COMPOUND(v ^ t) NEXT();
    CASE(lsra) COMPOUND(shr(v, t)) NEXT();
    CASE(lsla) COMPOUND(shl(v, t)) NEXT();
    CASE(lpar)
    inicio_privadas = wrap_add(m[hdr_pub_len], m[ipl++]);
    NEXT();
    CASE(lclo) {
        int32_t k = m[ipl];
        TARGET(k);
        procesos++;
        id2 = id;
        SYNC();
        ZCHECK(mem_block_ok(id2, iloc_len), out_of_range);
        int slot = find_slot();
        std::memmove(&m[slot], &m[id2], size_t(iloc_len) * sizeof(int32_t));
        m[slot + _Id] = slot;
        m[slot + _IP] = ipl + 1;
        link_child(slot, id2);
        m[slot + _SmallBro] = 0;
        m[slot + _Son] = 0;
        turn_created(slot);
        ipl = k;
        id = id2;
        NEXT();
    }
    CASE(limp)
    ip = ipl + 1;
    sp = spl;
    import_plugin(m[ipl++]);
    NEXT();
    CASE(lext) {
        int32_t k = m[ipl++];
        SYNC();
        call_extern(k);
        RELOAD();
        turn_unknown_writes();
        NEXT();
    }
    CASE(lchk) {
        NEED(0);
        int32_t t = T;
        if (t < id_init || t > id_end || m[t] != t) {
            SYNC();
            v_function = -2;
            e(141);
        }
        NEXT();
    }

    // Frame boundaries and returns. At the top of the stack: the return address, the
    // creator's identifier, then the n arguments of the call.
    {
        int32_t value;  // the call's value
        int32_t nargs;
        bool is_frame;    // FRAME: _IdScan, _BlScan and _IP are updated
        bool by_percent;  // FRAME(n)

        CASE(lfrm)
        nargs = m[ipl++];
        value = id;
        is_frame = true;
        by_percent = false;
        goto unwind;
        CASE(lfrf)
        nargs = m[ipl++];
        NEED(0);
        local(id, _Frame) = wrap_add(local(id, _Frame), p[spl--]);
        value = id;
        is_frame = true;
        by_percent = true;
        goto unwind;
        CASE(lret)
        nargs = m[ipl++];
        SYNC();
        elimina_proceso(id);
        value = id;
        is_frame = false;
        by_percent = false;
        goto unwind;
        CASE(lrtf)
        nargs = m[ipl++];
        NEED(0);
        SYNC();
        elimina_proceso(id);
        value = p[spl--];
        is_frame = false;
        by_percent = false;

    unwind : {
        if (is_frame) {
            local(id, _IdScan) = 0;
            local(id, _BlScan) = 0;
            local(id, _IP) = ipl;
        }
        int r = spl;
        int64_t base = int64_t(r) - nargs - 1;
        ZCHECK(r >= 1 && base >= 0, out_of_range);
        ZCHECK(base < pila_max, stack_overflow);
        int32_t ret = p[r];
        int32_t creator = p[r - 1];
        spl = int(base);
        p[spl] = value;
        if (ret == 0) {
            mark_executed = !by_percent;
            goto slice_end;
        }
        TARGET(ret);
        ipl = ret;
        if (by_percent) {
            int32_t& frame = local(id, _Frame);
            if (frame >= 100) {
                frame -= 100;
                local(id, _Executed) = 1;
            }
        } else {
            local(id, _Executed) = 1;
        }
        id = creator;
        NEXT();
    }
    }

#if !defined(__GNUC__)
}
#endif

slice_end : SYNC();
if (mark_executed) local(ide, _Executed) = 1;
id = ide;

#undef ZCHECK
#undef SYNC
#undef RELOAD
#undef NEED
#undef ROOM
#undef ADDR
#undef TARGET
#undef T
#undef N
#undef BINOP
#undef COMPOUND
#undef CASE
#undef NEXT
}
