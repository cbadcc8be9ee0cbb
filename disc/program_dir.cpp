// The program's folder and the dialog-first option, set by the program entry.
#include "disc/disc.h"

char program_dir[PROGRAM_DIR_SIZE] = ".";
i32 choose_disc = 0;
