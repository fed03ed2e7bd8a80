// Process blocks: slots, family links and removal.
#include "processes.h"

#include <cstdint>

#include "errors.h"
#include "inter.h"

int find_slot() {
    for (int s = id_start; s <= id_end; s += iloc_len)
        if (mem[s + _Status] == status_free) return s;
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
