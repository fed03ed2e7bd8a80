// Scroll planes and mode 7 planes: the records the frame cycle reads to order and mark
// them, and their drawing entry points.
#pragma once

#include <cstdint>

struct tfast;

struct _iscroll {
    int on;       // 0 off, 1 one plane, 2 foreground over background
    int painted;  // drawn this frame
    int x, y, an, al;
    uint8_t *_sscr1, *sscr1;
    uint8_t *_sscr2, *sscr2;
    uint8_t *map1, *map2;
    int map1_an, map1_al, map2_an, map2_al;
    int map_flags;
    int map1_x, map1_y, map2_x, map2_y;
    int block1, block2;
    int iscan;
    tfast* fast;
};

struct _im7 {
    int on;
    int painted;
    int x, y, an, al;
    uint8_t* map;
    uint8_t* ext;
    int map_an, map_al;
    int ext_an, ext_al;
};

extern _iscroll iscroll[10];
extern _im7 im7[10];
extern int snum;

void scroll_simple();    // draws plane snum (one plane)
void scroll_parallax();  // draws plane snum (two planes)
void pinta_m7(int n);
void init_sin_cos();
// Stops every plane that is on, scroll and mode 7 alike, removing the processes that no
// plane shows any more (a change of screen mode ends them all).
void stop_planes();
