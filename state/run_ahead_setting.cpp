// The run-ahead count, which the options, the settings file and the F7
// action set, and the state test, which the options set.
#include "state/end_field.h"

i32 run_ahead_frames = 1;
i32 state_test_mode = 0;

void set_run_ahead(int fields) { run_ahead_frames = fields < 0 ? 0 : fields > 3 ? 3 : fields; }
