// Plug-in loader: the export pool, finding and opening libraries, the entry-point protocol
// (zormain, zorlibrary, zorend), the start-up scan, the language-function registry and
// the hook lookup.
//
// Safety: nothing may keep pointing into a closed library. Every library the loader closes
// (a failed load, a scanned library without "Autoload", shutdown) takes with it the pool
// entries it exported while it was being loaded and the language functions it registered;
// a language-function number whose library is gone does nothing; the refusal text a
// plug-in leaves in dll_error is copied before its library is closed. Library names are copied
// into buffers of their own size, never cut to fit.
#include "zordll.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <string>
#include <vector>

#include "errors.h"
#include "input.h"
#include "inter.h"
#include "osdep.h"
#include "palette.h"
#include "random.h"
#include "scheduler.h"
#include "texts.h"

EXPORTENTRY* pool = nullptr;
extern "C" {
const char* dll_error = "No error";
}
int nDLL = 0;
void* pe[max_dlls] = {};
ZOR_COM_EXPORT COM_export = CMP_export;
const char* const dll_ext = ".so";
bool no_plugins = false;
int dll_loaded = 0;

#define ZOR_HOOK_DEFINE(slot, name, type) ZorHook slot = nullptr;
ZOR_HOOK_NAMES(ZOR_HOOK_DEFINE)
#undef ZOR_HOOK_DEFINE

ZorHook ExternDirs[max_externs] = {};
int nExternDirs = 0;

namespace {

// The library whose zormain or zorlibrary is running: what it exports or registers is its.
void* loading = nullptr;
void* extern_owner[max_externs] = {};
bool externs_full = false;  // a registration found the table full during this load

constexpr int max_symbol = 253;  // longest entry-point name looked up

// The export function handed to plug-ins has the protocol's type (no result).
void export_for_plugins(const char* name, void* obj) { ZOR_export(name, obj); }

// Whether `handle` is one of the libraries kept in pe[0 .. nDLL - 1].
bool kept(void* handle) {
    for (int i = 0; i < nDLL; i++)
        if (pe[i] == handle) return true;
    return false;
}

// Closes a library. Unless it is still kept under another load, its pool entries and
// language functions go first.
void close_library(void* handle) {
    if (!kept(handle)) {
        for (EXPORTENTRY** link = &pool; *link;) {
            EXPORTENTRY* entry = *link;
            if (entry->owner == handle) {
                *link = entry->next;
                std::free(entry);
            } else {
                link = &entry->next;
            }
        }
        for (int k = 0; k < nExternDirs; k++)
            if (extern_owner[k] == handle) ExternDirs[k] = nullptr, extern_owner[k] = nullptr;
    }
    dlclose(handle);
}

// Ends a load that failed after the library was opened. A text the plug-in left in
// dll_error lives in the library: it is copied out before the library is closed.
char refusal[256];
void* refuse(void* handle) {
    loading = nullptr;
    if (dll_error && dll_error != refusal) {
        std::snprintf(refusal, sizeof refusal, "%s", dll_error);
        dll_error = refusal;
    }
    close_library(handle);
    return nullptr;
}

}  // namespace

EXPORTENTRY* ZOR_export(const char* name, void* obj) {
    if (!name) return nullptr;
    for (EXPORTENTRY* entry = pool; entry; entry = entry->next)
        if (std::strcmp(entry->name, name) == 0) return entry;
    auto* entry = static_cast<EXPORTENTRY*>(std::malloc(sizeof(EXPORTENTRY)));
    if (!entry) return nullptr;
    *entry = EXPORTENTRY{pool, name, obj, loading};
    pool = entry;
    return entry;
}

void* ZOR_import(const char* name) {
    if (dll_error || !name) return nullptr;
    for (EXPORTENTRY* entry = pool; entry; entry = entry->next)
        if (std::strcmp(entry->name, name) == 0) return entry->obj;
    return nullptr;
}

// Removal by swapping with the head: the newest entry's name and object move into the
// removed one's place and the head goes.
void ZOR_RemoveExport(const char* name) {
    if (!name) return;
    for (EXPORTENTRY* entry = pool; entry; entry = entry->next) {
        if (std::strcmp(entry->name, name) != 0) continue;
        EXPORTENTRY* head = pool;
        entry->name = head->name;
        entry->obj = head->obj;
        entry->owner = head->owner;
        pool = head->next;
        std::free(head);
        return;
    }
}

// Rewrites backslashes to slashes in `name` (in place), then tries, relative to the
// current folder, the name as given and the name with the library extension instead of
// its own. On success writes the path into `path` (cut to `path_size`: callers size it
// for the name plus the extension) and returns 1.
int find_dll(char* name, char* path, int path_size) {
    dll_error = nullptr;
    for (char* c = name; *c; c++)
        if (*c == '\\') *c = '/';
    const size_t len = std::strlen(name);
    std::vector<char> dir(len + 1), base(len + 1), ext(len + 1);
    _splitpath(name, nullptr, dir.data(), base.data(), ext.data());
    const std::string stem = std::string("./") + dir.data() + base.data();
    for (const std::string& candidate : {stem + ext.data(), stem + dll_ext}) {
        void* handle = dlopen(candidate.c_str(), RTLD_LAZY);
        if (!handle) continue;
        dlclose(handle);
        if (candidate.size() >= size_t(path_size)) return 0;
        std::memcpy(path, candidate.c_str(), candidate.size() + 1);
        return 1;
    }
    return 0;
}

void* zordlsym(void* handle, const char* name) {
    if (std::strlen(name) > size_t(max_symbol)) return nullptr;
    char symbol[max_symbol + 3];
    const char* forms[] = {"%s", "%s_", "_%s", "W?%s"};
    for (const char* form : forms) {
        std::snprintf(symbol, sizeof symbol, form, name);
        if (void* address = dlsym(handle, symbol)) return address;
    }
    return nullptr;
}

// Decided: past 128 libraries or 1024 language functions a load is refused as if the
// library were not there (dll_error stays clear); so is every load under --no-plugins.
// A web browser runs no native libraries: there every load is refused as a missing library
// (limp stops with fatal error 4) and the start-up scan finds nothing.
void* ZOR_LoadDll(const char* name) {
#ifdef __EMSCRIPTEN__
    constexpr bool web = true;
#else
    constexpr bool web = false;
#endif
    if (web || no_plugins || !name || nExternDirs >= max_externs) {
        dll_error = nullptr;  // as after a search that found nothing; no library is opened
        return nullptr;
    }
    std::string own(name);
    std::vector<char> path(own.size() + 8);
    if (!find_dll(own.data(), path.data(), int(path.size()))) return nullptr;
    dll_error = nullptr;
    void* handle = dlopen(path.data(), RTLD_LAZY);
    if (!handle) return nullptr;

    auto zormain = reinterpret_cast<ZOR_MAIN_FN>(zordlsym(handle, "zormain"));
    if (!zormain) {
        dlclose(handle);
        dll_error = "Couldn't find ZOR entrypoint";
        return nullptr;
    }
    loading = handle;
    externs_full = false;
    zormain(ZOR_import, export_for_plugins);
    if (dll_error) return refuse(handle);

    auto zorlibrary = reinterpret_cast<ZOR_LIBRARY_FN>(zordlsym(handle, "zorlibrary"));
    if (!zorlibrary) {
        refuse(handle);
        dll_error = "Couldn't find ZOR zorlibrary";
        return nullptr;
    }
    zorlibrary(COM_export);
    if (dll_error || externs_full) return refuse(handle);
    loading = nullptr;
    return handle;
}

void ZOR_UnLoadDll(void* handle) {
    if (!handle) return;
    if (auto zorend = reinterpret_cast<ZOR_END_FN>(zordlsym(handle, "zorend")))
        zorend(ZOR_import, ZOR_RemoveExport);
    close_library(handle);
}

void ZOR_export_runtime() {
    using std::FILE;
    FILE* (*open)(const char*, const char*) = std::fopen;
    int (*close)(FILE*) = std::fclose;
    void* (*alloc)(size_t) = std::malloc;
    void (*release)(void*) = std::free;
    int32_t (*rand)(int32_t, int32_t) = _random;
    void (*print)(const char*, int, int) = text_out;
    ZOR_export("zor_fopen", reinterpret_cast<void*>(open));
    ZOR_export("zor_fclose", reinterpret_cast<void*>(close));
    ZOR_export("zor_malloc", reinterpret_cast<void*>(alloc));
    ZOR_export("zor_free", reinterpret_cast<void*>(release));
    ZOR_export("zor_rand", reinterpret_cast<void*>(rand));
    ZOR_export("zor_text_out", reinterpret_cast<void*>(print));
    ZOR_export("stack", pila);
    ZOR_export("sp", &sp);
    ZOR_export("wide", &vga_an);
    ZOR_export("height", &vga_al);
    ZOR_export("buffer", &copia);
    ZOR_export("background", &copia2);
    ZOR_export("ss_time", &ss_time);
    ZOR_export("ss_status", &ss_status);
    ZOR_export("ss_exit", &ss_exit);
    ZOR_export("process_size", &iloc_len);
    ZOR_export("id_offset", &id);
    ZOR_export("id_init_offset", &id_init);
    ZOR_export("id_start_offset", &id_start);
    ZOR_export("id_end_offset", &id_end);
    ZOR_export("set_palette", &activar_paleta);
    ZOR_export("ghost", &ghost);
    ZOR_export("mem", mem);
    ZOR_export("palette", paleta);
    ZOR_export("active_palette", dac);
    ZOR_export("key", kbdFLAGS);
}

// Every ".so" file of the current folder, in alphabetical order of the lower-case names,
// hidden ones excepted. Registrations are ignored meanwhile. A library that loads stays
// only while the pool holds an "Autoload" entry (its own, or one an earlier kept library
// made); any other is closed again at once (without zorend).
void LookForAutoLoadDlls() {
    COM_export = CNT_export;
    nDLL = 0;
#ifndef __EMSCRIPTEN__
    if (!no_plugins) {
        const std::string mask = std::string("*") + dll_ext;
        find_t found;
        for (unsigned r = _dos_findfirst(mask.c_str(), _A_NORMAL, &found); r == 0;
             r = _dos_findnext(&found)) {
            if (nDLL >= max_dlls) continue;  // refused like a missing library
            void* handle = ZOR_LoadDll(found.name);
            pe[nDLL] = handle;
            if (!handle) continue;
            if (ZOR_import("Autoload"))
                nDLL++;
            else
                close_library(handle);
        }
    }
#endif
    COM_export = CMP_export;
}

void import_hooks() {
    struct Hook {
        const char* name;
        ZorHook* slot;
    };
    static const Hook hooks[] = {
#define ZOR_HOOK_ROW(slot, name, type) {name, &slot},
        ZOR_HOOK_NAMES(ZOR_HOOK_ROW)
#undef ZOR_HOOK_ROW
    };
    for (const Hook& h : hooks)
        *h.slot = reinterpret_cast<ZorHook>(ZOR_import(h.name));
    dll_loaded = 1;
}

void CMP_export(const char*, void* fn, int) {
    if (nExternDirs >= max_externs) {
        externs_full = true;
        return;
    }
    extern_owner[nExternDirs] = loading;
    ExternDirs[nExternDirs++] = reinterpret_cast<ZorHook>(fn);
}

void CNT_export(const char*, void*, int) {}

// A language function that leaves the stack index outside the stack would make the next
// instruction read or write outside it: the program ends as on a stack overflow.
void call_extern(int k) {
    if (k < 0 || k >= nExternDirs || !ExternDirs[k]) return;
    ExternDirs[k]();
    if (sp < 0 || sp >= pila_max) exer(3);
}

void unload_all_dlls() {
    while (nDLL > 0) {
        nDLL--;
        ZOR_UnLoadDll(pe[nDLL]);
    }
}

void reset_plugins() {
    unload_all_dlls();
    for (void*& handle : pe)
        handle = nullptr;
    while (pool) {
        EXPORTENTRY* next = pool->next;
        std::free(pool);
        pool = next;
    }
    for (int k = 0; k < max_externs; k++)
        ExternDirs[k] = nullptr, extern_owner[k] = nullptr;
    nExternDirs = 0;
#define ZOR_HOOK_CLEAR(slot, name, type) slot = nullptr;
    ZOR_HOOK_NAMES(ZOR_HOOK_CLEAR)
#undef ZOR_HOOK_CLEAR
    dll_loaded = 0;
    dll_error = "No error";
    COM_export = CMP_export;
    no_plugins = false;
    loading = nullptr;
}
