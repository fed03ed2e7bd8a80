// Archive lookups in any bytes, as "data.zor" or as the archive of a packed executable,
// of one of three names (both chosen by the first byte), by both tries of the name; a stream
// found is read to its end.
#include <string>
#include <unistd.h>

#include "archive.h"
#include "fuzz_support.h"

namespace {

void write_all(const char* path, const uint8_t* p, size_t n, const uint8_t* tail = nullptr,
               size_t tail_n = 0) {
    FILE* f = std::fopen(path, "wb");
    if (!f) std::abort();
    std::fwrite(p, 1, n, f);
    if (tail) std::fwrite(tail, 1, tail_n, f);
    std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_enter_workdir();
    return 0;
}

// Archives longer than this are cut: the reader's work (and the file written per input)
// grows with the size, and a few records already reach every path of the lookup.
constexpr size_t max_archive = 4096;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_runtime_init();
    if (size == 0) return 0;
    const uint8_t selector = data[0];
    const bool embedded = selector & 1;
    data++, size--;
    if (size > max_archive) size = max_archive;
    if (embedded) {
        // 37 bytes standing for the run-time and the game, the archive, the trailer.
        uint8_t head[37] = {};
        const uint8_t trailer[10] = {37,
                                     0,
                                     0,
                                     0,
                                     uint8_t(size),
                                     uint8_t(size >> 8),
                                     uint8_t(size >> 16),
                                     uint8_t(size >> 24),
                                     'D',
                                     'X'};
        FILE* f = std::fopen("packed", "wb");
        std::fwrite(head, 1, sizeof head, f);
        std::fwrite(data, 1, size, f);
        std::fwrite(trailer, 1, sizeof trailer, f);
        std::fclose(f);
        datastartpos = 37;
        std::snprintf(exebin, sizeof exebin, "%s", "packed");
        std::remove("data.zor");
    } else {
        write_all("data.zor", data, size);
        datastartpos = 0;
    }
    // One name per input (the first byte picks it too): every lookup opens the archive and
    // searches it again, so looking up all three would triple the cost of an input.
    const char* names[] = {"HERO.FPG", "a\\b.map", "x"};
    std::string name = names[(selector >> 1) % 3];
    if (FILE* f = memz_open_file(name.data())) {
        while (std::fgetc(f) != EOF) {}
        std::fclose(f);
    }
    return 0;
}
