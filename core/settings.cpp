// Settings and flags that the core reads; the program entry and the
// end-of-field work set them.
#include "core/core.h"

char saves_dir[SAVES_DIR_SIZE] = ".";
FILE* log_file = nullptr;
i32 log_level = 1;
i32 headless = 0;
i32 running_ahead = 0;
i32 use_interpreter = 0;
i32 frame_ready = 0;
