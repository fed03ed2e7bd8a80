// Built-ins that act on processes and the program.
#include "builtins.h"

#include "errors.h"
#include "zordll.h"

// exit(status): plug-ins unloaded newest first, media released, and the program ends with
// the game's value as its exit status.
void _exit_dos(int32_t* a) {
    unload_all_dlls();
    shutdown_media();
    zor_exit(a[0]);
}
