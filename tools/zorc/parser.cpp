// The parser: recursive descent over a file's tokens, building the syntax tree. Included
// files are read where their `include` stands. A syntax error is reported at the token
// where it is found; the parser then skips to the end of the statement (or of the
// declaration) and goes on, so one compilation reports every error.
#include <filesystem>
#include <optional>

#include "ast.h"

namespace zorc {
namespace {

// An empty marker exception. fail() records the message in cx_ before it throws this, so the catch
// sites (body, run, statement and switch_statement) only resynchronise and never report the error
// a second time.
struct SyntaxError {};

// Built-ins whose use gives the game the image mode with sound.
constexpr std::string_view sound_builtins[] = {
    "load_pcm", "unload_pcm", "sound", "stop_sound", "change_sound", "reset_sound", "set_volume"};

// This test needs every assignment kind to lie in one unbroken run of T, from assign to
// shr_assign. An assignment operator declared outside that run would not be taken as an assignment
// by expression().
bool is_assign_op(T k) { return k >= T::assign && k <= T::shr_assign; }

// Parser is used in two passes. Built on a file, run() reads the declarations into prog_.decls and
// skips each process body. Built on a ProcDecl, body() later parses that skipped body into
// prog_.body, starting at the offset and position that skip_body saved.
class Parser {
  public:
    // scanner_ is declared before cur_, so it is fully built when cur_'s initializer calls
    // scanner_.next() to prime the first token. Both constructors rely on this order.
    Parser(Context& cx, Program& prog, int file)
        : cx_(cx), prog_(prog), arena_(prog.decls), file_(file), scanner_(cx, file),
          cur_(scanner_.next()) {}
    // At the opening brace of a process's body.
    Parser(Context& cx, Program& prog, const ProcDecl& p)
        : cx_(cx), prog_(prog), arena_(prog.body), file_(p.body_pos.file),
          scanner_(cx, p.body_pos.file, p.body_offset, p.body_pos), cur_(scanner_.next()) {}

    // statement() catches its own errors, so a SyntaxError only gets here from block()'s own
    // expects. That happens when the opening '{' is missing, or when the file ends before the
    // closing '}'. The body is then null.
    Stmt* body() {
        try {
            return block(true);
        } catch (const SyntaxError&) { return nullptr; }
    }

    // Each failed declaration is skipped by sync_top, so the declarations after it are still
    // parsed and checked.
    void run() {
        while (peek().kind != T::eof) {
            try {
                top_level();
            } catch (const SyntaxError&) { sync_top(); }
        }
    }

  private:
    // --- tokens -------------------------------------------------------------------------
    const Token& peek() const { return cur_; }
    // Returns the token it has just taken. At eof cur_ stays eof, so repeated calls do not read
    // past the end. taken_ still grows on each call, and statement() compares it to see whether
    // any token was taken.
    Token next() {
        prev_ = cur_;
        if (cur_.kind != T::eof) cur_ = scanner_.next();
        taken_++;
        return prev_;
    }
    bool is(T k) const { return peek().kind == k; }
    bool accept(T k) {
        if (!is(k)) return false;
        next();
        return true;
    }
    // [[noreturn]] lets callers such as expect_name end without a return statement after their
    // last fail().
    [[noreturn]] void fail(const Token& at, std::string msg) {
        cx_.error(at.pos, std::move(msg));
        throw SyntaxError{};
    }
    // Returns the consumed token, so callers keep its text, position and literal index.
    Token expect(T k, const char* what) {
        if (!is(k)) fail(peek(), std::string("expected ") + what + ", found " + describe(peek()));
        return next();
    }
    // The check assumes every keyword kind comes at or after T::kw_const in T. With that, a
    // keyword used as a name gets its own message, for example "'loop' is a keyword, not a name".
    Token expect_name(const char* what) {
        if (is(T::ident)) return next();
        if (peek().kind >= T::kw_const)
            fail(peek(), "'" + std::string(peek().text) + "' is a keyword, not a name");
        fail(peek(), std::string("expected ") + what + ", found " + describe(peek()));
    }

    // Skips to the end of the statement: past a ';' or up to a '}' of this level.
    void sync_stmt() {
        // depth counts only the braces opened during the skip. A '}' at depth 0 is left in place
        // so the enclosing block() can close on it. A '{' opened here is skipped together with its
        // matching '}', and the skip stops just after it. Example: in `x = { a; b; } y;` the skip
        // ends after the '}', not at either ';' inside it.
        int depth = 0;
        while (!is(T::eof)) {
            T k = peek().kind;
            if (k == T::lbrace) depth++;
            if (k == T::rbrace) {
                if (depth == 0) return;
                depth--;
                next();
                if (depth == 0) return;
                continue;
            }
            next();
            if (k == T::semi && depth == 0) return;
        }
    }

    // Skips to the next top-level declaration.
    void sync_top() {
        // This cannot return without progress. Each declaration keyword in the stop list is
        // consumed by top_level before anything can fail. 'private' and any other token that fails
        // at once are not in the list, so they get skipped here. Braces are counted so that
        // keywords inside a skipped body do not stop the skip. A stray '}' at depth 0 is simply
        // skipped.
        int depth = 0;
        while (!is(T::eof)) {
            T k = peek().kind;
            if (depth == 0 &&
                (k == T::kw_const || k == T::kw_global || k == T::kw_local || k == T::kw_process ||
                 k == T::kw_function || k == T::kw_import || k == T::kw_include))
                return;
            next();
            if (k == T::lbrace) depth++;
            if (k == T::rbrace && depth > 0) depth--;
        }
    }

    // Each node lives in the arena picked at construction: the decls arena for the declaration
    // pass, the body arena for bodies. Its position is the token's.
    Expr* make(E kind, const Token& at) {
        Expr* e = &arena_.exprs.emplace_back();
        e->kind = kind;
        e->pos = at.pos;
        return e;
    }
    Stmt* make_stmt(S kind, Pos pos) {
        Stmt* s = &arena_.stmts.emplace_back();
        s->kind = kind;
        s->pos = pos;
        return s;
    }

    // --- top level ----------------------------------------------------------------------
    void top_level() {
        // This is a copy, not a reference, because next() overwrites cur_. t stays valid after the
        // keyword is taken, for the checks on t.kind and for the messages.
        const Token t = peek();
        switch (t.kind) {
        case T::kw_const: {
            next();
            do {
                const Token name = expect_name("a constant's name");
                ConstDecl* c = &prog_.consts.emplace_back();
                c->pos = name.pos;
                c->name = name.text;
                // Declared even when its value has a syntax error: no second error on its uses.
                prog_.top.push_back({TopDecl::constant, c});
                expect(T::assign, "'='");
                c->e = expression();
            } while (accept(T::comma));
            expect(T::semi, "';'");
            break;
        }
        case T::kw_global:
        case T::kw_local: {
            next();
            // One keyword can declare several names. For example, `global a, b[4] = {1, 2};` calls
            // var_decl twice, and both get the same top-level kind.
            do
                var_decl(t.kind == T::kw_global ? TopDecl::global : TopDecl::local);
            while (accept(T::comma));
            expect(T::semi, "';'");
            break;
        }
        case T::kw_process:
        case T::kw_function: process(t.kind == T::kw_function); break;
        case T::kw_import: import(); break;
        case T::kw_include: {
            next();
            const Token name = expect(T::text, "a file name in quotes");
            expect(T::semi, "';'");
            include(name);
            break;
        }
        case T::kw_private:
            // 'private' is caught here only to give a clearer message than the default one.
            fail(t, "'private' declares a local of one process: write it inside its body");
        default:
            fail(t, "expected a declaration (const, global, local, process, function, import, "
                    "include), found " +
                        describe(t));
        }
    }

    // A variable's declaration; a global or local is declared as soon as its name is read,
    // so that a syntax error in the rest gives no second error on its uses.
    VarDecl* var_decl(std::optional<TopDecl::Kind> top = std::nullopt) {
        // top is absent for 'private', whose variables belong to one body and are not added to
        // prog_.top.
        const Token name = expect_name("a variable's name");
        VarDecl* v = &arena_.vars.emplace_back();
        v->pos = name.pos;
        v->name = name.text;
        if (top) prog_.top.push_back({*top, v});
        // For `a[]`, len stays null and only is_array is set.
        if (accept(T::lbracket)) {
            v->is_array = true;
            if (!is(T::rbracket)) v->len = expression();
            expect(T::rbracket, "']'");
        }
        // Initial values are read with conditional(), not expression(), so an assignment operator
        // ends the value. In `global a = b = 1;` the second '=' is then reported by the caller's
        // expect(';'), and commas keep separating declarations.
        if (accept(T::assign)) {
            if (accept(T::lbrace)) {
                v->braces = true;
                // An empty `= {}` sets braces but leaves init empty.
                if (!is(T::rbrace)) {
                    do {
                        if (is(T::rbrace)) break;  // a comma after the last value
                        v->init.push_back(conditional());
                    } while (accept(T::comma));
                }
                expect(T::rbrace, "'}'");
            } else {
                v->init.push_back(conditional());
            }
        }
        return v;
    }

    // The parameters are bare names. The body is not parsed in this pass: skip_body only records
    // where it is.
    void process(bool is_function) {
        next();
        const Token name = expect_name(is_function ? "a function's name" : "a process's name");
        ProcDecl* p = &prog_.procs.emplace_back();
        p->pos = name.pos;
        p->name = name.text;
        p->is_function = is_function;
        prog_.top.push_back({TopDecl::process, p});
        expect(T::lparen, "'('");
        if (!is(T::rparen)) {
            do {
                const Token param = expect_name("a parameter's name");
                p->params.push_back(Param{param.pos, param.text});
            } while (accept(T::comma));
        }
        expect(T::rparen, "')'");
        // This check comes first because skip_body assumes cur_ is the body's opening brace.
        if (!is(T::lbrace))
            fail(peek(), "expected '{' to start the body, found " + describe(peek()));
        skip_body(p);
    }

    // The declarations' pass: notes where the body starts and skips to its closing brace
    // (errors in it are reported when it is parsed).
    void skip_body(ProcDecl* p) {
        // This is the byte offset of the '{' in the file's text, found by pointer difference,
        // since the token's text views that same buffer. The second constructor restarts the
        // scanner at this offset and position, so block() there finds the '{' first.
        p->body_offset = size_t(cur_.text.data() - cx_.files[size_t(file_)].text.data());
        p->body_pos = cur_.pos;
        // cur_ is the opening brace: the scanner is just past it.
        p->end = scanner_.skip_block();
        // After skip_block the scanner is already past the closing '}'. prev_ and cur_ are set as
        // next() would have left them: prev_ looks like that '}' at its position, and cur_ is the
        // token after it.
        prev_ = cur_;
        prev_.kind = T::rbrace;
        prev_.pos = p->end;
        cur_ = scanner_.next();
        taken_++;
    }

    // The form is `import "lib" { f(2), g(0) }`. A comma after the last function is allowed, and a
    // ';' after the '}' is optional.
    void import() {
        const Token kw = next();
        const Token lib = expect(T::text, "the library's name in quotes");
        ImportDecl* d = &prog_.imports.emplace_back();
        d->pos = kw.pos;
        d->text = cx_.text(cx_.literals[size_t(lib.value)]);
        prog_.top.push_back({TopDecl::import, d});
        expect(T::lbrace, "'{'");
        if (!is(T::rbrace)) {
            do {
                if (is(T::rbrace)) break;
                const Token name = expect_name("a function's name");
                expect(T::lparen, "'(' and the function's argument count");
                const Token n = expect(T::number, "the function's argument count");
                expect(T::rparen, "')'");
                // The bad count is reported without throwing, so the rest of the list is still
                // parsed, and the value is stored anyway.
                if (n.value < 0 || n.value > 255) cx_.error(n.pos, "bad argument count");
                d->funcs.push_back(ImportFunc{name.pos, name.text, n.value});
            } while (accept(T::comma));
        }
        expect(T::rbrace, "'}'");
        accept(T::semi);
    }

    // The candidates are tried in order. First comes the path next to the including file, then
    // each include directory in turn. An absolute name is the only candidate. The first file that
    // add_file accepts is parsed at once, by a nested parse_file, so its declarations enter prog_
    // where the `include` stands. A file that add_file reports as already known is not parsed
    // again.
    void include(const Token& name) {
        namespace fs = std::filesystem;
        const std::string file = cx_.literals[size_t(name.value)];  // a copy: includes add texts
        const fs::path here = fs::path(cx_.files[size_t(file_)].path).parent_path();
        std::vector<std::string> candidates{(here / file).lexically_normal().string()};
        if (fs::path(file).is_absolute())
            candidates = {file};
        else
            for (const std::string& dir : cx_.options.include_dirs)
                candidates.push_back((fs::path(dir) / file).lexically_normal().string());
        for (const std::string& c : candidates) {
            bool already = false;
            int idx = add_file(cx_, c, &already);
            // A negative index means this candidate could not be added, so the next one is tried.
            if (idx < 0) continue;
            if (!already) parse_file(cx_, prog_, idx);
            return;
        }
        cx_.error(name.pos, "cannot read the included file \"" + file + "\"");
    }

    // --- statements ---------------------------------------------------------------------
    Stmt* block(bool body) {
        // body is true only for a process's outermost block. Its statements then get top_of_body,
        // which allows 'private'. Nested blocks pass false. The loop also stops at eof, so a
        // missing '}' gives one expect error.
        const Token open = expect(T::lbrace, "'{'");
        Stmt* s = make_stmt(S::block, open.pos);
        while (!is(T::rbrace) && !is(T::eof))
            s->list.push_back(statement(body));
        expect(T::rbrace, "'}'");
        return s;
    }

    // One statement; after a syntax error, an empty statement in its place.
    Stmt* statement(bool top_of_body = false) {
        // If the failed statement took no token, neither did sync_stmt. For example, `if (x) }`
        // fails at the '}', and sync_stmt stops at that '}' at depth 0. Without the extra next(),
        // the same token would fail again and again.
        const size_t start = taken_;
        const Pos at = cur_.pos;
        try {
            return statement_inner(top_of_body);
        } catch (const SyntaxError&) {
            sync_stmt();
            if (taken_ == start) next();  // always move on
            return make_stmt(S::empty, at);
        }
    }

    Stmt* statement_inner(bool top_of_body) {
        const Token t = peek();
        switch (t.kind) {
        case T::lbrace: return block(false);
        case T::semi: next(); return make_stmt(S::empty, t.pos);
        case T::kw_if: {
            next();
            Stmt* s = make_stmt(S::if_, t.pos);
            s->e = paren_condition();
            s->s1 = statement();
            // A nested if takes an 'else' first, so each 'else' belongs to the nearest 'if' before
            // it.
            if (accept(T::kw_else)) s->s2 = statement();
            return s;
        }
        case T::kw_while: {
            next();
            Stmt* s = make_stmt(S::while_, t.pos);
            s->e = paren_condition();
            s->s1 = statement();
            return s;
        }
        case T::kw_do: {
            next();
            Stmt* s = make_stmt(S::do_, t.pos);
            s->s1 = statement();
            expect(T::kw_while, "'while' after the body of 'do'");
            s->e = paren_condition();
            expect(T::semi, "';'");
            return s;
        }
        case T::kw_for: {
            next();
            Stmt* s = make_stmt(S::for_, t.pos);
            expect(T::lparen, "'('");
            // e2 is the start, e the condition and e3 the step. Any of them may be left out: `for
            // (;;)` leaves all three null.
            if (!is(T::semi)) s->e2 = expression();
            expect(T::semi, "';'");
            if (!is(T::semi)) s->e = expression();
            expect(T::semi, "';'");
            if (!is(T::rparen)) s->e3 = expression();
            expect(T::rparen, "')'");
            s->s1 = statement();
            return s;
        }
        case T::kw_loop: {
            next();
            Stmt* s = make_stmt(S::loop, t.pos);
            s->s1 = statement();
            return s;
        }
        case T::kw_break:
        case T::kw_continue: {
            next();
            expect(T::semi, "';'");
            return make_stmt(t.kind == T::kw_break ? S::break_ : S::continue_, t.pos);
        }
        case T::kw_return: {
            next();
            Stmt* s = make_stmt(S::return_, t.pos);
            // A bare `return;` leaves e null.
            if (!is(T::semi)) s->e = expression();
            expect(T::semi, "';'");
            return s;
        }
        case T::kw_frame: {
            next();
            Stmt* s = make_stmt(S::frame, t.pos);
            // Both forms are accepted: `frame;` with e left null, and `frame(...)` with one
            // expression in e.
            if (accept(T::lparen)) {
                s->e = expression();
                expect(T::rparen, "')'");
            }
            expect(T::semi, "';'");
            return s;
        }
        case T::kw_clone: {
            next();
            Stmt* s = make_stmt(S::clone, t.pos);
            // The body of a clone must be a braced block. A single statement is rejected.
            if (!is(T::lbrace))
                fail(peek(), "expected '{' after 'clone', found " + describe(peek()));
            s->s1 = block(false);
            return s;
        }
        case T::kw_switch: return switch_statement();
        case T::kw_private: {
            next();
            // The misplaced 'private' is reported without throwing, so its declarations are still
            // read past. It is then replaced by an empty statement. Only a statement directly in
            // the body's outermost block counts as top level: even the branch of an if does not.
            if (!top_of_body)
                cx_.error(t.pos, "'private' belongs at the top level of a process's body");
            Stmt* s = make_stmt(S::private_, t.pos);
            s->x = &arena_.extras.emplace_back();
            do
                s->x->vars.push_back(var_decl());
            while (accept(T::comma));
            expect(T::semi, "';'");
            if (!top_of_body) return make_stmt(S::empty, t.pos);
            return s;
        }
        case T::kw_case:
        // A 'case' or 'default' reached here is not at the level of a switch, for example inside a
        // nested block of a case body.
        case T::kw_default: fail(t, "'" + std::string(t.text) + "' outside a switch");
        case T::kw_else: fail(t, "'else' without 'if'");
        default: {
            Stmt* s = make_stmt(S::expr, t.pos);
            s->e = expression();
            expect(T::semi, "';'");
            return s;
        }
        }
    }

    Expr* paren_condition() {
        expect(T::lparen, "'('");
        Expr* e = expression();
        expect(T::rparen, "')'");
        return e;
    }

    // Labels are conditionals, so the ':' after them is not taken as an assignment or a sequence.
    // `case 1..5, 8:` gives two labels. The first has lo 1 and hi 5; the second has lo 8 and a
    // null hi. A case body runs up to the next label, the switch's '}', or eof.
    Stmt* switch_statement() {
        const Token kw = next();
        Stmt* s = make_stmt(S::switch_, kw.pos);
        s->x = &arena_.extras.emplace_back();
        s->e = paren_condition();
        expect(T::lbrace, "'{'");
        bool seen_default = false;
        while (!is(T::rbrace) && !is(T::eof)) {
            const Token t = peek();
            Case c;
            c.pos = t.pos;
            try {
                if (accept(T::kw_default)) {
                    // A second 'default' is reported and still kept.
                    if (seen_default) cx_.error(t.pos, "a second 'default' in this switch");
                    seen_default = true;
                    c.is_default = true;
                } else if (accept(T::kw_case)) {
                    do {
                        CaseLabel l{conditional(), nullptr};
                        if (accept(T::dotdot)) l.hi = conditional();
                        c.labels.push_back(l);
                    } while (accept(T::comma));
                } else {
                    fail(t, "expected 'case' or 'default', found " + describe(t));
                }
                expect(T::colon, "':'");
            } catch (const SyntaxError&) {
                // Skip to the next case label or the end of the switch.
                while (!is(T::eof) && !is(T::kw_case) && !is(T::kw_default) && !is(T::rbrace))
                    next();
                continue;
            }
            while (!is(T::kw_case) && !is(T::kw_default) && !is(T::rbrace) && !is(T::eof))
                c.body.push_back(statement());
            s->x->cases.push_back(std::move(c));
        }
        expect(T::rbrace, "'}'");
        return s;
    }

    // --- expressions --------------------------------------------------------------------
    Expr* expression() {
        // The target of an assignment may be any conditional; the parser itself does not check
        // that it can be assigned. Assignments group to the right: `a = b += 1` becomes assign(a,
        // assign(b, 1)).
        Expr* left = conditional();
        if (is_assign_op(peek().kind)) {
            const Token op = next();
            Expr* e = make(E::assign, op);
            e->op = op.kind;
            e->a = left;
            e->b = expression();  // right to left
            return e;
        }
        return left;
    }

    // The middle operand is a full expression and may hold an assignment. The last operand is
    // another conditional, so `a ? b : c ? d : e` nests to the right.
    Expr* conditional() {
        Expr* c = binary(0);
        if (is(T::question)) {
            const Token q = next();
            Expr* e = make(E::cond, q);
            e->a = c;
            e->b = expression();
            expect(T::colon, "':'");
            e->c = conditional();
            return e;
        }
        return c;
    }

    // Binary operators by level, lowest first.
    static int level(T k) {
        // 0 means the token is not a binary operator, which ends the loop in binary().
        switch (k) {
        case T::oror: return 1;
        case T::andand: return 2;
        case T::pipe: return 3;
        case T::caret: return 4;
        case T::amp: return 5;
        case T::eq:
        case T::ne: return 6;
        case T::lt:
        case T::gt:
        case T::le:
        case T::ge: return 7;
        case T::shl:
        case T::shr: return 8;
        case T::plus:
        case T::minus: return 9;
        case T::star:
        case T::slash:
        case T::percent: return 10;
        default: return 0;
        }
    }

    // This is precedence climbing. The right operand is parsed with min_level set to this
    // operator's level, so only tighter operators join it. Equal levels then group to the left.
    // Trace of `a - b - c`: the inner call returns b at the second '-', giving (a-b), and the loop
    // then builds ((a-b)-c). In `a + b * c`, '*' (level 10) goes into the right operand of '+'
    // (level 9).
    Expr* binary(int min_level) {
        Expr* left = unary();
        while (true) {
            T k = peek().kind;
            int lv = level(k);
            if (lv == 0 || lv <= min_level) return left;
            const Token op = next();
            Expr* right = binary(lv);
            // || and && get their own node kinds. Every other operator becomes E::binary with its
            // token in op.
            Expr* e = make(k == T::oror ? E::oror : k == T::andand ? E::andand : E::binary, op);
            e->op = k;
            e->a = left;
            e->b = right;
            left = e;
        }
    }

    Expr* unary() {
        const Token t = peek();
        switch (t.kind) {
        case T::minus:
        case T::bang:
        case T::tilde:
        case T::plus: {
            next();
            Expr* operand = unary();
            // A unary plus makes no node: `+x` yields x's own node.
            if (t.kind == T::plus) return operand;
            Expr* e = make(E::unary, t);
            e->op = t.kind;
            e->a = operand;
            return e;
        }
        case T::amp: {
            next();
            Expr* e = make(E::addr, t);
            e->a = unary();
            return e;
        }
        case T::plusplus:
        case T::minusminus: {
            next();
            // Both '++' and '--' build E::preinc; op tells them apart.
            Expr* e = make(E::preinc, t);
            e->op = t.kind;
            e->a = unary();
            return e;
        }
        default: return postfix();
        }
    }

    Expr* postfix() {
        Expr* e = primary();
        while (true) {
            const Token t = peek();
            if (t.kind == T::lparen) {
                // Only a bare name can be called. After `f(1)` the node is already a call, so
                // `f(1)(2)` fails here.
                if (e->kind != E::name)
                    fail(t, "only a built-in, a process or a function can be called");
                next();
                // The name node is reused as the call. Its arguments hang from a and are chained
                // through next in source order; tail is the next slot to fill.
                e->kind = E::call;
                if (!is(T::rparen)) {
                    Expr** tail = &e->a;
                    do {
                        *tail = expression();
                        tail = &(*tail)->next;
                    } while (accept(T::comma));
                }
                expect(T::rparen, "')'");
                // The name is compared with each built-in in sound_builtins. Any match sets
                // uses_sound for the whole program.
                for (std::string_view s : sound_builtins)
                    if (e->name == s) prog_.uses_sound = true;
            } else if (t.kind == T::lbracket) {
                next();
                Expr* x = make(E::index, t);
                x->a = e;
                x->b = expression();
                expect(T::rbracket, "']'");
                e = x;
            } else if (t.kind == T::dot) {
                next();
                const Token name = expect_name("a field or local's name after '.'");
                Expr* x = make(E::member, name);
                x->a = e;
                x->name = name.text;
                e = x;
            } else if (t.kind == T::plusplus || t.kind == T::minusminus) {
                next();
                Expr* x = make(E::postinc, t);
                x->op = t.kind;
                x->a = e;
                e = x;
            } else {
                return e;
            }
        }
    }

    Expr* primary() {
        const Token t = peek();
        switch (t.kind) {
        case T::number:
        case T::text: {
            next();
            Expr* e = make(E::num, t);
            e->value = t.kind == T::text ? cx_.text(cx_.literals[size_t(t.value)]) : t.value;
            return e;
        }
        case T::ident: {
            next();
            // 'sizeof' is not a keyword. It is recognised only as a name directly followed by '(',
            // and anywhere else it is an ordinary name. The operand is a postfix expression:
            // `sizeof(a[2].b)` parses, while in `sizeof(a + 1)` the '+' makes expect(')') fail.
            if (t.text == "sizeof" && is(T::lparen)) {
                next();
                Expr* e = make(E::size_of, t);
                e->a = postfix();
                expect(T::rparen, "')'");
                return e;
            }
            Expr* e = make(E::name, t);
            e->name = t.text;
            return e;
        }
        case T::kw_type: {
            next();
            const Token name = expect_name("a process type's name after 'type'");
            Expr* e = make(E::type_of, name);
            e->name = name.text;
            return e;
        }
        // Parentheses only group; they leave no node in the tree.
        case T::lparen: {
            next();
            Expr* e = expression();
            expect(T::rparen, "')'");
            return e;
        }
        default: fail(t, "expected an expression, found " + describe(t));
        }
    }

    Context& cx_;
    Program& prog_;
    Arena& arena_;
    int file_;
    Scanner scanner_;
    Token cur_, prev_;
    size_t taken_ = 0;  // tokens taken so far
};

}  // namespace

// This is the declaration pass for one file. Its includes run their own nested parse_file from
// include().
void parse_file(Context& cx, Program& prog, int file) { Parser(cx, prog, file).run(); }

// A body whose block cannot be parsed is left null.
void parse_body(Context& cx, Program& prog, ProcDecl* p) { p->body = Parser(cx, prog, *p).body(); }

}  // namespace zorc
