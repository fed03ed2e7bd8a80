// Mode 7 planes. No plane can be started yet, so none is ever drawn. The scroll planes are
// in scroll.cpp.
#include "planes.h"

_im7 im7[10] = {};

void pinta_m7(int) {}
void init_sin_cos() {}
