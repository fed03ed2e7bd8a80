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

#include "zorasm.h"
#include "zorc.h"

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

namespace {

constexpr const char* usage =
    "Usage: zorpack RUNTIME GAME [DATA_FOLDER] OUTPUT\n"
    "       zorpack --web GAME [DATA_FOLDER] OUTDIR\n"
    "Makes OUTPUT: the run-time RUNTIME with the compiled game GAME and a zip archive of\n"
    "every file under DATA_FOLDER (folders kept, names as they are) appended to it.\n"
    "Without DATA_FOLDER the game reads its data from loose files or \"data.zor\".\n"
    "GAME is an image (GAME.zx, its debug map GAME.zmap beside it when there is one) or a\n"
    "Zor source (GAME.zs), compiled first. The debug map goes into the archive as\n"
    "game.zmap (into the site folder with --web).\n"
    "With --web, makes the folder OUTDIR a web site that plays the game in a browser:\n"
    "index.html, zor32run.js, zor32run.wasm, the game (game.zx) and the archive of\n"
    "DATA_FOLDER (data.zor). The web run-time is looked up in $ZOR32RUN_WEB when set,\n"
    "else in ../build-web and ../share/zor32run/web beside zorpack itself.\n";

// The files of the web run-time that every site gets a copy of.
constexpr const char* web_files[] = {"index.html", "zor32run.js", "zor32run.wasm"};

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

// The game's image file bytes and its debug map's text ("" when it has none). A source
// (.zs) is compiled; its errors are printed as zorc prints them. Returns an exit status
// for a failure, or -1.
int load_game(const std::string& game, Bytes& image, std::string& map) {
    if (game.size() > 3 && game.compare(game.size() - 3, 3, ".zs") == 0) {
        zorc::Output out = zorc::compile_file(game);
        if (!out.ok()) {
            std::fputs(zorc::format_errors(out.errors).c_str(), stderr);
            return 1;
        }
        image = zorasm::image_file_bytes(out.words);
        map = out.map.to_text();
        return -1;
    }
    if (!read_all(game, image) || image.empty()) {
        std::fprintf(stderr, "zorpack: cannot read the game %s\n", game.c_str());
        return 1;
    }
    Bytes text;
    if (read_all(debug_map_path(game), text)) map.assign(text.begin(), text.end());
    return -1;
}

bool add_member(zipFile zf, const std::string& member, const Bytes& data) {
    zip_fileinfo info{};
    return zipOpenNewFileInZip64(zf, member.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                 Z_DEFLATED, Z_BEST_COMPRESSION,
                                 data.size() > 0xFFFFFFFFu) == ZIP_OK &&
           zipWriteInFileInZip(zf, data.data(), unsigned(data.size())) == ZIP_OK &&
           zipCloseFileInZip(zf) == ZIP_OK;
}

// Zips every regular file under `folder` into `zip_path`, deflated, in name order, and the
// debug map `map` (when not empty) as game.zmap unless the folder has a file of that name.
bool make_archive(const fs::path& folder, const std::string& zip_path,
                  const std::string& map = "") {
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
        if (!add_member(zf, member, data)) {
            ok = false;
            break;
        }
        std::printf("  %s (%zu bytes)\n", member.c_str(), data.size());
    }
    std::error_code exists_ec;
    if (ok && !map.empty() && !fs::exists(folder / "game.zmap", exists_ec))
        ok = add_member(zf, "game.zmap", Bytes(map.begin(), map.end()));
    if (zipClose(zf, nullptr) != ZIP_OK) ok = false;
    return ok;
}

bool write_all(const std::string& path, const Bytes& data) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool written = data.empty() || std::fwrite(data.data(), 1, data.size(), f) == data.size();
    return std::fclose(f) == 0 && written;
}

// The folder holding the web run-time: $ZOR32RUN_WEB when set, else beside this program in
// a build tree (../build-web) or an installation (../share/zor32run/web). Empty when none
// holds all of its files.
fs::path web_runtime_folder(const char* argv0) {
    std::vector<fs::path> candidates;
    std::error_code ec;
    if (const char* env = std::getenv("ZOR32RUN_WEB"); env && *env) {
        candidates.emplace_back(env);  // named by the user: the only place looked at
    } else {
        fs::path self = fs::read_symlink("/proc/self/exe", ec);
        if (ec) self = fs::absolute(argv0, ec);
        const fs::path bin = self.parent_path();
        candidates.push_back(bin.parent_path() / "build-web");
        candidates.push_back(bin.parent_path() / "share" / "zor32run" / "web");
    }
    for (const fs::path& folder : candidates) {
        bool complete = true;
        for (const char* name : web_files)
            complete = complete && fs::is_regular_file(folder / name, ec);
        if (complete) return folder;
    }
    return {};
}

int pack_web(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "%s", usage);
        return 2;
    }
    const std::string game = argv[2];
    const fs::path outdir = argv[argc - 1];
    const fs::path runtime = web_runtime_folder(argv[0]);
    if (runtime.empty()) {
        std::fprintf(stderr, "zorpack: the web run-time is not built (scripts/build-web), or set "
                             "ZOR32RUN_WEB to its folder\n");
        return 1;
    }
    Bytes image;
    std::string map;
    if (int status = load_game(game, image, map); status >= 0) return status;
    if (argc == 5 && !fs::is_directory(argv[3])) {
        std::fprintf(stderr, "zorpack: %s is not a folder\n", argv[3]);
        return 1;
    }
    std::error_code ec;
    fs::create_directories(outdir, ec);
    if (!fs::is_directory(outdir)) {
        std::fprintf(stderr, "zorpack: cannot make the folder %s\n", outdir.c_str());
        return 1;
    }
    for (const char* name : web_files) {
        fs::copy_file(runtime / name, outdir / name, fs::copy_options::overwrite_existing, ec);
        if (ec) {
            std::fprintf(stderr, "zorpack: cannot copy %s into %s: %s\n", name, outdir.c_str(),
                         ec.message().c_str());
            return 1;
        }
    }
    if (!write_all((outdir / "game.zx").string(), image)) {
        std::fprintf(stderr, "zorpack: cannot write %s\n", (outdir / "game.zx").c_str());
        return 1;
    }
    // The debug map sits beside the game; one left from an earlier packing goes.
    const fs::path map_path = outdir / "game.zmap";
    if (map.empty()) {
        fs::remove(map_path, ec);
    } else if (!write_all(map_path.string(), Bytes(map.begin(), map.end()))) {
        std::fprintf(stderr, "zorpack: cannot write %s\n", map_path.c_str());
        return 1;
    }
    // Without a data folder an archive left from an earlier packing would be served as
    // this game's data: it goes.
    const fs::path archive = outdir / "data.zor";
    fs::remove(archive, ec);
    if (argc == 5) {
        const std::string tmp = archive.string() + ".tmp";
        const bool ok = make_archive(argv[3], tmp);
        if (!ok || (fs::rename(tmp, archive, ec), ec)) {
            std::remove(tmp.c_str());
            std::fprintf(stderr, "zorpack: cannot make the archive of %s\n", argv[3]);
            return 1;
        }
    }
    std::printf("zorpack: %s: a web site with game.zx (%zu bytes)%s; serve the folder and open "
                "index.html\n",
                outdir.c_str(), image.size(), argc == 5 ? " and data.zor" : "");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && !std::strcmp(argv[1], "--web")) return pack_web(argc, argv);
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
    std::string map;
    if (!read_all(runtime, exe)) {
        std::fprintf(stderr, "zorpack: cannot read the run-time %s\n", runtime.c_str());
        return 1;
    }
    if (int status = load_game(game, image, map); status >= 0) return status;
    if (argc == 5) {
        const fs::path folder = argv[3];
        if (!fs::is_directory(folder)) {
            std::fprintf(stderr, "zorpack: %s is not a folder\n", argv[3]);
            return 1;
        }
        const std::string tmp = output + ".zip.tmp";
        // A game without a data folder has no archive to carry its map: the run-time would
        // then look for its data in the archive instead of data.zor.
        const bool ok = make_archive(folder, tmp, map) && read_all(tmp, archive);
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
