// The core's log and fatal report for the programs that test, fuzz or
// measure one piece without the machine (the core's own log brings the run
// loops along): log lines are kept for the tests to read, and a fatal
// report goes to standard error and aborts.
#pragma once

#include <string>
#include <vector>

// The lines logged since the program started or the test cleared them; the
// oldest are dropped beyond 1,000, so a long fuzz run stays small.
extern std::vector<std::string> log_stand_in_lines;
