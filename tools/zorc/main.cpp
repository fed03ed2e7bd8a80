// zorc: compiles a Zor game into an image the run-time loads, and its debug map beside it.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "zorc.h"

namespace {

// Printed to stdout for --help and after the reason on stderr for bad usage.
constexpr const char* usage =
    "Usage: zorc [-o OUT] [-I DIR]... MAIN.zs\n"
    "Compiles the Zor game MAIN.zs (and the files it includes) into the image OUT (default:\n"
    "MAIN with the extension .zx, in the folder of MAIN) and writes its debug map beside it\n"
    "(OUT with the extension .zmap). -I adds a folder where included files are looked for.\n"
    "Exit status: 0 done, 1 errors in the source or a file that cannot be read or written,\n"
    "2 bad usage.\n";

int bad_usage(const char* why) {
    std::fprintf(stderr, "zorc: %s\n%s", why, usage);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string out, main_file;
    zorc::Options options;
    // Arguments are read in order, so --help exits 0 at once unless an earlier argument already
    // failed.
    for (int i = 1; i < argc; i++) {
        const char* a = argv[i];
        if (std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0) {
            std::fputs(usage, stdout);
            return 0;
        }
        if (std::strcmp(a, "-o") == 0 || std::strcmp(a, "-I") == 0) {
            // A trailing "-o" or "-I" with nothing after it is bad usage; otherwise the next
            // argument is consumed as its value.
            if (i + 1 >= argc) return bad_usage((std::string(a) + " needs an argument").c_str());
            (a[1] == 'o' ? out : options.include_dirs.emplace_back()) = argv[++i];
        } else if (std::strncmp(a, "-I", 2) == 0) {
            // Only -I has an attached form ("-Idir"); "-ofile" falls through to unknown option.
            options.include_dirs.emplace_back(a + 2);
        } else if (a[0] == '-' && a[1] != '\0') {
            // A lone "-" is not an option and becomes the main file name.
            return bad_usage((std::string("unknown option ") + a).c_str());
        } else if (!main_file.empty()) {
            return bad_usage("only one main file can be compiled at a time");
        } else {
            main_file = a;
        }
    }
    if (main_file.empty()) return bad_usage("no source file named");
    // The default keeps the folder and swaps the extension, e.g. "games/pong.zs" becomes
    // "games/pong.zx"; a name without one gets ".zx" appended.
    if (out.empty()) out = std::filesystem::path(main_file).replace_extension(".zx").string();

    zorc::Output result = zorc::compile_file(main_file, options);
    if (!result.ok()) {
        std::fputs(zorc::format_errors(result.errors).c_str(), stderr);
        return 1;
    }
    std::string why;
    // Reached only when the compile had no errors.
    if (!zorc::write_output(result, out, &why)) {
        std::fprintf(stderr, "zorc: %s\n", why.c_str());
        return 1;
    }
    return 0;
}
