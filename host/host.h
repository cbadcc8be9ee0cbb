// The host shell: the program entry, the settings of the command line, and
// what the two builds differ in.
#pragma once

#include "base/path_bytes.h"
#include "base/settings.h"
#include "core/m68k.h"
#include "smooth/smooth.h"
#include "state/end_field.h"

// Settings the options set; they live for the whole run. The aspect mode,
// the filter and the build's record are base/settings.h, the state test
// state/end_field.h.
extern i32 dump_every;
extern i32 frames_limit;
extern i32 aspect_from_cmdline;
extern i32 filter_from_cmdline;
extern i32 window_size_w;
extern i32 window_size_h;
extern i32 gpushot_field;
constexpr size_t GPUSHOT_PATH_SIZE = PLATFORM_PATH_BYTES;
extern char gpushot_path[GPUSHOT_PATH_SIZE];
extern i32 fullscreen_setting;
extern i32 use_gpu;
extern i32 turbo_option;
extern i32 runahead_from_cmdline;
extern i32 smooth_from_cmdline;
extern i32 fuzz_seed;

// Reads the options from left to right and answers the disc argument: the
// last argument that is no option, or null when there is none.
const char* parse_options(int argc, char** argv);
// The display options --aspect, --filter, --gpushot, --size (value) and
// --fullscreen, --windowed, --gdi; other texts do nothing.
void parse_display_option(const char* option, const char* value);
// A decimal number as the options read it: leading blanks, a sign, digits up
// to the first other character; 0 when there is none; clamped to i32.
i32 parse_option_number(const char* text);
// The same number read at *text, which moves past it; false (and *text
// where it was) when no digits follow the blanks and the sign.
bool read_option_number(const char** text, i32* out);

// Fills program_dir and saves_dir, creates the saves folder and checks that
// it can be written.
void setup_program_folders();
// The start-up and the main loop; never returns.
int program_main(int argc, char** argv);

// Start-up calls of the other subsystems; sprite interpolation's switch
// (smooth_set, smooth_on) is declared in smooth/smooth.h.
void script_parse(const char* text);
