// The transparency table `ghost`: for every pair of colours, the palette colour nearest
// to their average, found through 8 x 8 x 8 colour cubes.
#pragma once

#include <cstdint>

extern uint8_t dac4[768];  // paleta x 4, rebuilt with the colour cubes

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
