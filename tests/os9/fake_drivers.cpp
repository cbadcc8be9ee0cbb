// Recording doubles of the drivers (see fake_drivers.h).
#include "tests/os9/fake_drivers.h"

#include <cstdarg>
#include <cstdio>

#include "core/core.h"
#include "os9/os9_drivers.h"

// The one state all doubles share: a test sets its answers before a kernel call, then reads the
// recorded calls after it.
fake_driver_state fake;

namespace {

// The format attribute lets the compiler check each record call's arguments against its printf
// format.
void record(const char* format, ...) __attribute__((format(printf, 1, 2)));
void record(const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    // vsnprintf cuts a text longer than 255 characters, so such a call is recorded only up to
    // there.
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    fake.calls.push_back(text);
}

}  // namespace

// A fresh default state: no calls, every answer 0 and sound_end at INT64_MAX, so no sound end is
// due.
void fake_drivers_reset() { fake = fake_driver_state{}; }

int fake_calls(const std::string& prefix) {
    int n = 0;
    // An empty prefix counts every call, and "cdfm_" counts every cdfm double that records.
    for (const auto& c : fake.calls)
        if (c.compare(0, prefix.size(), prefix) == 0) n++;
    return n;
}

int cdfm_open(const char* name, int mode) {
    record("cdfm_open %s %x", name, mode);
    return fake.cdfm_open_result;
}
void cdfm_close(int path) { record("cdfm_close %d", path); }
// The position and size getters record nothing and only answer what the test or cdfm_set_pos set.
u32 cdfm_get_pos(int) { return fake.cd_pos; }
int cdfm_set_pos(int path, u32 position) {
    record("cdfm_set_pos %d %x", path, position);
    // Kept so that a later cdfm_get_pos answers the position just set.
    fake.cd_pos = position;
    return 0;
}
u32 cdfm_get_size(int) { return fake.cd_size; }
int cdfm_read(int path, u32 address, u32 count, u32* done) {
    record("cdfm_read %d %06x %x", path, address, count);
    *done = fake.cdfm_read_done;
    return fake.cdfm_read_result;
}
int cdfm_getstat(u16 code) {
    record("cdfm_getstat %x", code);
    return fake.status_result;
}
int cdfm_setstat(int path, u16 code) {
    record("cdfm_setstat %d %x", path, code);
    return fake.status_result;
}
// The clock is recorded so that tests can check when each sector tick came.
void cdfm_sector_tick() { record("sector %lld", (long long)m68k.insn_count); }

int audio_getstat(u16 code) {
    record("audio_getstat %x", code);
    return fake.status_result;
}
int audio_setstat(u16 code) {
    record("audio_setstat %x", code);
    return fake.status_result;
}
// Records nothing; the answer says when the next sound end is due.
i64 audio_next_event() { return fake.sound_end; }
void audio_check_end() {
    record("sound_end %lld", (long long)m68k.insn_count);
    // Once an end has fired, none is due again until a test sets sound_end anew.
    fake.sound_end = INT64_MAX;
}
void audio_field_tick() { record("audio_field %lld", (long long)m68k.insn_count); }

int ucm_getstat(u16 code) {
    record("ucm_getstat %x", code);
    return fake.status_result;
}
int ucm_setstat(u16 code) {
    record("ucm_setstat %x", code);
    return fake.status_result;
}
int ptr_getstat(u16 code) {
    record("ptr_getstat %x", code);
    return fake.status_result;
}
int ptr_setstat(u16 code) {
    record("ptr_setstat %x", code);
    return fake.status_result;
}
void video_field() {
    record("field %lld", (long long)m68k.insn_count);
    // Besides recording, this marks a frame as ready, as each field does.
    frame_ready = 1;
}

void fmv_note_open_path(int is_ma, int path) { record("fmv_note_open_path %d %d", is_ma, path); }
int fmv_getstat(int is_ma, u16 code) {
    record("fmv_getstat %d %x", is_ma, code);
    return fake.status_result;
}
int fmv_setstat(int is_ma, u16 code) {
    record("fmv_setstat %d %x", is_ma, code);
    return fake.status_result;
}
