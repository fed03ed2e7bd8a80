// Process blocks: slots, family links and removal.
#include "processes.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "errors.h"
#include "inter.h"
#include "turn_order.h"

bool free_slots_reference = false;

namespace {

// Blocks that may be free, one bit per block from id_start on, and one summary bit per
// word of those bits. The bits are a superset of the free blocks up to id_end: every write
// that can free a block sets its bit, and a bit found on a block in use is cleared when
// the search meets it. So the lowest set bit that survives the check is the lowest free
// block, the one the scan finds, without visiting the blocks in use.
constexpr int max_blocks = imem_max;
uint64_t maybe_free[max_blocks / 64];
uint64_t summary[max_blocks / 64 / 64];
bool valid = false;
int kept_start = -1, kept_len = -1;

// Whether every write that can free a block is seen: no plug-in writes behind the
// interpreter, and the watch on _Status covers the current process area.
bool usable() {
    return !free_slots_reference && turn_watch_current() && turn_order_plugins_quiet();
}

void set_bit(int64_t b) {
    maybe_free[b >> 6] |= uint64_t(1) << (b & 63);
    summary[b >> 12] |= uint64_t(1) << ((b >> 6) & 63);
}

void clear_bit(int64_t b) {
    uint64_t& word = maybe_free[b >> 6];
    word &= ~(uint64_t(1) << (b & 63));
    if (word == 0) summary[b >> 12] &= ~(uint64_t(1) << ((b >> 6) & 63));
}

// Marks every free block up to id_end, once after anything the notes cannot follow.
void build() {
    std::memset(maybe_free, 0, sizeof maybe_free);
    std::memset(summary, 0, sizeof summary);
    kept_start = id_start;
    kept_len = iloc_len;
    for (int s = id_start; s <= id_end; s += iloc_len)
        if (mem[s + _Status] == status_free) set_bit((s - id_start) / iloc_len);
    valid = true;
}

// The lowest block at or below `last` whose bit is set, -1 when none.
int64_t lowest_bit(int64_t last) {
    const int64_t words = (last >> 12) + 1;
    for (int64_t w = 0; w < words; w++)
        if (summary[w] != 0) {
            const int64_t word = w * 64 + std::countr_zero(summary[w]);
            const int64_t b = word * 64 + std::countr_zero(maybe_free[word]);
            return b <= last ? b : -1;
        }
    return -1;
}

int scan() {
    for (int s = id_start; s <= id_end; s += iloc_len)
        if (mem[s + _Status] == status_free) return s;
    return 0;
}

}  // namespace

void free_slots_note(int64_t addr) {
    if (!valid || addr < kept_start) return;
    const int64_t b = (addr - kept_start) / kept_len;
    if (addr - b * kept_len - kept_start == _Status && b < max_blocks) set_bit(b);
}

void free_slots_note_range(int64_t addr, int64_t n) {
    if (!valid || n <= 0) return;
    const int64_t end = addr + n;
    int64_t a = addr <= kept_start + _Status
                    ? kept_start + _Status
                    : kept_start + _Status +
                          (addr - kept_start - _Status + kept_len - 1) / kept_len * kept_len;
    for (; a < end; a += kept_len)
        free_slots_note(a);
}

void free_slots_forget() { valid = false; }

int find_slot() {
    int slot = 0;
    if (!usable()) {
        valid = false;
        slot = scan();
    } else {
        if (!valid || kept_start != id_start || kept_len != iloc_len) build();
        const int64_t last = (int64_t(id_end) - id_start) / iloc_len;
        for (int64_t b = lowest_bit(last); b >= 0; b = lowest_bit(last)) {
            const int s = int(id_start + b * iloc_len);
            // The bit stays set on the block returned: the caller may still fail before
            // the block is taken, and a taken block is cleared at the next search.
            if (mem[s + _Status] == status_free) {
                slot = s;
                break;
            }
            clear_bit(b);
        }
    }
    if (slot != 0) return slot;
    int s = id_end + iloc_len;
    if (s > imem_max - iloc_len) exer(2);
    id_end = s;
    return s;
}

int link_child(int child, int father) {
    int big = local(father, _Son);
    mem[child + _BigBro] = big;
    if (big != 0) local(big, _SmallBro) = child;
    local(father, _Son) = child;
    mem[child + _Father] = father;
    return big;
}

// The family links are locals that a game can overwrite: every one is checked before use.
void elimina_proceso(int pid) {
    local(pid, _Status) = status_free;
    free_slots_note(int64_t(pid) + _Status);
    procesos--;
    int father = local(pid, _Father);
    int big = local(pid, _BigBro);
    int small = local(pid, _SmallBro);
    if (father != 0 && local(father, _Son) == pid) local(father, _Son) = big;
    if (big != 0) local(big, _SmallBro) = small;
    if (small != 0) local(small, _BigBro) = big;
    int son = local(pid, _Son);
    if (son != 0) {
        // The orphans become the youngest children of the root, in their order. A family has
        // at most one member per block: a longer chain of brothers loops (a game rewrote the
        // links), and walking it would never end.
        const int64_t blocks = int64_t(id_end - id_init) / iloc_len + 1;
        int64_t walked = 0;
        int eldest = son;
        for (int c = son; c != 0; c = local(c, _BigBro)) {
            if (++walked > blocks) out_of_range();
            local(c, _Father) = id_init;
            eldest = c;
        }
        int root_son = mem[id_init + _Son];
        local(eldest, _BigBro) = root_son;
        if (root_son != 0) local(root_son, _SmallBro) = eldest;
        mem[id_init + _Son] = son;
    }
}
