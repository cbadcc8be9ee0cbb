// The calls the core makes out of itself, declared here once and defined
// above it, as an emulator's core declares the calls it makes to its host:
// the run loops' calls into the kernel and the end of a field, and the
// calls translated code makes. A program links one definition of each:
//   os9_syscall, os9_idle_step, on_event_pending  the kernel (os9/syscall.cpp,
//                                                  os9/scheduler.cpp)
//   end_field_main, end_field_nested              the end of a field
//                                                  (state/end_field.cpp)
//   title_hook                                    the title hook
//                                                  (state/title_hook.cpp)
// Programs that run the core without those rooms define their own: the bare
// machine of m68k_run (tools/m68k_run/bare_machine.cpp), the end-of-field
// placeholders (state/field_placeholder.cpp) and the core tests' doubles.
#pragma once

#include "base/types.h"

// TRAP #0 with the call code of the word after it: the kernel's answer is
// the 68000 address at which execution goes on (next_address, or another
// one when the call switches process or delivers a signal).
u32 os9_syscall(u32 code, u32 next_address);
// No process can run: the kernel advances the clock to the next event and
// wakes whom it concerns.
void os9_idle_step();
// The clock passed m68k.insn_deadline: the kernel runs the events that are
// due and sets the next deadline.
void on_event_pending();
// A video field has ended: the end-of-field work at run depth 1 (the state
// test, run-ahead, presentation, input, actions) and nested (presentation
// and input only).
void end_field_main();
void end_field_nested();

// The title hook, which translated code calls before six fixed game
// addresses while hooks_enabled is set; the interpreter never calls it.
void title_hook(u32 address);
// The hook addresses in cdi_grundholt.
constexpr u32 TITLE_HOOK_FLIP = 0x106516;            // flip_A: a game frame is finished
constexpr u32 TITLE_HOOK_SPRITES = 0x1096A6;         // display_sprites: sprite drawing begins
constexpr u32 TITLE_HOOK_SPRITE_DRAW_1 = 0x109948;   // display_sprites: a sprite draw through A1
constexpr u32 TITLE_HOOK_SPRITE_DRAW_2 = 0x109B40;   // display_sprites: another one
constexpr u32 TITLE_HOOK_SHADOW_DRAW = 0x10EF38;     // display_shadow: a shadow draw through A1
constexpr u32 TITLE_HOOK_STRENGTH = 0x10F0BE;        // set_current_strength: SUB.L D6,(A0,D0.w)
