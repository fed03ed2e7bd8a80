// The assembler: a line lexer, a statement parser, a layout pass that places every name,
// and an emission pass that evaluates the expressions and fills in the image.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <deque>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <utility>

#include "functions.h"
#include "inter.h"
#include "zorasm.h"

namespace zorasm {
namespace {

// Turns assembly source into a word image and a symbol table in three passes run by
// Assembler::run. Each line is lexed into tokens that are kept for the whole run, and LineParser
// turns them into Stmt records whose operands are token ranges; it checks expression syntax with
// every name read as 0. The layout pass gives each defined name a section and offset, sizes the
// globals, code, public-local and text areas, and resolves every name to a value. The emission
// pass re-parses each stored range against those values and writes code, data, text and header
// words. An error from any pass discards the image.
constexpr int template_size_default = 100;

// Linear search over opcode indexes 0..num_opcodes-1, comparing against opcode_name; the first
// match wins, and nullopt means the word is not an opcode.
std::optional<int> find_opcode(std::string_view name) {
    for (int i = 0; i < num_opcodes; i++)
        if (name == opcode_name(i)) return i;
    return std::nullopt;
}

// Skips null fname entries, so a built-in slot without a name can only be called by number.
std::optional<int> find_builtin(std::string_view name) {
    for (int i = 0; i < max_builtins; i++)
        if (fname[i] && name == fname[i]) return i;
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------
// Lexer
// ---------------------------------------------------------------------------------------

enum class Tok { ident, number, string, punct };

// One lexical unit. A line's tokens are kept for the whole run because statements hold token
// ranges into them and re-parse those ranges during emission.
struct Token {
    Tok kind;
    std::string text;  // identifier, punctuation, or the bytes of a string
    // Set only for number tokens: the parsed number, or the byte of a character literal.
    uint32_t value = 0;
};

// Thrown by LineParser to abandon the rest of a line; Assembler::parse catches it and records one
// error for that line.
struct LineError {
    std::string message;
};

// '.' may start a name so that directives such as .word lex as identifiers; ExprParser and name_at
// later refuse names that begin with '.'.
bool is_ident_start(unsigned char c) { return std::isalpha(c) || c == '_' || c == '.'; }
bool is_ident_char(unsigned char c) { return std::isalnum(c) || c == '_' || c == '.'; }

// Returns -1 for any non-hex character, which parse_number and the \x escape both treat as a bad
// digit; parse_number also rejects values 10..15 in base 10.
int hex_digit(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Printable ASCII is shown as itself and any other byte as \x with two uppercase hex digits (byte
// 9 becomes \x09), so error messages stay readable.
std::string shown(unsigned char c) {
    if (c >= 0x20 && c < 0x7f) return std::string(1, char(c));
    static const char digits[] = "0123456789ABCDEF";
    return std::string("\\x") + digits[c >> 4] + digits[c & 15];
}

// Reads one byte of a string or character literal at `pos`, escapes included.
std::optional<unsigned char> literal_byte(std::string_view line, size_t& pos, std::string& err) {
    // Requires pos < line.size(), which callers check first; pos is advanced past the whole
    // escape.
    unsigned char c = line[pos++];
    if (c != '\\') return c;
    if (pos >= line.size()) {
        err = "bad escape at end of line";
        return std::nullopt;
    }
    unsigned char e = line[pos++];
    switch (e) {
    case 'n': return '\n';
    case 't': return '\t';
    case '\\': return '\\';
    case '"': return '"';
    case '\'': return '\'';
    case 'x': {
        // Each digit is bounds-checked on its own, so a line that ends after one hex digit reports
        // an error instead of reading past the end.
        int hi = pos < line.size() ? hex_digit(line[pos]) : -1;
        int lo = pos + 1 < line.size() ? hex_digit(line[pos + 1]) : -1;
        if (hi < 0 || lo < 0) {
            err = "bad escape '\\x': two hex digits expected";
            return std::nullopt;
        }
        pos += 2;
        // For example, \x4f gives 4*16+15 = 79.
        return static_cast<unsigned char>(hi * 16 + lo);
    }
    default: err = "bad escape '\\" + shown(e) + "'"; return std::nullopt;
    }
}

// Accumulates in 64 bits so overflow is caught after each digit: 0xffffffff is accepted and
// 4294967296 is rejected. The 0x prefix needs at least one digit after it, so a bare "0x" falls
// back to base 10 and fails on 'x'.
std::optional<uint32_t> parse_number(std::string_view s) {
    uint64_t v = 0;
    size_t i = 0;
    int base = 10;
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        i = 2;
    }
    for (; i < s.size(); i++) {
        int d = hex_digit(s[i]);
        if (d < 0 || d >= base) return std::nullopt;
        v = v * base + d;
        if (v > 0xffffffffu) return std::nullopt;
    }
    return static_cast<uint32_t>(v);
}

// Splits one line into tokens. On the first error it sets err and returns the tokens read so far,
// which Assembler::parse then ignores. A ';' outside a literal ends the line as a comment.
std::vector<Token> lex(std::string_view line, std::string& err) {
    std::vector<Token> out;
    size_t pos = 0;
    while (pos < line.size()) {
        unsigned char c = line[pos];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
            pos++;
        } else if (c == ';') {
            break;
        } else if (is_ident_start(c)) {
            size_t start = pos;
            while (pos < line.size() && is_ident_char(line[pos]))
                pos++;
            out.push_back({Tok::ident, std::string(line.substr(start, pos - start))});
        } else if (std::isdigit(c)) {
            size_t start = pos;
            // The number covers the whole alphanumeric run, so 12ab is one bad number rather than
            // 12 followed by a name.
            while (pos < line.size() && std::isalnum(static_cast<unsigned char>(line[pos])))
                pos++;
            std::string text(line.substr(start, pos - start));
            auto v = parse_number(text);
            if (!v) {
                err = "bad number '" + text + "'";
                return out;
            }
            out.push_back({Tok::number, text, *v});
        } else if (c == '"') {
            pos++;
            std::string bytes;
            while (true) {
                if (pos >= line.size()) {
                    err = "unterminated string";
                    return out;
                }
                // The closing quote is tested before literal_byte, so an escaped \" is consumed by
                // the escape and does not end the string.
                if (line[pos] == '"') break;
                auto b = literal_byte(line, pos, err);
                if (!b) return out;
                bytes.push_back(char(*b));
            }
            pos++;
            out.push_back({Tok::string, bytes});
        } else if (c == '\'') {
            size_t start = pos++;
            std::optional<unsigned char> b;
            // An empty '' leaves b unset and falls through to the bad-literal error.
            if (pos < line.size() && line[pos] != '\'') b = literal_byte(line, pos, err);
            // Relies on err being empty on entry, which holds because parse passes a fresh string
            // for each line; a failing escape keeps its own message.
            if (!err.empty()) return out;
            if (!b || pos >= line.size() || line[pos] != '\'') {
                err = "bad character literal";
                return out;
            }
            pos++;
            // The text keeps the quotes, so 'A' yields the byte's value with the text 'A' kept for
            // messages.
            out.push_back({Tok::number, std::string(line.substr(start, pos - start)), *b});
        } else if (std::string_view(":,=[]()+-*").find(char(c)) != std::string_view::npos) {
            out.push_back({Tok::punct, std::string(1, char(c))});
            pos++;
        } else {
            err = "unexpected character '" + shown(c) + "'";
            return out;
        }
    }
    return out;
}

// ---------------------------------------------------------------------------------------
// Expressions: parsed from a line's tokens. The same parser checks the syntax in the first
// pass (names look up as 0) and computes the value in the second.
// ---------------------------------------------------------------------------------------

struct Range {
    // Half-open indexes [begin, end) into one line's token vector.
    size_t begin = 0, end = 0;
};

// Returns the value of a name, or nullopt (with `err` set) when it has none.
using Lookup = std::optional<uint32_t> (*)(const void* ctx, const std::string& name,
                                           std::string& err);

// Recursive descent over toks_[pos_, end_). Unary minus and plus bind tighter than '*', which
// binds tighter than binary '+' and '-'; every operator is left-associative and uses wrapping
// 32-bit unsigned arithmetic. Parsing stops at the first token that cannot continue the expression
// and leaves pos_ there, so callers decide whether trailing tokens are an error. Example: 2+3*-1
// gives 2 + 3*0xffffffff = 0xffffffff, which reads as -1 once cast to int32_t.
class ExprParser {
  public:
    ExprParser(const std::vector<Token>& toks, size_t pos, size_t end, Lookup lookup,
               const void* ctx)
        : toks_(toks), pos_(pos), end_(end), lookup_(lookup), ctx_(ctx) {}

    // Returns nullopt on failure; error() then holds the first message.
    std::optional<uint32_t> parse() { return sum(); }
    size_t pos() const { return pos_; }
    const std::string& error() const { return err_; }

  private:
    // Bounded by end_ rather than the vector size, so a second-pass parse never reads past the
    // range found in the first pass.
    bool punct(char c) const {
        return pos_ < end_ && toks_[pos_].kind == Tok::punct && toks_[pos_].text[0] == c;
    }

    std::optional<uint32_t> sum() {
        auto v = product();
        while (v && (punct('+') || punct('-'))) {
            bool add = toks_[pos_++].text[0] == '+';
            auto r = product();
            if (!r) return std::nullopt;
            // Wraps modulo 2^32; for example, 1-2 gives 0xffffffff.
            v = add ? *v + *r : *v - *r;
        }
        return v;
    }

    std::optional<uint32_t> product() {
        auto v = unary();
        while (v && punct('*')) {
            pos_++;
            auto r = unary();
            if (!r) return std::nullopt;
            v = *v * *r;
        }
        return v;
    }

    std::optional<uint32_t> unary() {
        if (punct('-') || punct('+')) {
            bool neg = toks_[pos_++].text[0] == '-';
            auto v = unary();
            if (!v) return std::nullopt;
            // 0u - v negates in unsigned arithmetic, so -5 becomes 0xfffffffb.
            return neg ? 0u - *v : *v;
        }
        return primary();
    }

    std::optional<uint32_t> primary() {
        if (pos_ >= end_) return fail("expression expected");
        const Token& t = toks_[pos_];
        if (t.kind == Tok::number) {
            pos_++;
            return t.value;
        }
        // Names that begin with '.' are directives and never values.
        if (t.kind == Tok::ident && t.text[0] != '.') {
            pos_++;
            // lookup_ writes its own message into err_; fail would not overwrite it afterwards
            // because fail keeps the first message.
            auto v = lookup_(ctx_, t.text, err_);
            if (!v) return std::nullopt;
            return v;
        }
        if (punct('(')) {
            pos_++;
            auto v = sum();
            if (!v) return std::nullopt;
            if (!punct(')')) return fail("')' expected");
            pos_++;
            return v;
        }
        return fail("expression expected, found '" + t.text + "'");
    }

    // Keeps only the first message, so an inner error is not replaced by an outer one.
    std::optional<uint32_t> fail(std::string msg) {
        if (err_.empty()) err_ = std::move(msg);
        return std::nullopt;
    }

    const std::vector<Token>& toks_;
    size_t pos_, end_;
    Lookup lookup_;
    const void* ctx_;
    std::string err_;
};

// First-pass lookup: every name is 0, so only syntax is checked and forward references still
// parse.
std::optional<uint32_t> lookup_any(const void*, const std::string&, std::string&) { return 0u; }

// Used for array lengths, which must be known while the line is parsed; any name there is an
// error.
std::optional<uint32_t> lookup_none(const void*, const std::string& name, std::string& err) {
    err = "'" + name + "' in a constant expression";
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------
// Statements
// ---------------------------------------------------------------------------------------

enum class Kind {
    label,
    process,
    mode,
    trace,
    start,
    set,
    // .template index = value, which writes a public local's initial value into the image.
    templ,
    word,
    global,
    local,
    // Declared by "private"; these take local index space but never carry initial values.
    priv,
    text,
    op,
    call,
    ld,
    ldl,
    lea
};

// One parsed statement; fields that a kind does not use keep their defaults. Operands stay as
// token ranges plus toks, so emission can evaluate them once every name is known.
struct Stmt {
    Kind kind = Kind::label;
    int line = 0;
    std::string name;                // defined name, if any
    int code = 0;                    // opcode, or the built-in number of a call
    std::optional<int32_t> builtin;  // lfun's operand given as a built-in's name
    uint32_t len = 1;                // words of a data declaration
    std::vector<Range> exprs;        // operands, values, or address and value
    std::string bytes;               // text contents
    // Points into Assembler::lines_; make sets it for every statement.
    const std::vector<Token>* toks = nullptr;
};

// Words of code a statement emits.
size_t code_words(const Stmt& s) {
    // Must match exactly what emit_code writes, because layout uses these counts to place labels.
    // A call with two arguments is lcar,a,lcar,b,lfun,code = 6 words, and ldl is lcar, value,
    // laid, lptr = 4 words.
    switch (s.kind) {
    case Kind::op: return 1 + size_t(opcode_operands(s.code));
    case Kind::call: return 2 * s.exprs.size() + 2;
    case Kind::ld: return 3;
    case Kind::ldl: return 4;
    case Kind::lea: return 3;
    // .word writes one word per value.
    case Kind::word: return s.exprs.size();
    // Labels, declarations and directives take no code space.
    default: return 0;
    }
}

// Parses one line's tokens into zero or more statements appended to out_. A syntax error throws
// LineError; statements appended before the throw stay in out_, but the recorded error stops
// layout from running.
class LineParser {
  public:
    LineParser(const std::vector<Token>& toks, int line, std::vector<Stmt>& out)
        : toks_(toks), line_(line), out_(out) {}

    // Parses the line into statements; throws LineError.
    void parse() {
        // Leading name-colon pairs are labels, and several may come before one statement: "a: b:
        // .word 1" defines a and b at the same address.
        while (pos_ + 1 < toks_.size() && toks_[pos_].kind == Tok::ident &&
               is_punct(pos_ + 1, ':')) {
            Stmt s = make(Kind::label);
            s.name = name_at(pos_);
            pos_ += 2;
            out_.push_back(std::move(s));
        }
        // A line with only labels, or with nothing at all, is valid.
        if (pos_ >= toks_.size()) return;
        const Token& head = toks_[pos_];
        if (head.kind != Tok::ident) fail("statement expected, found '" + head.text + "'");
        pos_++;
        const std::string& w = head.text;
        // Anything that starts with '.' is a directive. The other words are tested in a fixed
        // order, so keywords such as global, text and call win over an opcode with the same name.
        if (w[0] == '.') {
            directive(w);
        } else if (w == "global" || w == "local" || w == "private") {
            data(w == "global" ? Kind::global : w == "local" ? Kind::local : Kind::priv);
        } else if (w == "text") {
            Stmt s = make(Kind::text);
            s.name = take_name();
            // A text statement needs exactly a name followed by one string.
            if (pos_ >= toks_.size() || toks_[pos_].kind != Tok::string)
                fail("string expected after the text's name");
            s.bytes = toks_[pos_++].text;
            finish(std::move(s));
        } else if (w == "process") {
            Stmt s = make(Kind::process);
            s.name = take_name();
            finish(std::move(s));
        } else if (w == "call") {
            call();
        } else if (w == "ld" || w == "ldl" || w == "lea") {
            Stmt s = make(w == "ld" ? Kind::ld : w == "ldl" ? Kind::ldl : Kind::lea);
            s.exprs.push_back(expr());
            // ld, ldl and lea each take exactly one expression.
            if (pos_ < toks_.size()) fail("'" + w + "' takes 1 operand");
            finish(std::move(s));
        } else if (auto code = find_opcode(w)) {
            instruction(*code);
        } else {
            fail("unknown instruction '" + w + "'");
        }
    }

  private:
    // Stamps the line number and token vector so later passes can report errors and re-evaluate
    // operands.
    Stmt make(Kind k) const {
        Stmt s;
        s.kind = k;
        s.line = line_;
        s.toks = &toks_;
        return s;
    }

    // Marked noreturn so callers can use fail as a guard with no else branch.
    [[noreturn]] void fail(std::string msg) const { throw LineError{std::move(msg)}; }

    bool is_punct(size_t i, char c) const {
        return i < toks_.size() && toks_[i].kind == Tok::punct && toks_[i].text[0] == c;
    }

    // Refuses numbers, punctuation, strings and '.'-names, so a directive can never be defined as
    // a symbol.
    std::string name_at(size_t i) const {
        const Token& t = toks_[i];
        if (t.kind != Tok::ident || t.text[0] == '.') fail("name expected, found '" + t.text + "'");
        return t.text;
    }

    std::string take_name() {
        if (pos_ >= toks_.size()) fail("name expected");
        return name_at(pos_++);
    }

    void expect(char c) {
        if (!is_punct(pos_, c)) {
            if (pos_ >= toks_.size()) fail(std::string("'") + c + "' expected");
            fail(std::string("'") + c + "' expected, found '" + toks_[pos_].text + "'");
        }
        pos_++;
    }

    // Parses with every name as 0 only to find where the expression ends; Assembler::eval
    // evaluates the Range again later.
    Range expr() {
        ExprParser p(toks_, pos_, toks_.size(), lookup_any, nullptr);
        if (!p.parse()) fail(p.error());
        Range r{pos_, p.pos()};
        pos_ = p.pos();
        return r;
    }

    // Comma-separated list with at least one expression.
    std::vector<Range> expr_list() {
        std::vector<Range> list{expr()};
        while (is_punct(pos_, ',')) {
            pos_++;
            list.push_back(expr());
        }
        return list;
    }

    // Rejects leftover tokens; for example, "process p q" fails on 'q'.
    void finish(Stmt s) {
        if (pos_ < toks_.size()) fail("unexpected '" + toks_[pos_].text + "'");
        out_.push_back(std::move(s));
    }

    void directive(const std::string& w) {
        // .mode and .start take one expression each; repeats are reported in layout.
        if (w == ".mode" || w == ".start") {
            Stmt s = make(w == ".mode" ? Kind::mode : Kind::start);
            s.exprs.push_back(expr());
            finish(std::move(s));
        } else if (w == ".trace") {
            finish(make(Kind::trace));
        } else if (w == ".set" || w == ".template") {
            Stmt s = make(w == ".set" ? Kind::set : Kind::templ);
            s.exprs.push_back(expr());
            expect('=');
            s.exprs.push_back(expr());
            finish(std::move(s));
        } else if (w == ".word") {
            Stmt s = make(Kind::word);
            s.exprs = expr_list();
            finish(std::move(s));
        } else {
            fail("unknown directive '" + w + "'");
        }
    }

    // Parses "global|local|private name[len] = v1, v2...". len defaults to 1 and must be a
    // constant expression in 1..imem_max.
    void data(Kind k) {
        Stmt s = make(k);
        s.name = take_name();
        bool array = is_punct(pos_, '[');
        if (array) {
            pos_++;
            ExprParser p(toks_, pos_, toks_.size(), lookup_none, nullptr);
            auto len = p.parse();
            if (!len) fail("bad length of '" + s.name + "': " + p.error());
            pos_ = p.pos();
            expect(']');
            // The cast makes a huge unsigned result such as 0xffffffff count as -1, so it is
            // rejected.
            if (int32_t(*len) < 1 || int32_t(*len) > imem_max)
                fail("bad length of '" + s.name + "': " + std::to_string(int32_t(*len)));
            s.len = *len;
        }
        // Private data cannot take initial values; a '=' there is left for finish, which reports
        // it as unexpected.
        if (k != Kind::priv && is_punct(pos_, '=')) {
            pos_++;
            s.exprs = expr_list();
            // Fewer values than len are allowed; the remaining words stay 0 because emit
            // zero-fills the image.
            if (s.exprs.size() > s.len)
                fail("too many values for '" + s.name + "' (" + std::to_string(s.len) + ")");
        }
        finish(std::move(s));
    }

    // Accepts "call name args" or "call number args". Only a named built-in has its argument count
    // checked against builtins[].nargs; a numeric code is taken as given.
    void call() {
        Stmt s = make(Kind::call);
        if (pos_ >= toks_.size()) fail("'call' needs a built-in's name or number");
        const Token& t = toks_[pos_++];
        if (t.kind == Tok::number) {
            s.code = int32_t(t.value);
        } else if (t.kind == Tok::ident) {
            auto b = find_builtin(t.text);
            if (!b) fail("unknown built-in '" + t.text + "'");
            s.code = *b;
        } else {
            fail("'call' needs a built-in's name or number");
        }
        // The comma is optional, so "call f, x" and "call f x" parse the same way.
        if (is_punct(pos_, ',')) pos_++;
        if (pos_ < toks_.size()) s.exprs = expr_list();
        if (t.kind == Tok::ident && size_t(builtins[s.code].nargs) != s.exprs.size())
            fail("'" + t.text + "' takes " + std::to_string(builtins[s.code].nargs) + " argument" +
                 (builtins[s.code].nargs == 1 ? "" : "s") + ", got " +
                 std::to_string(s.exprs.size()));
        finish(std::move(s));
    }

    // An opcode takes an operand only when opcode_operands is nonzero. For lfun alone, a sole
    // identifier that names a built-in is stored as that built-in's number; any other operand is
    // parsed as an expression.
    void instruction(int code) {
        Stmt s = make(Kind::op);
        s.code = code;
        const std::string name = opcode_name(code);
        if (opcode_operands(code) == 0) {
            if (pos_ < toks_.size()) fail("'" + name + "' takes no operand");
        } else {
            if (pos_ >= toks_.size()) fail("'" + name + "' takes 1 operand");
            std::optional<int> builtin;
            // pos_+1 == size means the identifier is the whole operand, so "lfun foo+1" is parsed
            // as an expression instead.
            if (code == op::lfun && pos_ + 1 == toks_.size() && toks_[pos_].kind == Tok::ident)
                builtin = find_builtin(toks_[pos_].text);
            if (builtin) {
                s.builtin = *builtin;
                pos_++;
            } else {
                s.exprs.push_back(expr());
                if (pos_ < toks_.size()) fail("'" + name + "' takes 1 operand");
            }
        }
        // Trailing tokens were already checked above, so finish is not needed here.
        out_.push_back(std::move(s));
    }

    const std::vector<Token>& toks_;
    size_t pos_ = 0;
    int line_;
    std::vector<Stmt>& out_;
};

// ---------------------------------------------------------------------------------------
// Assembly
// ---------------------------------------------------------------------------------------

enum class Section { absolute, code, priv };

// offset is relative to its section's base until layout adds code_start_ for code or pub_len_ for
// private; line is kept for duplicate-definition messages.
struct Symbol {
    Section section;
    int64_t offset;
    int line;
};

// Every member is filled by one call to run; assemble uses a fresh Assembler for each source.
class Assembler {
  public:
    // Each pass runs only if the earlier ones recorded no error, and errors found during emission
    // still discard the image. stable_sort orders errors by line, so several messages for one line
    // keep the order in which they were found.
    Result run(std::string_view source) {
        parse(source);
        if (errors_.empty()) layout();
        if (errors_.empty()) emit();
        Result r;
        if (!errors_.empty()) {
            std::stable_sort(errors_.begin(), errors_.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            for (const auto& [line, msg] : errors_) {
                if (!r.error.empty()) r.error += '\n';
                r.error += std::to_string(line) + ": " + msg;
            }
            return r;
        }
        r.image.words = std::move(words_);
        // Exported symbols leave out predefined names but include each process's name.type entry;
        // values are reinterpreted as signed.
        for (const auto& [name, value] : values_)
            if (!predefined_symbols().count(name)) r.image.symbols[name] = int32_t(value);
        return r;
    }

  private:
    void error(int line, std::string msg) { errors_.emplace_back(line, std::move(msg)); }

    // Splits on '\n' only; a '\r' before it is lexed as whitespace. Lines are numbered from 1, and
    // a trailing newline adds no extra line. Every line gets a lines_ entry, but a line whose
    // lexing fails is not parsed.
    void parse(std::string_view source) {
        size_t start = 0;
        int line = 0;
        while (start < source.size()) {
            size_t nl = source.find('\n', start);
            if (nl == std::string_view::npos) nl = source.size();
            std::string_view text = source.substr(start, nl - start);
            line++;
            std::string err;
            lines_.push_back(lex(text, err));
            if (!err.empty()) {
                error(line, err);
            } else {
                try {
                    LineParser(lines_.back(), line, stmts_).parse();
                } catch (const LineError& e) { error(line, e.message); }
            }
            start = nl + 1;
        }
        // Kept at 1 or more, so errors tied to no statement, such as a missing start, still carry
        // a line number.
        last_line_ = std::max(line, 1);
    }

    // The first definition wins. A duplicate or a predefined name only records an error, so layout
    // continues and reports every such line.
    void define(const std::string& name, Section sec, int64_t offset, int line) {
        if (predefined_symbols().count(name)) {
            error(line, "'" + name + "' is a predefined name");
        } else if (auto it = symbols_.find(name); it != symbols_.end()) {
            error(line,
                  "'" + name + "' is already defined on line " + std::to_string(it->second.line));
        } else {
            symbols_[name] = Symbol{sec, offset, line};
        }
    }

    // Walks the statements in order and keeps a running size for each area: globals start at
    // end_globals, public locals after num_predefined_locals, private locals at 0, text at 0, and
    // code is counted in words by code_words. Offsets become values once the positions of the
    // areas are known.
    void layout() {
        int64_t globals = 0, code = 0, pub = 0, priv = 0, text_words = 0;
        int types = 0;
        for (Stmt& s : stmts_) {
            switch (s.kind) {
            case Kind::label: define(s.name, Section::code, code, s.line); break;
            case Kind::process:
                define(s.name, Section::code, code, s.line);
                // Processes are numbered 1, 2, ... in source order, so the second process p gets
                // p.type = 2.
                define(s.name + ".type", Section::absolute, ++types, s.line);
                break;
            case Kind::global:
                define(s.name, Section::absolute, end_globals + globals, s.line);
                globals += s.len;
                break;
            case Kind::local:
                define(s.name, Section::absolute, num_predefined_locals + pub, s.line);
                pub += s.len;
                break;
            case Kind::priv:
                define(s.name, Section::priv, priv, s.line);
                priv += s.len;
                break;
            case Kind::text:
                define(s.name, Section::absolute, text_words, s.line);
                // Each text takes bytes/4 + 1 words, which always leaves at least one zero byte
                // after it: "abc" takes 1 word and "abcd" takes 2.
                text_words += int64_t(s.bytes.size()) / 4 + 1;
                break;
            case Kind::mode:
            case Kind::start:
                // The flag is set after the check, so the second occurrence and every later one
                // are reported.
                if (s.kind == Kind::mode ? seen_mode_ : seen_start_)
                    error(s.line,
                          s.kind == Kind::mode ? "'.mode' given twice" : "'.start' given twice");
                (s.kind == Kind::mode ? seen_mode_ : seen_start_) = true;
                break;
            default: code += int64_t(code_words(s)); break;
            }
            // Checked after each statement, so the error names the line where the running total
            // first exceeds imem_max, and layout stops there.
            if (globals + code + pub + priv + text_words > imem_max) {
                error(s.line,
                      "the image is too large (more than " + std::to_string(imem_max) + " words)");
                return;
            }
        }
        // Image order is: the words below end_globals, then the declared globals, code, public
        // locals at iloc_, and text at itxt_. Private locals take no image words; only their count
        // is recorded.
        code_start_ = end_globals + globals;
        iloc_ = code_start_ + code;
        pub_len_ = num_predefined_locals + pub;
        priv_len_ = priv;
        itxt_ = iloc_ + pub_len_;
        txt_len_ = text_words;
        // This second check covers the whole image, including the words below end_globals and the
        // predefined locals, which the running total leaves out.
        if (itxt_ + txt_len_ > imem_max) {
            error(last_line_,
                  "the image is too large (more than " + std::to_string(imem_max) + " words)");
            return;
        }
        // values_ starts with every predefined name; symbols_ never holds those names because
        // define refuses them.
        values_ = std::map<std::string, uint32_t>(predefined_symbols().begin(),
                                                  predefined_symbols().end());
        for (const auto& [name, sym] : symbols_) {
            // Absolute names already hold their final values, code labels add code_start_, and
            // private locals follow the public ones: with pub_len_ 10, the first private local is
            // 10.
            int64_t base = sym.section == Section::code   ? code_start_
                           : sym.section == Section::priv ? pub_len_
                                                          : 0;
            values_[name] = uint32_t(base + sym.offset);
        }
    }

    // Second-pass lookup for ExprParser, with ctx being the Assembler; any name that is neither
    // defined nor predefined is an error.
    static std::optional<uint32_t> lookup(const void* ctx, const std::string& name,
                                          std::string& err) {
        const auto& values = static_cast<const Assembler*>(ctx)->values_;
        auto it = values.find(name);
        if (it == values.end()) {
            err = "unknown symbol '" + name + "'";
            return std::nullopt;
        }
        return it->second;
    }

    // Re-parses the range stored in the first pass, now with real values. On failure it records
    // the error and returns nullopt, and callers mostly turn that into 0 because the image is
    // discarded anyway.
    std::optional<int32_t> eval(const Stmt& s, Range r) {
        ExprParser p(*s.toks, r.begin, r.end, lookup, this);
        auto v = p.parse();
        if (!v) {
            error(s.line, p.error());
            return std::nullopt;
        }
        return int32_t(*v);
    }

    // addr must lie inside words_, which emit sizes before any put.
    void put(int64_t addr, int32_t value) { words_[size_t(addr)] = value; }

    // Writes the words counted by code_words for one statement starting at `at` and advances it,
    // so the label values from layout match the emitted code.
    void emit_code(const Stmt& s, int64_t& at) {
        auto put_op = [&](int code) { put(at++, code); };
        auto put_value = [&](Range r) { put(at++, eval(s, r).value_or(0)); };
        switch (s.kind) {
        case Kind::op:
            put_op(s.code);
            if (s.builtin) {
                put(at++, *s.builtin);
            } else if (!s.exprs.empty()) {
                put_value(s.exprs[0]);
            }
            break;
        case Kind::call:
            for (Range r : s.exprs) {
                put_op(op::lcar);
                put_value(r);
            }
            put_op(op::lfun);
            put(at++, s.code);
            break;
        case Kind::ld:
        case Kind::ldl:
        case Kind::lea:
            put_op(op::lcar);
            put_value(s.exprs[0]);
            // ldl and lea add laid after the operand, and ld and ldl end with lptr.
            if (s.kind != Kind::ld) put_op(op::laid);
            if (s.kind != Kind::lea) put_op(op::lptr);
            break;
        case Kind::word:
            for (Range r : s.exprs)
                put_value(r);
            break;
        default: break;
        }
    }

    // Zero-fills the whole image, then processes statements in order: directives update local
    // state, declarations and templates write at their resolved addresses, text is packed, and
    // everything else is emitted as code. Header words are written at the end, once all values are
    // known.
    void emit() {
        words_.assign(size_t(itxt_ + txt_len_), 0);
        int32_t mode = 0;
        bool trace = false;
        std::optional<int32_t> start;
        std::vector<std::pair<int32_t, int32_t>> sets;
        int64_t at = code_start_, text_at = itxt_;
        // Written before the statements are processed, so a .template for index _Size replaces
        // this default.
        put(iloc_ + _Size, template_size_default);
        for (const Stmt& s : stmts_) {
            switch (s.kind) {
            // If .mode is repeated, the last value wins, although layout has already reported the
            // repeat.
            case Kind::mode: mode = eval(s, s.exprs[0]).value_or(0); break;
            case Kind::trace: trace = true; break;
            case Kind::start: start = eval(s, s.exprs[0]).value_or(0); break;
            case Kind::set: {
                auto addr = eval(s, s.exprs[0]);
                auto value = eval(s, s.exprs[1]);
                // A bad address reports only the range error; an unresolved address or value has
                // already been reported by eval.
                if (addr && (*addr < 0 || *addr >= end_globals)) {
                    error(s.line, "'.set' address " + std::to_string(*addr) +
                                      " is not below the game's globals (" +
                                      std::to_string(end_globals) + ")");
                } else if (addr && value) {
                    // Deferred until after the header is written, so a .set overrides any earlier
                    // word at the same address.
                    sets.emplace_back(*addr, *value);
                }
                break;
            }
            case Kind::templ: {
                auto index = eval(s, s.exprs[0]);
                auto value = eval(s, s.exprs[1]);
                // pub_len_ includes the predefined locals, so their indexes are valid too.
                if (index && (*index < 0 || *index >= pub_len_)) {
                    error(s.line, "'.template' index " + std::to_string(*index) +
                                      " is not a public local (0.." + std::to_string(pub_len_ - 1) +
                                      ")");
                } else if (index && value) {
                    put(iloc_ + *index, *value);
                }
                break;
            }
            case Kind::global:
            case Kind::local: {
                // A global's value is already absolute, while a local's value is its index among
                // the locals, so iloc_ is added to reach its word.
                int64_t base = (s.kind == Kind::global ? 0 : iloc_) + values_[s.name];
                // Only the given values are written; the rest of the declaration stays 0.
                for (size_t i = 0; i < s.exprs.size(); i++)
                    put(base + int64_t(i), eval(s, s.exprs[i]).value_or(0));
                break;
            }
            case Kind::text:
                // Packs bytes little-endian within each word: byte i goes to word i/4 at bit
                // 8*(i%4), so the bytes 1, 2 give 0x0201.
                for (size_t i = 0; i < s.bytes.size(); i++) {
                    auto byte = uint32_t(static_cast<unsigned char>(s.bytes[i]));
                    size_t w = size_t(text_at) + i / 4;
                    words_[w] = int32_t(uint32_t(words_[w]) | byte << (8 * (i % 4)));
                }
                // Uses the same per-text size as layout, so text_at stays aligned with each text's
                // value.
                text_at += int64_t(s.bytes.size()) / 4 + 1;
                break;
            default: emit_code(s, at); break;
            }
        }
        // Without .start, main must be a code-section name, meaning a label or a process; a main
        // declared as data is not accepted.
        if (!start) {
            auto it = symbols_.find("main");
            if (it != symbols_.end() && it->second.section == Section::code)
                start = int32_t(values_["main"]);
            else
                error(last_line_, "no start: define the label 'main' or use '.start'");
        }
        // When .trace is present, 0x80 is ORed into the mode word.
        put(hdr_mode, trace ? mode | 0x80 : mode);
        put(hdr_start, start.value_or(0));
        put(hdr_iloc, int32_t(iloc_));
        put(hdr_private, int32_t(priv_len_));
        put(hdr_pub_len, int32_t(pub_len_));
        put(hdr_itxt, int32_t(itxt_));
        put(hdr_txt_len, int32_t(txt_len_));
        put(hdr_code_start, int32_t(code_start_));
        put(hdr_code_end, int32_t(iloc_));
        for (const auto& [addr, value] : sets)
            put(addr, value);
    }

    // Pairs of (line, message).
    std::vector<std::pair<int, std::string>> errors_;
    std::deque<std::vector<Token>> lines_;  // stable: statements point into it
    std::vector<Stmt> stmts_;
    std::map<std::string, Symbol> symbols_;
    // The final value of every name after layout: the predefined names plus all defined symbols.
    std::map<std::string, uint32_t> values_;
    // The image, sized itxt_ + txt_len_ words by emit.
    std::vector<int32_t> words_;
    int last_line_ = 1;
    bool seen_mode_ = false, seen_start_ = false;
    // Area positions set by layout and read by emit; the code ends where the public locals begin,
    // at iloc_.
    int64_t code_start_ = 0, iloc_ = 0, pub_len_ = 0, priv_len_ = 0, itxt_ = 0, txt_len_ = 0;
};

}  // namespace

// A fresh Assembler for each call, so no state carries over from one source to the next.
Result assemble(std::string_view source) { return Assembler().run(source); }

}  // namespace zorasm
