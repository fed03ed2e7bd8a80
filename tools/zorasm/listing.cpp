// The code listing.
#include <algorithm>
#include <iterator>

#include "inter.h"
#include "le.h"
#include "zorasm.h"

namespace zorasm {

namespace {

// Right-aligns s in a field of `width` characters by padding spaces on the left, so "42" at width
// 6 becomes "    42"; a string already that long or longer comes back unchanged.
std::string padded(const std::string& s, size_t width) {
    return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}

}  // namespace

// Prints the header words first, then walks the code range one instruction at a time, reading each
// opcode's operand count to know where the next instruction starts.
std::string disassemble(const std::vector<int32_t>& words) {
    // Missing header words read as 0, so that a short or damaged image still lists.
    auto word = [&words](int64_t i) -> int32_t {
        return i >= 0 && i < int64_t(words.size()) ? words[size_t(i)] : 0;
    };
    std::string out;
    auto header = [&out](const char* what, int32_t value) {
        out += std::string("; ") + what + " " + std::to_string(value) + "\n";
    };
    header("mode", word(hdr_mode));
    header("start", word(hdr_start));
    header("iloc", word(hdr_iloc));
    header("public locals", word(hdr_pub_len));
    header("private locals", word(hdr_private));
    header("itxt", word(hdr_itxt));
    header("text words", word(hdr_txt_len));

    // A code start of 0 means the image records no code range, so the listing falls back to the
    // words from the start address up to iloc.
    int64_t from = word(hdr_code_start), to = word(hdr_code_end);
    if (from == 0) {
        from = word(hdr_start);
        to = word(hdr_iloc);
    }
    // The range is clamped to the words actually present, so a damaged header never makes the loop
    // index outside `words`.
    from = std::max<int64_t>(from, 0);
    to = std::min<int64_t>(to, int64_t(words.size()));

    for (int64_t at = from; at < to;) {
        const int32_t w = words[size_t(at)];
        const int code = w & 0xff;
        std::string line = padded(std::to_string(at), 6) + "  ";
        // An opcode is decoded only when its operand also lies inside the range; anything else,
        // including a low byte past the opcode table, is shown as one `.word` and skipped by one.
        if (code < num_opcodes && at + opcode_operands(code) < to) {
            line += opcode_name(code);
            if (opcode_operands(code) == 1) {
                const int32_t k = words[size_t(at + 1)];
                line += "  " + std::to_string(k);
                // An lfun operand that is within the built-in table and has a name gets that name
                // as a trailing comment.
                if (code == op::lfun && k >= 0 && k < max_builtins && fname[k])
                    line += std::string(" ; ") + fname[k];
            }
            at += 1 + opcode_operands(code);
        } else {
            line += ".word " + std::to_string(w);
            at++;
        }
        out += line + "\n";
    }
    return out;
}

}  // namespace zorasm
