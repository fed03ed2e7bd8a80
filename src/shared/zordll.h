// Plug-in libraries: the loader, the language functions they register and the hooks
// through which they replace parts of the frame cycle.
#pragma once

#include <cstdint>

constexpr int max_dlls = 128;

extern int nDLL;
extern void* pe[max_dlls];

// Hooks, looked up by name once, at the end of the first frame; null when absent.
using ZorHook = void (*)();
extern ZorHook set_video_mode, process_palette, process_active_palette, process_sound;
extern ZorHook process_fpg, process_map, process_fnt;
extern ZorHook background_to_buffer, buffer_to_video;
extern ZorHook post_process_scroll, post_process_m7, post_process_buffer, post_process;
extern ZorHook putsprite;  // exported by plug-ins as "put_sprite"
extern ZorHook ss_init, ss_frame, ss_end;
extern int dll_loaded;

void ZOR_export_runtime();            // registers the run-time's exports
void LookForAutoLoadDlls();           // loads the plug-ins found in the current directory
void* ZOR_LoadDll(const char* name);  // null when it cannot be loaded
void ZOR_UnLoadDll(void* handle);
void* ZOR_import(const char* name);
void import_hooks();  // looks the hooks up by name
// Language functions registered by plug-ins, by registration number. They take their
// arguments from `pila` and leave their result there themselves.
constexpr int max_externs = 1024;
extern ZorHook ExternDirs[max_externs];
extern int nExternDirs;
void call_extern(int k);  // runs ExternDirs[k]; an unregistered number does nothing
void unload_all_dlls();   // newest first
