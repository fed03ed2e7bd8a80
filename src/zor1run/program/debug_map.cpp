// The debug map: its text form (reader and writer), the lookups a debugger or an error
// report needs, and finding the map of the game being run.
#include "debug_map.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>

// The one map the run-time keeps; load_debug_map_beside refills it and the debugger's lookups read
// it.
DebugMap debug_map;

namespace {

// The only version parse accepts on the first line, and the one write_map puts there.
constexpr int map_version = 1;

// Splits off the next space-separated field of `rest`.
std::string_view field(std::string_view& rest) {
    // With no space left the whole rest is the field and rest becomes empty; two spaces in a row
    // give an empty field, which number rejects. For "12 3" the field is "12" and "3" is left.
    size_t sp = rest.find(' ');
    std::string_view f = rest.substr(0, sp);
    rest = sp == std::string_view::npos ? std::string_view() : rest.substr(sp + 1);
    return f;
}

// Accepts only a whole decimal int32: an empty field, a leading '+', trailing text such as "12x"
// or a value beyond the int32 range give false.
bool number(std::string_view s, int32_t& out) {
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

// Fills each output from one field in turn, then demands that nothing is left, so a record with
// too few or too many fields is rejected; outputs before a failing field may already be written.
bool numbers(std::string_view& rest, std::initializer_list<int32_t*> outs) {
    for (int32_t* o : outs)
        if (!number(field(rest), *o)) return false;
    return rest.empty();
}

}  // namespace

// Clearing first means a read never leaves records of an earlier map mixed in.
bool DebugMap::parse(std::string_view text, std::string* error) {
    clear();
    int n = 0;
    auto fail = [&](const char* why) {
        if (error) *error = "line " + std::to_string(n) + ": " + why;
        clear();
        return false;
    };
    size_t pos = 0;
    // A final newline ends the loop without an extra empty line; an empty line in the middle has
    // an empty kind and is skipped like any unknown record.
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        if (nl == std::string_view::npos) nl = text.size();
        std::string_view line = text.substr(pos, nl - pos);
        pos = nl + 1;
        // Accepts files written with CRLF line ends.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        n++;
        std::string_view rest = line;
        std::string_view kind = field(rest);
        if (n == 1) {
            int32_t v = 0;
            // The version must be the whole rest of the first line: "zormap 1" passes, "zormap 1
            // x" fails.
            if (kind != "zormap" || !number(rest, v)) return fail("not a debug map");
            if (v != map_version) return fail("unknown version");
            continue;
        }
        if (kind == "file") {
            int32_t idx = 0;
            // Indices must run 0, 1, 2... in order, so that a line record's FILE is its position
            // in files; the path is everything after the index, spaces included.
            if (!number(field(rest), idx) || idx != int32_t(files.size()))
                return fail("bad file record");
            files.emplace_back(rest);
        } else if (kind == "line") {
            Line l{};
            int32_t f = 0, ln = 0, col = 0;
            if (!numbers(rest, {&l.addr, &f, &ln, &col})) return fail("bad line record");
            l.file = f;
            l.line = ln;
            l.col = col;
            // Equal addresses are allowed; only a decrease fails, which keeps line_at's binary
            // search valid.
            if (!lines.empty() && l.addr < lines.back().addr) return fail("lines out of order");
            lines.push_back(l);
        } else if (kind == "process") {
            Process p;
            p.name = field(rest);
            if (p.name.empty() || !numbers(rest, {&p.type, &p.start, &p.end}))
                return fail("bad process record");
            processes.push_back(std::move(p));
        } else if (kind == "global" || kind == "local" || kind == "private") {
            Variable v;
            // A private record carries one more field, the process type's name, before its own
            // name.
            if (kind == "private") v.process = field(rest);
            v.name = field(rest);
            if (v.name.empty() || !numbers(rest, {&v.offset, &v.len}))
                return fail("bad variable record");
            (kind == "global"  ? globals
             : kind == "local" ? locals
                               : privates)
                .push_back(std::move(v));
        }
    }
    // An empty text has no first line to check.
    if (n == 0) return fail("not a debug map");
    return true;
}

// The text form, handed to `out` piece by piece (a string or a file).
namespace {

// Records go out as files, processes, variables, then lines; parse needs only the file indices in
// order and lines sorted, which holds when lines itself is sorted.
template <class Out> void write_map(const DebugMap& m, Out&& out) {
    // Written without printf: a map has a line record for every statement.
    char buf[32];
    auto text = [&](std::string_view s) { out(s.data(), s.size()); };
    auto num = [&](int64_t v) {
        // 32 bytes hold any int64 in decimal, sign included.
        char* end = std::to_chars(buf, buf + sizeof buf, v).ptr;
        out(buf, size_t(end - buf));
    };
    auto nums = [&](std::initializer_list<int64_t> vs) {
        for (int64_t v : vs) {
            text(" ");
            num(v);
        }
        text("\n");
    };
    text("zormap ");
    num(map_version);
    text("\n");
    for (size_t i = 0; i < m.files.size(); i++) {
        text("file ");
        num(int64_t(i));
        text(" ");
        text(m.files[i]);
        text("\n");
    }
    for (const DebugMap::Process& p : m.processes) {
        text("process ");
        text(p.name);
        nums({p.type, p.start, p.end});
    }
    auto variables = [&](std::string_view kind, const std::vector<DebugMap::Variable>& vars) {
        for (const DebugMap::Variable& v : vars) {
            text(kind);
            if (!v.process.empty()) {
                text(v.process);
                text(" ");
            }
            text(v.name);
            nums({v.offset, v.len});
        }
    };
    variables("global ", m.globals);
    variables("local ", m.locals);
    variables("private ", m.privates);
    for (const DebugMap::Line& l : m.lines) {
        text("line");
        nums({l.addr, l.file, l.line, l.col});
    }
}

}  // namespace

std::string DebugMap::to_text() const {
    std::string out;
    write_map(*this, [&out](const char* p, size_t n) { out.append(p, n); });
    return out;
}

bool DebugMap::write_file(const std::string& path) const {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = true;
    // Gathered in a buffer of our own: the pieces are a few bytes each.
    std::string buf;
    buf.reserve(1 << 16);
    auto flush = [&] {
        // Once a write fails ok stays false and, by short-circuit, later chunks are discarded
        // without being written.
        ok = ok && std::fwrite(buf.data(), 1, buf.size(), f) == buf.size();
        buf.clear();
    };
    write_map(*this, [&](const char* p, size_t n) {
        buf.append(p, n);
        // Flushing 64 bytes short of the reserved size keeps buf from reallocating for short
        // pieces; a longer piece such as a path is still appended whole.
        if (buf.size() >= (1 << 16) - 64) flush();
    });
    flush();
    // fclose can fail while writing out stdio's own buffer, so it and every fwrite must succeed.
    return std::fclose(f) == 0 && ok;
}

// A linear scan over half-open ranges; if ranges overlapped the first listed process would win.
const DebugMap::Process* DebugMap::process_at(int32_t addr) const {
    for (const Process& p : processes)
        if (addr >= p.start && addr < p.end) return &p;
    return nullptr;
}

const DebugMap::Process* DebugMap::process_of_type(int32_t type) const {
    for (const Process& p : processes)
        if (p.type == type) return &p;
    return nullptr;
}

const DebugMap::Line* DebugMap::line_at(int32_t addr) const {
    // upper_bound finds the first record above addr, so the one before it has the greatest address
    // not above addr: records at 10, 20 and 35 give the one at 20 for addr 27, and null for addr
    // 5.
    auto it = std::upper_bound(lines.begin(), lines.end(), addr,
                               [](int32_t a, const Line& l) { return a < l.addr; });
    if (it == lines.begin()) return nullptr;
    const Line* l = &*(it - 1);
    // A record of another process type does not describe this address.
    const Process* here = process_at(addr);
    // With a process whose code is [30, 50) and records at 20 and 35, addr 32 lands on the record
    // at 20, which starts before the process and so gives null; when no process holds addr the
    // record is returned unchecked.
    if (here && (l->addr < here->start)) return nullptr;
    return l;
}

const std::string& DebugMap::file_name(const Line& l) const {
    // A static empty string, so the returned reference stays valid when the index is out of range.
    static const std::string none;
    return l.file >= 0 && size_t(l.file) < files.size() ? files[size_t(l.file)] : none;
}

const DebugMap::Variable* DebugMap::global_at(int32_t addr) const {
    // Ranges are half-open: a global at 100 with length 3 holds words 100, 101 and 102.
    for (const Variable& v : globals)
        if (addr >= v.offset && addr < v.offset + v.len) return &v;
    return nullptr;
}

const DebugMap::Variable* DebugMap::local_at(int32_t index) const {
    for (const Variable& v : locals)
        if (index >= v.offset && index < v.offset + v.len) return &v;
    return nullptr;
}

// Only privates recorded under the named process type match; the same index in another type is
// another variable.
const DebugMap::Variable* DebugMap::private_at(std::string_view process, int32_t index) const {
    for (const Variable& v : privates)
        if (v.process == process && index >= v.offset && index < v.offset + v.len) return &v;
    return nullptr;
}

std::string debug_map_path(const std::string& image_path) {
    size_t slash = image_path.find_last_of('/');
    size_t dot = image_path.find_last_of('.');
    // "games/ship.img" becomes "games/ship.zmap"; a dot only inside a directory ("games.v2/ship")
    // or a leading dot (".ship", "games/.ship") counts as no extension, giving
    // "games.v2/ship.zmap" and ".ship.zmap".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) ||
        dot == (slash == std::string::npos ? 0 : slash + 1))
        return image_path + ".zmap";
    return image_path.substr(0, dot) + ".zmap";
}

bool load_debug_map_beside(const std::string& image_path) {
    // Cleared up front, so the game never runs with a stale map when the file is missing.
    debug_map.clear();
    FILE* f = std::fopen(debug_map_path(image_path).c_str(), "rb");
    if (!f) return false;
    std::string text;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        text.append(buf, n);
    std::fclose(f);
    // parse clears the map itself on a bad file, so a false result always leaves debug_map empty.
    return debug_map.parse(text);
}
