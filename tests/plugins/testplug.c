/* A plug-in for the loader's tests, built in several variants (see tests/CMakeLists.txt):
 *   PLUG_NAME      its name: the prefix of every line it prints and of its export
 *   PLUG_TAG       a number that tells its language functions apart (result + 1000 x tag)
 *   PLUG_AUTOLOAD  exports "Autoload" (stays loaded when the start-up scan finds it)
 *   PLUG_NO_MAIN, PLUG_NO_LIBRARY  leaves that entry point out
 *   PLUG_REFUSE    refuses to load by setting dll_error in zormain
 *   PLUG_FUNCS     how many language functions zorlibrary registers (0 to 3)
 * It prints one line per entry point. The hooks it exports are the ones named in the
 * environment variable ZOR_TEST_HOOKS (comma-separated); each prints its call. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "zorplugin.h"

#ifndef PLUG_TAG
#define PLUG_TAG 0
#endif
#ifndef PLUG_FUNCS
#define PLUG_FUNCS 0
#endif

static int* stack;
static int* sp;
static int* id;
static int* ss_exit;
static unsigned char** buffer;
static unsigned char* palette;
static unsigned char* active_palette;
static int value = PLUG_TAG;
static int tallies;
static int saver_frames;

static void say(const char* what) {
    printf("%s: %s\n", PLUG_NAME, what);
    fflush(stdout);
}

/* weigh(a, b, c) = a + 10 b + 100 c + 1000 tag */
static void weigh(void) {
    *sp -= 2;
    stack[*sp] = stack[*sp] + 10 * stack[*sp + 1] + 100 * stack[*sp + 2] + 1000 * PLUG_TAG;
}

/* tally() = 1000 tag + the number of calls so far */
static void tally(void) {
    ++*sp;
    stack[*sp] = 1000 * PLUG_TAG + ++tallies;
}

/* wreck() leaves the stack index below the stack */
static void wreck(void) { *sp = -5; }

static void hook_process_palette(void) {
    say("process_palette");
    palette[3] = 63, palette[4] = 0, palette[5] = 0; /* colour 1 becomes red */
}
static void hook_process_active_palette(void) { active_palette[767] = 42; }
static void file_hook(const char* kind, unsigned char* bytes, int len) {
    printf("%s: %s %d %.3s\n", PLUG_NAME, kind, len, (const char*)bytes);
    fflush(stdout);
}
static void hook_process_fpg(unsigned char* b, int len) { file_hook("process_fpg", b, len); }
static void hook_process_map(unsigned char* b, int len) { file_hook("process_map", b, len); }
static void hook_process_fnt(unsigned char* b, int len) { file_hook("process_fnt", b, len); }
static void hook_background_to_buffer(void) {
    say("background_to_buffer");
    memset(*buffer, 9, 320 * 200);
}
static void hook_buffer_to_video(void) { say("buffer_to_video"); }
static void hook_post_process_buffer(void) {
    printf("%s: post_process_buffer %d\n", PLUG_NAME, (*buffer)[0]);
    fflush(stdout);
}
static void hook_post_process(void) {
    printf("%s: post_process %d\n", PLUG_NAME, *id);
    fflush(stdout);
}
static void hook_put_sprite(unsigned char* pixels, int x, int y, int an, int al, int xg, int yg,
                            int angle, int size, int flags) {
    printf("%s: put_sprite %d %d %d %d %d %d %d %d %d %d\n", PLUG_NAME, pixels[0], x, y, an, al, xg,
           yg, angle, size, flags);
    fflush(stdout);
}
static void hook_ss_init(void) { say("ss_init"); }
static void hook_ss_frame(void) {
    say("ss_frame");
    if (++saver_frames % 3 == 0) *ss_exit = 1; /* every third frame ends it */
}
static void hook_ss_end(void) { say("ss_end"); }

struct hook {
    const char* name;
    void (*fn)(void);
};
static const struct hook hooks[] = {
    {"process_palette", hook_process_palette},
    {"process_active_palette", hook_process_active_palette},
    {"process_fpg", (void (*)(void))hook_process_fpg},
    {"process_map", (void (*)(void))hook_process_map},
    {"process_fnt", (void (*)(void))hook_process_fnt},
    {"background_to_buffer", hook_background_to_buffer},
    {"buffer_to_video", hook_buffer_to_video},
    {"post_process_buffer", hook_post_process_buffer},
    {"post_process", hook_post_process},
    {"put_sprite", (void (*)(void))hook_put_sprite},
    {"ss_init", hook_ss_init},
    {"ss_frame", hook_ss_frame},
    {"ss_end", hook_ss_end},
};

/* Whether `name` is one of the comma-separated words of ZOR_TEST_HOOKS. */
static int wanted(const char* name) {
    const char* list = getenv("ZOR_TEST_HOOKS");
    size_t n = strlen(name);
    while (list && *list) {
        const char* end = strchr(list, ',');
        size_t len = end ? (size_t)(end - list) : strlen(list);
        if (len == n && strncmp(list, name, n) == 0) return 1;
        list = end ? end + 1 : NULL;
    }
    return 0;
}

/* zormain, or a function of another name in the variant without the entry point. */
#ifndef PLUG_NO_MAIN
#define MAIN_NAME zormain
#else
#define MAIN_NAME not_the_entry_point
#endif
void MAIN_NAME(COMMON_PARAMS) {
    size_t i;
    say("zormain");
    stack = (int*)ZOR_import(ZOR_STACK);
    sp = (int*)ZOR_import(ZOR_SP);
    id = (int*)ZOR_import(ZOR_ID_OFFSET);
    ss_exit = (int*)ZOR_import(ZOR_SS_EXIT);
    buffer = (unsigned char**)ZOR_import(ZOR_BUFFER);
    palette = (unsigned char*)ZOR_import(ZOR_PALETTE);
    active_palette = (unsigned char*)ZOR_import(ZOR_ACTIVE_PALETTE);
    ZOR_export(PLUG_NAME "_value", &value);
#ifdef PLUG_AUTOLOAD
    ZOR_export(ZOR_AUTOLOAD, (void*)MAIN_NAME);
#endif
    for (i = 0; i < sizeof hooks / sizeof hooks[0]; i++)
        if (wanted(hooks[i].name)) ZOR_export(hooks[i].name, (void*)hooks[i].fn);
    if (wanted("ss_frame")) *(int*)ZOR_import(ZOR_SS_TIME) = 5;
#ifdef PLUG_REFUSE
    dll_error = "refused by the plug-in";
#endif
}

#ifndef PLUG_NO_LIBRARY
#define LIBRARY_NAME zorlibrary
#else
#define LIBRARY_NAME not_the_library_entry
#endif
void LIBRARY_NAME(LIBRARY_PARAMS) {
    say("zorlibrary");
    if (PLUG_FUNCS >= 1) COM_export("weigh", (void*)weigh, 3);
    if (PLUG_FUNCS >= 2) COM_export("tally", (void*)tally, 0);
    if (PLUG_FUNCS >= 3) COM_export("wreck", (void*)wreck, 0);
}

void zorend(ZOR_END_PARAMS) {
    (void)ZOR_import;
    say("zorend");
    ZOR_RemoveExport(PLUG_NAME "_value");
}
