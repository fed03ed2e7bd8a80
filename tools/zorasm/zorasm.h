// zorasm: assembles a game image from a small line-oriented source language, writes and
// reads image files, and lists the code of an image.
//
// Source language
// ---------------
// One statement per line; `;` starts a comment (outside strings and character literals).
// A line may start with a label `NAME:` followed by a statement. Names are made of letters,
// digits, `_` and `.` and start with a letter or `_`; they are case-sensitive.
//
// Directives
//   .mode EXPR            header word 0 (default 0: game with sound; 1: without)
//   .trace                sets the trace bit 0x80 of header word 0
//   .start EXPR           header word 1, where the main process starts (default: label main)
//   .set ADDR = EXPR      initial value of word ADDR, 0 <= ADDR < 255 (header words and the
//                         predefined global areas); applied last, so it wins over the header
//                         words the assembler computes
//   .template LOC = EXPR  initial value of public local LOC in the local template
//   .word E1, E2, ...     raw words in the code
//
// Data
//   global NAME [= E]                 game global, from word 255 on, in order
//   global NAME[LEN] [= E1, E2, ...]  LEN words; missing values are 0
//   local NAME ... (same forms)       public local: block index 35 on; value in the template
//   private NAME / private NAME[LEN]  private local: block index iloc_pub_len on
//   text NAME "string"                text in the text area; NAME = its word offset from
//                                     itxt. Escapes \n \t \\ \" \' \xHH; other bytes are taken
//                                     as they are in the source. Each text ends with at least
//                                     one zero byte and is padded to a whole word.
// LEN is a constant expression (numbers only).
//
// Code
//   NAME:                 label at the current code address
//   process NAME          label NAME and the symbol NAME.type = 1, 2, 3 ... in order
//   OPCODE [EXPR]         one of the 60 instructions with its operand, if it has one;
//                         `lfun` also takes a built-in's name
//   call NAME E1, ...     lcar E1 ... lcar En, lfun NAME (NAME: built-in name or number)
//   ld ADDR               lcar ADDR, lptr        value of a global
//   ldl LOC               lcar LOC, laid, lptr   value of one of the process's own locals
//   lea LOC               lcar LOC, laid         address of one of the process's own locals
//
// Expressions: integers (decimal, 0x hex, 'c'), symbols, unary -, binary + - * and
// parentheses, computed in 32-bit two's complement. Symbols: labels and process names
// (code address), NAME.type, globals (address), locals and privates (block index), texts
// (offset), the predefined locals _Id .. _Resolution, and the predefined globals mouse,
// mouse.x .. mouse.right, scroll, m7 (scroll.F and m7.F: fields of element 0), joy, joy.F,
// setup, setup.F, timer, text_z, fading, shift_status, ascii, scan_code, joy_filter,
// joy_status, restore_type, dump_type, max_process_time, fps. Labels may be used before
// they are defined.
//
// Image layout: header 0..35, predefined areas 36..254, game globals from 255, the code
// (header word 9 = its first word, word 10 = the word after it), the local template at iloc
// (35 predefined + public locals; all 0 but _Size = 100), then the text area at itxt.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace zorasm {

struct Image {
    std::vector<int32_t> words;
    std::map<std::string, int32_t> symbols;  // the program's own names and their values
};

struct Result {
    Image image;
    std::string error;  // "LINE: message" lines joined by '\n'; empty on success
    bool ok() const { return error.empty(); }
};

Result assemble(std::string_view source);

// The names every program can use and their values: the predefined locals (_Id ..
// _Resolution, their block indices) and the predefined globals (mouse, mouse.x ...,
// scroll, scroll.z ... of element 0, m7, joy, setup and their fields, timer, text_z ... fps:
// their addresses), all derived from the run-time's layout. zorc takes its names from here.
const std::map<std::string, int32_t>& predefined_symbols();

// A game file: 8819 zero bytes, then the words little-endian.
std::vector<uint8_t> image_file_bytes(const std::vector<int32_t>& words);
bool write_image_file(const std::string& path, const std::vector<int32_t>& words);
// Reads the words after the first 8819 bytes; a trailing partial word is ignored.
bool read_image_file(const std::string& path, std::vector<int32_t>& words);

// A listing: header lines, then one line per instruction of the code.
std::string disassemble(const std::vector<int32_t>& words);

}  // namespace zorasm
