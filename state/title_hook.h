// The title hook: the one place where translated game code reaches into the
// runtime. Translated code calls title_hook before six fixed game addresses
// (both declared in core/calls_out.h) while hooks_enabled is set; the interpreter never calls it,
// so invincibility and sprite interpolation act only on translated code.
#pragma once

#include "core/m68k.h"

// Invincibility, switched by F5; 0 at start. Not part of a save state and
// not written to the settings file.
extern i32 invincible;
