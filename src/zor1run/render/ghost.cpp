// The transparency table. Searching all 256 colours for each of the 32,640 pairs would
// cost eight million distance computations per palette load; the colour cubes limit most
// searches to one cube and, when it holds one colour or none, its neighbours. The result
// is approximate by design: a nearer colour in a cube that is not visited is not found.
#include "ghost.h"

#include <cstring>

#include "inter.h"
#include "palette.h"
#include "resources.h"

uint8_t dac4[768];
int vcubos[512];
t_tpuntos tpuntos[256];
int find_min = 65536;
uint8_t find_col = 0;
int num_puntos = 0;

namespace {

int target_r, target_g, target_b;

// Components are 6-bit; a palette byte set out of range by a file or a plug-in is clamped
// so that it can neither index past `cuad` nor pick a cube that does not exist.
inline int c6(uint8_t v) { return v > 63 ? 63 : v; }

// Distance of a colour stored x 4 (as in tpuntos and dac4) to the target.
inline int distance4(int r4, int g4, int b4) {
    return cuad[target_r][r4 >> 2] + cuad[target_g][g4 >> 2] + cuad[target_b][b4 >> 2];
}

inline int cube_of(int r, int g, int b) { return (r / 8) * 64 + (g / 8) * 8 + b / 8; }

// A changed coordinate of an edge neighbour: down by one, or up from 0.
inline int edge(int c) { return c > 0 ? c - 1 : c + 1; }

}  // namespace

void init_ghost() {
    for (int i = 0; i < 768; i++)
        dac4[i] = uint8_t(c6(paleta[i]) * 4);
    for (int& head : vcubos)
        head = -1;
    for (int n = 0; n < 256; n++) {
        t_tpuntos& t = tpuntos[n];
        t.r = dac4[3 * n];
        t.g = dac4[3 * n + 1];
        t.b = dac4[3 * n + 2];
        int cube = cube_of(t.r / 4, t.g / 4, t.b / 4);
        t.next = vcubos[cube];  // each list runs from the highest colour to the lowest
        vcubos[cube] = n;
    }
}

void crear_ghost_vc(int cube) {
    for (int n = vcubos[cube]; n != -1; n = tpuntos[n].next) {
        num_puntos++;
        int d = distance4(tpuntos[n].r, tpuntos[n].g, tpuntos[n].b);
        if (d < find_min) {
            find_min = d;
            find_col = uint8_t(n);
        }
    }
}

void crear_ghost_slow() {
    for (int n = 0; n < 256; n += 2) {
        int d = distance4(dac4[3 * n], dac4[3 * n + 1], dac4[3 * n + 2]);
        if (d < find_min) {
            find_min = d;
            find_col = uint8_t(n);
        }
    }
}

void crear_ghost() {
    for (int n = 255; n >= 1; n--) {
        for (int m = 0; m < n; m++) {
            target_r = (c6(paleta[3 * n]) + c6(paleta[3 * m])) / 2;
            target_g = (c6(paleta[3 * n + 1]) + c6(paleta[3 * m + 1])) / 2;
            target_b = (c6(paleta[3 * n + 2]) + c6(paleta[3 * m + 2])) / 2;
            find_min = 65536;
            num_puntos = 0;
            const int R = target_r / 8, G = target_g / 8, B = target_b / 8;
            crear_ghost_vc(R * 64 + G * 8 + B);
            if (num_puntos <= 1) {
                if (R > 0) crear_ghost_vc((R - 1) * 64 + G * 8 + B);
                if (R < 7) crear_ghost_vc((R + 1) * 64 + G * 8 + B);
                if (G > 0) crear_ghost_vc(R * 64 + (G - 1) * 8 + B);
                if (G < 7) crear_ghost_vc(R * 64 + (G + 1) * 8 + B);
                if (B > 0) crear_ghost_vc(R * 64 + G * 8 + B - 1);
                if (B < 7) crear_ghost_vc(R * 64 + G * 8 + B + 1);
            }
            if (num_puntos <= 2) {
                crear_ghost_vc(edge(R) * 64 + edge(G) * 8 + B);
                crear_ghost_vc(edge(R) * 64 + G * 8 + edge(B));
                crear_ghost_vc(R * 64 + edge(G) * 8 + edge(B));
                if (find_min == 65536) crear_ghost_slow();
            }
            ghost[n * 256 + m] = find_col;
            ghost[m * 256 + n] = find_col;
        }
    }
    for (int n = 0; n < 256; n++)
        ghost[n * 256 + n] = uint8_t(n);
}

int find_color(uint8_t r, uint8_t g, uint8_t b) {
    target_r = c6(r);
    target_g = c6(g);
    target_b = c6(b);
    find_min = 65536;
    for (int n = 1; n < 256; n++) {
        if (n == last_c1) continue;
        int d = cuad[target_r][c6(paleta[3 * n])] + cuad[target_g][c6(paleta[3 * n + 1])] +
                cuad[target_b][c6(paleta[3 * n + 2])];
        if (d < find_min) {
            find_min = d;
            find_col = uint8_t(n);
        }
    }
    return find_col;
}

void ghost_default() {
    // With every colour black, every colour is at distance 0 from every average and the
    // first one measured, the head of cube 0's list (255), wins each pair.
    std::memset(ghost, 255, 65536);
    for (int n = 0; n < 256; n++)
        ghost[n * 256 + n] = uint8_t(n);
}
