// The program's start: finding and loading the game, setting every default, the main loop
// and the orderly shutdown.

#include "startup.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "archive.h"
#include "console.h"
#include "debug_map.h"
#include "debugger.h"
#include "errors.h"
#include "framedump.h"
#include "functions.h"
#include "ghost.h"
#include "host.h"
#include "input.h"
#include "inter.h"
#include "le.h"
#include "located.h"
#include "openfile.h"
#include "osdep.h"
#include "palette.h"
#include "planes.h"
#include "platform.h"
#include "processes.h"
#include "regions.h"
#include "rerun.h"
#include "resources.h"
#include "scheduler.h"
#include "shutdown.h"
#include "sound.h"
#include "spans.h"
#include "texts.h"
#include "video.h"
#include "zordll.h"

int vga_an = 320, vga_al = 200;
uint8_t* copia = nullptr;
uint8_t* copia2 = nullptr;
uint8_t* ghost = nullptr;
int32_t cuad[64][64];

_mouse* mouse = nullptr;
_scroll* scroll = nullptr;
_m7* m7 = nullptr;
_joy* joy = nullptr;
_setup* setup = nullptr;

int frames_run = 0;
SourceCompiler source_compiler = nullptr;

namespace {

// The run-time's own file. /proc/self/exe finds it even when the program was started
// through PATH or a link, where the first element of the command line is not a path to it.
std::string own_path(const char* argv0) {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n > 0) return std::string(buf, size_t(n));
    return argv0 ? argv0 : "";
}

bool is_source(const std::string& path) {
    return path.size() > 3 && path.compare(path.size() - 3, 3, ".zs") == 0;
}

void* alloc_screen() {
    void* p = std::calloc(size_t(vga_an) * size_t(vga_al), 1);
    if (!p) exer(1);
    return p;
}

}  // namespace

PackedTrailer read_trailer(const char* path) {
    PackedTrailer t;
    progress("searching for magic\n");
    FILE* f = std::fopen(path, "rb");
    if (!f) return t;
    long size = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
    // The last two bytes, as a text: a zero byte among them ends it.
    char magic[3] = {};
    if (size >= 2 && std::fseek(f, -2, SEEK_END) == 0 && std::fread(magic, 1, 2, f) != 2)
        magic[0] = magic[1] = 0;
    if (magic[0] == 'D' && magic[1] == 'X') {
        progress("Found exe\n");
        progress("data and exe packed\n");
        unsigned char tail[10] = {};
        if (size >= 10 && std::fseek(f, -10, SEEK_END) == 0 && std::fread(tail, 1, 10, f) == 10) {
            t.exesize = le_i32(tail);
            t.datsize = le_i32(tail + 4);
        }
        progress("exesize: %d\n", t.exesize);
        progress("datsize: %d\n", t.datsize);
        progress("[%c][%c]\n", magic[0], magic[1]);
        // Sizes that do not fit the file cannot be a packed game: run as a plain run-time.
        if (t.exesize < 0 || t.datsize < 0 || int64_t(t.exesize) + t.datsize + 10 > int64_t(size))
            t = {};
    } else {
        progress("failed: %s\n", magic);
    }
    std::fclose(f);
    return t;
}

void find_debug_map(const std::string& game, bool packed) {
    if (!packed) {
        load_debug_map_beside(game);
        return;
    }
    // A packed game's map travels in its archive as game.zmap. The lookup is quiet: a game
    // prints the same with or without a map.
    debug_map.clear();
    const bool quiet = console_quiet;
    console_quiet = true;
    const int len = zorz_open_file("game.zmap");
    console_quiet = quiet;
    if (len > 0)
        debug_map.parse(std::string_view(reinterpret_cast<const char*>(zipptr), size_t(len)));
}

void alloc_mem() {
    std::free(mem);
    mem = static_cast<int32_t*>(std::calloc(size_t(imem_max + mem_guard), sizeof(int32_t)));
    if (!mem) exer(1);
    // The guard words decode as one-word no-ops, which stop execution that runs off the end.
    for (int i = imem_max; i < imem_max + mem_guard; i++)
        mem[i] = 0xFF;
}

LoadResult load_image(const char* path, const char* self, int32_t exesize, int32_t datsize) {
    // Regular files only: opening a FIFO would wait for a writer, and a folder reads as
    // nothing. The open does not wait; the type is checked on the opened file itself.
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return LoadResult::not_found;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return LoadResult::not_a_file;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FILE* f = fdopen(fd, "rb");
    if (!f) {
        close(fd);
        return LoadResult::not_found;
    }
    std::fseek(f, 0, SEEK_END);
    long length = std::ftell(f);
    long start = exesize != 0 ? length - exesize - datsize - 10 : 0;
    if (datsize != 0) {
        datastartpos = int(exesize + start);
        // The archive travels in the run-time's own file, whichever file holds the game.
        std::snprintf(exebin, sizeof exebin, "%.254s", self);
    }
    progress("exesize: %d datasize: %d exestart: %ld datstart: %d filepos:%ld\n ", exesize, datsize,
             start, datastartpos, start);
    std::fseek(f, start + image_skip, SEEK_SET);
    static unsigned char buf[65536];
    int words = 0;
    size_t got;
    while (words < imem_max && (got = std::fread(buf, 4, sizeof buf / 4, f)) > 0) {
        for (size_t i = 0; i < got && words < imem_max; i++)
            mem[words++] = le_i32(buf + 4 * i);
    }
    std::fclose(f);
    return LoadResult::loaded;
}

bool check_header() {
    if (mem[hdr_mode] & 0x80) {
        trace_program = 1;
        mem[hdr_mode] -= 128;
    }
    // Layout words that cannot describe a runnable game (negative sizes, blocks shorter
    // than the predefined locals, areas outside mem) are refused as any image that is not
    // a game is: nothing in the run-time may index mem through them.
    const int64_t priv = mem[hdr_private], pub = mem[hdr_pub_len];
    const int64_t block = (priv + pub) + ((priv + pub) & 1);
    const int64_t first = int64_t(mem[hdr_itxt]) + mem[hdr_txt_len];
    const int64_t root = first + ((first & 1) == 0);
    // The template's public words are copied into the root block and the main process, which
    // start at the end of the image: the template must lie within the image, before them.
    const bool template_in_image = int64_t(mem[hdr_iloc]) + pub <= root;
    const bool layout_ok = priv >= 0 && pub >= num_predefined_locals &&
                           mem_block_ok(mem[hdr_iloc], pub) && mem_ok(mem[hdr_itxt]) &&
                           mem[hdr_txt_len] >= 0 && root + 2 * block <= imem_max &&
                           template_in_image;
    if ((mem[hdr_mode] != 0 && mem[hdr_mode] != 1) || !layout_ok) {
        std::printf("Error: %d %d Needs a ZOR32RUN executable to load.", mem[0], mem[1]);
        return false;
    }
    return true;
}

void crea_cuad() {
    for (int a = 0; a < 64; a++)
        for (int i = 0; i < 64; i++)
            cuad[a][i] = (a - i) * (a - i);
}

void inicializacion() {
    mouse = reinterpret_cast<_mouse*>(&mem[mouse_addr]);
    scroll = reinterpret_cast<_scroll*>(&mem[scroll_addr]);
    m7 = reinterpret_cast<_m7*>(&mem[m7_addr]);
    joy = reinterpret_cast<_joy*>(&mem[joy_addr]);
    setup = reinterpret_cast<_setup*>(&mem[setup_addr]);

    FILE* cfg = mem[hdr_mode] != 1 ? fopen_regular("sound.cfg") : nullptr;
    if (cfg) {
        unsigned char b[32];
        size_t got = std::fread(b, 1, sizeof b, cfg);
        for (size_t w = 0; w < got / 4; w++)
            mem[setup_addr + int(w)] = le_i32(b + 4 * w);
        std::fclose(cfg);
    } else {
        setup->master = setup->sound_fx = setup->cd_audio = 15;
    }

    iloc = mem[hdr_iloc];
    iloc_pub_len = mem[hdr_pub_len];
    iloc_len = mem[hdr_private] + mem[hdr_pub_len];
    if (iloc_len & 1) iloc_len++;
    inicio_privadas = iloc_pub_len;
    itxt = mem[hdr_itxt];
    imem = itxt + mem[hdr_txt_len];
    if ((imem & 1) == 0) imem++;

    copia = static_cast<uint8_t*>(alloc_screen());
    copia2 = static_cast<uint8_t*>(alloc_screen());
    ghost = static_cast<uint8_t*>(std::malloc(65536));
    if (!ghost) exer(1);
    ghost_default();  // defined contents until the first palette is loaded
    crea_cuad();

    // The root block and the main process.
    procesos = 1;
    id_init = imem;
    id_start = id_end = imem + iloc_len;
    mem[iloc + _x1] = -1;
    std::memcpy(&mem[id_init], &mem[iloc], size_t(iloc_pub_len) * sizeof(int32_t));
    mem[id_init + _Id] = mem[id_init + _IdScan] = id_init;
    mem[id_init + _Status] = status_alive;
    std::memcpy(&mem[id_start], &mem[iloc], size_t(iloc_pub_len) * sizeof(int32_t));
    mem[id_start + _Id] = mem[id_start + _IdScan] = id_start;
    mem[id_start + _Status] = status_alive;
    mem[id_start + _IP] = mem[hdr_start];
    mem[id_init + _Son] = id_start;
    mem[id_start + _Father] = id_init;
    free_slots_forget();  // a new process area

    reset_regions();
    init_resources();
    std::memset(texto, 0, sizeof texto);
    system_font();

    svmode();
    mouse_on();
    mouse_window();
    _mouse_x = mouse->x;
    _mouse_y = mouse->y;

    std::memset(paleta, 0, sizeof paleta);
    std::memset(dac, 0, sizeof dac);
    dacout_r = dacout_g = dacout_b = 0;
    dacout_speed = 8;
    now_dacout_r = now_dacout_g = now_dacout_b = 64;
    paleta_cargada = 0;
    set_dac();

    mouse->z = -512;
    mouse->x = vga_an / 2;
    mouse->y = vga_al / 2;
    mouse->size = 100;

    for (int n = 0; n < 10; n++) {
        scroll[n].z = 512;
        scroll[n].ratio = 200;
        scroll[n].region1 = -1;
        scroll[n].region2 = -1;
        m7[n].z = 256;
        m7[n].height = 32;
        m7[n].distance = 64;
        m7[n].focus = 256;
    }

    get_reloj();
    ultimo_reloj = 0;
    ireloj = 5.5;
    freloj = ireloj;
    max_saltos = 0;
    saltar_volcado = 0;
    volcados_saltados = 0;

    init_sin_cos();
    init_volcado();
    ZOR_export_runtime();

    ss_time = 3000;
    ss_time_counter = 0;
    ss_status = 1;
    activar_paleta = 0;

    LookForAutoLoadDlls();
}

void mainloop() {
    if (splashtime > 0 && platform_ticks() - oldticks < uint32_t(splashtime)) {
        tecla();
        // Nothing else to do while the splash shows: sleep a little between event pumps
        // instead of spinning (ten milliseconds keeps a quit request prompt).
        const uint32_t left = uint32_t(splashtime) - (platform_ticks() - oldticks);
        platform_sleep(int(std::min<uint32_t>(left, 10)));
        return;
    }
    splashtime = 0;
    debugger_frame();
    frame_start();
    old_dump_type = mem[dump_type];
    old_restore_type = mem[restore_type];
    do
        exec_process();
    while (ide != 0);
    frame_end();
    frames_run++;
}

void finalizacion() {
    dacout_r = dacout_g = dacout_b = 64;
    dacout_speed = 4;
    while (now_dacout_r != dacout_r || now_dacout_g != dacout_g || now_dacout_b != dacout_b) {
        set_paleta();
        set_dac();
    }
    unload_all_dlls();
    platform_shutdown(false);  // the steps the window, the sound and the input registered
}

namespace {

// --watch: the sources of the running game (the main file and its includes, as the debug
// map names them) with the time and size each had when it was last compiled.
struct Watched {
    std::string path;
    std::filesystem::file_time_type time;
    std::uintmax_t size;
};
std::vector<Watched> watched;

void note_sources(const std::string& game) {
    watched.clear();
    std::vector<std::string> files = debug_map.files;
    if (std::find(files.begin(), files.end(), game) == files.end()) files.push_back(game);
    for (const std::string& f : files) {
        std::error_code ec;
        watched.push_back(
            {f, std::filesystem::last_write_time(f, ec), std::filesystem::file_size(f, ec)});
    }
}

bool sources_changed() {
    for (const Watched& w : watched) {
        std::error_code ec;
        if (std::filesystem::last_write_time(w.path, ec) != w.time ||
            std::filesystem::file_size(w.path, ec) != w.size)
            return true;
    }
    return false;
}

// Compiles the changed source; on success the game starts again from its first frame in the
// same window, on failure (the errors on standard error) the running game goes on.
void restart_if_changed(const std::string& game) {
    if (!sources_changed()) return;
    std::vector<int32_t> words;
    DebugMap map;
    const bool ok = source_compiler(game, words, map);
    if (!ok) {
        note_sources(game);  // the same text is not compiled again
        std::fputs("zor32run: --watch: the game goes on until its source compiles\n", stderr);
        // The window says so too; the errors themselves are on standard error.
        set_overlay("The source does not compile:\nthe errors are on the terminal.\nThe game goes "
                    "on until it compiles.");
        return;
    }
    set_overlay("");
    reset_runtime();
    std::copy_n(words.begin(), std::min<size_t>(words.size(), imem_max), mem);
    debug_map = std::move(map);
    note_sources(game);
    if (!check_header()) return;
    std::fputs("zor32run: --watch: restarted\n", stderr);
    inicializacion();
}

}  // namespace

void interprete() {
    inicializacion();
    const bool watching = options.watch && source_compiler && is_source(options.game);
    if (watching) note_sources(options.game);
    while (procesos != 0 && !(kbdFLAGS[_ESC] && kbdFLAGS[_L_CTRL]) && alt_x == 0 &&
           (debugger_on || platform_stop_signal() == 0) && !dump_failed &&
           (options.frames < 0 || frames_run < options.frames)) {
        mainloop();
        if (watching) restart_if_changed(options.game);
    }
    finalizacion();
}

int zor_main(int argc, char** argv) {
    console_init();
    int status = parse_options(argc, argv);
    if (status >= 0) return status;
    console_quiet = options.quiet;
    // Without a display SDL would fall back to drawing in the terminal: run headless, and
    // say so, since a game that waits for a key would otherwise run on without a sign.
    if (!options.headless && !getenv("DISPLAY") && !getenv("WAYLAND_DISPLAY") &&
        !getenv("SDL_VIDEODRIVER")) {
        options.headless = true;
        std::fprintf(stderr, "zor32run: no display (DISPLAY is not set): playing headless, "
                             "without a window or sound; stop it with Ctrl+C\n");
    }
    if (options.headless) {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
    }
    fixed_clock = options.fixed_clock;
    no_plugins = options.no_plugins;
    if (!options.dump_dir.empty()) {
        const std::string why = prepare_dump_folder(options.dump_dir);
        if (!why.empty()) {
            std::printf("zor32run: --dump-frames: cannot write frames in %s: %s\n",
                        options.dump_dir.c_str(), why.c_str());
            return 2;
        }
    }

    pass_input_options();
    platform_init();
    // After the media library's start-up, which installs handlers of its own for these.
    platform_catch_stop_signals();
    name_stuck_process_on_stop();
    if (options.debug) debugger_start();

    const std::string self = own_path(argc > 0 ? argv[0] : nullptr);
    PackedTrailer packed = read_trailer(self.c_str());

    if (packed.exesize == 0 && options.game.empty()) {
        std::printf("No game to run: name a compiled game on the command line.\n");
        std::printf("Usage: zor32run [options] GAME (zor32run --help lists the options)\n");
        return 2;  // a bad command line
    }

    vga_an = 320;
    vga_al = 200;
    max_saltos = 0;
    alloc_mem();

    const std::string& game = packed.exesize != 0 ? self : options.game;
    // A game named on the command line finds its data files in its own folder too.
    if (packed.exesize == 0) {
        const size_t slash = game.rfind('/');
        const std::string folder = slash == std::string::npos ? "" : game.substr(0, slash + 1);
        game_folder = folder == "./" ? "" : folder;
        if (game_folder.size() > 1 && game_folder.back() == '/') game_folder.pop_back();
    }
    if (packed.exesize == 0 && source_compiler && is_source(game)) {
        // A source: compiled in memory, nothing is written.
        std::vector<int32_t> words;
        if (!source_compiler(game, words, debug_map)) return 1;
        std::copy_n(words.begin(), std::min<size_t>(words.size(), imem_max), mem);
    } else {
        switch (load_image(game.c_str(), self.c_str(), packed.exesize, packed.datsize)) {
        case LoadResult::loaded: break;
        case LoadResult::not_found: std::printf("Error: FILE NOT FOUND."); return 1;
        case LoadResult::not_a_file:
            std::printf("Error: %s is not a file.", game.c_str());
            return 1;
        }
        find_debug_map(game, packed.datsize != 0);
    }
    if (!check_header()) return 1;

    kbdInit();
    if (mem[hdr_mode] == 0) InitSound();
    interprete();
    platform_stop_deadline_off();
    if (dump_failed) return 1;
    // A stop request from the terminal ends in order but tells the shell it was stopped.
    const int sig = platform_stop_signal();
    return sig != 0 ? 128 + sig : 0;
}
