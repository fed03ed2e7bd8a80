// Scroll and mode 7 planes. No plane can be started yet, so none is ever drawn.
#include "planes.h"

_iscroll iscroll[10] = {};
_im7 im7[10] = {};
int snum = 0;

void scroll_simple() {}
void scroll_parallax() {}
void pinta_m7(int) {}
void init_sin_cos() {}
