// Built-ins that act on processes and the program, and the movement arithmetic: signals,
// key, process scans, distances and angles, advance, random numbers, integer functions.
//
// The floating-point steps are kept exactly as games have always seen them (single
// precision where a value was stored in a float, double where the library computes):
// movement and aiming must come out to the same pixel on every run.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "builtins.h"
#include "errors.h"
#include "input.h"
#include "inter.h"
#include "planes.h"
#include "processes.h"
#include "random.h"
#include "scheduler.h"
#include "turn_order.h"
#include "zordll.h"

namespace {

constexpr double radian = 57295.77951;  // thousandths of a degree per radian

// Truncation toward zero into an int; values beyond the int range saturate instead of
// being undefined.
int32_t trunc_int(double v) {
    if (!(v > -2147483649.0)) return INT32_MIN;  // NaN lands here too
    if (v >= 2147483648.0) return INT32_MAX;
    return int32_t(v);
}

int32_t wrap_add(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
int32_t wrap_sub(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }
int32_t wrap_neg(int32_t a) { return int32_t(0u - uint32_t(a)); }

// A process block named by a game: an address within the process area whose _Id word holds
// the address itself (the rule of the identifier-check instruction; dead blocks pass).
bool is_process(int32_t t) { return t >= id_init && t <= id_end && mem[t] == t; }

// The angle in radians as the movement functions use it: the angle rounded to single
// precision, divided in double precision, the quotient rounded to single precision.
float angle_radians(int32_t a) { return float(double(float(a)) / radian); }

int32_t distx(int32_t a, int32_t d) {
    return trunc_int(angle_cos(a) * float(d));  // single-precision product
}
int32_t disty(int32_t a, int32_t d) { return wrap_neg(trunc_int(angle_sin(a) * float(d))); }

// Angle from point 0 to point 1 (y grows downward, so dy is taken upward).
int32_t angle_between(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    const int32_t dx = wrap_sub(x1, x0), dy = wrap_sub(y0, y1);
    if (dx == 0 && dy == 0) return 0;
    const float r = float(std::atan2(double(dy), double(dx)));
    return trunc_int(double(r) * radian);
}

// Distance between two points. The differences are halved until their sum stays below
// 46000, so the squares add up within 32 bits; the result is scaled back.
int32_t dist_between(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    int32_t dx = wrap_sub(x1, x0), dy = wrap_sub(y0, y1);
    double n = 1;
    // The sum is taken in 64 bits: in 32 it would overflow for far-apart points and end
    // the halving too early.
    while (std::abs(int64_t(dx)) + std::abs(int64_t(dy)) > 45999) {
        n *= 2;
        dx /= 2;
        dy /= 2;
    }
    const int32_t sum = dx * dx + dy * dy;  // at most 45999 squared: fits
    return trunc_int(n * std::sqrt(double(sum)));
}

// Sets the status of p, its descendants and its elder brothers. The links are locals a game
// can overwrite, so the walk is bounded by the number of blocks: a corrupted family that
// loops stops there instead of hanging or overflowing the stack.
void signal_tree_bounded(int32_t p, int32_t s, int64_t& budget) {
    do {
        if (--budget < 0) return;
        local(p, _Status) = s;
        turn_touch_block(p);
        const int32_t son = local(p, _Son);
        if (son != 0) signal_tree_bounded(son, s, budget);
        p = local(p, _BigBro);
    } while (p != 0);
}

int64_t block_count() { return int64_t(id_end - id_init) / iloc_len + 2; }

// Signal s to block p: status s + 1 (s < 100), or s - 99 for it and all its descendants.
// Values are not checked: any s stores one of those.
void apply_signal(int32_t p, int32_t s) {
    if (s < 100) {
        local(p, _Status) = wrap_add(s, 1);
        turn_touch_block(p);
        return;
    }
    local(p, _Status) = s - 99;
    turn_touch_block(p);
    const int32_t son = local(p, _Son);
    if (son != 0) signal_tree(son, s - 99);
}

// The scroll or mode 7 planes a process lives in (by _Cnumber; 0 = any) show it when one
// of them is on.
template <typename Plane> bool shown_by(const Plane (&planes)[10], int32_t cnumber) {
    for (int n = 0; n < 10; n++)
        if (planes[n].on && (cnumber == 0 || (cnumber & (1 << n)))) return true;
    return false;
}

}  // namespace

float angle_cos(int32_t a) { return float(std::cos(double(angle_radians(a)))); }
float angle_sin(int32_t a) { return float(std::sin(double(angle_radians(a)))); }

void signal_tree(int32_t p, int32_t s) {
    int64_t budget = block_count();
    signal_tree_bounded(p, s, budget);
}

void kill_invisible() {
    for (int i = id_start; i <= id_end; i += iloc_len) {
        if (mem[i + _Status] == status_free) continue;
        const int32_t cnumber = mem[i + _Cnumber];
        bool visible = true;
        switch (mem[i + _Ctype]) {
        case 1: visible = shown_by(iscroll, cnumber); break;
        case 2: visible = shown_by(im7, cnumber); break;
        default: break;
        }
        if (!visible) elimina_proceso(i);
    }
}

// signal(target, s): a live identifier gets the signal and is the result; anything else is
// a process type, signalled in every block of that type (the caller included), result 0.
void _signal(int32_t* a) {
    const int32_t target = a[0], s = a[1];
    if ((target & 1) && is_process(target)) {
        if (mem[target + _Status] == status_free) {
            a[0] = 0;
            return;
        }
        apply_signal(target, s);
        return;  // the identifier stays as the result
    }
    for (int i = id_start; i <= id_end; i += iloc_len)
        if (mem[i + _Status] != status_free && mem[i + _Bloque] == target) apply_signal(i, s);
    a[0] = 0;
}

void _key(int32_t* a) {
    if (a[0] <= 0 || a[0] >= 128) e(101);
    a[0] = kbdFLAGS[a[0]];
}

// get_id(type): the next alive or frozen process of the type after the caller's scan
// position, skipping the caller; FRAME resets the scan. The scan is kept in the caller's
// _IdScan (next block) and _BlScan (minus the type; collision keeps plus the type).
void _get_id(int32_t* a) {
    const int32_t type = a[0];
    int32_t& idscan = local(id, _IdScan);
    int32_t& blscan = local(id, _BlScan);
    int64_t pos;
    if (idscan == 0 || blscan != wrap_neg(type)) {
        blscan = wrap_neg(type);
        pos = id_init;
    } else {
        if (idscan > id_end) {
            a[0] = 0;
            return;
        }
        pos = idscan;
    }
    for (; pos <= id_end; pos += iloc_len) {
        const int32_t st = local(pos, _Status);
        if (pos != id && local(pos, _Bloque) == type &&
            (st == status_alive || st == status_frozen)) {
            idscan = int32_t(pos + iloc_len);
            a[0] = int32_t(pos);
            return;
        }
    }
    idscan = int32_t(pos);
    a[0] = 0;
}

void _get_distx(int32_t* a) { a[0] = distx(a[0], a[1]); }
void _get_disty(int32_t* a) { a[0] = disty(a[0], a[1]); }

// get_angle and get_dist read the block the game names. An identifier that is not a
// process block is error 141 (the identifier check's error) rather than a read of
// whatever lies there.
void _get_angle(int32_t* a) {
    if (!is_process(a[0])) e(141);
    a[0] = angle_between(local(id, _X), local(id, _Y), mem[a[0] + _X], mem[a[0] + _Y]);
}
void _get_dist(int32_t* a) {
    if (!is_process(a[0])) e(141);
    a[0] = dist_between(local(id, _X), local(id, _Y), mem[a[0] + _X], mem[a[0] + _Y]);
}

void _fget_angle(int32_t* a) { a[0] = angle_between(a[0], a[1], a[2], a[3]); }
void _fget_dist(int32_t* a) { a[0] = dist_between(a[0], a[1], a[2], a[3]); }

// advance(d): moves the caller d units along its own angle; the result is d.
void _advance(int32_t* a) {
    const int32_t angle = local(id, _Angle);
    local(id, _X) = wrap_add(local(id, _X), distx(angle, a[0]));
    local(id, _Y) = wrap_add(local(id, _Y), disty(angle, a[0]));
}

void _rand(int32_t* a) { a[0] = _random(a[0], a[1]); }
void _rand_seed(int32_t* a) { init_rnd(a[0]); }

// The most negative value has no positive counterpart and stays as it is.
void _abs(int32_t* a) {
    if (a[0] < 0) a[0] = wrap_neg(a[0]);
}
void _sqrt(int32_t* a) { a[0] = trunc_int(std::sqrt(std::fabs(double(a[0])))); }

// pow(b, e): b multiplied by itself e - 1 times in wrapping 32-bit arithmetic. Squaring
// gives the same product modulo 2^32 without e - 1 multiplications for a huge e.
void _pow(int32_t* a) {
    int32_t e = a[1];
    if (e < 0) {
        a[0] = 0;
        return;
    }
    uint32_t base = uint32_t(a[0]), r = 1;
    while (e > 0) {
        if (e & 1) r *= base;
        base *= base;
        e >>= 1;
    }
    a[0] = int32_t(r);
}

// near_angle(a, t, inc): a turned by at most inc toward t the short way round. The result
// is not brought back into 0..359999. Worked in 64 bits so angles near the int limits do
// not overflow.
void _near_angle(int32_t* a) {
    int64_t angle = a[0];
    const int64_t t = a[1];
    const int64_t inc = std::abs(int64_t(a[2]));
    while (angle < t - 180000)
        angle += 360000;
    while (angle > t + 180000)
        angle -= 360000;
    if (angle < t)
        angle = angle + inc > t ? t : angle + inc;
    else
        angle = angle - inc < t ? t : angle - inc;
    a[0] = int32_t(angle);
}

void _let_me_alone(int32_t* a) {
    for (int i = id_start; i <= id_end; i += iloc_len)
        if (i != id && mem[i + _Status] != status_free) mem[i + _Status] = status_killed;
    a[0] = 0;
}

// exit(status): plug-ins unloaded newest first, media released, and the program ends with
// the game's value as its exit status.
void _exit_dos(int32_t* a) {
    unload_all_dlls();
    platform_exit(a[0]);
}
