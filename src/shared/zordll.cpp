// Plug-in loader. Until plug-ins are supported no library is ever found: imports fail,
// no hook is installed and no language function is registered.
#include "zordll.h"

int nDLL = 0;
void* pe[max_dlls] = {};
int dll_loaded = 0;

ZorHook set_video_mode = nullptr, process_palette = nullptr, process_active_palette = nullptr,
        process_sound = nullptr, process_fpg = nullptr, process_map = nullptr,
        process_fnt = nullptr, background_to_buffer = nullptr, buffer_to_video = nullptr,
        post_process_scroll = nullptr, post_process_m7 = nullptr, post_process_buffer = nullptr,
        post_process = nullptr, putsprite = nullptr, ss_init = nullptr, ss_frame = nullptr,
        ss_end = nullptr;

void ZOR_export_runtime() {}
void LookForAutoLoadDlls() {}
void* ZOR_LoadDll(const char*) { return nullptr; }
void ZOR_UnLoadDll(void*) {}
void* ZOR_import(const char*) { return nullptr; }

// Each hook slot is overwritten with whatever the import answers, so a hook set earlier is
// replaced too; while ZOR_import answers null, every hook ends up null.
void import_hooks() {
    struct Hook {
        const char* name;
        ZorHook* slot;
    };
    // Pairs each exported name with its variable; putsprite is looked up under "put_sprite".
    static const Hook hooks[] = {
        {"set_video_mode", &set_video_mode},
        {"process_palette", &process_palette},
        {"process_active_palette", &process_active_palette},
        {"process_sound", &process_sound},
        {"process_fpg", &process_fpg},
        {"process_map", &process_map},
        {"process_fnt", &process_fnt},
        {"background_to_buffer", &background_to_buffer},
        {"buffer_to_video", &buffer_to_video},
        {"post_process_scroll", &post_process_scroll},
        {"post_process_m7", &post_process_m7},
        {"post_process_buffer", &post_process_buffer},
        {"post_process", &post_process},
        {"put_sprite", &putsprite},
        {"ss_init", &ss_init},
        {"ss_frame", &ss_frame},
        {"ss_end", &ss_end},
    };
    for (const Hook& h : hooks)
        *h.slot = reinterpret_cast<ZorHook>(ZOR_import(h.name));
    // Set once the lookup has run, whether or not any hook was found.
    dll_loaded = 1;
}

ZorHook ExternDirs[max_externs] = {};
int nExternDirs = 0;

void call_extern(int k) {
    // Numbers outside 0..nExternDirs-1 and empty slots do nothing; for example, k = -1 or k =
    // nExternDirs runs nothing.
    if (k >= 0 && k < nExternDirs && ExternDirs[k]) ExternDirs[k]();
}

void unload_all_dlls() {
    while (nDLL > 0) {
        // Decrementing first makes nDLL index the newest handle; with nDLL 3, pe[2], pe[1] and
        // pe[0] are unloaded in that order, and nDLL ends at 0.
        nDLL--;
        ZOR_UnLoadDll(pe[nDLL]);
    }
}
