// The title hook: the one place where translated game code reaches into the
// runtime. Translated code calls title_hook (core/m68k.h) before six fixed
// game addresses while hooks_enabled is set; the interpreter never calls it,
// so invincibility and sprite interpolation act only on translated code.
#pragma once

#include "core/m68k.h"

// The hook addresses in cdi_grundholt.
constexpr u32 TITLE_HOOK_FLIP = 0x106516;            // flip_A: a game frame is finished
constexpr u32 TITLE_HOOK_SPRITES = 0x1096A6;         // display_sprites: sprite drawing begins
constexpr u32 TITLE_HOOK_SPRITE_DRAW_1 = 0x109948;   // display_sprites: a sprite draw through A1
constexpr u32 TITLE_HOOK_SPRITE_DRAW_2 = 0x109B40;   // display_sprites: another one
constexpr u32 TITLE_HOOK_SHADOW_DRAW = 0x10EF38;     // display_shadow: a shadow draw through A1
constexpr u32 TITLE_HOOK_STRENGTH = 0x10F0BE;        // set_current_strength: SUB.L D6,(A0,D0.w)

// Invincibility, switched by F5; 0 at start. Not part of a save state and
// not written to the settings file.
extern i32 invincible;
