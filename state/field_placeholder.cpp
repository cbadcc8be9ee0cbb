// The end of a field for tests that run the machine without presentation:
// a finished field needs nothing more.
#include "core/core.h"

void end_field_main() {}
void end_field_nested() {}
