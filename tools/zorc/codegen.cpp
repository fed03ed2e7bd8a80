// The code generator: declares every top-level name, lays out the globals, the locals and
// each process type's privates, and walks the syntax tree emitting the instructions of the
// run-time's stack machine; then assembles the image and the debug map.
//
// Code shape, chosen for the threaded interpreter's fused handlers (ZOR_FUSED):
//  - a local is `lcar I, laid, lptr`; a global `lcar A, lptr`; a constant is folded to one
//    `lcar`; a condition is the comparison followed by `ljpf`;
//  - loops test at the bottom (one jump per turn); jumps to jumps are threaded at the end.
// The conditional jump tests bit 0 only, so a condition whose value is not already 0 or 1
// is compared with 0 first.
#include <algorithm>
#include <optional>
#include <unordered_map>

#include "ast.h"
#include "inter.h"
#include "names.h"

namespace zorc {
namespace {

// One entry of the name tables. `kind` decides which fields count: `value` is a constant's value,
// a global's address, a local's block index, a built-in or plug-in number, or, for a process, the
// number of its label; `len` is in words; `cdecl` lets a constant be computed on first use.
struct Symbol {
    Sym kind = Sym::constant;
    int32_t value = 0;  // constant; global address; local index; built-in, plug-in number
    int32_t len = 1;
    bool is_array = false;
    bool predefined = false;
    const Record* rec = nullptr;
    int nargs = 0;
    ProcDecl* proc = nullptr;
    ConstDecl* cdecl = nullptr;
    Pos pos;
};

// abs: `v` is an absolute word address; local: `v` is a block index that laid turns into an
// address; dynamic: emitted code has already left the address on the stack; none: no place.
enum class PK { none, abs, local, dynamic };
struct Place {
    PK k = PK::none;
    int32_t v = 0;
    const Symbol* sym = nullptr;  // the variable, when the place is a whole variable
};
enum class Use { read, write, address };

// The labels that break and continue jump to; the innermost loop is at the back of loops_ while
// its body is generated.
struct Loop {
    int brk, cont;
};

// Globals start at end_globals and the code follows them, so the code's first word is code_origin
// plus the globals' total length.
constexpr int32_t code_origin = end_globals;

// Relies on eq, ne, lt, gt, le and ge being consecutive in T.
bool is_compare(T k) { return k >= T::eq && k <= T::ge; }

// With `negate` it gives the instruction of the opposite test: lt negated is the same instruction
// as ge (op::lmai). branch uses this so that ljpf, which jumps on false, can also jump when a
// comparison is true.
int compare_op(T k, bool negate) {
    switch (k) {
    case T::eq: return negate ? op::ldis : op::ligu;
    case T::ne: return negate ? op::ligu : op::ldis;
    case T::lt: return negate ? op::lmai : op::lmen;
    case T::gt: return negate ? op::lmei : op::lmay;
    case T::le: return negate ? op::lmay : op::lmei;
    case T::ge: return negate ? op::lmen : op::lmai;
    default: return op::lnop;
    }
}

// Comparison tokens fall through to compare_op; a token that is neither arithmetic nor a
// comparison yields lnop.
int binary_op(T k) {
    switch (k) {
    case T::plus: return op::ladd;
    case T::minus: return op::lsub;
    case T::star: return op::lmul;
    case T::slash: return op::ldiv;
    case T::percent: return op::lmod;
    case T::shl: return op::lshl;
    case T::shr: return op::lshr;
    case T::amp: return op::land;
    case T::pipe: return op::lori;
    case T::caret: return op::lxor;
    default: return compare_op(k, false);
    }
}

// %= has no entry here: gen_mod_assign handles it because its instruction gives the remainder for
// negative operands too.
int compound_op(T k) {
    switch (k) {
    case T::add_assign: return op::lada;
    case T::sub_assign: return op::lsua;
    case T::mul_assign: return op::lmua;
    case T::div_assign: return op::ldia;
    case T::and_assign: return op::lana;
    case T::or_assign: return op::lora;
    case T::xor_assign: return op::lxoa;
    case T::shl_assign: return op::lsla;
    case T::shr_assign: return op::lsra;
    default: return op::lnop;
    }
}

// The language's arithmetic, as the instructions compute it.
int32_t wrap(int64_t v) { return int32_t(uint32_t(uint64_t(v))); }
// Folds with the same rules the header comment ties to the instructions: x / 0 gives x, x / -1 is
// a wrapped negation (so INT_MIN / -1 gives INT_MIN without overflow), x % y gives x unless y > 0,
// and shift counts are masked to 0..31, so 1 << 33 gives 2.
int32_t apply(T k, int32_t x, int32_t y) {
    switch (k) {
    case T::plus: return wrap(int64_t(x) + y);
    case T::minus: return wrap(int64_t(x) - y);
    case T::star: return wrap(int64_t(x) * y);
    case T::slash: return y == 0 ? x : y == -1 ? wrap(-int64_t(x)) : x / y;
    case T::percent: return y > 0 ? x % y : x;
    case T::shl: return int32_t(uint32_t(x) << (y & 31));
    case T::shr: return x >> (y & 31);
    case T::amp: return x & y;
    case T::pipe: return x | y;
    case T::caret: return x ^ y;
    case T::eq: return x == y;
    case T::ne: return x != y;
    case T::lt: return x < y;
    case T::gt: return x > y;
    case T::le: return x <= y;
    case T::ge: return x >= y;
    default: return 0;
    }
}

// Generates one program: run fills names_ and the layout, then gen_process emits each body into
// code_, whose index 0 is address code_start_; jump operands hold label numbers until
// resolve_labels, and assemble builds the image and debug map.
class Gen {
  public:
    Gen(Context& cx, Program& prog) : cx_(cx), prog_(prog) {}

    // The predefined names go in first so that declare reports a program name that clashes with
    // one; labels are resolved and the image assembled only when no error was reported.
    void run(Output& out) {
        for (const PredefinedName& n : predefined_names()) {
            Symbol s;
            s.kind = n.kind;
            s.value = n.value;
            s.len = n.len;
            s.is_array = n.is_array;
            s.rec = n.rec;
            s.nargs = n.nargs;
            s.predefined = true;
            names_.emplace(n.name, s);
        }
        declare_all();
        // Room for the code and the line records as a guess from the source's size (memory
        // reserved and not used is never touched).
        size_t source = 0;
        for (const SourceFile& f : cx_.files)
            source += f.text.size();
        // Reserved capacity is capped at imem_max words even for very large sources.
        code_.reserve(std::min<size_t>(source, imem_max));
        lines_.reserve(source / 16);
        ProcDecl* main = nullptr;
        // A function named main is also a process symbol, so it is found here and rejected by the
        // is_function test below.
        if (auto it = names_.find("main"); it != names_.end() && it->second.kind == Sym::process)
            main = it->second.proc;
        if (!main) {
            cx_.error(Pos{0, 1, 1}, "the program has no 'process main()'");
        } else if (main->is_function) {
            cx_.error(main->pos, "'main' must be a process, not a function");
        } else if (!main->params.empty()) {
            cx_.error(main->params[0].pos, "process main() takes no parameters");
        }
        // One body at a time: parsed, compiled, and its tree dropped.
        for (ProcDecl& p : prog_.procs) {
            // Every body is generated even after errors, so each body's errors are reported;
            // gen_process returns at once when parse_body left the body null.
            parse_body(cx_, prog_, &p);
            gen_process(&p, &p == main);
            // The body pointer is cleared before the arena that holds the tree is emptied, so no
            // ProcDecl keeps a pointer into freed nodes.
            p.body = nullptr;
            prog_.body.clear();
        }
        // On any error `out` is left untouched: no labels are resolved and no image is built.
        if (cx_.failed()) return;
        resolve_labels();
        assemble(out, main);
    }

  private:
    // --- names --------------------------------------------------------------------------
    const Symbol* lookup(std::string_view name) {
        // A private of the process being generated hides a top-level name of the same spelling;
        // privs_ is cleared for every process.
        if (auto it = privs_.find(name); it != privs_.end()) return &it->second;
        if (auto it = names_.find(name); it != names_.end()) return &it->second;
        return nullptr;
    }

    std::string where(Pos p) const {
        return cx_.files[size_t(p.file)].path + ":" + std::to_string(p.line) + ":" +
               std::to_string(p.col);
    }

    // Adds a top-level name; false (after an error) when it is taken.
    bool declare(std::string_view name, Pos pos, Symbol s) {
        // The first declaration of a name stays; a later one only reports, naming the earlier
        // position or saying that the name is predefined.
        auto it = names_.find(name);
        if (it != names_.end()) {
            if (it->second.predefined)
                cx_.error(pos, "'" + std::string(name) + "' is a predefined name");
            else
                cx_.error(pos, "'" + std::string(name) + "' is already declared at " +
                                   where(it->second.pos));
            return false;
        }
        s.pos = pos;
        names_.emplace(name, s);
        return true;
    }

    // A scalar takes 1 word; an array without a length takes the count of its braced values ({1,
    // 2, 3} gives 3); an explicit length must be a constant in 1..imem_max. Every error returns 1
    // so that layout can go on.
    int32_t length_of(VarDecl* v) {
        if (!v->is_array) {
            if (v->braces)
                cx_.error(v->pos, "'" + std::string(v->name) +
                                      "' is not an array: "
                                      "give one value without braces");
            return 1;
        }
        if (!v->len) {
            if (v->init.empty() || !v->braces) {
                cx_.error(v->pos, "the array '" + std::string(v->name) + "' needs a length");
                return 1;
            }
            return int32_t(v->init.size());
        }
        auto n = eval(v->len, true);
        if (!n) return 1;
        if (*n < 1 || *n > imem_max) {
            cx_.error(v->len->pos, "bad array length " + std::to_string(*n));
            return 1;
        }
        // Excess values are reported at the first value that does not fit: with length 2 and three
        // values, at the third.
        if (v->init.size() > size_t(*n))
            cx_.error(v->init[size_t(*n)]->pos, "too many values for '" + std::string(v->name) +
                                                    "' (" + std::to_string(*n) + " words)");
        else if (!v->init.empty() && !v->braces)
            cx_.error(v->init[0]->pos, "the values of an array go in braces: { ... }");
        return *n;
    }

    // Two phases: every name is declared before any length is computed, so a length or constant
    // may use a name declared later in the source.
    void declare_all() {
        // First every name, so that any declaration may use a name declared after it.
        int types = 0, plugins = 0;
        for (const TopDecl& d : prog_.top) {
            Symbol s;
            switch (d.kind) {
            case TopDecl::constant: {
                auto* c = static_cast<ConstDecl*>(d.decl);
                s.kind = Sym::constant;
                s.cdecl = c;
                declare(c->name, c->pos, s);
                break;
            }
            case TopDecl::global:
            case TopDecl::local: {
                auto* v = static_cast<VarDecl*>(d.decl);
                s.kind = d.kind == TopDecl::global ? Sym::global : Sym::local;
                s.is_array = v->is_array;
                if (declare(v->name, v->pos, s))
                    (d.kind == TopDecl::global ? global_decls_ : local_decls_).push_back(v);
                break;
            }
            case TopDecl::process: {
                auto* p = static_cast<ProcDecl*>(d.decl);
                // Type codes count 1, 2, ... over processes and functions in declaration order,
                // and the number is taken before declare checks the name.
                p->type = ++types;
                s.kind = Sym::process;
                s.proc = p;
                // A process symbol's value is a label number; gen_process binds it to the first
                // word of that process's code.
                s.value = new_label();
                s.nargs = int(p->params.size());
                declare(p->name, p->pos, s);
                break;
            }
            case TopDecl::import: {
                auto* im = static_cast<ImportDecl*>(d.decl);
                for (const ImportFunc& f : im->funcs) {
                    s.kind = Sym::plugin;
                    // Plug-in numbers run 0, 1, ... across every import declaration in order.
                    s.value = plugins++;
                    s.nargs = f.nargs;
                    declare(f.name, f.pos, s);
                }
                break;
            }
            }
        }
        // Then the variables' lengths and places, in order of declaration.
        int64_t globals = 0, publics = 0;
        // Pass 0 places globals from code_origin and pass 1 places public locals after the
        // predefined locals: globals a[3] then b put a at code_origin and b at code_origin + 3.
        for (int pass = 0; pass < 2; pass++) {
            for (VarDecl* v : pass == 0 ? global_decls_ : local_decls_) {
                Symbol& s = names_.at(v->name);
                int64_t& used = pass == 0 ? globals : publics;
                s.len = length_of(v);
                s.value = int32_t(pass == 0 ? code_origin + used : num_predefined_locals + used);
                used += s.len;
                // Globals and public locals share one memory limit; after the error both counters
                // restart from 0 so that layout can continue.
                if (globals + publics > imem_max) {
                    cx_.error(v->pos, "the program's variables do not fit in memory");
                    globals = publics = 0;
                }
            }
        }
        globals_len_ = int32_t(globals);
        publics_len_ = int32_t(publics);
        code_start_ = code_origin + globals_len_;
        // Every constant is computed, used or not, so that its errors are reported.
        for (ConstDecl& c : prog_.consts) {
            Symbol s;
            s.cdecl = &c;
            // The Symbol is only a carrier for cdecl; constant_value records the result in the
            // ConstDecl itself.
            constant_value(s);
        }
    }

    // --- constant expressions -----------------------------------------------------------
    // The value of a constant expression; nullopt when it is not one (with an error at the
    // part that is not constant when `report`).
    std::optional<int32_t> eval(Expr* e, bool report) {
        // A quiet call reuses an earlier result; a reporting call always re-evaluates so that its
        // errors are produced.
        if (!report && e->folded) {
            if (e->folded == 1) return e->value;
            return std::nullopt;
        }
        std::optional<int32_t> v = eval_inner(e, report);
        // Quiet calls cache both outcomes, while reporting calls cache only a success, so a later
        // quiet call after a failed report still runs eval_inner.
        if (!report || v) {
            e->folded = v ? 1 : 2;
            if (v) e->value = *v;
        }
        return v;
    }

    std::optional<int32_t> eval_inner(Expr* e, bool report) {
        auto not_constant = [&](Pos at, const std::string& why) -> std::optional<int32_t> {
            if (report) cx_.error(at, why);
            return std::nullopt;
        };
        switch (e->kind) {
        case E::num: return e->value;
        case E::name: {
            const Symbol* s = lookup(e->name);
            if (!s) return not_constant(e->pos, "undeclared name '" + std::string(e->name) + "'");
            if (s->kind != Sym::constant || e->name == "sizeof")
                return not_constant(e->pos,
                                    "'" + std::string(e->name) +
                                        "' is not a constant; a constant expression is needed");
            return constant_value(*s);
        }
        case E::unary: {
            auto a = eval(e->a, report);
            if (!a) return std::nullopt;
            if (e->op == T::minus) return wrap(-int64_t(*a));
            if (e->op == T::tilde) return ~*a;
            // The remaining unary operator is '!': 1 when the operand is 0, else 0.
            return *a == 0;
        }
        case E::binary: {
            auto a = eval(e->a, report);
            auto b = eval(e->b, report);
            if (!a || !b) return std::nullopt;
            return apply(e->op, *a, *b);
        }
        case E::andand:
        case E::oror: {
            auto a = eval(e->a, report);
            if (!a) return std::nullopt;
            // Short circuit: when `a` decides the result, `b` is never evaluated, so 0 && f()
            // folds to 0 even though f() is not constant.
            if (e->kind == E::andand && *a == 0) return 0;
            if (e->kind == E::oror && *a != 0) return 1;
            auto b = eval(e->b, report);
            if (!b) return std::nullopt;
            return *b != 0;
        }
        case E::cond: {
            auto a = eval(e->a, report);
            if (!a) return std::nullopt;
            // Only the chosen branch is evaluated, so the other may be non-constant.
            return eval(*a ? e->b : e->c, report);
        }
        case E::size_of: return size_of(e);
        case E::type_of: {
            const Symbol* s = lookup(e->name);
            if (!s || s->kind != Sym::process) {
                cx_.error(e->pos, s ? "'" + std::string(e->name) + "' is not a process type"
                                    : "undeclared name '" + std::string(e->name) + "'");
                // After reporting, the node is cached as the constant 0, so later quiet
                // evaluations and gen use 0 without reporting the same error again.
                e->folded = 1;
                e->value = 0;
                return 0;
            }
            return s->proc->type;
        }
        case E::addr: {
            Place p;
            // &x is constant only for an absolute place: a global, a global array element at a
            // constant index, or a record field with a constant index.
            if (place_of(e->a, p, Use::address, false) && p.k == PK::abs) return p.v;
            return not_constant(e->pos, "a constant expression is needed here");
        }
        default: return not_constant(e->pos, "a constant expression is needed here");
        }
    }

    int32_t constant_value(const Symbol& s) {
        ConstDecl* c = s.cdecl;
        if (!c) return s.value;
        // State 1 means this constant is being computed, so meeting it again is a cycle: for const
        // a = b and const b = a, the error is reported at a and both end up 0.
        if (c->state == 1) {
            cx_.error(c->pos, "the constant '" + std::string(c->name) + "' depends on itself");
            c->state = 2;
        }
        if (c->state == 0) {
            c->state = 1;
            c->value = c->e ? eval(c->e, true).value_or(0) : 0;  // no expression: a syntax error
            c->state = 2;
        }
        return c->value;
    }

    // sizeof(v): the words of a variable (an array's length, 1 for a single word).
    std::optional<int32_t> size_of(Expr* e) {
        Expr* a = e->a;
        const Symbol* s = nullptr;
        if (a->kind == E::name) {
            s = lookup(a->name);
            if (!s) {
                cx_.error(a->pos, "undeclared name '" + std::string(a->name) + "'");
                return 0;
            }
        } else if (a->kind == E::member) {
            // p.NAME gives the length of the public or predefined local NAME; when it is no such
            // local but is a record field, the size is 1.
            s = member_local(a, false);
            if (!s) {
                Place p;
                if (place_of(a, p, Use::read, false)) return 1;  // a record's field
                cx_.error(a->pos, "sizeof needs a variable");
                return 0;
            }
        } else {
            cx_.error(a->pos, "sizeof needs a variable");
            return 0;
        }
        switch (s->kind) {
        case Sym::global:
        case Sym::local:
        case Sym::priv: return s->len;
        // A record array gives its element count, not its words; a single record (count 0) gives
        // 1.
        case Sym::record: return s->rec->count ? s->rec->count : 1;
        default:
            cx_.error(a->pos, "sizeof needs a variable; '" + std::string(a->name) + "' is not one");
            return 0;
        }
    }

    // --- code ---------------------------------------------------------------------------
    int32_t here() const { return code_start_ + int32_t(code_.size()); }
    void emit(int opcode) {
        code_.push_back(opcode);
        dead_ = false;
    }
    void emit(int opcode, int32_t operand) {
        code_.push_back(opcode);
        code_.push_back(operand);
        // dead_ marks code that cannot fall through, so callers can leave out a jump that would
        // never run.
        dead_ = opcode == op::ljmp || opcode == op::lret || opcode == op::lrtf;
    }
    // Labels: a jump's operand holds its label's number until resolve_labels puts the
    // label's address there.
    int new_label() {
        // -1 until bind gives the label an address.
        label_addr_.push_back(-1);
        label_used_.push_back(false);
        return int(label_addr_.size()) - 1;
    }
    void bind(int l) {
        label_addr_[size_t(l)] = here();
        // Binding a label that a jump uses makes the code after it reachable again; an unused
        // label leaves dead_ as it is.
        if (label_used_[size_t(l)]) dead_ = false;
    }
    void jump(int opcode, int l) {
        code_.push_back(opcode);
        label_used_[size_t(l)] = true;
        // The operand's index in code_ is recorded, and the label number stored in the operand is
        // replaced by an address in resolve_labels.
        jumps_.push_back(code_.size());
        code_.push_back(l);
        dead_ = opcode == op::ljmp;
    }
    void push(int32_t k) { emit(op::lcar, k); }

    void mark(Pos p) {
        // Each record maps a code address to a source position. A position equal to the last one
        // adds nothing, and a new position at the same address replaces the last, since no code
        // was emitted for it.
        DebugMap::Line l{here(), p.file, p.line, p.col};
        if (!lines_.empty()) {
            DebugMap::Line& last = lines_.back();
            if (last.file == l.file && last.line == l.line && last.col == l.col) return;
            if (last.addr == l.addr) {
                last = l;
                return;
            }
        }
        lines_.push_back(l);
    }

    // --- places (variables) ---------------------------------------------------------------
    // The public or predefined local that `p.NAME` names; null (with an error when `report`)
    // when NAME is none.
    const Symbol* member_local(Expr* e, bool report) {
        // Only the top-level table is searched, so p.NAME reaches predefined and public locals and
        // never a private.
        auto it = names_.find(e->name);
        if (it == names_.end() || it->second.kind != Sym::local) {
            if (report)
                cx_.error(e->pos, "'" + std::string(e->name) +
                                      "' is not a local of every process (p.NAME reaches the "
                                      "predefined and the public locals)");
            return nullptr;
        }
        return &it->second;
    }

    void not_variable(Expr* e, Use use) {
        if (use == Use::write) {
            if (e->kind == E::name) {
                const Symbol* s = lookup(e->name);
                if (s && s->kind == Sym::constant) {
                    cx_.error(e->pos,
                              "cannot assign to the constant '" + std::string(e->name) + "'");
                    return;
                }
            }
            cx_.error(e->pos, "cannot assign to this: it is not a variable");
        } else if (use == Use::address) {
            cx_.error(e->pos, "'&' needs a variable");
        } else {
            cx_.error(e->pos, "a variable is needed here");
        }
    }

    // Finds the place `e` names. With `emit`, emits the code of a computed address (which
    // leaves it on the stack) and reports errors; without, only classifies.
    bool place_of(Expr* e, Place& out, Use use, bool emit) {
        // Returns false for anything that is not a place; with `emit` an error is always reported
        // before returning false.
        switch (e->kind) {
        case E::name: {
            const Symbol* s = lookup(e->name);
            if (!s) {
                if (emit) cx_.error(e->pos, "undeclared name '" + std::string(e->name) + "'");
                return false;
            }
            if (s->kind == Sym::global || s->kind == Sym::local || s->kind == Sym::priv) {
                // An array name is a place only when its address is taken; a read or write of the
                // whole array is refused.
                if (s->is_array && use != Use::address) {
                    if (emit)
                        cx_.error(e->pos, "'" + std::string(e->name) +
                                              "' is an array: give an index, as in " +
                                              std::string(e->name) + "[0]");
                    return false;
                }
                // A global gives an absolute address; locals and privates give block indices that
                // laid later turns into addresses in the current process's block.
                out = Place{s->kind == Sym::global ? PK::abs : PK::local, s->value, s};
                return true;
            }
            if (s->kind == Sym::record) {
                if (emit)
                    cx_.error(e->pos, "'" + std::string(e->name) +
                                          "' is a record: name a field, as in " +
                                          std::string(e->name) + (s->rec->count ? "[0]." : ".") +
                                          s->rec->fields[0].first);
                return false;
            }
            if (emit) not_variable(e, use);
            return false;
        }
        case E::index: return index_place(e, out, emit);
        case E::member: return member_place(e, out, use, emit);
        default:
            if (emit) not_variable(e, use);
            return false;
        }
    }

    bool index_place(Expr* e, Place& out, bool emit) {
        Expr* base = e->a;
        // A constant index folds into the place: with global array a at 300, a[2] is abs 302; with
        // a local array at index 40, x[2] is local 42.
        std::optional<int32_t> k = eval(e->b, false);
        if (base->kind == E::name) {
            const Symbol* s = lookup(base->name);
            if (s && s->kind == Sym::record) {
                if (emit)
                    cx_.error(e->pos,
                              "'" + std::string(base->name) + "[...]' is a record: name a field");
                return false;
            }
            if (s && (s->kind == Sym::global || s->kind == Sym::local || s->kind == Sym::priv) &&
                !s->is_array) {
                if (emit) cx_.error(base->pos, "'" + std::string(base->name) + "' is not an array");
                return false;
            }
            Place b;
            if (!place_of(base, b, Use::address, emit)) {
                // The index is still generated after a failure so that its own errors are reported
                // too.
                if (emit) gen(e->b);
                return false;
            }
            if (k) {
                out = Place{b.k, wrap(int64_t(b.v) + *k)};
                return true;
            }
            // A computed index leaves base address + index on the stack, so the place becomes
            // dynamic.
            if (emit) {
                push_addr(b);
                gen(e->b);
                emit_op(op::ladd);
            }
            out = Place{PK::dynamic};
            return true;
        }
        if (base->kind == E::member) {
            Place b;
            // member_target is null for a record base, so record fields are never refused here and
            // fall through to member_place.
            const Symbol* s = member_target(base);
            if (s && !s->is_array) {
                if (emit) cx_.error(base->pos, "'" + std::string(base->name) + "' is not an array");
                return false;
            }
            if (!member_place(base, b, Use::address, emit)) return false;
            if (b.k == PK::abs) {  // an array field of a record: none today
                if (k) {
                    out = Place{PK::abs, b.v + *k};
                    return true;
                }
            }
            if (emit) {
                push_addr(b);
                if (k) {
                    // A constant index of 0 adds nothing to the address already on the stack.
                    if (*k != 0) {
                        push(*k);
                        emit_op(op::ladd);
                    }
                } else {
                    gen(e->b);
                    emit_op(op::ladd);
                }
            }
            out = Place{PK::dynamic};
            return true;
        }
        if (emit) { cx_.error(e->pos, "only an array can be indexed"); }
        return false;
    }

    // The local a member expression `p.NAME` reaches, when `p` is not a record.
    const Symbol* member_target(Expr* e) {
        Expr* base = e->a;
        if (base->kind == E::name) {
            const Symbol* s = lookup(base->name);
            if (s && s->kind == Sym::record) return nullptr;
        }
        if (base->kind == E::index && base->a->kind == E::name) {
            const Symbol* s = lookup(base->a->name);
            if (s && s->kind == Sym::record) return nullptr;
        }
        return member_local(e, false);
    }

    bool member_place(Expr* e, Place& out, Use use, bool emit) {
        Expr* base = e->a;
        // A field of a predefined record: mouse.x, scroll[n].camera.
        const Symbol* rs = nullptr;
        Expr* index = nullptr;
        if (base->kind == E::name) {
            const Symbol* s = lookup(base->name);
            if (s && s->kind == Sym::record) rs = s;
        } else if (base->kind == E::index && base->a->kind == E::name) {
            const Symbol* s = lookup(base->a->name);
            if (s && s->kind == Sym::record) {
                rs = s;
                index = base->b;
            }
        }
        if (rs) {
            const Record& r = *rs->rec;
            const std::string rname(base->kind == E::name ? base->name : base->a->name);
            int32_t off = -1;
            // Fields are searched by name; when two fields share a name, the last one wins.
            for (const auto& [name, o] : r.fields)
                if (name == e->name) off = o;
            if (off < 0) {
                if (emit)
                    cx_.error(e->pos,
                              "'" + rname + "' has no field '" + std::string(e->name) + "'");
                return false;
            }
            if (r.count && !index) {
                if (emit)
                    cx_.error(base->pos, "'" + rname + "' is an array of " +
                                             std::to_string(r.count) +
                                             " records: give an index, as in " + rname + "[0]." +
                                             std::string(e->name));
                return false;
            }
            if (!r.count && index) {
                if (emit) cx_.error(base->pos, "'" + rname + "' is not an array");
                return false;
            }
            if (!index) {
                out = Place{PK::abs, r.addr + off};
                return true;
            }
            if (auto k = eval(index, false)) {
                // Element k's field is addr + off + k * words: with addr 100, 10 words per record,
                // field offset 2 and k 3, the place is abs 132.
                out = Place{PK::abs, wrap(int64_t(r.addr) + off + int64_t(*k) * r.words)};
                return true;
            }
            if (emit) {
                // Computed index: index * words + (addr + off), left on the stack.
                gen(index);
                push(r.words);
                emit_op(op::lmul);
                push(r.addr + off);
                emit_op(op::ladd);
            }
            out = Place{PK::dynamic};
            return true;
        }
        // A local of the process whose identifier `base` gives.
        const Symbol* s = member_local(e, emit);
        if (!s) {
            // Even on failure the base expression is generated, so its errors are reported.
            if (emit) gen(base);
            return false;
        }
        if (s->is_array && use != Use::address) {
            if (emit) {
                cx_.error(e->pos, "'" + std::string(e->name) + "' is an array: give an index");
                gen(base);
            }
            return false;
        }
        if (emit) {
            // The base yields a process identifier, which passes through lchk; the local's block
            // index is then added (skipped for index 0) to leave the field's address on the stack.
            gen(base);
            emit_op(op::lchk);
            if (s->value != 0) {
                push(s->value);
                emit_op(op::ladd);
            }
        }
        out = Place{PK::dynamic, 0, s};
        return true;
    }

    void emit_op(int opcode) { emit(opcode); }

    // A dynamic place emits nothing here because its address is already on the stack; none also
    // emits nothing.
    void push_addr(const Place& p) {
        if (p.k == PK::abs) push(p.v);
        if (p.k == PK::local) {
            push(p.v);
            emit(op::laid);
        }
    }

    void load(const Place& p) {
        // A read of _Id in the process's own block becomes the single lcid instead of lcar, laid,
        // lptr.
        if (p.k == PK::local && p.v == _Id) {
            emit(op::lcid);
            return;
        }
        push_addr(p);
        emit(op::lptr);
    }

    // --- expressions --------------------------------------------------------------------
    void gen(Expr* e) {
        // A constant expression, whatever its shape, becomes one lcar; the evaluation is quiet, so
        // errors come from the normal path below.
        if (auto k = eval(e, false)) {
            push(*k);
            return;
        }
        switch (e->kind) {
        case E::num: push(e->value); break;
        case E::name: {
            const Symbol* s = lookup(e->name);
            if (s &&
                (s->kind == Sym::builtin || s->kind == Sym::process || s->kind == Sym::plugin)) {
                cx_.error(e->pos,
                          "'" + std::string(e->name) + "' is " +
                              (s->kind == Sym::process
                                   ? (s->proc->is_function ? "a function" : "a process type")
                                   : "a function") +
                              ": call it with its arguments" +
                              (s->kind == Sym::process
                                   ? " (type " + std::string(e->name) + " is its type code)"
                                   : ""));
                // After the error, pushing 0 keeps the stack the way callers expect, so generation
                // can go on.
                push(0);
                break;
            }
            [[fallthrough]];
        }
        case E::index:
        case E::member: {
            Place p;
            if (place_of(e, p, Use::read, true))
                load(p);
            else
                push(0);
            break;
        }
        case E::call: gen_call(e); break;
        case E::unary:
            gen(e->a);
            if (e->op == T::minus) {
                emit(op::lneg);
            } else if (e->op == T::tilde) {
                emit(op::lnot);
            } else {
                // '!' is a comparison with 0, so it gives 1 for 0 and 0 for anything else.
                push(0);
                emit(op::ligu);
            }
            break;
        case E::binary:
            gen(e->a);
            gen(e->b);
            emit(binary_op(e->op));
            break;
        case E::andand:
        case E::oror:
        case E::cond: {
            // A && or || value is made from branch: 1 on the true path and 0 on the false one.
            int other = new_label(), end = new_label();
            if (e->kind == E::cond) {
                branch(e->a, false, other);
                gen(e->b);
                jump(op::ljmp, end);
                bind(other);
                gen(e->c);
            } else {
                branch(e, false, other);
                push(1);
                jump(op::ljmp, end);
                bind(other);
                push(0);
            }
            bind(end);
            break;
        }
        case E::assign: gen_assign(e, true); break;
        case E::preinc:
        case E::postinc: gen_incdec(e, true); break;
        case E::addr: {
            Place p;
            if (place_of(e->a, p, Use::address, true))
                push_addr(p);
            else
                push(0);
            break;
        }
        case E::size_of:
        case E::type_of: push(eval(e, true).value_or(0)); break;
        }
    }

    // Evaluates `e` for its effects only.
    void gen_effect(Expr* e) {
        switch (e->kind) {
        case E::assign: gen_assign(e, false); return;
        case E::preinc:
        case E::postinc: gen_incdec(e, false); return;
        // Any other expression is computed and its value dropped with lasp.
        default: gen(e); emit(op::lasp);
        }
    }

    void gen_call(Expr* e) {
        const Symbol* s = lookup(e->name);
        // Arguments are pushed left to right, even when the count is wrong, so their errors are
        // still reported.
        auto args = [&] {
            for (Expr* a = e->a; a; a = a->next)
                gen(a);
        };
        if (!s) {
            cx_.error(e->pos, "undeclared name '" + std::string(e->name) + "'");
            args();
            push(0);
            return;
        }
        if (s->kind != Sym::builtin && s->kind != Sym::process && s->kind != Sym::plugin) {
            cx_.error(e->pos,
                      "'" + std::string(e->name) +
                          "' is not a built-in, a process or a function; it cannot be called");
            args();
            push(0);
            return;
        }
        int nargs = 0;
        for (Expr* a = e->a; a; a = a->next)
            nargs++;
        if (nargs != s->nargs) {
            cx_.error(e->pos, "'" + std::string(e->name) + "' takes " + std::to_string(s->nargs) +
                                  (s->nargs == 1 ? " argument" : " arguments") + ", not " +
                                  std::to_string(nargs));
        }
        args();
        if (s->kind == Sym::builtin) emit(op::lfun, s->value);
        if (s->kind == Sym::plugin) emit(op::lext, s->value);
        // A process call jumps to the process's label, so lcal's operand is resolved later like
        // any jump.
        if (s->kind == Sym::process) jump(op::lcal, s->value);
    }

    void gen_assign(Expr* e, bool want) {
        Place p;
        if (e->op == T::mod_assign) {
            gen_mod_assign(e);
        } else if (!place_of(e->a, p, Use::write, true)) {
            gen(e->b);
            if (!want) emit(op::lasp);
            return;
        } else {
            push_addr(p);
            gen(e->b);
            // The stack holds the address and then the value; the assignment instruction leaves a
            // value, which lasp drops when the caller does not want it.
            emit(e->op == T::assign ? int(op::lasi) : compound_op(e->op));
        }
        if (!want) emit(op::lasp);
    }

    // x %= y is x = x % y: the remainder only for y > 0 (the instruction lmoa also takes a
    // negative y, so it serves only when y is a positive constant).
    void gen_mod_assign(Expr* e) {
        Place p;
        auto k = eval(e->b, false);
        // A quiet classification first, so nothing is emitted before the code shape is chosen;
        // only a dynamic place emits code, and only when place_of is called with `emit`.
        if (!place_of(e->a, p, Use::write, false)) {
            place_of(e->a, p, Use::write, true);  // reports why
            gen(e->b);
            return;
        }
        if (k && *k > 0) {
            place_of(e->a, p, Use::write, true);
            push_addr(p);
            push(*k);
            emit(op::lmoa);
            return;
        }
        // For an absolute or local place the address code is short, so it is simply emitted twice:
        // once as the target and once, inside load, to read the old value.
        if (p.k != PK::dynamic) {
            push_addr(p);
            load(p);
            gen(e->b);
            emit(op::lmod);
            emit(op::lasi);
            return;
        }
        // A computed address is kept in a hidden private while the value is computed.
        int32_t tmp = temp_base_ + temps_++;
        // max_temps_ counts the temps in use at one time, and their words are added to the
        // process's private space in gen_process.
        max_temps_ = std::max(max_temps_, temps_);
        Place t{PK::local, tmp};
        push_addr(t);
        place_of(e->a, p, Use::write, true);
        emit(op::lasi);
        emit(op::lasp);
        load(t);
        load(t);
        emit(op::lptr);
        gen(e->b);
        emit(op::lmod);
        emit(op::lasi);
        temps_--;
    }

    void gen_incdec(Expr* e, bool want) {
        Place p;
        if (!place_of(e->a, p, Use::write, true)) {
            if (want) push(0);
            return;
        }
        push_addr(p);
        bool inc = e->op == T::plusplus;
        // The pre form serves both ++x and an unused x++; only an x++ whose value is used needs
        // the post form, which yields the old value.
        if (e->kind == E::preinc || !want)
            emit(inc ? op::lipt : op::ldpt);
        else
            emit(inc ? op::lpti : op::lptd);
        if (!want) emit(op::lasp);
    }

    // Jumps to `l` when the truth of `e` (not 0) is `when`; otherwise goes on.
    void branch(Expr* e, bool when, int l) {
        if (auto k = eval(e, false)) {
            if ((*k != 0) == when) jump(op::ljmp, l);
            return;
        }
        if (e->kind == E::unary && e->op == T::bang) {
            branch(e->a, !when, l);
            return;
        }
        if (e->kind == E::andand || e->kind == E::oror) {
            // When `when` differs from `all` (&& jumping on false, or || jumping on true), either
            // operand alone decides; otherwise both must agree, so an `a` that decides the other
            // way skips `b`.
            bool all = e->kind == E::andand;  // && jumps on false when either is false
            if (when != all) {
                branch(e->a, when, l);
                branch(e->b, when, l);
            } else {
                int skip = new_label();
                branch(e->a, !when, skip);
                branch(e->b, when, l);
                bind(skip);
            }
            return;
        }
        if (e->kind == E::binary && is_compare(e->op)) {
            gen(e->a);
            gen(e->b);
            emit(compare_op(e->op, when));
            jump(op::ljpf, l);
            return;
        }
        // Any other value is compared with 0 because ljpf looks only at bit 0: without it a value
        // of 2 (bit 0 clear) would count as false.
        gen(e);
        push(0);
        emit(when ? op::ligu : op::ldis);
        jump(op::ljpf, l);
    }

    // --- statements ---------------------------------------------------------------------
    void gen_stmt(Stmt* s) {
        // Blocks, empty statements and private declarations get no line record, so each record
        // points at a statement that emits code.
        if (s->kind != S::block && s->kind != S::empty && s->kind != S::private_) mark(s->pos);
        switch (s->kind) {
        case S::expr: gen_effect(s->e); break;
        case S::block:
            for (Stmt* x : s->list)
                gen_stmt(x);
            break;
        case S::empty:
        case S::private_: break;
        case S::if_: {
            int other = new_label();
            branch(s->e, false, other);
            gen_stmt(s->s1);
            if (s->s2) {
                int end = new_label();
                // A then-branch that ends in a jump or return needs no jump over the else-branch.
                if (!dead_) jump(op::ljmp, end);
                bind(other);
                gen_stmt(s->s2);
                bind(end);
            } else {
                bind(other);
            }
            break;
        }
        case S::while_:
        case S::for_: {
            if (s->e2) gen_effect(s->e2);
            if (counting_loop(s)) break;
            Loop lp{new_label(), new_label()};
            int body = new_label(), test = new_label();
            // A missing condition counts as 1; a constant nonzero condition also drops the test,
            // leaving an unconditional jump back to the body.
            auto k = s->e ? eval(s->e, false) : std::optional<int32_t>(1);
            bool always = k && *k != 0;
            // Loops are laid out body first with the test at the bottom: one jump into the test,
            // then one conditional jump per turn.
            if (!always) jump(op::ljmp, test);
            bind(body);
            loops_.push_back(lp);
            gen_stmt(s->s1);
            loops_.pop_back();
            // continue lands on the step, so a for loop's step still runs before the test.
            bind(lp.cont);
            if (s->e3) {
                mark(s->e3->pos);
                gen_effect(s->e3);
            }
            bind(test);
            if (always) {
                jump(op::ljmp, body);
            } else {
                mark(s->e->pos);
                branch(s->e, true, body);
            }
            bind(lp.brk);
            break;
        }
        case S::do_: {
            Loop lp{new_label(), new_label()};
            int body = new_label();
            bind(body);
            loops_.push_back(lp);
            gen_stmt(s->s1);
            loops_.pop_back();
            bind(lp.cont);
            mark(s->e->pos);
            branch(s->e, true, body);
            bind(lp.brk);
            break;
        }
        case S::loop: {
            Loop lp{new_label(), new_label()};
            // A bare loop has no test: continue goes back to the top, and only break or a return
            // leaves it.
            bind(lp.cont);
            loops_.push_back(lp);
            gen_stmt(s->s1);
            loops_.pop_back();
            jump(op::ljmp, lp.cont);
            bind(lp.brk);
            break;
        }
        case S::break_:
        case S::continue_:
            if (loops_.empty()) {
                cx_.error(s->pos, std::string("'") + (s->kind == S::break_ ? "break" : "continue") +
                                      "' outside a loop");
                break;
            }
            jump(op::ljmp, s->kind == S::break_ ? loops_.back().brk : loops_.back().cont);
            break;
        case S::switch_: gen_switch(s); break;
        case S::return_:
            if (s->e) {
                gen(s->e);
                // lrtf returns a value, lret none; both take the parameter count as operand.
                emit(op::lrtf, nparams_);
            } else if (proc_->is_function) {
                push(0);
                emit(op::lrtf, nparams_);
            } else {
                emit(op::lret, nparams_);
            }
            break;
        case S::frame:
            if (proc_->is_function)
                cx_.error(s->pos, "'frame' in a function (only a process may show a frame)");
            if (s->e) {
                gen(s->e);
                emit(op::lfrf, nparams_);
            } else {
                emit(op::lfrm, nparams_);
            }
            break;
        case S::clone: {
            int after = new_label();
            // lclo's operand is the address just after the clone body.
            jump(op::lclo, after);
            gen_stmt(s->s1);
            bind(after);
            break;
        }
        }
    }

    // `for (...; i CMP K; i++)` over a local i and a constant K: the step and the test are
    // one sequence at the bottom (`lcar i, laid, lipt, lcar K, cmp, ljpf body`, which the
    // threaded interpreter runs as one handler); the test at the top runs once.
    bool counting_loop(Stmt* s) {
        // Applies only to `for` with a ++ step on a plain name and a comparison as condition;
        // anything else returns false before emitting code.
        Expr* step = s->e3;
        Expr* cond = s->e;
        if (s->kind != S::for_ || !step || !cond || step->op != T::plusplus ||
            (step->kind != E::preinc && step->kind != E::postinc) || step->a->kind != E::name ||
            cond->kind != E::binary || !is_compare(cond->op))
            return false;
        T cmp = cond->op;
        Expr* var = cond->a;
        auto k = eval(cond->b, false);
        // With the constant on the left, the comparison is mirrored: 10 > i becomes i < 10.
        if (!k) {
            // K CMP i is i CMP' K.
            static const std::pair<T, T> swapped[] = {{T::lt, T::gt}, {T::gt, T::lt},
                                                      {T::le, T::ge}, {T::ge, T::le},
                                                      {T::eq, T::eq}, {T::ne, T::ne}};
            k = eval(cond->a, false);
            var = cond->b;
            for (const auto& [from, to] : swapped)
                if (from == cond->op) cmp = to;
        }
        Place p;
        // The compared name must be the stepped one and must be a local or private scalar (a local
        // place); globals and computed places use the general loop.
        if (!k || var->kind != E::name || var->name != step->a->name ||
            !place_of(var, p, Use::read, false) || p.k != PK::local)
            return false;
        Loop lp{new_label(), new_label()};
        int body = new_label();
        mark(cond->pos);
        // The top test runs once: if it fails, the loop is skipped through the jump to break.
        branch(cond, true, body);
        jump(op::ljmp, lp.brk);
        bind(body);
        loops_.push_back(lp);
        gen_stmt(s->s1);
        loops_.pop_back();
        bind(lp.cont);
        mark(step->pos);
        // The bottom sequence increments the local, compares the new value with K using the
        // negated test, and ljpf returns to the body while the condition holds.
        push(p.v);
        emit(op::laid);
        emit(op::lipt);
        push(*k);
        emit(compare_op(cmp, true));
        jump(op::ljpf, body);
        bind(lp.brk);
        return true;
    }

    // A case label must be constant; a non-constant one is reported and counts as 0.
    int32_t case_value(Expr* e) { return eval(e, true).value_or(0); }

    // The switch value stays on the stack during the tests (lcse keeps it); the chosen case
    // pops it before its body, so a body may show frames, return or leave a loop.
    void gen_switch(Stmt* s) {
        gen(s->e);
        int end = new_label();
        const Case* deflt = nullptr;
        for (const Case& c : s->x->cases) {
            if (c.is_default) {
                deflt = &c;
                continue;
            }
            int body = new_label(), next = new_label();
            for (size_t i = 0; i < c.labels.size(); i++) {
                const CaseLabel& l = c.labels[i];
                bool last = i + 1 == c.labels.size();
                // A case with several labels gets a miss label per test: a match jumps to the
                // body, a miss tries the next label, and the last label's miss goes to the next
                // case.
                int miss = last ? next : new_label();
                push(case_value(l.lo));
                if (l.hi) {
                    push(case_value(l.hi));
                    // lcsr tests a range lo..hi, lcse one value.
                    jump(op::lcsr, miss);
                } else {
                    jump(op::lcse, miss);
                }
                if (!last) {
                    jump(op::ljmp, body);
                    bind(miss);
                }
            }
            bind(body);
            // The chosen case drops the switch value before its body.
            emit(op::lasp);
            for (Stmt* x : c.body)
                gen_stmt(x);
            // A body that does not end in a jump leaves the switch.
            if (!dead_) jump(op::ljmp, end);
            bind(next);
        }
        // No case matched: the value is dropped and the default body runs, which is placed after
        // every case wherever it stands in the source.
        emit(op::lasp);
        if (deflt)
            for (Stmt* x : deflt->body)
                gen_stmt(x);
        bind(end);
    }

    // --- processes ----------------------------------------------------------------------
    void add_private(std::string_view name, Pos pos, int32_t len, bool is_array) {
        const Symbol* top = nullptr;
        if (auto it = names_.find(name); it != names_.end()) top = &it->second;
        // Privates may not reuse a predefined name or a public local's name, and may not be
        // declared twice in one process.
        if (top && (top->predefined)) {
            cx_.error(pos, "'" + std::string(name) + "' is a predefined name");
            return;
        }
        if (top && top->kind == Sym::local) {
            cx_.error(pos, "'" + std::string(name) + "' is already declared as a public local at " +
                               where(top->pos));
            return;
        }
        if (auto it = privs_.find(name); it != privs_.end()) {
            cx_.error(pos, "'" + std::string(name) + "' is already declared at " +
                               where(it->second.pos));
            return;
        }
        Symbol s;
        s.kind = Sym::priv;
        // Privates come after the predefined and public locals: with 4 public words, the first
        // private is at num_predefined_locals + 4.
        s.value = num_predefined_locals + publics_len_ + priv_len_;
        s.len = len;
        s.is_array = is_array;
        s.pos = pos;
        privs_.emplace(name, s);
        priv_len_ += len;
    }

    void gen_process(ProcDecl* p, bool is_main) {
        proc_ = p;
        privs_.clear();
        priv_len_ = 0;
        temps_ = max_temps_ = 0;
        nparams_ = int32_t(p->params.size());
        const Symbol& self = names_.at(p->name);
        // With two processes of one name, names_ points at the first, so the second generates
        // nothing.
        if (self.proc != p || !p->body) return;  // a duplicate name, or a body not parsed
        const int32_t start = here();
        bind(self.value);
        mark(p->pos);

        // Parameters: a predefined or public local's name stores there; others are privates.
        std::vector<Place> param_places;
        for (const Param& prm : p->params) {
            auto it = names_.find(prm.name);
            bool dup = false;
            // Only earlier parameters are compared, so the second of two equal names is the one
            // reported.
            for (const Param& q : p->params) {
                if (&q == &prm) break;
                if (q.name == prm.name) dup = true;
            }
            if (dup) {
                cx_.error(prm.pos, "the parameter '" + std::string(prm.name) + "' is given twice");
                param_places.push_back(Place{});
                continue;
            }
            // A parameter with the name of a predefined or public local is stored straight into
            // that local.
            if (it != names_.end() && it->second.kind == Sym::local) {
                if (it->second.is_array)
                    cx_.error(prm.pos,
                              "the parameter '" + std::string(prm.name) + "' names an array");
                param_places.push_back(Place{PK::local, it->second.value});
                continue;
            }
            add_private(prm.name, prm.pos, 1, false);
            auto pit = privs_.find(prm.name);
            param_places.push_back(pit != privs_.end() ? Place{PK::local, pit->second.value}
                                                       : Place{});
        }
        // Privates: anywhere at the body's top level; their scope is the whole body.
        std::vector<int32_t> init(size_t(priv_len_), 0);
        for (Stmt* s : p->body->list) {
            if (s->kind != S::private_) continue;
            for (VarDecl* v : s->x->vars) {
                int32_t len = length_of(v);
                int32_t at = priv_len_;
                add_private(v->name, v->pos, len, v->is_array);
                init.resize(size_t(priv_len_), 0);
                // Values beyond the declared length are ignored here; length_of has already
                // reported them.
                for (size_t i = 0; i < v->init.size() && at + int32_t(i) < priv_len_; i++)
                    init[size_t(at) + i] = eval(v->init[i], true).value_or(0);
            }
        }
        // Temps for %= take block indices after all the process's privates.
        temp_base_ = num_predefined_locals + publics_len_ + priv_len_;

        emit(op::ltyp, p->type);
        if (priv_len_ > 0) {
            // Every new process of the type starts with these values.
            emit(op::lpri, here() + 2 + priv_len_);
            code_.insert(code_.end(), init.begin(), init.end());
        }
        if (nparams_ > 0) {
            // lcbp takes the parameter count, then each parameter's address is pushed and stored
            // with lcpa in declaration order; a duplicate parameter is stored into _Param.
            emit(op::lcbp, nparams_);
            for (const Place& pl : param_places) {
                push_addr(pl.k == PK::none ? Place{PK::local, _Param} : pl);
                emit(op::lcpa);
            }
        }
        if (is_main)
            for (const ImportDecl& im : prog_.imports)
                emit(op::limp, im.text);
        for (Stmt* s : p->body->list)
            gen_stmt(s);
        // A body whose last instruction falls through gets an implicit return: 0 for a function,
        // no value for a process.
        if (!dead_) {
            mark(p->end);
            if (p->is_function) {
                push(0);
                emit(op::lrtf, nparams_);
            } else {
                emit(op::lret, nparams_);
            }
        }
        // The header's private size is the largest of privates plus temps over all process types.
        max_private_ = std::max(max_private_, priv_len_ + max_temps_);
        processes_.push_back({std::string(p->name), p->type, start, here()});
        for (const auto& [name, sym] : privs_)
            private_vars_.push_back({std::string(p->name), std::string(name), sym.value, sym.len});
    }

    // --- assembly -----------------------------------------------------------------------
    void resolve_labels() {
        // First pass: each jump operand's label number becomes that label's address.
        for (size_t r : jumps_)
            code_[r] = label_addr_[size_t(code_[r])];
        // Threads jumps to unconditional jumps: the target's own target, for at most a few
        // steps (a loop of jumps stays as it is).
        for (size_t r : jumps_) {
            int32_t t = code_[r];
            for (int step = 0; step < 8; step++) {
                // Converts an address to a code_ index; an address below code_start_ wraps to a
                // huge index and fails the bound check.
                size_t at = size_t(t - code_start_);
                // The ljmp must be an actual instruction, so its following word must be a recorded
                // jump operand; a data word that happens to equal ljmp stops the threading.
                if (at + 1 >= code_.size() || code_[at] != op::ljmp || !is_jump_operand(at + 1))
                    break;
                t = code_[at + 1];
            }
            code_[r] = t;
        }
    }

    // jumps_ is sorted because operands are recorded while the code grows, which binary_search
    // needs.
    bool is_jump_operand(size_t idx) const {
        return std::binary_search(jumps_.begin(), jumps_.end(), idx);
    }

    void assemble(Output& out, ProcDecl* main) {
        // The local template starts just after the code and the text area after the template: code
        // ending at 1000 with 40 template words puts itxt at 1040.
        const int32_t iloc = here();
        const int32_t pub_len = num_predefined_locals + publics_len_;
        const int32_t itxt = iloc + pub_len;
        const int32_t txt_len = int32_t(cx_.text_words.size());
        const int64_t total = int64_t(itxt) + txt_len;
        // The run-time places the process blocks after the image: leave room for a few.
        if (total + 4 * (pub_len + max_private_ + 1) > imem_max) {
            cx_.error(Pos{0, 1, 1}, "the program is too large for the run-time's memory");
            return;
        }
        std::vector<int32_t>& w = out.words;
        w.assign(size_t(total), 0);
        // Mode 0 means a game that uses sound, 1 one without.
        w[hdr_mode] = prog_.uses_sound ? 0 : 1;
        w[hdr_start] = label_addr_[size_t(names_.at(main->name).value)];
        w[hdr_iloc] = iloc;
        w[hdr_private] = max_private_;
        w[hdr_pub_len] = pub_len;
        w[hdr_itxt] = itxt;
        w[hdr_txt_len] = txt_len;
        w[hdr_code_start] = code_start_;
        w[hdr_code_end] = iloc;
        for (VarDecl* v : global_decls_) {
            const Symbol& s = names_.at(v->name);
            for (size_t i = 0; i < v->init.size() && int32_t(i) < s.len; i++)
                w[size_t(s.value) + i] = eval(v->init[i], true).value_or(0);
        }
        std::copy(code_.begin(), code_.end(), w.begin() + code_start_);
        // The template is all zeros except _Size = 100.
        w[size_t(iloc + _Size)] = 100;
        for (VarDecl* v : local_decls_) {
            const Symbol& s = names_.at(v->name);
            for (size_t i = 0; i < v->init.size() && int32_t(i) < s.len; i++)
                w[size_t(iloc + s.value) + i] = eval(v->init[i], true).value_or(0);
        }
        std::copy(cx_.text_words.begin(), cx_.text_words.end(), w.begin() + itxt);

        DebugMap& m = out.map;
        for (const SourceFile& f : cx_.files)
            m.files.push_back(f.path);
        m.lines = std::move(lines_);
        m.processes = std::move(processes_);
        m.privates = std::move(private_vars_);
        // Privates are listed per process, in block order.
        std::sort(m.privates.begin(), m.privates.end(), [](const auto& a, const auto& b) {
            return a.process != b.process ? a.process < b.process : a.offset < b.offset;
        });
        for (const PredefinedName& n : predefined_names()) {
            if (n.kind == Sym::local) m.locals.push_back({"", n.name, n.value, 1});
            if (n.kind == Sym::global) m.globals.push_back({"", n.name, n.value, n.len});
            // Record fields are expanded per element: a record array gives names such as
            // "scroll[0].z", a single record "mouse.x".
            if (n.kind == Sym::record)
                for (int i = 0; i < std::max(n.rec->count, 1); i++)
                    for (const auto& [field, off] : n.rec->fields)
                        m.globals.push_back(
                            {"",
                             n.name + (n.rec->count ? "[" + std::to_string(i) + "]" : "") + "." +
                                 field,
                             n.rec->addr + i * n.rec->words + off, 1});
        }
        for (VarDecl* v : global_decls_) {
            const Symbol& s = names_.at(v->name);
            m.globals.push_back({"", std::string(v->name), s.value, s.len});
        }
        for (VarDecl* v : local_decls_) {
            const Symbol& s = names_.at(v->name);
            m.locals.push_back({"", std::string(v->name), s.value, s.len});
        }
        std::sort(m.globals.begin(), m.globals.end(),
                  [](const auto& a, const auto& b) { return a.offset < b.offset; });
        std::sort(m.locals.begin(), m.locals.end(),
                  [](const auto& a, const auto& b) { return a.offset < b.offset; });
    }

    Context& cx_;
    Program& prog_;
    std::unordered_map<std::string_view, Symbol> names_;
    std::unordered_map<std::string_view, Symbol> privs_;
    std::vector<VarDecl*> global_decls_, local_decls_;
    int32_t globals_len_ = 0, publics_len_ = 0, code_start_ = code_origin;
    std::vector<int32_t> code_;
    std::vector<int32_t> label_addr_;
    std::vector<bool> label_used_;
    std::vector<size_t> jumps_;  // code indices of jump operands, in order
    std::vector<Loop> loops_;
    bool dead_ = false;  // the last instruction never falls through
    ProcDecl* proc_ = nullptr;
    int32_t nparams_ = 0, priv_len_ = 0, temp_base_ = 0, temps_ = 0, max_temps_ = 0;
    int32_t max_private_ = 0;
    std::vector<DebugMap::Line> lines_;
    std::vector<DebugMap::Process> processes_;
    std::vector<DebugMap::Variable> private_vars_;
};

}  // namespace

void generate(Context& cx, Program& prog, Output& out) { Gen(cx, prog).run(out); }

}  // namespace zorc
