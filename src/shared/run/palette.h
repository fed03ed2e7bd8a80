// Palette output, fades and the transparency table.
#pragma once

#include <cstdint>

extern uint8_t paleta[768];               // game palette, 6-bit red, green, blue
extern uint8_t dac[768];                  // active palette: paleta after the fade offsets
extern int dacout_r, dacout_g, dacout_b;  // fade targets (0 = as loaded, 64 = black)
extern int now_dacout_r, now_dacout_g, now_dacout_b;  // current fade offsets
extern int dacout_speed;                              // step per frame (absolute value used)
extern int paleta_cargada;
extern int activar_paleta;  // pending palette reloads without a fade

void set_paleta();  // one fade step of dac from paleta, then palette_hook
// Called after every fade step (the interpreter runs its plug-ins' palette hook here).
extern void (*palette_hook)();
void set_dac();  // shows dac in the window

// The palette the window shows, 8-bit red, green, blue: dac x 4 after set_dac, with the
// colours an animation sent since. Dumped frames and screenshots carry it.
extern uint8_t shown_palette[768];
// Shows `count` colours from colour `first` on (8-bit red, green, blue triples) in the
// window, bypassing paleta and dac; the game's next palette output replaces them. Colours
// past 255 are dropped.
void show_colours(int first, int count, const uint8_t* rgb);
