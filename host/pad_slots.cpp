// Which game pad slots a poll asks: every slot with a pad on every poll,
// an empty slot once every PAD_RETRY_FIELDS polls.
#include "host/input.h"

int pad_slots_read(pad_slots* slots, pad_slot_reader read, pad_reading* pad) {
    const u32 poll = slots->polls++;
    for (int slot = 0; slot < PAD_SLOTS; slot++) {
        // Differences, not comparisons: the count may wrap in a long run.
        if ((i32)(poll - slots->next_ask[slot]) < 0) continue;
        pad_reading reading = {};
        if (read(slot, &reading) == 0) {
            // Due again at once: an old mark never ages into one that
            // lies ahead when the count wraps.
            slots->next_ask[slot] = poll;
            *pad = reading;
            return 0;
        }
        slots->next_ask[slot] = poll + PAD_RETRY_FIELDS;
    }
    return -1;
}
