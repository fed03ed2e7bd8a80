// Scroll planes. No scroll plane can be started yet, so none is ever drawn. Mode 7 planes
// are mode7.cpp's.
#include "planes.h"

#include "builtins.h"
#include "mode7.h"

_iscroll iscroll[10] = {};
int snum = 0;

void scroll_simple() {}
void scroll_parallax() {}

void stop_planes() {
    // Scroll planes cannot be started yet: clearing the flag is all there is to stop one.
    bool stopped = false;
    for (int n = 0; n < 10; n++)
        if (iscroll[n].on) iscroll[n].on = 0, stopped = true;
    if (stopped) kill_invisible();
    stop_all_mode7();
}
