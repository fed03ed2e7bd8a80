// The routines behind the built-ins; `a` points at the first argument (see functions.h).
#pragma once

#include <cstdint>

// Process and geometry built-ins.
void _exit_dos(int32_t* a);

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
