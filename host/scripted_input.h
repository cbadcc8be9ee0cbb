// The input that stands in for the player: the events of --script and the
// random input of --fuzz, which the input poll lays over the keyboard and
// game pad in that order (random first, then scripted).
#pragma once

#include "core/m68k.h"
#include "host/input.h"

// ---- scripted input (--script) ----

constexpr i32 SCRIPT_MAX_EVENTS = 256;
constexpr i32 SCRIPT_DEFAULT_DURATION = 6;  // fields, when an event names none

struct script_event {
    i32 start;     // the presented field number it begins at
    char key;      // '1' '2' buttons, 'L' 'R' 'U' 'D' movement, 'Q' 'N' 'W' 'I' 'M' 'A' actions
    i32 duration;  // in fields; 0 or less covers no field
};
extern script_event script_events[SCRIPT_MAX_EVENTS];
extern i32 script_count;  // events in use, 0..SCRIPT_MAX_EVENTS

// script_parse (const char* text), declared in host/host.h for the option
// reading, appends the events of one --script text: events separated by
// ',', each a start, an optional ':', a key character and optionally ':'
// with a duration. Events beyond the 256th are dropped without a message;
// a null or empty text adds nothing.

// Lays the events over *input for the presented field number field, in list
// order: while start <= field < start + duration, a movement key replaces
// dx or dy, a button key sets its button to 1; an action key calls
// request_action (state/actions.h) when field equals start. Other keys do
// nothing.
void script_input_apply(u64 field, host_input_state* input);
// Drops every event.
void script_reset();

// ---- random input (--fuzz) ----

extern u32 fuzz_state;      // 0 until the first poll seeds it from fuzz_seed
extern i32 fuzz_countdown;  // polls left for the held choice
extern i32 fuzz_dx, fuzz_dy, fuzz_button1, fuzz_button2;  // the held choice

// One poll's random input: when fuzz_seed (host/host.h) is not 0, steps the
// generator and replaces dx, dy, button1 and button2 of *input by the held
// choice; otherwise leaves *input and the generator alone. A choice lasts 2
// to 41 polls; the same seed gives the same sequence on every run.
void fuzz_input_apply(host_input_state* input);
// Back to the state at start: unseeded, nothing held.
void fuzz_reset();
