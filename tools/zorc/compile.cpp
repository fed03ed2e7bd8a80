// The compilation as a whole: source files, the text area, error collection and reports,
// and writing the image with its debug map.
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "ast.h"
#include "zorasm.h"

namespace zorc {

namespace {

// Errors kept before the report is cut to max_errors (hostile input can make many).
constexpr size_t errors_kept = 1000;

std::string canonical_key(const std::string& path) {
    std::error_code ec;
    auto p = std::filesystem::weakly_canonical(path, ec);
    return ec ? path : p.string();
}

bool read_file(const std::string& path, std::string& out) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    char buf[65536];
    size_t n;
    if (std::fseek(f, 0, SEEK_END) == 0) {
        long size = std::ftell(f);
        if (size > 0) out.reserve(size_t(size));
        std::fseek(f, 0, SEEK_SET);
    }
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        out.append(buf, n);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

// The text of line `line` (from 1) of `text`, without its line end.
std::string line_of(const std::string& text, int line) {
    size_t start = 0;
    for (int l = 1; l < line; l++) {
        size_t nl = text.find('\n', start);
        if (nl == std::string::npos) return "";
        start = nl + 1;
    }
    size_t end = text.find('\n', start);
    std::string s = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!s.empty() && s.back() == '\r') s.pop_back();
    return s;
}

Output finish(Context& cx, Program& prog) {
    Output out;
    // Names and meanings are checked after syntax errors too: one run reports both kinds.
    generate(cx, prog, out);
    if (cx.failed()) {
        out.words.clear();
        out.map.clear();
        // In order of file (as first read), line and column.
        std::vector<size_t> order(cx.errors.size());
        for (size_t i = 0; i < order.size(); i++)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            const Pos& x = cx.error_pos[a];
            const Pos& y = cx.error_pos[b];
            if (x.file != y.file) return x.file < y.file;
            return x.line != y.line ? x.line < y.line : x.col < y.col;
        });
        for (size_t i = 0; i < order.size() && i < max_errors; i++)
            out.errors.push_back(std::move(cx.errors[order[i]]));
    }
    return out;
}

Output compile(Context& cx) {
    Program prog;
    parse_file(cx, prog, 0);
    return finish(cx, prog);
}

}  // namespace

void Context::error(Pos pos, std::string message) {
    if (errors.size() >= errors_kept) {
        too_many = true;
        return;
    }
    Diagnostic d;
    const SourceFile& f = files[size_t(pos.file)];
    d.file = f.path;
    d.line = pos.line;
    d.col = pos.col;
    d.message = std::move(message);
    d.source_line = line_of(f.text, pos.line);
    errors.push_back(std::move(d));
    error_pos.push_back(pos);
}

int32_t Context::text(const std::string& bytes) {
    auto it = text_offsets.find(bytes);
    if (it != text_offsets.end()) return it->second;
    const int32_t offset = int32_t(text_words.size());
    // The bytes, a zero byte, padded to whole words (little-endian within a word).
    size_t words = bytes.size() / 4 + 1;
    text_words.resize(text_words.size() + words, 0);
    for (size_t i = 0; i < bytes.size(); i++) {
        uint32_t b = static_cast<unsigned char>(bytes[i]);
        int32_t& w = text_words[size_t(offset) + i / 4];
        w = int32_t(uint32_t(w) | b << (8 * (i % 4)));
    }
    text_offsets.emplace(bytes, offset);
    return offset;
}

int add_file(Context& cx, const std::string& shown, bool* already) {
    std::string key = canonical_key(shown);
    for (size_t i = 0; i < cx.files.size(); i++) {
        if (cx.files[i].key == key) {
            *already = true;
            return int(i);
        }
    }
    SourceFile f{shown, key, {}};
    if (!read_file(shown, f.text)) return -1;
    *already = false;
    cx.files.push_back(std::move(f));
    return int(cx.files.size()) - 1;
}

Output compile_file(const std::string& path, const Options& options) {
    Context cx;
    cx.options = options;
    bool already = false;
    if (add_file(cx, path, &already) < 0) {
        Output out;
        out.errors.push_back(Diagnostic{path, 1, 1, "cannot read the file", ""});
        return out;
    }
    return compile(cx);
}

Output compile_source(std::string_view source, const std::string& path, const Options& options) {
    Context cx;
    cx.options = options;
    cx.files.push_back(SourceFile{path, canonical_key(path), std::string(source)});
    return compile(cx);
}

std::string format_errors(const std::vector<Diagnostic>& errors) {
    std::string out;
    for (const Diagnostic& d : errors) {
        out += d.file + ":" + std::to_string(d.line) + ":" + std::to_string(d.col) +
               ": error: " + d.message + "\n";
        out += d.source_line + "\n";
        // The caret under the column: a tab stays a tab so that it lines up.
        int col = 1;
        for (size_t i = 0; i < d.source_line.size() && col < d.col; i++) {
            unsigned char c = static_cast<unsigned char>(d.source_line[i]);
            if ((c & 0xC0) == 0x80) continue;  // inside a UTF-8 character
            out += c == '\t' ? '\t' : ' ';
            col++;
        }
        for (; col < d.col; col++)
            out += ' ';
        out += "^\n";
    }
    return out;
}

bool write_output(const Output& out, const std::string& image_path, std::string* why) {
    if (!zorasm::write_image_file(image_path, out.words)) {
        if (why) *why = "cannot write " + image_path;
        return false;
    }
    const std::string map_path = debug_map_path(image_path);
    if (!out.map.write_file(map_path)) {
        if (why) *why = "cannot write " + map_path;
        return false;
    }
    return true;
}

}  // namespace zorc
