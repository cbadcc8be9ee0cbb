// The display settings that the presenter, the window title and the
// on-screen message read, and what the two builds differ in. The program
// sets them: host/options.cpp defines the settings (the options and the
// settings file set them), host/build_hd.cpp or host/build_standard.cpp the
// build's record.
#pragma once

#include "base/types.h"

extern i32 aspect_mode;  // 0..3, the presenter's aspect mode
extern i32 filter_mode;  // 0..host_build.filter_count - 1, the picture filter

// What the HD build and the standard build differ in.
struct host_build_info {
    i32 hd;               // sprite interpolation is built in
    i32 filter_count;     // picture filters: 6 (HD) or 4
    i32 default_filter;   // 5 (HD) or 0
    const char* settings_file;  // in the saves folder
};
extern const host_build_info host_build;

// The remainder of value by count, brought into 0..count-1, as the options
// and the hotkeys step a mode.
inline i32 wrap_mode(i32 value, i32 count) {
    const i32 r = value % count;
    return r < 0 ? r + count : r;
}
