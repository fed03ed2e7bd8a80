// The handlers of the 60 instructions, written once and included into both instruction
// loops (the plain loop in exec.cpp and the threaded one in threaded.cpp). No include
// guard: this is a piece of a function body.
//
// loop_macros.h gives CASE(name) (the handler's label), ZCHECK(cond, fail), SYNC() and
// RELOAD(); the including loop defines NEXT() (dispatch of the instruction at ipl) and the
// write notes WROTE(addr), WROTE_RANGE(addr, len) (mem words this handler changed) and
// CALLED_OUT() (code outside the loop ran and may have changed any word); its locals are m,
// p, ipl, spl and mark_executed, and it places the label slice_end after this piece.
// On entry to a handler ipl is the address after the opcode word.
// (Not clang-formatted: outside a function the formatter takes `N & T` for a declaration.)
// clang-format off

// Every jump (ljmp, ljpf, the case tests lcse and lcsr, lpri, which jumps past its data,
// and the process creations lcal and lclo, which jump to the new code) spends one unit of
// the jump budget (see rerun.h); a fused handler that jumps spends it too.
#ifdef ZOR_UNCHECKED
#define BUDGET() ((void)0)
#else
#define BUDGET()                                                                                   \
    do {                                                                                           \
        if (__builtin_expect(--jump_budget < 0, 0)) {                                              \
            SYNC();                                                                                \
            budget_spent();                                                                        \
        }                                                                                          \
    } while (0)
#endif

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
// ++ and -- through the address on top: the word changes by one and the top becomes its
// new value, or its old one for the postfix forms.
#define STEP(op, postfix)                                                                          \
    {                                                                                              \
        NEED(0);                                                                                   \
        int32_t a = T;                                                                             \
        ADDR(a);                                                                                   \
        const int32_t old = m[a];                                                                  \
        m[a] = op(old, 1);                                                                         \
        T = (postfix) ? old : m[a];                                                                \
        turn_store(a);                                                                             \
        WROTE(a);                                                                                  \
    }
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
        WROTE(a);                                                                                  \
    }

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
    WROTE(a);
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
    BUDGET();
    int32_t k = m[ipl];
    TARGET(k);
    ipl = k;
    NEXT();
}
CASE(ljpf) {
    BUDGET();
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
    CALLED_OUT();
}
NEXT();
CASE(lcal) {
    BUDGET();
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
    int big = link_child(slot, id2);
    turn_created(slot);
    WROTE_RANGE(slot, iloc_pub_len);
    WROTE(id2 + _Son);
    if (big != 0) WROTE(big + _SmallBro);
    id = slot;
    NEXT();
}
CASE(lasp)
NEED(0);
spl--;
NEXT();
CASE(lcbp)
local(id, _Param) = wrap_sub(wrap_sub(spl, m[ipl++]), 1);
WROTE(id + _Param);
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
    WROTE(a);
    WROTE(id + _Param);
    NEXT();
}
CASE(ltyp)
local(id, _Bloque) = m[ipl++];
inicio_privadas = m[hdr_pub_len];
WROTE(id + _Bloque);
NEXT();
CASE(lpri) {
    BUDGET();
    // Copies the words between the operand and k to the private locals.
    int32_t k = m[ipl];
    TARGET(k);
    int64_t count = int64_t(k) - ipl - 1;
    if (count > 0) {
        int64_t dst = int64_t(id) + inicio_privadas;
        ZCHECK(mem_block_ok(dst, count), out_of_range);
        std::memmove(&m[dst], &m[ipl + 1], size_t(count) * sizeof(int32_t));
        turn_stored_range(dst, count);
        WROTE_RANGE(dst, count);
    }
    ipl = k;
    NEXT();
}
CASE(lcse) {
    BUDGET();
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
    BUDGET();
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
CASE(lipt) STEP(wrap_add, false) NEXT();
CASE(lpti) STEP(wrap_add, true) NEXT();
CASE(ldpt) STEP(wrap_sub, false) NEXT();
CASE(lptd) STEP(wrap_sub, true) NEXT();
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
    BUDGET();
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
    int big = link_child(slot, id2);
    m[slot + _SmallBro] = 0;
    m[slot + _Son] = 0;
    turn_created(slot);
    WROTE_RANGE(slot, iloc_len);
    WROTE(id2 + _Son);
    if (big != 0) WROTE(big + _SmallBro);
    ipl = k;
    id = id2;
    NEXT();
}
CASE(limp)
ip = ipl + 1;
sp = spl;
import_plugin(m[ipl++]);
CALLED_OUT();
NEXT();
CASE(lext) {
    int32_t k = m[ipl++];
    SYNC();
    call_extern(k);
    RELOAD();
    turn_unknown_writes();
    CALLED_OUT();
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
    WROTE(id + _Frame);
    value = id;
    is_frame = true;
    by_percent = true;
    goto unwind;
    CASE(lret)
    nargs = m[ipl++];
    SYNC();
    elimina_proceso(id);
    CALLED_OUT();
    value = id;
    is_frame = false;
    by_percent = false;
    goto unwind;
    CASE(lrtf)
    nargs = m[ipl++];
    NEED(0);
    SYNC();
    elimina_proceso(id);
    CALLED_OUT();
    value = p[spl--];
    is_frame = false;
    by_percent = false;

unwind : {
    if (is_frame) {
        local(id, _IdScan) = 0;
        local(id, _BlScan) = 0;
        local(id, _IP) = ipl;
        WROTE_RANGE(id, num_predefined_locals);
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
    WROTE_RANGE(id, num_predefined_locals);
    id = creator;
    NEXT();
}
}

#undef NEED
#undef ROOM
#undef ADDR
#undef TARGET
#undef T
#undef N
#undef BINOP
#undef STEP
#undef COMPOUND
// clang-format on
