// The table of built-ins: every built-in by number with its language name, argument count
// and routine. Expanded in functions.cpp into the dispatch table and the names; counted here
// for max_builtins; the tools that need the names and argument counts without the routines
// (the zorc compiler) read builtin_names. The routines are declared in builtins.h.
#pragma once

// Columns: number, language name, argument count, routine (null while the service behind it
// is not built: the call then keeps the convention and does nothing).
// clang-format off
#define ZOR_BUILTINS(X)  \
    X(0, signal, 2, _signal) \
    X(1, key, 1, _key) \
    X(2, load_pal, 1, load_pal) \
    X(3, load_fpg, 1, load_fpg) \
    X(4, start_scroll, 6, start_scroll) \
    X(5, stop_scroll, 1, stop_scroll) \
    X(6, out_region, 2, out_region) \
    X(7, graphic_info, 3, graphic_info) \
    X(8, collision, 1, collision) \
    X(9, get_id, 1, _get_id) \
    X(10, get_distx, 2, _get_distx) \
    X(11, get_disty, 2, _get_disty) \
    X(12, get_angle, 1, _get_angle) \
    X(13, get_dist, 1, _get_dist) \
    X(14, fade, 4, _fade) \
    X(15, load_fnt, 1, load_fnt) \
    X(16, write, 5, _write) \
    X(17, write_int, 5, _write_int) \
    X(18, delete_text, 1, _delete_text) \
    X(19, move_text, 3, _move_text) \
    X(20, unload_fpg, 1, unload_fpg) \
    X(21, rand, 2, _rand) \
    X(22, define_region, 5, define_region) \
    X(23, xput, 8, _xput) \
    X(24, put, 4, _put) \
    X(25, put_screen, 2, put_screen) \
    X(26, map_xput, 8, map_xput) \
    X(27, map_put, 5, map_put) \
    X(28, put_pixel, 3, put_pixel) \
    X(29, get_pixel, 2, get_pixel) \
    X(30, map_put_pixel, 5, map_put_pixel) \
    X(31, map_get_pixel, 4, map_get_pixel) \
    X(32, get_point, 5, get_point) \
    X(33, clear_screen, 0, clear_screen) \
    X(34, save, 3, save) \
    X(35, load, 2, load) \
    X(36, set_mode, 1, set_mode) \
    X(37, load_pcm, 2, load_pcm) \
    X(38, unload_pcm, 1, unload_pcm) \
    X(39, sound, 3, _sound) \
    X(40, stop_sound, 1, stop_sound) \
    X(41, change_sound, 3, change_sound) \
    X(42, set_fps, 2, set_fps) \
    X(43, start_fli, 3, start_fli) \
    X(44, frame_fli, 0, frame_fli) \
    X(45, end_fli, 0, end_fli) \
    X(46, reset_fli, 0, reset_fli) \
    X(47, system, 1, _system) \
    X(48, refresh_scroll, 1, refresh_scroll) \
    X(49, fget_dist, 4, _fget_dist) \
    X(50, fget_angle, 4, _fget_angle) \
    X(51, play_cd, 1, play_cd) \
    X(52, stop_cd, 0, stop_cd) \
    X(53, is_playing_cd, 0, is_playing_cd) \
    X(54, start_mode7, 6, start_mode7) \
    X(55, stop_mode7, 1, stop_mode7) \
    X(56, advance, 1, _advance) \
    X(57, abs, 1, _abs) \
    X(58, fade_on, 0, _fade_on) \
    X(59, fade_off, 0, _fade_off) \
    X(60, rand_seed, 1, _rand_seed) \
    X(61, sqrt, 1, _sqrt) \
    X(62, pow, 2, _pow) \
    X(63, map_block_copy, 9, map_block_copy) \
    X(64, move_scroll, 1, _move_scroll) \
    X(65, near_angle, 3, _near_angle) \
    X(66, let_me_alone, 0, _let_me_alone) \
    X(67, exit, 1, _exit_dos) \
    X(68, roll_palette, 3, _roll_palette) \
    X(69, get_real_point, 3, get_real_point) \
    X(70, get_joy_button, 1, get_joy_button) \
    X(71, get_joy_position, 1, get_joy_position) \
    X(72, convert_palette, 3, _convert_palette) \
    X(73, load_map, 1, load_map) \
    X(74, reset_sound, 0, reset_sound) \
    X(75, unload_map, 1, unload_map) \
    X(76, unload_fnt, 1, unload_fnt) \
    X(77, set_volume, 0, set_volume)
// clang-format on

#define ZOR_BUILTIN_COUNT(num, name, nargs, routine) +1
constexpr int max_builtins = 0 ZOR_BUILTINS(ZOR_BUILTIN_COUNT);
#undef ZOR_BUILTIN_COUNT

// Names and argument counts alone, by number: for code that does not link the routines.
struct BuiltinName {
    const char* name;
    int nargs;
};
inline constexpr BuiltinName builtin_names[] = {
#define ZOR_BUILTIN_NAME_ENTRY(num, name, nargs, routine) {#name, nargs},
    ZOR_BUILTINS(ZOR_BUILTIN_NAME_ENTRY)
#undef ZOR_BUILTIN_NAME_ENTRY
};
