// Scripted input: the parser of --script texts and the events it lays over
// the pointer input of each presented field.
#include <cstdint>

#include "host/host.h"
#include "host/scripted_input.h"
#include "state/actions.h"

script_event script_events[SCRIPT_MAX_EVENTS];
i32 script_count = 0;

namespace {

constexpr i32 MOVE_STEP = 6;  // pixels per field, as an arrow key without Shift

// A number as the options read it; with no digits the value is 0 and *text stays.
i32 take_number(const char** text) {
    i32 value = 0;
    read_option_number(text, &value);
    return value;
}

int action_code(char key) {
    switch (key) {
        case 'Q': return 2;  // save
        case 'N': return 3;  // next slot
        case 'W': return 4;  // load
        case 'I': return 5;  // invincibility
        case 'M': return 6;  // sprite interpolation
        case 'A': return 7;  // run-ahead
        default: return 0;
    }
}

}  // namespace

void script_parse(const char* text) {
    if (!text || !*text) return;
    const char* p = text;
    while (script_count < SCRIPT_MAX_EVENTS) {
        script_event e;
        e.start = take_number(&p);
        if (*p == ':') p++;
        e.key = *p ? *p++ : '1';
        e.duration = SCRIPT_DEFAULT_DURATION;
        if (*p == ':') {
            p++;
            e.duration = take_number(&p);
        }
        script_events[script_count++] = e;
        if (p[0] != ',' || !p[1]) return;
        p++;
    }
}

void script_input_apply(u64 field, host_input_state* input) {
    // In 64 bits: start + duration may pass the i32 range.
    i64 n = field > (u64)INT64_MAX ? INT64_MAX : (i64)field;
    for (i32 i = 0; i < script_count; i++) {
        const script_event& e = script_events[i];
        if (n < e.start || n >= (i64)e.start + e.duration) continue;
        switch (e.key) {
            case '1': input->button1 = 1; break;
            case '2': input->button2 = 1; break;
            case 'L': input->dx = -MOVE_STEP; break;
            case 'R': input->dx = MOVE_STEP; break;
            case 'U': input->dy = -MOVE_STEP; break;
            case 'D': input->dy = MOVE_STEP; break;
            default:
                if (int code = action_code(e.key); code && n == e.start) request_action(code);
                break;
        }
    }
}

void script_reset() {
    for (script_event& e : script_events) e = {};
    script_count = 0;
}
