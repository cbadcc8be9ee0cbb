// The title hook: invincibility at set_current_strength, and the five
// sprite addresses passed on to sprite interpolation.
#include "state/title_hook.h"

#include "core/core.h"
#include "smooth/smooth.h"

i32 invincible = 0;

void title_hook(u32 address) {
    if (address != TITLE_HOOK_STRENGTH) {
        smooth_hook(address);
        return;
    }
    // D7 holds set_current_strength's first argument (0: the player) and D6
    // the amount about to be subtracted from the strength; only damage to
    // the player is dropped, recoveries (D6 <= 0) and other targets pass.
    const i32 amount = (i32)m68k.d[6];
    if (!invincible || m68k.d[7] != 0 || amount <= 0) return;
    if (log_level >= 2) log_msg(2, "invincibility: blocked %d damage", amount);
    m68k.d[6] = 0;
}
