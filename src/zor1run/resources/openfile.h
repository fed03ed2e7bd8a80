// The file search of the loaders: a name as the game wrote it is tried in several spellings
// and folders, then in the packed data archive.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "osdep.h"

extern char full[_MAX_PATH + 1];  // the path last tried; empty after a failed search
extern FILE* es;                  // the stream being loaded
extern int file_len;              // size of the file being loaded
// The folder of the game's file, searched after everything else ("" = none: the game is in
// the current folder, or it is packed into the run-time).
extern std::string game_folder;

// Opens `name` for reading (see openfile.cpp for the order); rewrites every "\" in it to
// "/" in place. Null when no attempt succeeds; "failed <name>" is printed then.
FILE* open_file(char* name);
// The same for the game text at `text` (an offset from itxt), rewritten in the game's memory.
FILE* open_game_file(int32_t text);

// Every attempt goes through this (fopen for reading by default); tests replace it to watch
// the attempts.
extern FILE* (*open_attempt)(const char* path);
