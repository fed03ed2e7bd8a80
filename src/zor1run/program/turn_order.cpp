// The sorted turn order and depth order (see turn_order.h). Keys are 64-bit: the high word
// orders by priority or depth, highest first, the low word by block address, lowest
// first, so one ascending sort gives exactly the order of the scans.

#include "turn_order.h"

#include <algorithm>
#include <array>
#include <climits>
#include <functional>
#include <vector>

#include "processes.h"
#include "scheduler.h"
#include "zordll.h"

uint8_t turn_watch[imem_max + mem_guard] = {};
bool turn_order_reference = false;

namespace {

uint64_t key_of(int32_t value, int slot) {
    const uint32_t high = 0xFFFFFFFFu - (uint32_t(value) ^ 0x80000000u);
    return (uint64_t(high) << 32) | uint32_t(slot);
}
int slot_of(uint64_t key) { return int(uint32_t(key)); }
int32_t value_of(uint64_t key) {
    return int32_t((0xFFFFFFFFu - uint32_t(key >> 32)) ^ 0x80000000u);
}

// The byte map is laid out for one process area; a new game (or layout) redraws it.
int watch_start = -1, watch_len = -1;

void refresh_watch() {
    if (watch_start == id_start && watch_len == iloc_len) return;
    std::fill(std::begin(turn_watch), std::end(turn_watch), uint8_t(0));
    watch_start = id_start;
    watch_len = iloc_len;
    if (iloc_len <= _Priority || id_start <= 0) return;
    for (int64_t s = id_start; s + iloc_len <= imem_max; s += iloc_len)
        for (int off : {int(_Status), int(_Executed), int(_Priority)})
            turn_watch[s + off] = 1;
}

bool rebuild = true;
std::vector<uint64_t> queue;  // sorted at the frame's first pick
size_t head = 0;
std::vector<uint64_t> extra;  // min-heap of blocks noted during the frame
std::array<int32_t, 4096> touched;
size_t touched_count = 0;

bool block_ok(int slot) {
    return slot >= id_start && slot <= id_end && iloc_len > 0 && (slot - id_start) % iloc_len == 0;
}
// The scan never picks a priority of INT_MIN (its first candidate must be greater).
bool eligible(int slot) {
    return mem[slot + _Status] == status_alive && mem[slot + _Executed] == 0 &&
           mem[slot + _Priority] != INT_MIN;
}

void build() {
    queue.clear();
    extra.clear();
    head = 0;
    touched_count = 0;
    rebuild = false;
    for (int i = id_start; i <= id_end; i += iloc_len)
        if (eligible(i)) queue.push_back(key_of(mem[i + _Priority], i));
    // Blocks are visited in address order: equal priorities are sorted already.
    if (!std::is_sorted(queue.begin(), queue.end())) std::sort(queue.begin(), queue.end());
}

void take_touches() {
    for (size_t n = 0; n < touched_count; n++) {
        const int32_t a = touched[n];
        if (a < id_start || iloc_len <= 0) continue;
        const int slot = id_start + (a - id_start) / iloc_len * iloc_len;
        if (block_ok(slot) && eligible(slot)) {
            extra.push_back(key_of(mem[slot + _Priority], slot));
            std::push_heap(extra.begin(), extra.end(), std::greater<>());
        }
    }
    touched_count = 0;
}

// Built-ins known to write none of the watched words, or only through turn_touch
// (signal). Any other built-in makes the next pick sort again.
constexpr int quiet_builtins[] = {
    0,  1,  2,  3,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 21, 22, 23, 24, 25,
    26, 27, 28, 29, 30, 31, 33, 49, 50, 56, 57, 58, 59, 60, 61, 62, 63, 65, 66, 68,
};
constexpr std::array<bool, 256> quiet_table = [] {
    std::array<bool, 256> t{};
    for (int c : quiet_builtins)
        t[size_t(c)] = true;
    return t;
}();

std::vector<uint64_t> depths;
size_t depth_head = 0;

}  // namespace

void turn_touch(int32_t addr) {
    free_slots_note(addr);
    if (touched_count < touched.size())
        touched[touched_count++] = addr;
    else
        rebuild = true;
}

void turn_touch_block(int64_t block) {
    if (block >= 0 && block + _Status < imem_max) turn_touch(int32_t(block + _Status));
}

void turn_created(int slot) { turn_touch_block(slot); }

void turn_stored_range(int64_t addr, int64_t n) {
    if (n <= 0) return;
    if (n > 64) {
        rebuild = true;
        free_slots_note_range(addr, n);
        return;
    }
    for (int64_t a = addr; a < addr + n; a++)
        if (a >= 0 && a < imem_max && turn_watch[a]) turn_touch(int32_t(a));
}

void turn_unknown_writes() {
    rebuild = true;
    free_slots_forget();
}

void turn_after_builtin(int32_t code) {
    if (code < 0 || code >= 256 || !quiet_table[size_t(code)]) turn_unknown_writes();
}

void turn_new_frame() {
    refresh_watch();
    rebuild = true;
}

bool turn_watch_current() {
    return watch_start == id_start && watch_len == iloc_len && iloc_len > _Priority;
}

bool turn_order_plugins_quiet() { return nDLL == 0 && nExternDirs == 0 && !post_process; }

bool turn_order_usable() {
    return !turn_order_reference && turn_order_plugins_quiet() && id_old == id_start &&
           turn_watch_current();
}

int turn_next() {
    if (rebuild) build();
    if (touched_count) take_touches();
    for (;;) {
        const bool in_queue = head < queue.size();
        if (!in_queue && extra.empty()) return 0;
        const bool from_queue = in_queue && (extra.empty() || queue[head] <= extra.front());
        const uint64_t key = from_queue ? queue[head] : extra.front();
        const int slot = slot_of(key);
        // An entry stands while its block still holds what was sorted; a block whose
        // priority or state changed was noted and re-entered with its new key.
        if (block_ok(slot) && eligible(slot) && mem[slot + _Priority] == value_of(key)) return slot;
        if (from_queue) {
            head++;
        } else {
            std::pop_heap(extra.begin(), extra.end(), std::greater<>());
            extra.pop_back();
        }
    }
}

namespace {
bool drawable(int slot) {
    const int32_t status = mem[slot + _Status];
    return (status == status_alive || status == status_frozen) && mem[slot + _Ctype] == 0 &&
           mem[slot + _Executed] == 0 && mem[slot + _Z] != INT_MIN;
}
}  // namespace

void depth_order_build() {
    depths.clear();
    depth_head = 0;
    for (int i = id_start; i <= id_end; i += iloc_len)
        if (drawable(i)) depths.push_back(key_of(mem[i + _Z], i));
    if (!std::is_sorted(depths.begin(), depths.end())) std::sort(depths.begin(), depths.end());
}

int depth_order_head(int& slot, int& z) {
    if (depth_head >= depths.size()) return 0;
    slot = slot_of(depths[depth_head]);
    z = value_of(depths[depth_head]);
    return block_ok(slot) && drawable(slot) && mem[slot + _Z] == z ? 1 : -1;
}

void depth_order_pop() { depth_head++; }
