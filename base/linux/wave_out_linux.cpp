// The Linux build has no sound device: the open fails as a missing wave-out
// device would, and the ring is never used.
#include "base/wave_out.h"

namespace {

int open_device(int) { return -1; }
void attach(int, void*, u32) {}
int is_done(int) { return 1; }
int is_prepared(int) { return 0; }
void no_op(int) {}
int refuse(int) { return -1; }
i64 played() { return -1; }

}  // namespace

const wave_out_device wave_out_platform = {open_device, attach, is_done, is_prepared, no_op, no_op, refuse, played};
