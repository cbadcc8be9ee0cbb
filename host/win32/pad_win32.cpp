// The game pad through XInput, loaded when first asked for: without any of
// its libraries, or with no pad connected, there is no pad. Empty slots are
// asked about once a second (host/pad_slots.cpp).
#include <windows.h>
#include <xinput.h>

#include "host/input.h"

namespace {

using xinput_get_state_fn = DWORD(WINAPI*)(DWORD, XINPUT_STATE*);

i32 xinput_tried;
xinput_get_state_fn xinput_get_state;
pad_slots xinput_slots;
// Newest first.
const char* const XINPUT_LIBRARIES[] = {"xinput1_4.dll", "xinput1_3.dll", "xinput9_1_0.dll"};

void xinput_load() {
    xinput_tried = 1;
    for (const char* name : XINPUT_LIBRARIES) {
        HMODULE lib = LoadLibraryA(name);
        if (!lib) continue;
        xinput_get_state = reinterpret_cast<xinput_get_state_fn>(
            reinterpret_cast<void*>(GetProcAddress(lib, "XInputGetState")));
        if (xinput_get_state) return;
    }
}

int xinput_read_slot(int slot, pad_reading* pad) {
    XINPUT_STATE state = {};
    if (xinput_get_state((DWORD)slot, &state) != ERROR_SUCCESS) return -1;
    pad->buttons = state.Gamepad.wButtons;
    pad->lx = state.Gamepad.sThumbLX;
    pad->ly = state.Gamepad.sThumbLY;
    return 0;
}

}  // namespace

int platform_pad_read(pad_reading* pad) {
    if (!xinput_tried) xinput_load();
    if (!xinput_get_state) return -1;
    return pad_slots_read(&xinput_slots, xinput_read_slot, pad);
}
