// The graphic lookup and the view table choice.
#include "graphics.h"

#include "inter.h"
#include "resources.h"

namespace {

// The lookup up to the record: file code, graphic code (code 0 allowed when `zero_is_none`),
// loaded file.
int check_codes(int file, int graph, bool zero_is_none) {
    if (file < 0 || file >= max_fpgs) return err_file_code;
    // File 0 accepts codes up to file0_graphics; every other file stops at fpg_graphics.
    const int codes = file == 0 ? file0_graphics : fpg_graphics;
    // Code 0 passes only for plane lookups, where it means no graphic.
    if (graph < (zero_is_none ? 0 : 1) || graph >= codes) return err_graphic_code;
    if (!g[file].grf) return err_file_unloaded;
    return 0;
}

}  // namespace

int find_graphic(int file, int graph, uint8_t*& record) {
    record = nullptr;
    if (const int err = check_codes(file, graph, false)) return err;
    record = g[file].grf[graph];
    return record ? 0 : err_no_graphic;
}

int find_plane_graphics(int file, int first, int second, uint8_t*& first_record,
                        uint8_t*& second_record) {
    first_record = second_record = nullptr;
    // Both codes are checked, and the smaller error number is returned.
    if (const int err =
            first_failure(check_codes(file, first, true), check_codes(file, second, true)))
        return err;
    // A good code with no graphic leaves its record null and still returns 0.
    if (first > 0) first_record = g[file].grf[first];
    if (second > 0) second_record = g[file].grf[second];
    return 0;
}

bool choose_view(int32_t table, int64_t turn, int64_t full, view_choice& out) {
    if (!mem_ok(table)) return false;
    const int64_t m = mem[table];
    // The block must hold the count word plus m codes.
    if (m < 1 || m > 256 || !mem_block_ok(table, m + 1)) return false;
    // Adding half a view centres each view on its angle: with m = 4 and full = 360, turn 350 gives
    // 395 * 4 / 360 = 4, which wraps to view 0.
    int64_t view = (turn + full / (2 * m)) * m / full;
    if (view >= m) view = 0;
    const int32_t code = mem[table + 1 + view];
    out.mirrored = code < 0;
    out.graph = code < 0 ? int32_t(-int64_t(code)) : code;  // INT_MIN stays negative
    return true;
}

bool take_view(int32_t* p, int64_t turn, int64_t full) {
    view_choice v;
    if (!choose_view(p[_XGraph], turn, full, v)) return false;
    // Masking with 254 keeps bits 1 to 7 and clears bit 0, which is then set for a mirrored view.
    p[_Flags] = (p[_Flags] & 254) | (v.mirrored ? 1 : 0);
    p[_Graph] = v.graph;
    return true;
}
