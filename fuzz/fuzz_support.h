// Shared set-up of the fuzz targets: run-time memory, tables and system font, quiet stdout,
// and a copy of the input in a buffer of exactly its size (loaders may write to the image).
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

#include "errors.h"
#include "inter.h"
#include "resources.h"
#include "startup.h"

// A fresh working folder for targets that write files, in memory (/dev/shm) where there is
// one: every input writes its files again.
inline void fuzz_enter_workdir() {
    char shm[] = "/dev/shm/zorfuzz.XXXXXX", tmp[] = "/tmp/zorfuzz.XXXXXX";
    const char* dir = mkdtemp(shm);
    if (!dir) dir = mkdtemp(tmp);
    if (!dir || chdir(dir) != 0) std::abort();
}

inline void fuzz_runtime_init() {
    static bool done = false;
    if (done) return;
    done = true;
    std::freopen("/dev/null", "w", stdout);
    // The interpreter memory and the tables the palette switch uses, as start-up makes them.
    alloc_mem();
    ghost = static_cast<uint8_t*>(std::calloc(65536, 1));
    crea_cuad();
    init_resources();
    system_font();
}

struct FuzzImage {
    FuzzImage(const uint8_t* data, size_t size) : len(size) {
        p = static_cast<uint8_t*>(std::malloc(size ? size : 1));
        if (size) std::memcpy(p, data, size);
    }
    ~FuzzImage() { std::free(p); }
    uint8_t* p;
    size_t len;
};

// Reads every byte of a range so that the sanitizer sees any read outside the image.
inline unsigned touch(const uint8_t* p, size_t n) {
    unsigned sum = 0;
    for (size_t i = 0; i < n; i++)
        sum += p[i];
    return sum;
}
