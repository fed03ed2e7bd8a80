// zorpack: makes a packed executable, one file that runs a game with its data:
//   the run-time's executable, the game file, a zip archive of a data folder, then the
//   10-byte trailer (game size, archive size, little-endian 32-bit, and "DX").
// The run-time finds the game through the trailer and reads data files from the archive.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <minizip/zip.h>

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

namespace {

constexpr const char* usage =
    "Usage: zorpack RUNTIME GAME [DATA_FOLDER] OUTPUT\n"
    "Makes OUTPUT: the run-time RUNTIME with the compiled game GAME and a zip archive of\n"
    "every file under DATA_FOLDER (folders kept, names as they are) appended to it.\n"
    "Without DATA_FOLDER the game reads its data from loose files or \"data.zor\".\n";

bool read_all(const std::string& path, Bytes& out) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    unsigned char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        out.insert(out.end(), buf, buf + n);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

void append_le32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; i++)
        b.push_back((unsigned char)(v >> (8 * i)));
}

// Zips every regular file under `folder` into `zip_path`, deflated, in name order.
bool make_archive(const fs::path& folder, const std::string& zip_path) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file()) files.push_back(it->path());
    if (ec) {
        std::fprintf(stderr, "zorpack: cannot list %s: %s\n", folder.c_str(), ec.message().c_str());
        return false;
    }
    std::sort(files.begin(), files.end());
    zipFile zf = zipOpen64(zip_path.c_str(), APPEND_STATUS_CREATE);
    if (!zf) return false;
    bool ok = true;
    for (const fs::path& file : files) {
        const std::string member = fs::relative(file, folder).generic_string();
        Bytes data;
        if (!read_all(file.string(), data)) {
            std::fprintf(stderr, "zorpack: cannot read %s\n", file.c_str());
            ok = false;
            break;
        }
        zip_fileinfo info{};
        if (zipOpenNewFileInZip64(zf, member.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                  Z_DEFLATED, Z_BEST_COMPRESSION,
                                  data.size() > 0xFFFFFFFFu) != ZIP_OK ||
            zipWriteInFileInZip(zf, data.data(), unsigned(data.size())) != ZIP_OK ||
            zipCloseFileInZip(zf) != ZIP_OK) {
            ok = false;
            break;
        }
        std::printf("  %s (%zu bytes)\n", member.c_str(), data.size());
    }
    if (zipClose(zf, nullptr) != ZIP_OK) ok = false;
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h"))) {
        std::printf("%s", usage);
        return 0;
    }
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "%s", usage);
        return 2;
    }
    const std::string runtime = argv[1], game = argv[2], output = argv[argc - 1];
    Bytes exe, image, archive;
    if (!read_all(runtime, exe)) {
        std::fprintf(stderr, "zorpack: cannot read the run-time %s\n", runtime.c_str());
        return 1;
    }
    if (!read_all(game, image) || image.empty()) {
        std::fprintf(stderr, "zorpack: cannot read the game %s\n", game.c_str());
        return 1;
    }
    if (argc == 5) {
        const fs::path folder = argv[3];
        if (!fs::is_directory(folder)) {
            std::fprintf(stderr, "zorpack: %s is not a folder\n", argv[3]);
            return 1;
        }
        const std::string tmp = output + ".zip.tmp";
        const bool ok = make_archive(folder, tmp) && read_all(tmp, archive);
        std::remove(tmp.c_str());
        if (!ok) {
            std::fprintf(stderr, "zorpack: cannot make the archive of %s\n", argv[3]);
            return 1;
        }
    }
    if (image.size() > 0x7FFFFFFF || archive.size() > 0x7FFFFFFF) {
        std::fprintf(stderr, "zorpack: the game or its data is too big\n");
        return 1;
    }
    Bytes out = std::move(exe);
    out.insert(out.end(), image.begin(), image.end());
    out.insert(out.end(), archive.begin(), archive.end());
    append_le32(out, uint32_t(image.size()));
    append_le32(out, uint32_t(archive.size()));
    out.push_back('D');
    out.push_back('X');
    FILE* f = std::fopen(output.c_str(), "wb");
    if (!f || std::fwrite(out.data(), 1, out.size(), f) != out.size() || std::fclose(f) != 0) {
        std::fprintf(stderr, "zorpack: cannot write %s\n", output.c_str());
        return 1;
    }
    chmod(output.c_str(), 0755);
    std::printf("zorpack: %s: game %zu bytes, archive %zu bytes\n", output.c_str(), image.size(),
                archive.size());
    return 0;
}
