// The text table and its built-ins: write, write_int, delete_text, move_text. Entries keep
// where their text or variable lives, not a copy, so drawing shows the current contents.
#include "texts.h"

#include "builtins.h"
#include "errors.h"
#include "resources.h"

t_texto texto[max_textos] = {};

namespace {

constexpr int first_text = 1;  // entry 0 is never used
constexpr int last_text = max_textos - 1;

bool text_id_ok(int32_t n) { return n >= first_text && n <= last_text; }

// write and write_int: a[0] font, a[1] x, a[2] y, a[3] centre code, a[4] where.
void register_text(int32_t* a, int tipo, int32_t ptr) {
    const int32_t font = a[0];
    if (font < 0 || font >= max_fonts || !fonts[font]) e(116);
    int n = first_text;
    while (n <= last_text && texto[n].font)
        n++;
    if (n > last_text) {
        a[0] = 0;
        e(118);
    }
    if (a[3] < 0 || a[3] > 8) e(117);
    t_texto& t = texto[n];
    t.tipo = tipo;
    t.ptr = ptr;
    t.centro = a[3];
    t.y = a[2];
    t.x = a[1];
    t.font = fonts[font];
    a[0] = n;
}

}  // namespace

// write(font, x, y, centre, text): the text is read from the text area at each frame.
void _write(int32_t* a) { register_text(a, 0, int32_t(uint32_t(itxt) + uint32_t(a[4]))); }

// write_int(font, x, y, centre, &variable): shows the variable's current value.
void _write_int(int32_t* a) { register_text(a, 1, a[4]); }

// delete_text(n): frees entry n, or every entry for n = 0. The identifier stays the result.
void _delete_text(int32_t* a) {
    const int32_t n = a[0];
    if (n == 0) {
        for (int k = first_text; k <= last_text; k++)
            texto[k].font = nullptr;
        return;
    }
    if (!text_id_ok(n)) e(119);
    texto[n].font = nullptr;
}

// move_text(n, x, y): a free entry is moved too and stays free.
void _move_text(int32_t* a) {
    if (!text_id_ok(a[0])) e(119);
    texto[a[0]].x = a[1];
    texto[a[0]].y = a[2];
}
