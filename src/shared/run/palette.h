// Palette output, fades and the transparency table.
#pragma once

#include <cstdint>

extern uint8_t paleta[768];               // game palette, 6-bit red, green, blue
extern uint8_t dac[768];                  // active palette: paleta after the fade offsets
extern uint8_t dac4[768];                 // paleta x 4, rebuilt with the colour cubes
extern int dacout_r, dacout_g, dacout_b;  // fade targets (0 = as loaded, 64 = black)
extern int now_dacout_r, now_dacout_g, now_dacout_b;  // current fade offsets
extern int dacout_speed;                              // step per frame (absolute value used)
extern int paleta_cargada;
extern int activar_paleta;  // pending palette reloads without a fade

void set_paleta();  // one fade step of dac from paleta
void set_dac();     // shows dac in the window

// The palette the window shows, 8-bit red, green, blue: dac x 4 after set_dac, with the
// colours an animation sent since. Dumped frames and screenshots carry it.
extern uint8_t shown_palette[768];
// Shows `count` colours from colour `first` on (8-bit red, green, blue triples) in the
// window, bypassing paleta and dac; the game's next palette output replaces them. Colours
// past 255 are dropped.
void show_colours(int first, int count, const uint8_t* rgb);

// The transparency table `ghost`: for every pair of colours, the palette colour nearest
// to their average, found through 8 x 8 x 8 colour cubes.
struct t_tpuntos {
    int32_t r, g, b;  // components x 4
    int next;         // next colour of the same cube, -1 = none
};
extern int vcubos[512];  // first colour of each cube's list, -1 = none
extern t_tpuntos tpuntos[256];
extern int find_min;
extern uint8_t find_col;
extern int num_puntos;

void init_ghost();   // rebuilds dac4 and the colour cubes from paleta
void crear_ghost();  // builds ghost from the cubes
void crear_ghost_vc(int cube);
void crear_ghost_slow();
int find_color(uint8_t r, uint8_t g, uint8_t b);  // nearest colour 1..255 but last_c1
// The table before any palette is loaded: the one the start-up palette (all black) gives.
void ghost_default();
