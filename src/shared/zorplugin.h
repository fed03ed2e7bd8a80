/* The plug-in kit: everything a plug-in library shares with the run-time.
 *
 * A plug-in is a shared object (".so") written in C or C++. It includes this header and
 * defines its entry points as plain C functions:
 *
 *   void zormain(COMMON_PARAMS);      required: import what it needs, export what it offers
 *   void zorlibrary(LIBRARY_PARAMS);  required: register its language functions
 *   void zorend(ZOR_END_PARAMS);      optional: called before the library is closed
 *
 * The run-time passes the functions in; the plug-in keeps them if it needs them later.
 * Everything in the export pool is reached by name through the import function (the names
 * below). Hooks are exported by the plug-in under the hook names below; the run-time looks
 * them up once, at the end of the first frame.
 *
 * This header is C (C89 and later) and C++ alike and needs nothing but the C library. The
 * guide is docs/plugins.md. */
#ifndef ZORPLUGIN_H
#define ZORPLUGIN_H

#ifdef __cplusplus
extern "C" {
#endif

/* The protocol's function types. */
typedef void* (*ZOR_IMPORT)(const char* name);           /* the object, or null */
typedef void (*ZOR_EXPORT)(const char* name, void* obj); /* the first export of a name wins */
typedef void (*ZOR_COM_EXPORT)(const char* name, void* fn, int nparams); /* language function */
typedef void (*ZOR_REMOVE_EXPORT)(const char* name);

#define COMMON_PARAMS ZOR_IMPORT ZOR_import, ZOR_EXPORT ZOR_export
#define LIBRARY_PARAMS ZOR_COM_EXPORT COM_export
#define ZOR_END_PARAMS ZOR_IMPORT ZOR_import, ZOR_REMOVE_EXPORT ZOR_RemoveExport

/* The entry points' types, as the run-time calls them. */
typedef void (*ZOR_MAIN_FN)(COMMON_PARAMS);
typedef void (*ZOR_LIBRARY_FN)(LIBRARY_PARAMS);
typedef void (*ZOR_END_FN)(ZOR_END_PARAMS);

/* A language function: called with no arguments. It finds the n arguments of the call at
 * stack[*sp - n + 1] .. stack[*sp] (the first argument deepest), pops them and leaves
 * exactly one result where the first argument stood: *sp = *sp - n + 1, stack[*sp] = result.
 * Without arguments it pushes one slot (*sp + 1). */
typedef void (*ZOR_LANGUAGE_FN)(void);

/* A loader error. A plug-in refuses to load by setting it to a text from zormain or
 * zorlibrary; the run-time then closes the library. While it is set, every import answers
 * null. The run-time exports this variable itself (not through the pool). */
extern const char* dll_error;

/* A plug-in that wants to stay loaded when the start-up scan finds it exports its own
 * zormain under this name. */
#define ZOR_AUTOLOAD "Autoload"

/* The run-time's exports, in the order it makes them, with the type to import them as. */
#define ZOR_FOPEN "zor_fopen"               /* FILE* (*)(const char* path, const char* mode) */
#define ZOR_FCLOSE "zor_fclose"             /* int (*)(FILE*) */
#define ZOR_MALLOC "zor_malloc"             /* void* (*)(size_t) */
#define ZOR_FREE "zor_free"                 /* void (*)(void*) */
#define ZOR_RAND "zor_rand"                 /* int (*)(int min, int max): inclusive */
#define ZOR_TEXT_OUT "zor_text_out"         /* void (*)(const char*, int x, int y): system font */
#define ZOR_STACK "stack"                   /* int*: the evaluation stack, 2624 values */
#define ZOR_SP "sp"                         /* int*: index of the stack's top value */
#define ZOR_WIDE "wide"                     /* int*: screen width in pixels */
#define ZOR_HEIGHT "height"                 /* int*: screen height in pixels */
#define ZOR_BUFFER "buffer"                 /* unsigned char**: the frame buffer, wide x height */
#define ZOR_BACKGROUND "background"         /* unsigned char**: the background, wide x height */
#define ZOR_SS_TIME "ss_time"               /* int*: idle hundredths before the screen saver */
#define ZOR_SS_STATUS "ss_status"           /* int*: 1 = screen saver enabled */
#define ZOR_SS_EXIT "ss_exit"               /* int*: not 0 ends the running screen saver */
#define ZOR_PROCESS_SIZE "process_size"     /* int*: words of a process block */
#define ZOR_ID_OFFSET "id_offset"           /* int*: identifier of the running process */
#define ZOR_ID_INIT "id_init_offset"        /* int*: the root block */
#define ZOR_ID_START "id_start_offset"      /* int*: first process block */
#define ZOR_ID_END "id_end_offset"          /* int*: last process block in use */
#define ZOR_SET_PALETTE "set_palette"       /* int*: frames in which the palette is reloaded */
#define ZOR_GHOST "ghost"                   /* unsigned char**: 256 x 256 transparency table */
#define ZOR_MEM "mem"                       /* int*: the interpreter memory, 262144 words */
#define ZOR_PALETTE "palette"               /* unsigned char*: 768 game palette bytes, 0..63 */
#define ZOR_ACTIVE_PALETTE "active_palette" /* unsigned char*: 768 bytes the window shows */
#define ZOR_KEY "key"                       /* unsigned char*: 128 key states by scan code */

/* The hooks: names a plug-in may export; the type each is called as. */
typedef void (*ZOR_HOOK)(void);
typedef void (*ZOR_FILE_HOOK)(unsigned char* bytes, int len);
typedef void (*ZOR_PUT_SPRITE_HOOK)(unsigned char* pixels, int x, int y, int width, int height,
                                    int xg, int yg, int angle, int size, int flags);

#define ZOR_HOOK_NAMES(X)                                                                          \
    X(set_video_mode, "set_video_mode", ZOR_HOOK)   /* set_mode calls it instead of its own */     \
    X(process_palette, "process_palette", ZOR_HOOK) /* first thing after a palette loads */        \
    X(process_active_palette, "process_active_palette", ZOR_HOOK) /* active palette made */        \
    X(process_sound, "process_sound", ZOR_HOOK)                   /* looked up, never called */    \
    X(process_fpg, "process_fpg", ZOR_FILE_HOOK) /* a graphics pack's bytes, read and known */     \
    X(process_map, "process_map", ZOR_FILE_HOOK) /* likewise a map file */                         \
    X(process_fnt, "process_fnt", ZOR_FILE_HOOK) /* likewise a font file */                        \
    X(background_to_buffer, "background_to_buffer", ZOR_HOOK) /* replaces the restore */           \
    X(buffer_to_video, "buffer_to_video", ZOR_HOOK)           /* replaces the screen update */     \
    X(post_process_scroll, "post_process_scroll", ZOR_HOOK)   /* before a plane's sprites */       \
    X(post_process_m7, "post_process_m7", ZOR_HOOK)           /* after a mode 7 floor */           \
    X(post_process_buffer, "post_process_buffer", ZOR_HOOK)   /* after a frame's drawing */        \
    X(post_process, "post_process", ZOR_HOOK)                 /* after every scheduler step */     \
    X(putsprite, "put_sprite", ZOR_PUT_SPRITE_HOOK) /* replaces drawing a process sprite */        \
    X(ss_init, "ss_init", ZOR_HOOK)                 /* the screen saver starts */                  \
    X(ss_frame, "ss_frame", ZOR_HOOK) /* one screen-saver frame; required for the saver */         \
    X(ss_end, "ss_end", ZOR_HOOK)     /* the screen saver ends */

#ifdef __cplusplus
}
#endif

#endif
