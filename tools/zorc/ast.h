// The compiler's inner definitions: source positions, tokens, the syntax tree the parser
// builds and the code generator walks, and the compilation's shared state (source files,
// errors, texts). Only zorc's own files include this; users see zorc.h.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "zorc.h"

namespace zorc {

// A position in a source file: file index, line and column from 1 (a column counts
// characters, a tab is one).
struct Pos {
    int file = 0;
    int line = 1;
    int col = 1;
};

// ---------------------------------------------------------------------------------------
// Tokens
// ---------------------------------------------------------------------------------------

// clang-format off
#define ZORC_KEYWORDS(X) \
    X(const) X(global) X(local) X(private) X(process) X(function) X(import) X(include) \
    X(if) X(else) X(while) X(do) X(for) X(loop) X(break) X(continue) X(switch) X(case) \
    X(default) X(return) X(frame) X(clone) X(type)
// clang-format on

enum class T : uint8_t {
    eof,
    ident,
    number,
    text,
    // punctuation
    lparen,
    rparen,
    lbrace,
    rbrace,
    lbracket,
    rbracket,
    semi,
    comma,
    dot,
    dotdot,
    question,
    colon,
    assign,
    add_assign,
    sub_assign,
    mul_assign,
    div_assign,
    mod_assign,
    and_assign,
    or_assign,
    xor_assign,
    shl_assign,
    shr_assign,
    oror,
    andand,
    pipe,
    caret,
    amp,
    eq,
    ne,
    lt,
    gt,
    le,
    ge,
    shl,
    shr,
    plus,
    minus,
    star,
    slash,
    percent,
    bang,
    tilde,
    plusplus,
    minusminus,
#define ZORC_KW_ENUM(k) kw_##k,
    ZORC_KEYWORDS(ZORC_KW_ENUM)
#undef ZORC_KW_ENUM
};

struct Token {
    T kind = T::eof;
    Pos pos;
    std::string_view text;  // the token's characters in the source
    int32_t value = 0;      // number: its value; text: its index in Context::literals
};

// How a token is shown in a message: 'x' for punctuation and names, "end of file".
std::string describe(const Token& t);

// ---------------------------------------------------------------------------------------
// Syntax tree
// ---------------------------------------------------------------------------------------

enum class E : uint8_t {
    num,      // value
    name,     // name
    index,    // a[b]
    member,   // a.name
    call,     // name(args)
    unary,    // op a: minus, bang, tilde
    binary,   // a op b (arithmetic, bitwise, comparison)
    andand,   // a && b
    oror,     // a || b
    cond,     // a ? b : c
    assign,   // a op b: assign or a compound assignment
    preinc,   // ++a / --a (op plusplus or minusminus)
    postinc,  // a++ / a--
    addr,     // &a
    size_of,  // sizeof(a)
    type_of,  // type name
};

struct Expr {
    E kind = E::num;
    T op = T::eof;
    Pos pos;
    int32_t value = 0;
    uint8_t folded = 0;  // code generation: 0 not yet tried, 1 constant (in `value`), 2 not
    std::string_view name;
    Expr* a = nullptr;  // call: the first argument
    Expr* b = nullptr;
    Expr* c = nullptr;
    Expr* next = nullptr;  // call: the next argument
};

struct VarDecl {
    Pos pos;
    std::string_view name;
    bool is_array = false;
    Expr* len = nullptr;  // null: a scalar, or an array sized by its values
    std::vector<Expr*> init;
    bool braces = false;  // the values were given as { ... }
};

enum class S : uint8_t {
    expr,
    block,
    if_,
    while_,
    do_,
    for_,
    loop,
    break_,
    continue_,
    switch_,
    return_,
    frame,
    clone,
    empty,
    private_
};

struct CaseLabel {
    Expr* lo;
    Expr* hi;  // null unless a range lo..hi
};

struct Case {
    Pos pos;
    bool is_default = false;
    std::vector<CaseLabel> labels;
    std::vector<struct Stmt*> body;
};

struct Stmt {
    S kind = S::empty;
    Pos pos;
    Expr* e = nullptr;        // expression, condition, switch value, return value, frame percentage
    Expr* e2 = nullptr;       // for: init
    Expr* e3 = nullptr;       // for: step
    Stmt* s1 = nullptr;       // body, then-branch
    Stmt* s2 = nullptr;       // else-branch
    std::vector<Stmt*> list;  // block
    struct Extra* x = nullptr;  // switch, private
};

// What only a switch or a private declaration has (kept out of every other statement).
struct Extra {
    std::vector<Case> cases;
    std::vector<VarDecl*> vars;
};

struct Param {
    Pos pos;
    std::string_view name;
};

struct ProcDecl {
    Pos pos;
    std::string_view name;
    bool is_function = false;
    std::vector<Param> params;
    Stmt* body = nullptr;    // while its code is generated (each body is parsed then)
    size_t body_offset = 0;  // the opening brace: its byte in the file, and its position
    Pos body_pos;
    Pos end;       // the closing brace
    int type = 0;  // type code, 1, 2, ... in order of declaration
};

struct ConstDecl {
    Pos pos;
    std::string_view name;
    Expr* e = nullptr;
    int state = 0;  // 0 not computed, 1 being computed, 2 done
    int32_t value = 0;
};

struct ImportFunc {
    Pos pos;
    std::string_view name;
    int nargs;
};

struct ImportDecl {
    Pos pos;
    int32_t text = 0;  // the library's name in the text area
    std::vector<ImportFunc> funcs;
};

// A top-level declaration, in source order.
struct TopDecl {
    enum Kind { constant, global, local, process, import } kind;
    void* decl;
};

// Where the parser puts what it builds.
struct Arena {
    std::deque<Expr> exprs;
    std::deque<Stmt> stmts;
    std::deque<Extra> extras;
    std::deque<VarDecl> vars;
    void clear() {
        exprs.clear();
        stmts.clear();
        extras.clear();
        vars.clear();
    }
};

// The program: its declarations, read in a first pass that skips the bodies of processes;
// each body is parsed when its code is generated, into `body`, which is then emptied for the
// next (so the tree of one body at a time is in memory).
struct Program {
    Arena decls, body;
    std::deque<ProcDecl> procs;
    std::deque<ConstDecl> consts;
    std::deque<ImportDecl> imports;
    std::vector<TopDecl> top;
    bool uses_sound = false;  // a sound built-in is called somewhere
};

// ---------------------------------------------------------------------------------------
// The compilation's shared state
// ---------------------------------------------------------------------------------------

struct SourceFile {
    std::string path;  // as shown in messages and the debug map
    std::string key;   // canonical path: a file is read once
    std::string text;
};

struct Context {
    Options options;
    std::deque<SourceFile> files;
    std::vector<Diagnostic> errors;
    std::vector<Pos> error_pos;  // where each error is, for sorting
    bool too_many = false;
    // The text area: bytes of every text, each ending in a zero byte and padded to words.
    std::vector<int32_t> text_words;
    std::unordered_map<std::string, int32_t> text_offsets;
    std::vector<std::string> literals;  // the bytes of every text token, by token value

    void error(Pos pos, std::string message);
    bool failed() const { return !errors.empty(); }
    // The offset of a text (CP850 bytes) in the text area; equal texts share one.
    int32_t text(const std::string& bytes);
};

// The scanner: the tokens of one source file, one at a time, then T::eof for ever.
class Scanner {
  public:
    Scanner(Context& cx, int file);
    Scanner(Context& cx, int file, size_t offset, Pos at);  // from a place in the file
    Token next();
    // Skips to the brace that closes the block whose opening brace was the last token and
    // returns its position (the end of the file when there is none); nothing is reported.
    Pos skip_block();

  private:
    bool quiet = false;  // while skipping a block: nothing is reported
    void report(Pos at, std::string message);
    Pos here() const;
    unsigned char byte() const;
    void advance_ascii();
    uint32_t decode();  // one UTF-8 character; 0xFFFFFFFF when it is not valid
    void skip_space();
    void number(Token& t);
    int literal_char();
    void character(Token& t);
    void text(Token& t);
    bool punct(Token& t);

    Context& cx_;
    int file_;
    std::string_view src_;
    size_t pos_ = 0;
    int line_ = 1, col_ = 1;
};

// The parts of a compilation, in order.
void parse_file(Context& cx, Program& prog, int file);     // declarations; reads includes too
void parse_body(Context& cx, Program& prog, ProcDecl* p);  // sets p->body (null on failure)
void generate(Context& cx, Program& prog, Output& out);

// Reads and registers a file; -1 when it cannot be read. `shown` is its path in messages.
int add_file(Context& cx, const std::string& shown, bool* already);

}  // namespace zorc
