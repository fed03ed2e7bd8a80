// The compiler on any bytes: no crash, no hang, and every image it produces passes the
// run-time's own header check; its debug map reads back as it was written.
#include <cstdio>
#include <string_view>

#include "fuzz_support.h"
#include "zorc.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_runtime_init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view source(reinterpret_cast<const char*>(data), size);
    // The includes a fuzzed source names are looked for in a folder that has none.
    zorc::Output out = zorc::compile_source(source, "/nonexistent/fuzz.zs");
    if (!out.ok()) {
        if (out.errors.size() > zorc::max_errors) std::abort();
        (void)zorc::format_errors(out.errors);
        return 0;
    }
    if (out.words.empty() || out.words.size() > size_t(imem_max)) std::abort();
    std::memset(mem, 0, size_t(imem_max) * sizeof(int32_t));
    std::memcpy(mem, out.words.data(), out.words.size() * sizeof(int32_t));
    if (!check_header()) std::abort();
    DebugMap back;
    if (!back.parse(out.map.to_text()) || back.to_text() != out.map.to_text()) std::abort();
    return 0;
}
