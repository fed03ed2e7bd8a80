// The interpreter's shared definitions: the layout of `mem`, the opcodes, the process
// locals, the limits and the run-time registers. Every part of the run-time reads game
// data through these names; plug-ins see the same memory, so the word indices are fixed.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "builtin_list.h"

// ---------------------------------------------------------------------------------------
// Limits and layout of the interpreter memory
// ---------------------------------------------------------------------------------------

constexpr int imem_max = 0x40000;  // words of `mem` (1 MiB)
constexpr int mem_guard = 8;       // words past imem_max, never addressable by a game
constexpr int long_header = 36;    // header words
constexpr int image_skip = 8819;   // bytes before the image in a game file, not read

constexpr int long_pila = 2048;  // highest `sp` allowed after a call's linkage
constexpr int max_exp = 512;
constexpr int pila_max = long_pila + max_exp + 64;  // 2624 entries of `pila`
constexpr int pila_base = 64;                       // `sp` at the start of every slice

constexpr int max_fpgs = 64;
constexpr int max_fonts = 32;
constexpr int max_region = 32;
constexpr int max_textos = 256;

// Header words the run-time reads.
enum HeaderWord : int {
    hdr_mode = 0,        // 0 game with sound, 1 without; bit 0x80 trace flag
    hdr_start = 1,       // code address of the main process
    hdr_iloc = 2,        // local template address
    hdr_private = 5,     // private local words per block
    hdr_pub_len = 6,     // public local words per block, predefined ones included
    hdr_itxt = 7,        // text area address
    hdr_txt_len = 8,     // text area words
    hdr_code_start = 9,  // compiler-owned: first code word (written by zorasm, for listings)
    hdr_code_end = 10,   // compiler-owned: first word after the code
};

// Predefined global areas.
constexpr int mouse_addr = 36;   // record _mouse, 12 words
constexpr int scroll_addr = 48;  // _scroll[10], 10 words each
constexpr int m7_addr = 148;     // _m7[10], 7 words each
constexpr int joy_addr = 218;    // _joy, 8 words
constexpr int setup_addr = 226;  // _setup, 8 words
constexpr int end_struct = 234;  // timer(0) .. timer(9), then text_z .. fps
constexpr int timer_addr = end_struct;
constexpr int text_z = end_struct + 10;
constexpr int fading = end_struct + 11;
constexpr int shift_status = end_struct + 12;
constexpr int ascii = end_struct + 13;
constexpr int scan_code = end_struct + 14;
constexpr int joy_filter = end_struct + 15;
constexpr int joy_status = end_struct + 16;
constexpr int restore_type = end_struct + 17;
constexpr int dump_type = end_struct + 18;
constexpr int max_process_time = end_struct + 19;
constexpr int fps = end_struct + 20;
constexpr int end_globals = end_struct + 21;  // first word free for the game's own globals

struct _mouse {
    int32_t x, y, z, file, graph, angle, size, flags, region, left, middle, right;
};
struct _scroll {
    int32_t z, camera, ratio, speed, region1, region2, x0, y0, x1, y1;
};
struct _m7 {
    int32_t z, camera, height, distance, horizon, focus, color;
};
struct _joy {
    int32_t button1, button2, button3, button4, left, right, up, down;
};
struct _setup {
    int32_t card, port, irq, dma, dma2, master, sound_fx, cd_audio;
};
static_assert(sizeof(_mouse) == 12 * 4 && sizeof(_scroll) == 10 * 4 && sizeof(_m7) == 7 * 4);
static_assert(sizeof(_joy) == 8 * 4 && sizeof(_setup) == 8 * 4);

// ---------------------------------------------------------------------------------------
// Process locals: word offsets inside a process block
// ---------------------------------------------------------------------------------------

enum Local : int {
    _Id = 0,
    _IdScan,
    _Bloque,
    _BlScan,
    _Status,
    _Param,
    _IP,
    _Executed,
    _Painted,
    _Dist1,
    _Dist2,
    _Frame,
    _x0,
    _y0,
    _x1,
    _y1,
    _Father,
    _Son,
    _SmallBro,
    _BigBro,
    _Priority,
    _Ctype,
    _X,
    _Y,
    _Z,
    _Graph,
    _Flags,
    _Size,
    _Angle,
    _Region,
    _File,
    _XGraph,
    _Height,
    _Cnumber,
    _Resolution,
    num_predefined_locals
};
static_assert(num_predefined_locals == 35);

// Values of _Status.
enum ProcessStatus : int {
    status_free = 0,
    status_killed = 1,
    status_alive = 2,
    status_sleeping = 3,
    status_frozen = 4
};

// ---------------------------------------------------------------------------------------
// The instruction set. One list: the enum, the names and the dispatch table all come from
// it. Columns: name, number of operand words, effect.
// ---------------------------------------------------------------------------------------

// clang-format off
#define ZOR_OPCODES(X)                                                                     \
    X(lnop, 0)  /* nothing */                                                              \
    X(lcar, 1)  /* push k */                                                               \
    X(lasi, 0)  /* mem[N] = T; N = T; pop */                                               \
    X(lori, 0)  /* N = N | T */                                                            \
    X(lxor, 0)  /* N = N ^ T */                                                            \
    X(land, 0)  /* N = N & T */                                                            \
    X(ligu, 0)  /* N = N == T */                                                           \
    X(ldis, 0)  /* N = N != T */                                                           \
    X(lmay, 0)  /* N = N > T */                                                            \
    X(lmen, 0)  /* N = N < T */                                                            \
    X(lmei, 0)  /* N = N <= T */                                                           \
    X(lmai, 0)  /* N = N >= T */                                                           \
    X(ladd, 0)  /* N = N + T */                                                            \
    X(lsub, 0)  /* N = N - T */                                                            \
    X(lmul, 0)  /* N = N * T */                                                            \
    X(ldiv, 0)  /* N = N / T when T != 0 */                                                \
    X(lmod, 0)  /* N = N % T when T > 0 */                                                 \
    X(lneg, 0)  /* T = -T */                                                               \
    X(lptr, 0)  /* T = mem[T] */                                                           \
    X(lnot, 0)  /* T = ~T */                                                               \
    X(laid, 0)  /* T = T + id */                                                           \
    X(lcid, 0)  /* push id */                                                              \
    X(lrng, 1)  /* nothing; operand skipped */                                             \
    X(ljmp, 1)  /* ip = k */                                                               \
    X(ljpf, 1)  /* pop v; jump to k when v is even */                                      \
    X(lfun, 1)  /* call built-in number k */                                               \
    X(lcal, 1)  /* create a process at k and run it now */                                 \
    X(lret, 1)  /* the process ends; unwind n arguments */                                 \
    X(lasp, 0)  /* pop */                                                                  \
    X(lfrm, 1)  /* frame boundary; unwind n arguments */                                   \
    X(lcbp, 1)  /* _Param = sp - n - 1 */                                                  \
    X(lcpa, 0)  /* pop a; mem[a] = pila[_Param++] */                                       \
    X(ltyp, 1)  /* _Bloque = k; private locals start at header word 6 */                   \
    X(lpri, 1)  /* copy private initial values up to k; ip = k */                          \
    X(lcse, 1)  /* case: jump to k unless N == T; pop T */                                 \
    X(lcsr, 1)  /* range case: jump to k unless N <= N2 <= T; pop T, N */                  \
    X(lshr, 0)  /* N = N >> (T mod 32), arithmetic */                                      \
    X(lshl, 0)  /* N = N << (T mod 32) */                                                  \
    X(lipt, 0)  /* ++mem[T]; T = new value */                                              \
    X(lpti, 0)  /* T = mem[T]++ */                                                         \
    X(ldpt, 0)  /* --mem[T]; T = new value */                                              \
    X(lptd, 0)  /* T = mem[T]-- */                                                         \
    X(lada, 0)  /* mem[N] += T; N = mem[N]; pop */                                         \
    X(lsua, 0)  /* mem[N] -= T */                                                          \
    X(lmua, 0)  /* mem[N] *= T */                                                          \
    X(ldia, 0)  /* mem[N] /= T when T != 0 */                                              \
    X(lmoa, 0)  /* mem[N] %= T when T != 0 */                                              \
    X(lana, 0)  /* mem[N] &= T */                                                          \
    X(lora, 0)  /* mem[N] |= T */                                                          \
    X(lxoa, 0)  /* mem[N] ^= T */                                                          \
    X(lsra, 0)  /* mem[N] >>= T mod 32 */                                                  \
    X(lsla, 0)  /* mem[N] <<= T mod 32 */                                                  \
    X(lpar, 1)  /* private locals start at header word 6 + k */                            \
    X(lrtf, 1)  /* the process ends returning T; unwind n arguments */                     \
    X(lclo, 1)  /* clone; the clone goes on after the operand, the creator at k */         \
    X(lfrf, 1)  /* frame boundary with a percentage popped from the stack */               \
    X(limp, 1)  /* load the plug-in named by text k */                                     \
    X(lext, 1)  /* call plug-in function k */                                              \
    X(lchk, 0)  /* check that T is a process identifier */                                 \
    X(ldbg, 0)  /* nothing */
// clang-format on

// In a namespace of their own: some names (ldiv) are also C library functions.
namespace op {
enum Opcode : uint8_t {
#define ZOR_OP_ENUM(name, nops) name,
    ZOR_OPCODES(ZOR_OP_ENUM)
#undef ZOR_OP_ENUM
        num_opcodes
};
}  // namespace op
constexpr int num_opcodes = op::num_opcodes;
static_assert(num_opcodes == 60);

// Name and operand count of an opcode (codes 60..255 are one-word no-ops: nullptr, 0).
const char* opcode_name(int code);
int opcode_operands(int code);

// ---------------------------------------------------------------------------------------
// Run-time globals (defined in the .cpp of the subsystem that owns them)
// ---------------------------------------------------------------------------------------

// Memory and layout (image.cpp)
extern int32_t* mem;  // imem_max + mem_guard words
extern int iloc, iloc_pub_len, iloc_len, inicio_privadas, itxt, imem;
extern int id_init, id_start, id_end, procesos;
extern int trace_program;

// Typed views of the predefined global areas, set at start-up (startup.cpp).
extern _mouse* mouse;
extern _scroll* scroll;
extern _m7* m7;
extern _joy* joy;
extern _setup* setup;

// Interpreter registers (exec.cpp)
extern int32_t pila[pila_max];
extern int ip, sp, id, ide, id2, bp;
// The instruction loops (exec.cpp, threaded.cpp). run_slice (run_slice.cpp) runs the threaded
// loop, which decodes the code once into handler addresses with ready operands and runs
// frequent sequences as one handler each; the plain loop decodes every instruction as it
// goes and is kept as the reference the threaded loop is tested against. `plain_loop`
// chooses the plain one.
extern bool plain_loop;
// Runs the slice of process `ide` until a frame boundary or a return unwinds to the
// scheduler's mark; then marks `ide` executed (unless FRAME(n) ended it: the scheduler
// settles the percentage) and leaves `id` = `ide`.
void run_slice();
void run_slice_plain();
void run_slice_threaded();

// Built-in dispatch (functions.cpp)
extern int v_function;
extern int reloj;
extern const std::array<const char*, max_builtins> fname;  // names by number

// Screen (startup.cpp until the video layer owns them)
extern int vga_an, vga_al;
extern uint8_t* copia;
extern uint8_t* copia2;
extern uint8_t* ghost;
extern int32_t cuad[64][64];

// ---------------------------------------------------------------------------------------
// Checked access to game memory. A game image is outside input: every address that comes
// from it is checked before use; a bad one is run-time error 140.
// ---------------------------------------------------------------------------------------

[[noreturn]] void out_of_range();  // error 140, reported as the identifier check reports

inline bool mem_ok(int64_t addr) { return addr >= 0 && addr < imem_max; }
inline bool mem_block_ok(int64_t addr, int64_t len) {
    return len >= 0 && addr >= 0 && addr + len <= imem_max;
}
inline int32_t& mem_at(int64_t addr) {
#ifndef ZOR_UNCHECKED  // the benchmark-only build that measures what the checks cost
    if (!mem_ok(addr)) out_of_range();
#endif
    return mem[addr];
}
// A process block's local: `proc` must be a checked identifier.
inline int32_t& local(int proc, int index) { return mem_at(int64_t(proc) + index); }

// The text at word offset `offset` from itxt: the bytes up to a zero byte, or up to the end
// of `mem` when there is none. An offset that points outside `mem` gives error 140.
std::string game_text(int32_t offset);
// The same text's bytes in place (for rewriting "\" to "/"); `len` receives its length.
char* game_text_ptr(int32_t offset, size_t* len);
