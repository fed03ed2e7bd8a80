// The key map. Only the key symbol numbers of SDL 1.2 are used here (a header of
// constants), so the table is built and tested without a display.
#include "keymap.h"

#ifndef __EMSCRIPTEN__
#include <SDL_keysym.h>
#endif
#include <cstdlib>
#include <cstring>

uint8_t sdl2key[sdl2key_size];

namespace {

struct KeyRange {
    int first_symbol;  // SDL key symbol
    int count;         // consecutive symbols
    uint8_t code;      // scan code of the first; the others follow
};

#ifdef __EMSCRIPTEN__
// In a web browser the key symbols are the browser's: characters keep their SDL 1.2
// numbers, the browser's own codes of punctuation keys are used as they come, and other
// keys are 1024 plus their USB usage number. The codes given are the desktop's.
constexpr int usb(int usage) { return 1024 + usage; }
constexpr KeyRange key_map[] = {
    {27, 1, 1},        {'1', 9, 2},       {'0', 1, 11},      {'-', 1, 12},     {189, 1, 12},
    {'+', 1, 13},      {'=', 1, 13},      {187, 1, 13},      {8, 1, 14},       {9, 1, 15},
    {'q', 1, 16},      {'w', 1, 17},      {'e', 1, 18},      {'r', 1, 19},     {'t', 1, 20},
    {'y', 1, 21},      {'u', 1, 22},      {'i', 1, 23},      {'o', 1, 24},     {'p', 1, 25},
    {'[', 1, 26},      {']', 1, 27},      {13, 1, 28},       {usb(88), 1, 28}, {usb(224), 1, 29},
    {usb(228), 1, 29}, {'a', 1, 30},      {'s', 1, 31},      {'d', 1, 32},     {'f', 1, 33},
    {'g', 1, 34},      {'h', 1, 35},      {'j', 1, 36},      {'k', 1, 37},     {'l', 1, 38},
    {';', 1, 39},      {186, 1, 39},      {'\'', 1, 40},     {'`', 1, 41},     {usb(225), 1, 42},
    {'\\', 1, 43},     {'z', 1, 44},      {'x', 1, 45},      {'c', 1, 46},     {'v', 1, 47},
    {'b', 1, 48},      {'n', 1, 49},      {'m', 1, 50},      {',', 1, 51},     {'.', 1, 52},
    {'/', 1, 53},      {usb(84), 1, 53},  {usb(229), 1, 54}, {usb(85), 1, 55}, {316, 1, 55},
    {usb(226), 1, 56}, {usb(230), 1, 56}, {' ', 1, 57},      {usb(57), 1, 58}, {usb(58), 10, 59},
    {usb(83), 1, 69},  {usb(71), 1, 70},  {usb(74), 1, 71},  {usb(82), 1, 72}, {usb(75), 1, 73},
    {usb(86), 1, 74},  {usb(80), 1, 75},  {usb(79), 1, 77},  {usb(87), 1, 78}, {usb(77), 1, 79},
    {usb(81), 1, 80},  {usb(78), 1, 81},  {usb(73), 1, 82},  {127, 1, 83},     {usb(68), 2, 87},
};
static_assert(usb(230) < sdl2key_size);
#else
// Right-hand Control and Alt give the left-hand codes; the cursor keys give the codes of
// the keypad cursor keys; keypad digits and the keypad full stop have no code.
constexpr KeyRange key_map[] = {
    {SDLK_ESCAPE, 1, 1},
    {SDLK_1, 9, 2},
    {SDLK_0, 1, 11},
    {SDLK_MINUS, 1, 12},
    {SDLK_PLUS, 1, 13},
    {SDLK_BACKSPACE, 1, 14},
    {SDLK_TAB, 1, 15},
    {SDLK_q, 1, 16},
    {SDLK_w, 1, 17},
    {SDLK_e, 1, 18},
    {SDLK_r, 1, 19},
    {SDLK_t, 1, 20},
    {SDLK_y, 1, 21},
    {SDLK_u, 1, 22},
    {SDLK_i, 1, 23},
    {SDLK_o, 1, 24},
    {SDLK_p, 1, 25},
    {SDLK_LEFTBRACKET, 1, 26},
    {SDLK_RIGHTBRACKET, 1, 27},
    {SDLK_RETURN, 1, 28},
    {SDLK_KP_ENTER, 1, 28},
    {SDLK_LCTRL, 1, 29},
    {SDLK_RCTRL, 1, 29},
    {SDLK_a, 1, 30},
    {SDLK_s, 1, 31},
    {SDLK_d, 1, 32},
    {SDLK_f, 1, 33},
    {SDLK_g, 1, 34},
    {SDLK_h, 1, 35},
    {SDLK_j, 1, 36},
    {SDLK_k, 1, 37},
    {SDLK_l, 1, 38},
    {SDLK_SEMICOLON, 1, 39},
    {SDLK_QUOTE, 1, 40},
    {SDLK_BACKQUOTE, 1, 41},
    {SDLK_LSHIFT, 1, 42},
    {SDLK_BACKSLASH, 1, 43},
    {SDLK_z, 1, 44},
    {SDLK_x, 1, 45},
    {SDLK_c, 1, 46},
    {SDLK_v, 1, 47},
    {SDLK_b, 1, 48},
    {SDLK_n, 1, 49},
    {SDLK_m, 1, 50},
    {SDLK_COMMA, 1, 51},
    {SDLK_PERIOD, 1, 52},
    {SDLK_SLASH, 1, 53},
    {SDLK_KP_DIVIDE, 1, 53},
    {SDLK_RSHIFT, 1, 54},
    {SDLK_KP_MULTIPLY, 1, 55},
    {SDLK_PRINT, 1, 55},
    {SDLK_LALT, 1, 56},
    {SDLK_RALT, 1, 56},
    {SDLK_SPACE, 1, 57},
    {SDLK_CAPSLOCK, 1, 58},
    {SDLK_F1, 10, 59},
    {SDLK_NUMLOCK, 1, 69},
    {SDLK_SCROLLOCK, 1, 70},
    {SDLK_HOME, 1, 71},
    {SDLK_UP, 1, 72},
    {SDLK_PAGEUP, 1, 73},
    {SDLK_KP_MINUS, 1, 74},
    {SDLK_LEFT, 1, 75},
    {SDLK_RIGHT, 1, 77},
    {SDLK_KP_PLUS, 1, 78},
    {SDLK_END, 1, 79},
    {SDLK_DOWN, 1, 80},
    {SDLK_PAGEDOWN, 1, 81},
    {SDLK_INSERT, 1, 82},
    {SDLK_DELETE, 1, 83},
    {SDLK_F11, 2, 87},
};
static_assert(SDLK_KP_DIVIDE == 267);
static_assert(SDLK_LAST <= sdl2key_size);
#endif

}  // namespace

void fill_sdl2key() {
    std::memset(sdl2key, 0, sizeof sdl2key);
    for (const KeyRange& k : key_map)
        for (int i = 0; i < k.count; i++)
            sdl2key[k.first_symbol + i] = uint8_t(k.code + i);
}

namespace {

struct KeyName {
    const char* name;
    NamedKey key;
};
// The keys a setting can name besides letters, digits and F1 to F12 (scan codes as in
// the key map above).
constexpr KeyName key_names[] = {
    {"esc", {1, 27}},       {"escape", {1, 27}}, {"minus", {12, '-'}}, {"plus", {13, '+'}},
    {"backspace", {14, 8}}, {"tab", {15, 9}},    {"enter", {28, 13}},  {"return", {28, 13}},
    {"control", {29, 0}},   {"ctrl", {29, 0}},   {"shift", {42, 0}},   {"lshift", {42, 0}},
    {"rshift", {54, 0}},    {"alt", {56, 0}},    {"space", {57, ' '}}, {"caps_lock", {58, 0}},
    {"home", {71, 0}},      {"up", {72, 0}},     {"pgup", {73, 0}},    {"left", {75, 0}},
    {"right", {77, 0}},     {"end", {79, 0}},    {"down", {80, 0}},    {"pgdn", {81, 0}},
    {"ins", {82, 0}},       {"insert", {82, 0}}, {"del", {83, 0}},     {"delete", {83, 0}},
};

struct KeyRow {
    const char* chars;  // the characters of a row of keys, left to right
    int scan;           // scan code of the first
};
constexpr KeyRow key_rows[] = {
    {"1234567890", 2}, {"qwertyuiop", 16}, {"asdfghjkl", 30}, {"zxcvbnm", 44}};

char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool same_name(const char* a, const char* b) {
    for (; *a && *b; a++, b++)
        if (lower(*a) != lower(*b)) return false;
    return *a == *b;
}

}  // namespace

NamedKey key_by_name(const char* name) {
    for (const KeyName& k : key_names)
        if (same_name(name, k.name)) return k.key;
    if (name[0] && !name[1])
        for (const KeyRow& r : key_rows)
            if (const char* at = std::strchr(r.chars, lower(name[0])))
                return {r.scan + int(at - r.chars), lower(name[0])};
    if (lower(name[0]) == 'f' && name[1]) {
        char* end = nullptr;
        const long n = std::strtol(name + 1, &end, 10);
        if (*end == '\0' && n >= 1 && n <= 12) return {int(n <= 10 ? 58 + n : 76 + n), 0};
    }
    return {0, 0};
}

NamedKey key_by_scan(int scan) {
    for (const KeyName& k : key_names)
        if (k.key.scan == scan) return k.key;
    for (const KeyRow& r : key_rows) {
        const int i = scan - r.scan;
        if (i >= 0 && i < int(std::strlen(r.chars))) return {scan, r.chars[i]};
    }
    return {scan, 0};
}
