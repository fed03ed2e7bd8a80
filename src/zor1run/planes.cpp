// Scroll planes. No scroll plane can be started yet, so none is ever drawn. Mode 7 planes
// are mode7.cpp's.
#include "planes.h"

_iscroll iscroll[10] = {};
int snum = 0;

void scroll_simple() {}
void scroll_parallax() {}
