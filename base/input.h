// The pointer input of the coming field, as the input poll (host/) builds it
// once per presented field and the video field and pointer driver read it.
#pragma once

#include "base/types.h"

struct host_input_state {
    i32 dx, dy;       // pointer movement in pixels (right, down)
    i32 button1;      // 1 while the first button is held
    i32 button2;      // 1 while the second button is held
    i32 button_both;  // not 0: report both buttons held
};
extern host_input_state host_input;
// 1 when the next field is not paced (Tab held or --turbo).
extern i32 turbo;

