// Both programs start here, on Windows as GUI programs.
#include "host/host.h"

int main(int argc, char** argv) { return program_main(argc, argv); }
