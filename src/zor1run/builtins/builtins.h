// The routines behind the built-ins; `a` points at the first argument (see functions.h).
#pragma once

#include <cstdint>

// Process and geometry built-ins.
void _signal(int32_t* a);
void _key(int32_t* a);
void _get_id(int32_t* a);
void _get_distx(int32_t* a);
void _get_disty(int32_t* a);
void _get_angle(int32_t* a);
void _get_dist(int32_t* a);
void _rand(int32_t* a);
void _fget_dist(int32_t* a);
void _fget_angle(int32_t* a);
void _advance(int32_t* a);
void _abs(int32_t* a);
void _rand_seed(int32_t* a);
void _sqrt(int32_t* a);
void _pow(int32_t* a);
void _near_angle(int32_t* a);
void _let_me_alone(int32_t* a);
void _exit_dos(int32_t* a);

// The graphic (file, graph) named by a built-in's arguments; a failed lookup is the
// built-in's error (109, 110, 111 or 121), so the result is never null.
uint8_t* graphic_arg(int file, int graph);

// Graphics built-ins.
void define_region(int32_t* a);
void _xput(int32_t* a);
void _put(int32_t* a);
void put_screen(int32_t* a);
void map_xput(int32_t* a);
void map_put(int32_t* a);
void put_pixel(int32_t* a);
void get_pixel(int32_t* a);
void map_put_pixel(int32_t* a);
void map_get_pixel(int32_t* a);
void get_point(int32_t* a);
void clear_screen(int32_t* a);
void map_block_copy(int32_t* a);
void get_real_point(int32_t* a);

// Region test, graphic info and collision.
void out_region(int32_t* a);
void graphic_info(int32_t* a);
void collision(int32_t* a);

// Miscellaneous built-ins.
void save(int32_t* a);
void load(int32_t* a);
void set_mode(int32_t* a);
void set_fps(int32_t* a);
void _system(int32_t* a);
void play_cd(int32_t* a);
void stop_cd(int32_t* a);
void is_playing_cd(int32_t* a);
void get_joy_button(int32_t* a);
void get_joy_position(int32_t* a);

// Cosine and sine of a game angle (thousandths of a degree) as get_distx and get_disty use
// them: the angle in radians and the results rounded to single precision.
float angle_cos(int32_t angle);
float angle_sin(int32_t angle);

// Sets status s in process p, all its descendants and its elder brothers.
void signal_tree(int32_t p, int32_t s);
// Removes at once every process that lives in scroll or mode 7 planes none of which is on.
void kill_invisible();

// Scroll plane built-ins (scroll.cpp).
void start_scroll(int32_t* a);
void stop_scroll(int32_t* a);
void refresh_scroll(int32_t* a);
void _move_scroll(int32_t* a);

// Text built-ins.
void _write(int32_t* a);
void _write_int(int32_t* a);
void _delete_text(int32_t* a);
void _move_text(int32_t* a);

// Palette built-ins. fade_on and fade_off take no arguments and leave their result slot
// alone, so the palette switch can call them with a null `a`.
void _fade(int32_t* a);
void _fade_on(int32_t* a);
void _fade_off(int32_t* a);
void _roll_palette(int32_t* a);
void _convert_palette(int32_t* a);

// Resource loaders.
void load_pal(int32_t* a);
void load_fpg(int32_t* a);
void load_map(int32_t* a);
void load_fnt(int32_t* a);
void unload_fpg(int32_t* a);
void unload_map(int32_t* a);
void unload_fnt(int32_t* a);

// Sound built-ins.
void load_pcm(int32_t* a);
void unload_pcm(int32_t* a);
void _sound(int32_t* a);
void stop_sound(int32_t* a);
void change_sound(int32_t* a);
void reset_sound(int32_t* a);
void set_volume(int32_t* a);

// Animation built-ins.
void start_fli(int32_t* a);
void frame_fli(int32_t* a);
void end_fli(int32_t* a);
void reset_fli(int32_t* a);
