// The end of a field for the programs that run the machine without
// presentation: the tests of the kernel, the drivers, the container and the
// host, m68k_run and the benches. A finished field needs nothing more there;
// the programs link this object in place of gh_end_field's presentation,
// input poll and actions.
#include "core/core.h"

void end_field_main() {}
void end_field_nested() {}
