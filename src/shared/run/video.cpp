// Video output. Until the window is built, frames are composed but not shown.
#include "video.h"

#include <cstring>

#include "inter.h"

int volcado_completo = 0;
int splashtime = 0;
uint32_t oldticks = 0;

void svmode() {}
void rvmode() {}
void init_volcado() {}
void volcado(uint8_t*) {}
void volcado_parcial(int, int, int, int) {}
void restore(uint8_t* dst, uint8_t* src) {
    std::memcpy(dst, src, size_t(vga_an) * size_t(vga_al));
}
