// The video driver's own interface between its two service files: the
// display-control functions (status code 0x56) that ucm_services.cpp routes
// to dc_services.cpp, their error codes, and the host allocator the table
// creates use.
#pragma once

#include <cstddef>

#include "core/m68k.h"

// Errors of the display-control functions (the OS-9 E_ codes are in os9/os9.h).
constexpr int DC_E_BAD_TABLE = 188;    // a table id outside its range or of a slot not in use
constexpr int DC_E_TABLES_FULL = 189;  // no free table slot

// The one DC function that GetStt on a video path serves as well.
constexpr u16 DC_FN_READ_FCT_WORD = 3;

// Every unknown code and function of the video and pointer paths is logged
// once again. The machine's reporters last the whole run; tests reset them
// between cases.
void ucm_services_reset();

// DC function fn (D2.w of the status call) with its arguments in D3-D7 and
// A0 of m68k; results in D0. Answers 0, DC_E_BAD_TABLE, DC_E_TABLES_FULL, or
// E_MEMFUL when a create gets no host memory; an answer other than 0 leaves
// everything as it was. Functions without an effect answer 0.
int dc_setstat(u16 fn);

// Where DC_CrFCT and DC_CrLCT get their instruction arrays (malloc unless a
// test puts an allocator that fails here); released with free.
using dc_alloc_fn = void* (*)(size_t bytes);
extern dc_alloc_fn dc_table_alloc;
