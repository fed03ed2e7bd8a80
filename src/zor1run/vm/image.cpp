// The interpreter memory and the layout of a game image in it.
#include <cstring>

#include "inter.h"

int32_t* mem = nullptr;
int iloc = 0, iloc_pub_len = 0, iloc_len = 0, inicio_privadas = 0, itxt = 0, imem = 0;
int id_init = 0, id_start = 0, id_end = 0, procesos = 0;
int trace_program = 0;

namespace {

// Byte address of a text; error 140 when it is not inside mem.
int64_t text_start(int32_t offset) {
    int64_t word = int64_t(itxt) + offset;
    if (!mem_ok(word)) out_of_range();
    return word * 4;
}

}  // namespace

char* game_text_ptr(int32_t offset, size_t* len) {
    char* bytes = reinterpret_cast<char*>(mem);
    int64_t start = text_start(offset);
    const size_t room = size_t(int64_t(imem_max) * 4 - start);
    const void* zero = std::memchr(bytes + start, 0, room);
    *len = zero ? size_t(static_cast<const char*>(zero) - (bytes + start)) : room;
    return bytes + start;
}

std::string game_text(int32_t offset) {
    size_t len;
    const char* s = game_text_ptr(offset, &len);
    return std::string(s, len);
}
