// Scroll and mode 7 planes. No plane can be started yet, so none is ever drawn.
#include "planes.h"

#include "builtins.h"

_iscroll iscroll[10] = {};
_im7 im7[10] = {};
int snum = 0;

void scroll_simple() {}
void scroll_parallax() {}
void pinta_m7(int) {}
void init_sin_cos() {}

void stop_planes() {
    bool stopped = false;
    for (int n = 0; n < 10; n++) {
        if (iscroll[n].on) iscroll[n].on = 0, stopped = true;
        if (im7[n].on) im7[n].on = 0, stopped = true;
    }
    if (stopped) kill_invisible();
}
