// The remaining built-ins: saving and loading blocks of the game's memory, the screen mode,
// the frame rate, and those that answer without a service behind them (operating-system
// commands, CD audio, joystick queries).
//
// Save and load names come from the game: only the file name is kept, and files are read
// and written only in the current folder and in the folder named after the extension.
// A save never destroys what is on disk: the words go to a temporary file beside the
// target, which replaces the target only once it is completely written.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "builtins.h"
#include "errors.h"
#include "host.h"
#include "input.h"
#include "inter.h"
#include "le.h"
#include "openfile.h"
#include "osdep.h"
#include "palette.h"
#include "planes.h"
#include "regions.h"
#include "scheduler.h"
#include "spans.h"
#include "topflc.h"
#include "video.h"
#include "zordll.h"

namespace {

// The file name of a game's save or load name, with the folder named after its extension
// (empty when it has none). False for a name that is refused: one without a file name, a
// file name "." or "..", an extension that would name the parent folder, or a name too long
// for the path buffer. Every "\" of the game's text becomes "/" in place.
struct SaveName {
    std::string bare;    // file name and extension
    std::string folder;  // the extension without its dot
};

bool save_name(int32_t text, SaveName& out) {
    size_t len;
    char* s = game_text_ptr(text, &len);
    for (size_t i = 0; i < len; i++)
        if (s[i] == '\\') s[i] = '/';
    if (len > size_t(_MAX_PATH)) return false;
    const std::string name(s, len);
    char dir[_MAX_PATH + 1], fname[_MAX_PATH + 1], ext[_MAX_PATH + 1];
    _splitpath(name.c_str(), nullptr, dir, fname, ext);  // the folder part is dropped
    out.bare = std::string(fname) + ext;
    out.folder = ext[0] ? ext + 1 : "";
    if (out.bare.empty() || out.bare == "." || out.bare == "..") return false;
    if (out.folder == "..") return false;
    // The longest spelling tried must fit the path buffer.
    return out.folder.size() + 1 + out.bare.size() <= size_t(_MAX_PATH);
}

// A save in progress: the temporary file and the path it will replace.
struct SaveFile {
    int fd = -1;
    std::string temp, target;
};

// Creates the temporary file for `path` beside it. A temporary left by an earlier run that
// ended half-way is replaced.
bool create_temp(const std::string& path, SaveFile& out) {
    out.target = path;
    out.temp = path + ".~" + std::to_string(getpid());
    for (int attempt = 0; attempt < 2; attempt++) {
        out.fd = ::open(out.temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (out.fd >= 0) return true;
        if (errno != EEXIST || ::unlink(out.temp.c_str()) != 0) break;
    }
    return false;
}

// The save file for the game's name: first under the extension's folder, then in the
// current folder. Each path tried is printed and left in `full`; `full` is empty when none
// could be created.
bool open_save_file(int32_t text, SaveFile& out) {
    SaveName n;
    if (!save_name(text, n)) {
        full[0] = 0;
        return false;
    }
    std::vector<std::string> paths;
    if (!n.folder.empty()) paths.push_back(n.folder + "/" + n.bare);
    paths.push_back(n.bare);
    for (const std::string& path : paths) {
        std::memcpy(full, path.c_str(), path.size() + 1);  // fits: checked by save_name
        std::printf("Looking for save file: %s\n", full);
        if (create_temp(path, out)) return true;
    }
    full[0] = 0;
    return false;
}

bool write_all(int fd, const uint8_t* p, size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w, n -= size_t(w);
    }
    return true;
}

// Writes the words, makes them durable and puts the file in the target's place. On any
// failure the temporary goes and the target is left as it was.
bool finish_save(SaveFile& f, int32_t offset, int32_t length) {
    std::vector<uint8_t> bytes(size_t(length) * 4);
    for (int32_t i = 0; i < length; i++) {
        const uint32_t v = uint32_t(mem[offset + i]);
        for (int b = 0; b < 4; b++)
            bytes[size_t(i) * 4 + size_t(b)] = uint8_t(v >> (8 * b));
    }
    bool ok = write_all(f.fd, bytes.data(), bytes.size());
    ok = ::fsync(f.fd) == 0 && ok;
    ok = ::close(f.fd) == 0 && ok;
    f.fd = -1;
    ok = ok && std::rename(f.temp.c_str(), f.target.c_str()) == 0;
    if (!ok) ::unlink(f.temp.c_str());
    return ok;
}

// The largest screen the drawing code supports: the spans of the partial restore are 16-bit
// and its line table has MAX_YRES lines.
constexpr int max_screen_an = 32767;
constexpr int max_screen_al = MAX_YRES;

uint8_t* alloc_screen_buffer() {
    void* p = std::calloc(size_t(vga_an) * size_t(vga_al), 1);
    if (!p) exer(1);
    return static_cast<uint8_t*>(p);
}

}  // namespace

void save(int32_t* a) {
    const int32_t text = a[0];
    const int64_t offset = a[1], length = a[2];
    if (offset < long_header || offset + length > imem_max) {
        a[0] = 0;
        e(122);
    }
    SaveFile f;
    if (!open_save_file(text, f)) {
        a[0] = 0;
        return;
    }
    // A negative length is an empty block: the file is created empty.
    if (!finish_save(f, int32_t(offset), int32_t(std::max<int64_t>(length, 0)))) a[0] = 0;
}

void load(int32_t* a) {
    const int64_t offset = a[1];
    if (offset < long_header) {
        a[0] = 0;
        e(125);
    }
    SaveName n;
    FILE* f = nullptr;
    if (save_name(a[0], n)) {
        std::string bare = n.bare;  // the search rewrites its argument
        f = open_file(bare.data());
    }
    if (!f) {
        a[0] = 0;
        e(126);
    }
    long size = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
    if (size < 0 || std::fseek(f, 0, SEEK_SET) != 0) {
        std::fclose(f);
        a[0] = 0;
        e(127);
    }
    const int64_t words = size / 4;  // trailing bytes are ignored
    if (offset + words > imem_max) {
        std::fclose(f);
        a[0] = 0;
        e(125);
    }
    std::vector<uint8_t> bytes(size_t(words) * 4);
    const size_t got = bytes.empty() ? 0 : std::fread(bytes.data(), 4, size_t(words), f);
    std::fclose(f);
    for (size_t i = 0; i < got; i++) {
        mem[offset + int64_t(i)] = le_i32(&bytes[i * 4]);
    }
    if (got < size_t(words)) e(127);
}

void set_mode(int32_t* a) {
    const int32_t mode = a[0];
    const int an = mode / 1000, al = mode % 1000;
    a[0] = 0;
    // A size the video layer cannot give is reported as a refused window mode is, before
    // anything is freed.
    if (an < 1 || al < 1 || an > max_screen_an || al > max_screen_al) {
        std::printf("Error: the video mode %dx%d cannot be set: the screen must be 1 to %d pixels "
                    "wide and 1 to %d high\n",
                    an, al, max_screen_an, max_screen_al);
        platform_exit(1);
    }
    // Fade to black at once, without waiting for frames.
    dacout_r = dacout_g = dacout_b = 64;
    dacout_speed = 8;
    while (now_dacout_r != 64 || now_dacout_g != 64 || now_dacout_b != 64) {
        set_paleta();
        set_dac();
    }

    std::free(copia);
    std::free(copia2);
    copia = copia2 = nullptr;
    vga_an = an, vga_al = al;
    copia = alloc_screen_buffer();
    copia2 = alloc_screen_buffer();
    // An animation that is playing goes on into the new background, at its top-left corner
    // and cut to the new size, as it would have started there: games change the mode
    // between the frames of an intro and expect the next frame_fli to go on counting.
    FlcRetarget(copia2, vga_an, vga_al);
    if (set_video_mode)
        set_video_mode();
    else
        svmode();
    mouse_window();
    set_dac();  // the black palette, shown at once
    init_volcado();
    volcado_parcial(0, 0, vga_an, vga_al);

    stop_planes();
    region[0] = {0, vga_an, 0, vga_al};
    _fade_on(nullptr);
}

void set_fps(int32_t* a) {
    max_saltos = std::clamp(a[1], 0, 10);
    int32_t f = a[0];
    if (f <= 3) f = 4;
    if (f > 100) f = 100;
    a[0] = f;
    std::printf("setting fps(%d,%d)\n", f, max_saltos);
    ireloj = 100.0 / f;
}

// The command is never run: games get their first argument back and nothing happens.
void _system(int32_t*) {}

void play_cd(int32_t*) {}
void stop_cd(int32_t*) {}
void is_playing_cd(int32_t* a) { a[0] = 0; }

// The joystick queries answer from the joystick record while a joystick feeds it. Without
// one they give the fixed answers they always have: a button always reads pressed and an
// axis always reads centred.
void get_joy_button(int32_t* a) {
    if (a[0] < 0 || a[0] > 3) {
        a[0] = 0;
        e(134);
    }
    a[0] = joystick_present() ? mem[joy_addr + a[0]] : 1;
}

// Axis 0 is across (-1 left, 1 right), axis 1 up and down (-1 up, 1 down), from the
// record's direction words; the pad reads no second stick, so axes 2 and 3 stay centred.
void get_joy_position(int32_t* a) {
    if (a[0] < 0 || a[0] > 3) {
        a[0] = 0;
        e(134);
    }
    if (joystick_present()) {
        a[0] = a[0] == 0 ? joy->right - joy->left : a[0] == 1 ? joy->down - joy->up : 0;
        return;
    }
    std::printf("get joy pos\n");
    a[0] = 0;
}
