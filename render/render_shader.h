// The presenter's shader program as text, the same in every build: the
// Windows build compiles it at start; the tests check it natively.
#pragma once

#include <cstddef>

// The shader program, NUL-terminated; its length without the NUL.
extern const char render_shader_source[];
extern const size_t render_shader_source_length;
