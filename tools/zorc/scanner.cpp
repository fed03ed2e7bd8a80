// The scanner: turns a source file (UTF-8) into tokens, each with its line and column.
// Numbers get their 32-bit value; character literals their code page 850 code; texts are
// converted to code page 850 and placed in the text area, the token keeping the offset.
#include <array>
#include <cstring>

#include "ast.h"

namespace zorc {
namespace {

// Unicode code points of the code page 850 codes 128 .. 255.
constexpr std::array<uint16_t, 128> cp850_high = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0, 0x00A9, 0x2563, 0x2551, 0x2557,
    0x255D, 0x00A2, 0x00A5, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4, 0x00F0, 0x00D0, 0x00CA, 0x00CB,
    0x00C8, 0x0131, 0x00CD, 0x00CE, 0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE, 0x00DE, 0x00DA, 0x00DB, 0x00D9,
    0x00FD, 0x00DD, 0x00AF, 0x00B4, 0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,
};

// The code page 850 code of a code point, or -1.
int cp850(uint32_t cp) {
    // ASCII code points are their own codes. Any other code point is searched for in the 128
    // entries, and entry i gives code 128 + i.
    if (cp < 128) return int(cp);
    for (size_t i = 0; i < cp850_high.size(); i++)
        if (cp850_high[i] == cp) return int(128 + i);
    return -1;
}

struct Keyword {
    std::string_view name;
    T kind;
};
// One entry per ZORC_KEYWORDS argument: the argument's text is the keyword, and T::kw_ followed by
// it is the kind.
constexpr Keyword keywords[] = {
#define ZORC_KW_ENTRY(k) {#k, T::kw_##k},
    ZORC_KEYWORDS(ZORC_KW_ENTRY)
#undef ZORC_KW_ENTRY
};

// Punctuation, longest first where one begins another.
struct Punct {
    std::string_view text;
    T kind;
};
// punct() takes the first entry that matches among those with the same first character, so the
// order matters. "<<=" must come before "<<", and ".." before ".". Entries of equal length cannot
// both match.
constexpr Punct puncts[] = {
    {"<<=", T::shl_assign}, {">>=", T::shr_assign}, {"..", T::dotdot},     {"+=", T::add_assign},
    {"-=", T::sub_assign},  {"*=", T::mul_assign},  {"/=", T::div_assign}, {"%=", T::mod_assign},
    {"&=", T::and_assign},  {"|=", T::or_assign},   {"^=", T::xor_assign}, {"||", T::oror},
    {"&&", T::andand},      {"==", T::eq},          {"!=", T::ne},         {"<=", T::le},
    {">=", T::ge},          {"<<", T::shl},         {">>", T::shr},        {"++", T::plusplus},
    {"--", T::minusminus},  {"(", T::lparen},       {")", T::rparen},      {"{", T::lbrace},
    {"}", T::rbrace},       {"[", T::lbracket},     {"]", T::rbracket},    {";", T::semi},
    {",", T::comma},        {".", T::dot},          {"?", T::question},    {":", T::colon},
    {"=", T::assign},       {"|", T::pipe},         {"^", T::caret},       {"&", T::amp},
    {"<", T::lt},           {">", T::gt},           {"+", T::plus},        {"-", T::minus},
    {"*", T::star},         {"/", T::slash},        {"%", T::percent},     {"!", T::bang},
    {"~", T::tilde},
};

// The keyword a name is, or T::ident: looked up among the keywords of its first letter.
T keyword(std::string_view name) {
    // The table is built once, on the first call. Each keyword is filed by its first letter, which
    // must be a lowercase a..z to index the 26 slots. The check is case-sensitive, so a name
    // starting with an uppercase letter or '_' is an identifier.
    static const auto by_letter = [] {
        std::array<std::vector<Keyword>, 26> table{};
        for (const Keyword& k : keywords)
            table[size_t(k.name[0] - 'a')].push_back(k);
        return table;
    }();
    unsigned char c = static_cast<unsigned char>(name[0]);
    if (c < 'a' || c > 'z') return T::ident;
    for (const Keyword& k : by_letter[c - 'a'])
        if (name == k.name) return k.kind;
    return T::ident;
}

// The punctuation that starts with each character, longest first.
const std::array<std::vector<Punct>, 128>& puncts_by_char() {
    // The table is indexed by the first byte, in 0..127. punct() keeps bytes of 128 and above out
    // of it.
    static const auto table = [] {
        std::array<std::vector<Punct>, 128> t{};
        for (const Punct& p : puncts)
            t[static_cast<unsigned char>(p.text[0])].push_back(p);
        return t;
    }();
    return table;
}

// `c | 32` folds ASCII uppercase into lowercase, so one range test covers both. A byte of 0x80 or
// more stays above 'z' after the fold, so non-ASCII letters are not identifier characters.
bool ident_start(unsigned char c) { return (c | 32) >= 'a' && (c | 32) <= 'z' ? true : c == '_'; }
bool ident_char(unsigned char c) { return ident_start(c) || (c >= '0' && c <= '9'); }

// Letters count 10..35, so 'f' and 'F' give 15. The 99 for anything else is above every base in
// use, so the `d >= base` and `>= 16` tests reject it.
int digit_value(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if ((c | 32) >= 'a' && (c | 32) <= 'z') return (c | 32) - 'a' + 10;
    return 99;
}

}  // namespace

Scanner::Scanner(Context& cx, int file) : cx_(cx), file_(file), src_(cx.files[size_t(file)].text) {
    // A byte order mark at the start is not part of the program.
    if (src_.size() >= 3 && std::memcmp(src_.data(), "\xEF\xBB\xBF", 3) == 0) pos_ = 3;
}

// This constructor resumes inside a file at a saved byte offset, with line and column taken from
// the saved position. The parser uses it for process bodies.
Scanner::Scanner(Context& cx, int file, size_t offset, Pos at)
    : cx_(cx), file_(file), src_(cx.files[size_t(file)].text), pos_(offset), line_(at.line),
      col_(at.col) {}

// Precondition: the scanner is just past an opening '{', which is why depth starts at 1. The
// return value is the position of the matching '}', and the scanner is left past it. If the file
// ends first, the end position is returned. Only bytes that are not UTF-8 continuation bytes
// (10xxxxxx) add a column, so a multi-byte character counts as one column, as it does in decode().
Pos Scanner::skip_block() {
    // Bytes, not tokens: texts, character literals and comments may hold braces. A text or
    // a literal ends at its closing quote or at the end of the line, as the scanner has it.
    int depth = 1;
    quiet = true;  // an unterminated comment is reported when the body is parsed
    while (pos_ < src_.size()) {
        const char c = src_[pos_];
        if (c == '\n') {
            pos_++;
            line_++;
            col_ = 1;
            continue;
        }
        if (c == '/' && pos_ + 1 < src_.size() &&
            (src_[pos_ + 1] == '/' || src_[pos_ + 1] == '*')) {
            skip_space();
            continue;
        }
        if (c == '"' || c == '\'') {
            advance_ascii();
            while (pos_ < src_.size() && src_[pos_] != c && src_[pos_] != '\n') {
                // A backslash and the byte after it are taken together, so `"\""` does not end at
                // the escaped quote.
                if (src_[pos_] == '\\' && pos_ + 1 < src_.size() && src_[pos_ + 1] != '\n')
                    advance_ascii();
                if ((byte() & 0xC0) != 0x80) col_++;
                pos_++;
            }
            if (pos_ < src_.size() && src_[pos_] == c) advance_ascii();
            continue;
        }
        if (c == '{') depth++;
        if (c == '}' && --depth == 0) {
            Pos at = here();
            advance_ascii();
            quiet = false;
            return at;
        }
        if ((byte() & 0xC0) != 0x80) col_++;
        pos_++;
    }
    quiet = false;
    return here();
}

void Scanner::report(Pos at, std::string message) {
    if (!quiet) cx_.error(at, std::move(message));
}

// A byte that starts no token is reported and the loop scans on. decode() consumes at least one
// byte, so even invalid UTF-8 moves forward, and no error token is ever returned.
Token Scanner::next() {
    while (true) {
        skip_space();
        Token t;
        t.pos = here();
        if (pos_ >= src_.size()) {
            t.kind = T::eof;
            return t;
        }
        size_t start = pos_;
        unsigned char c = byte();
        if (ident_start(c)) {
            while (pos_ < src_.size() && ident_char(byte()))
                advance_ascii();
            t.text = src_.substr(start, pos_ - start);
            t.kind = keyword(t.text);
        } else if (c >= '0' && c <= '9') {
            number(t);
        } else if (c == '\'') {
            character(t);
        } else if (c == '"') {
            text(t);
        } else if (!punct(t)) {
            uint32_t cp = decode();
            report(t.pos, cp == 0xFFFFFFFF
                              ? "invalid UTF-8 in the source"
                              : "unexpected character '" +
                                    std::string(src_.substr(start, pos_ - start)) + "'");
            continue;
        }
        // Punctuation leaves text empty, so its source slice is filled in here.
        if (t.text.empty()) t.text = src_.substr(start, pos_ - start);
        return t;
    }
}

Pos Scanner::here() const { return Pos{file_, line_, col_}; }
unsigned char Scanner::byte() const { return static_cast<unsigned char>(src_[pos_]); }
void Scanner::advance_ascii() {
    pos_++;
    col_++;
}

// Decodes one UTF-8 character and moves past it; 0xFFFFFFFF when it is not valid.
uint32_t Scanner::decode() {
    unsigned char c = byte();
    col_++;
    if (c < 0x80) {
        pos_++;
        return c;
    }
    // Lead bytes 0xC2..0xDF take one continuation byte, 0xE0..0xEF two, and 0xF0..0xF7 three.
    // Bytes 0x80..0xC1 are invalid. For 0xF8 and up this expression yields 2, which the next line
    // overrides.
    int extra = c >= 0xF0 && c < 0xF8 ? 3 : c >= 0xE0 ? 2 : c >= 0xC2 && c < 0xE0 ? 1 : -1;
    if (c >= 0xF8) extra = -1;
    pos_++;
    if (extra < 0) return 0xFFFFFFFF;
    // The mask keeps the lead byte's payload bits: 0x1F, 0x0F or 0x07 for 1, 2 or 3 extra bytes.
    // Trace: C3 A9 gives (0xC3 & 0x1F) = 3, then 3 << 6 | 0x29 = 0xE9.
    uint32_t cp = c & (0x3F >> extra);
    for (int i = 0; i < extra; i++) {
        if (pos_ >= src_.size() || (byte() & 0xC0) != 0x80) return 0xFFFFFFFF;
        cp = cp << 6 | (byte() & 0x3F);
        pos_++;
    }
    return cp;
}

void Scanner::skip_space() {
    while (pos_ < src_.size()) {
        unsigned char c = byte();
        if (c == '\n') {
            pos_++;
            line_++;
            col_ = 1;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
            advance_ascii();
        } else if (c == '/' && pos_ + 1 < src_.size() && src_[pos_ + 1] == '/') {
            // The loop stops before the '\n', so the newline branch still counts the line.
            while (pos_ < src_.size() && src_[pos_] != '\n')
                pos_++;
        } else if (c == '/' && pos_ + 1 < src_.size() && src_[pos_ + 1] == '*') {
            Pos start = here();
            pos_ += 2;
            col_ += 2;
            bool closed = false;
            while (pos_ < src_.size()) {
                if (src_[pos_] == '*' && pos_ + 1 < src_.size() && src_[pos_ + 1] == '/') {
                    pos_ += 2;
                    col_ += 2;
                    closed = true;
                    break;
                }
                if (src_[pos_] == '\n') {
                    pos_++;
                    line_++;
                    col_ = 1;
                } else {
                    // decode() moves one column per character, so columns after a comment match
                    // the characters written.
                    decode();
                }
            }
            if (!closed) report(start, "unterminated comment");
        } else {
            return;
        }
    }
}

// The literal takes every letter, digit and '_' after it, so `12ab` is one malformed token rather
// than a number followed by a name. '_' separates digits: `1_000` is 1000, while a trailing '_'
// and a bare `0x` are malformed. Values up to 0xFFFFFFFF are accepted, and the upper half becomes
// negative: `0xFFFFFFFF` gives -1.
void Scanner::number(Token& t) {
    size_t start = pos_;
    int base = 10;
    if (src_[pos_] == '0' && pos_ + 1 < src_.size() && (src_[pos_ + 1] | 32) == 'x') base = 16;
    if (src_[pos_] == '0' && pos_ + 1 < src_.size() && (src_[pos_ + 1] | 32) == 'b') base = 2;
    // The literal is every letter, digit and '_' that follows.
    while (pos_ < src_.size() && ident_char(byte()))
        advance_ascii();
    t.kind = T::number;
    t.text = src_.substr(start, pos_ - start);
    std::string_view digits = base == 10 ? t.text : t.text.substr(2);
    uint64_t v = 0;
    bool any = false, bad = digits.empty() || digits.back() == '_', big = false;
    for (char ch : digits) {
        if (ch == '_') continue;
        int d = digit_value(static_cast<unsigned char>(ch));
        if (d >= base) {
            bad = true;
            break;
        }
        any = true;
        v = v * uint64_t(base) + uint64_t(d);
        // Clamping keeps v from overflowing on long literals. The flag gives one range error,
        // reported after the loop.
        if (v > 0xFFFFFFFFu) big = true, v = 0xFFFFFFFFu;
    }
    if (bad || !any) {
        report(t.pos, "malformed number '" + std::string(t.text) + "'");
    } else if (big) {
        report(t.pos, "integer literal out of range (more than 32 bits)");
    }
    t.value = int32_t(uint32_t(v));
}

// One character of a text or character literal, escapes included: its code page 850
// code, or -1 after an error.
int Scanner::literal_char() {
    // A '\x' escape gives the byte given by its two hex digits, 0..255, unmapped: `\x41` is 4*16 +
    // 1 = 65. Other characters are mapped through cp850.
    Pos at = here();
    if (byte() == '\\') {
        advance_ascii();
        if (pos_ >= src_.size() || byte() == '\n') {
            report(at, "unterminated escape");
            return -1;
        }
        unsigned char e = byte();
        advance_ascii();
        switch (e) {
        case 'n': return '\n';
        case 't': return '\t';
        case '\\': return '\\';
        case '"': return '"';
        case '\'': return '\'';
        case 'x': {
            int hi = pos_ < src_.size() ? digit_value(byte()) : 99;
            // Both digits are checked before either one is consumed, and each read is
            // bounds-checked against the end of the file.
            int lo = pos_ + 1 < src_.size()
                         ? digit_value(static_cast<unsigned char>(src_[pos_ + 1]))
                         : 99;
            if (hi >= 16 || lo >= 16) {
                report(at, "'\\x' needs two hexadecimal digits");
                return -1;
            }
            advance_ascii();
            advance_ascii();
            return hi * 16 + lo;
        }
        default:
            // This steps back to the byte after the backslash, so decode() consumes the whole
            // character, even a multi-byte one, before the report.
            pos_--;
            col_--;
            decode();
            report(at, "unknown escape '\\" + std::string(1, char(e)) + "'");
            return -1;
        }
    }
    size_t start = pos_;
    uint32_t cp = decode();
    if (cp == 0xFFFFFFFF) {
        report(at, "invalid UTF-8 in the source");
        return -1;
    }
    int code = cp850(cp);
    if (code < 0)
        report(at, "character '" + std::string(src_.substr(start, pos_ - start)) +
                       "' has no code in code page 850");
    return code;
}

void Scanner::character(Token& t) {
    size_t start = pos_;
    advance_ascii();
    t.kind = T::number;
    int code = -1;
    if (pos_ < src_.size() && byte() != '\'' && byte() != '\n') code = literal_char();
    // The report is made when a valid character is followed by more before the quote (`'ab'`), or
    // when the line or the file ends first. It is skipped when literal_char has already failed and
    // more characters follow. Then the rest is skipped up to the closing quote or the line's end.
    // On any error the value is 0.
    if (pos_ >= src_.size() || byte() != '\'') {
        if (code >= 0 || pos_ >= src_.size() || byte() == '\'' || byte() == '\n')
            report(t.pos, "bad character literal: one character between ' and '");
        while (pos_ < src_.size() && byte() != '\'' && byte() != '\n')
            decode();
        if (pos_ < src_.size() && byte() == '\'') advance_ascii();
    } else {
        advance_ascii();
    }
    t.value = code < 0 ? 0 : code;
    t.text = src_.substr(start, pos_ - start);
}

// A text cannot span lines. Characters that fail in literal_char are reported and left out of the
// bytes. t.value is the index of the new entry in cx_.literals, which the parser later reads by
// that index.
void Scanner::text(Token& t) {
    size_t start = pos_;
    advance_ascii();
    std::string bytes;
    while (true) {
        if (pos_ >= src_.size() || byte() == '\n') {
            report(t.pos, "unterminated text");
            break;
        }
        if (byte() == '"') {
            advance_ascii();
            break;
        }
        int code = literal_char();
        if (code >= 0) bytes.push_back(char(code));
    }
    t.kind = T::text;
    t.text = src_.substr(start, pos_ - start);
    t.value = int32_t(cx_.literals.size());
    cx_.literals.push_back(std::move(bytes));
}

bool Scanner::punct(Token& t) {
    if (byte() >= 128) return false;
    // rest holds up to three bytes, fewer at the end of the file. With the table's order, the
    // longest match wins: ">>=" comes before ">>" and ">".
    std::string_view rest = src_.substr(pos_, 3);
    for (const Punct& p : puncts_by_char()[byte()]) {
        if (rest.substr(0, p.text.size()) == p.text) {
            t.kind = p.kind;
            pos_ += p.text.size();
            col_ += int(p.text.size());
            return true;
        }
    }
    return false;
}

std::string describe(const Token& t) {
    // Tokens without useful source text are named in words: the end of the file, and a text.
    // Anything else is quoted from its source text.
    if (t.kind == T::eof) return "the end of the file";
    if (t.kind == T::text) return "a text";
    if (t.kind == T::number) return "'" + std::string(t.text) + "'";
    return "'" + std::string(t.text) + "'";
}

}  // namespace zorc
