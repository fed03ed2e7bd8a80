// Plug-in libraries: the export pool shared with plug-ins, the loader and its entry-point
// protocol (zorplugin.h, the kit plug-ins include), the language functions they register
// and the hooks through which they replace parts of the frame cycle and the loaders.
#pragma once

#include <cstdint>

#include "zorplugin.h"

constexpr int max_dlls = 128;
constexpr int max_externs = 1024;

// One pool entry. `name` is not copied: the exporter's text must stay valid. `owner` is the
// library that exported it while being loaded (null for the run-time's own entries), so
// that closing a library takes its entries out of the pool.
struct EXPORTENTRY {
    EXPORTENTRY* next;
    const char* name;
    void* obj;
    void* owner;
};
extern EXPORTENTRY* pool;  // newest first

extern "C" const char* dll_error;  // the pending loader error, or null
extern int nDLL;                   // libraries kept: pe[0] .. pe[nDLL - 1], in load order
extern void* pe[max_dlls];
extern ZOR_COM_EXPORT COM_export;  // CNT_export during the start-up scan, then CMP_export
extern const char* const dll_ext;  // ".so"
extern bool no_plugins;            // --no-plugins: no scan, every load refused

// Hooks, looked up by name once, at the end of the first frame; null when absent. Each is
// called where its subsystem says, with the arguments of its type in zorplugin.h.
using ZorHook = void (*)();
extern ZorHook set_video_mode, process_palette, process_active_palette, process_sound;
extern ZorHook process_fpg, process_map, process_fnt;
extern ZorHook background_to_buffer, buffer_to_video;
extern ZorHook post_process_scroll, post_process_m7, post_process_buffer, post_process;
extern ZorHook putsprite;  // exported by plug-ins as "put_sprite"
extern ZorHook ss_init, ss_frame, ss_end;
extern int dll_loaded;  // 1 once the hooks have been looked up

// The pool. ZOR_export returns the entry of the name (the existing one when the name was
// exported before), or null when memory runs out.
EXPORTENTRY* ZOR_export(const char* name, void* obj);
void* ZOR_import(const char* name);  // null while dll_error is set, or when absent
void ZOR_RemoveExport(const char* name);

int find_dll(char* name, char* path, int path_size);  // 1 and the path, or 0
void* zordlsym(void* handle, const char* name);       // entry point under its name variants
void* ZOR_LoadDll(const char* name);                  // the handle, or null
void ZOR_UnLoadDll(void* handle);
void ZOR_export_runtime();   // the run-time's exports, in their fixed order
void LookForAutoLoadDlls();  // loads the plug-ins found in the current directory
void import_hooks();         // looks the hooks up by name
void unload_all_dlls();      // newest first

// Language functions registered by plug-ins, by registration number. They take their
// arguments from `pila` and leave their result there themselves.
extern ZorHook ExternDirs[max_externs];
extern int nExternDirs;
void CMP_export(const char* name, void* fn, int nparams);  // records fn as the next number
void CNT_export(const char* name, void* fn, int nparams);  // ignores the registration
void call_extern(int k);  // runs ExternDirs[k]; an unregistered number does nothing

// Forgets every plug-in, export, language function and hook, as at program start (for a
// run-time embedded in a test program that starts several games).
void reset_plugins();
