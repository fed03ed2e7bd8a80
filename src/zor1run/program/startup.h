// Start-up, the main loop and shutdown.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct DebugMap;

// What the command line asked for.
struct RunOptions {
    bool headless = false;     // SDL's dummy video and audio drivers
    bool fixed_clock = false;  // every frame starts exactly on time
    bool no_splash = false;
    int frames = -1;       // end in order after this many frames; -1 = no limit
    std::string dump_dir;  // write every presented frame as a BMP here
    int scale = 1;         // window = screen mode x scale
    bool aspect = false;   // 320x200 and 640x400 rows stretched by 6/5 (4:3 screens)
    bool fullscreen = false;
    bool no_plugins = false;  // no plug-in is loaded: no scan, every import refused
    bool quiet = false;       // no progress lines
    bool joystick = true;     // a joystick feeds the joystick record (--no-joystick: not)
    bool pad_keys = false;    // the pad presses keys too (--pad-keys)
    std::array<int, 8> pad_keys_scan = {57, 28, 1, 29, 75, 77, 72, 80};  // scan codes
    std::string config;  // --config: the settings file, "" for the usual place
    std::string game;    // the game image, "" when none was named
};
extern RunOptions options;

// Parses the command line into `options`. Returns -1 to go on, otherwise the exit status
// (0 after --help or --version, 2 after a bad option, with the message printed).
int parse_options(int argc, char** argv);

int zor_main(int argc, char** argv);

// Compiles a game source (a GAME.zs named on the command line) in memory into the image's
// words and its debug map; false after printing the errors. The zor32run program sets it
// (the compiler is not part of the core); while it is null a source is loaded as an image.
using SourceCompiler = bool (*)(const std::string& path, std::vector<int32_t>& words,
                                DebugMap& map);
extern SourceCompiler source_compiler;

// The packed-executable trailer at the end of `path`: the game's and the archive's sizes.
// Both are 0 when the file is not a packed executable (or the trailer does not fit it).
struct PackedTrailer {
    int32_t exesize = 0;
    int32_t datsize = 0;
};
PackedTrailer read_trailer(const char* path);

// Reads the image from byte `start` + 8819 of `path` into the cleared `mem`. Only a regular
// file is read. With an archive (`datsize` not 0) `exebin` names `self`, the run-time's own
// file.
enum class LoadResult { loaded, not_found, not_a_file };
LoadResult load_image(const char* path, const char* self, int32_t exesize, int32_t datsize);

// Reads the game's debug map into `debug_map` (debug_map.h): beside a plain image, or
// from the archive of a packed one (after load_image). Empty when there is none.
void find_debug_map(const std::string& game, bool packed);

// Checks the header and computes the layout values; prints the refusal and returns false
// for an image the run-time cannot run.
bool check_header();

void alloc_mem();       // allocates and clears mem, with the guard words past its end
void inicializacion();  // run-time set-up
void interprete();      // set-up, main loop, shutdown
void mainloop();        // one frame (or one event pump while the splash shows)
void finalizacion();    // orderly shutdown
void crea_cuad();

extern int frames_run;  // frames completed by mainloop
