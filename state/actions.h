// The player's hotkey actions as the window and the scripted input request
// them; they are carried out at the end of the field.
#pragma once

// Code 2 save, 3 next slot, 4 load, 5 invincibility, 6 sprite
// interpolation, 7 run-ahead; other codes are ignored.
void request_action(int code);
