// The text table. Texts cannot be written yet, so nothing is drawn.
#include "texts.h"

t_texto texto[max_textos] = {};

void pinta_textos() {}
