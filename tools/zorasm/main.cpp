// zorasm: assembles a source into a game image, or lists the code of an image.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

#include "zorasm.h"

namespace {

constexpr const char* usage_text =
    "usage: zorasm [-o OUT] SOURCE   assemble SOURCE into a game image\n"
    "                                (default OUT: SOURCE with the extension .zx)\n"
    "       zorasm -d IMAGE          list the header and the code of a game image\n"
    "       zorasm --help            show this text\n";

// Writes the reason and the usage text to stderr and returns 2, which keeps usage mistakes apart
// from the status 1 used for read, assembly and write failures.
int usage_error(const std::string& why) {
    std::cerr << "zorasm: " << why << "\n" << usage_text;
    return 2;
}

// Reads the image and prints its listing to stdout; an unreadable image gives status 1 and prints
// nothing on stdout.
int list(const std::string& path) {
    std::vector<int32_t> words;
    if (!zorasm::read_image_file(path, words)) {
        std::cerr << "zorasm: cannot read the image " << path << "\n";
        return 1;
    }
    std::cout << zorasm::disassemble(words);
    return 0;
}

// Reads the whole source, chooses the output path, assembles, and writes the image only if
// assembly produced no errors, so a failed build never creates or truncates the output.
int build(const std::string& source_path, std::string out_path) {
    std::ifstream in(source_path, std::ios::binary);
    if (!in) {
        std::cerr << "zorasm: cannot read " << source_path << "\n";
        return 1;
    }
    const std::string source((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
    if (out_path.empty()) {
        // The default output swaps the extension for .zx: "game.src" becomes "game.zx", while a
        // source already named "game.zx" maps to itself and is refused below.
        out_path = std::filesystem::path(source_path).replace_extension(".zx").string();
        if (out_path == source_path)
            return usage_error("the output would replace the source; name it with -o");
    }
    const zorasm::Result r = zorasm::assemble(source);
    if (!r.ok()) {
        // Each error line has the form "LINE: message", so prefixing the source path and a colon
        // gives "path:LINE: message" on stderr.
        std::istringstream lines(r.error);
        for (std::string line; std::getline(lines, line);)
            std::cerr << source_path << ":" << line << "\n";
        return 1;
    }
    if (!zorasm::write_image_file(out_path, r.image.words)) {
        std::cerr << "zorasm: cannot write " << out_path << "\n";
        return 1;
    }
    return 0;
}

}  // namespace

// Options and the file may come in any order; --help wins at once, and everything else is checked
// only after all arguments are read.
int main(int argc, char** argv) {
    std::string out, input;
    bool listing = false, have_out = false;
    for (int i = 1; i < argc; i++) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::cout << usage_text;
            return 0;
        } else if (arg == "-d") {
            listing = true;
        } else if (arg == "-o") {
            if (i + 1 >= argc) return usage_error("-o needs a file name");
            out = argv[++i];
            have_out = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            return usage_error("unknown option " + arg);
        } else if (!input.empty()) {
            return usage_error("one file at a time");
        } else {
            input = arg;
        }
    }
    if (input.empty()) return usage_error(listing ? "no image given" : "no source given");
    // The listing always goes to stdout, so naming an output file together with -d is refused.
    if (listing && have_out) return usage_error("-d writes the listing to the output");
    // An empty name given with -o would otherwise reach build, where an empty out_path means "use
    // the default", so it is rejected here.
    if (have_out && out.empty()) return usage_error("-o needs a file name");
    return listing ? list(input) : build(input, out);
}
