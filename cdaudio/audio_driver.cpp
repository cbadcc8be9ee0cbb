// The audio driver: sound maps in 68000 memory (create, play, queue, stop,
// release), the position block and the output attenuation. A map is
// decoded whole when it starts, into 44,100 Hz stereo frames of the
// playing voice; its end is an event on the emulated clock, at which the
// queued map follows on the very next output frame.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/log_once.h"
#include "cdaudio/cdaudio.h"
#include "core/core.h"
#include "os9/os9.h"
#include "os9/os9_drivers.h"

// One slot per map id, indexed by the id itself; slot 0 is never filled because the search in
// sm_create and map_exists both start at 1.
sound_map_slot sound_map_table[SOUND_MAP_COUNT];
// The playing voice and the one queued behind it; an idle voice keeps its id, status and pid until
// another start overwrites them.
sm_voice cur_voice, next_voice;
// Shared decoder history: a fresh start zeroes it, while a queued map continues from the values
// the previous map left.
i32 sm_history[4];
// Same order as sc_set_atten stores them: left to left, left to right, right to right, right to
// left, so each side starts unattenuated into its own channel and fully into the other.
i32 sc_atten[4] = {0, 255, 0, 255};

namespace {

// The audio driver's own answers (OS-9 for CD-i): a map id that names no
// map, no free map id, and a position asked while nothing plays.
constexpr int E_BAD_SOUND_MAP = 188;
constexpr int E_NO_SOUND_MAP = 189;
constexpr int E_NOT_PLAYING = 190;

constexpr u16 SS_STOP = 0x31;
constexpr u16 SS_SOUND_MAP = 0x3B;
constexpr u16 SS_SOUND_DATA = 0x3C;
constexpr u16 SS_ATTEN = 0x3D;

constexpr u32 HEADER_SIZE = 48;
// Byte offsets in the 48-byte header that sm_create writes and sm_decode reads back, so a game
// that rewrites the header changes what is decoded.
constexpr u32 HEADER_ID = 0, HEADER_DATA = 10, HEADER_DATA_SIZE = 14, HEADER_GROUPS = 26, HEADER_CODING = 30;
constexpr u32 GROUP_SIZE = 128;
// Most samples one group can yield per channel; sm_decode sizes its buffers from it.
constexpr int GROUP_SAMPLES_MAX = 224;

// A game that polls an unknown code would fill the log: each kind of line
// is written once per value it names (the function, or the code and the
// function).
log_once reported[4];
enum { REPORT_SETSTAT, REPORT_GETSTAT, REPORT_SM, REPORT_SD };
// Answers true only the first time a key is seen for that kind, so each log line appears once.
bool first_report(int kind, u32 key) { return log_once_first(&reported[kind], key); }

// Decode buffers, grown to the largest map decoded so far.
std::vector<i16> decode_left, decode_right;

// Rejects id 0, ids past the table and freed slots alike.
bool map_exists(u32 id) { return id >= 1 && id < SOUND_MAP_COUNT && sound_map_table[id].in_use; }

// Frees the decoded sound and zeroes every field, including active and pcm_generation.
void voice_empty(sm_voice* v) {
    free(v->pcm);
    *v = {};
}

}  // namespace

// Converts the instruction clock to output frames with truncation: at 4,000,000 instructions a
// second, 4,000,000 instructions give frame 44,100.
i64 audio_now() { return m68k.insn_count * 44100 / OS9_INSNS_PER_SECOND; }

u32 sound_map_data_size(u32 groups) {
    // os9_mem_alloc gives a 16-byte granule for an empty request, and
    // os9_mem_free of size 0 frees nothing: an empty map frees its granule.
    return groups ? groups * GROUP_SIZE : 16;
}

// Clears the table without freeing the maps' heap blocks, then both voices and the history,
// restoring the start attenuation.
void audio_reset() {
    memset(sound_map_table, 0, sizeof sound_map_table);
    voice_empty(&cur_voice);
    voice_empty(&next_voice);
    memset(sm_history, 0, sizeof sm_history);
    sc_atten[0] = 0;
    sc_atten[1] = 255;
    sc_atten[2] = 0;
    sc_atten[3] = 255;
    audio_mixer_reset();
}

// Status 0 means the game gave no block: nothing is written or signalled.
void sm_complete(u32 status, i32 pid) {
    if (status == 0) return;
    m68k_write16(status, m68k_read16(status) | 1);
    const u16 signal = m68k_read16(status + 2);
    if (signal) os9_queue_signal((u32)pid, signal);
}

void sm_stop() {
    // Renders up to the present first, so frames already due still contain the sound being
    // stopped.
    audio_render(audio_now());
    if (next_voice.active) {
        const u32 status = next_voice.status;
        const i32 pid = next_voice.pid;
        // The queued voice is cleared before its block completes; the playing one only loses
        // active, keeping its id.
        next_voice.active = 0;
        next_voice.id = 0;
        next_voice.status = 0;
        next_voice.pid = 0;
        sm_complete(status, pid);
    }
    if (cur_voice.active) {
        cur_voice.active = 0;
        sm_complete(cur_voice.status, cur_voice.pid);
    }
}

void sm_decode(sm_voice* voice, i32 id, int cont) {
    if (!cont) memset(sm_history, 0, sizeof sm_history);
    const u32 header = sound_map_table[id].header;
    const u32 groups = m68k_read16(header + HEADER_GROUPS);
    const u32 data = m68k_read32(header + HEADER_DATA);
    const u8 coding = m68k_read8(header + HEADER_CODING);

    // Eight spare entries past the largest decode; both buffers only ever grow.
    const size_t room = (size_t)groups * GROUP_SAMPLES_MAX + 8;
    if (decode_left.size() < room) {
        decode_left.resize(room);
        decode_right.resize(room);
    }
    const adpcm_group_fn decode = adpcm_group_decoder(coding);
    u8 group[GROUP_SIZE];
    i64 n = 0;
    u32 ck = 0;
    for (u32 g = 0; g < groups; g++) {
        for (u32 k = 0; k < GROUP_SIZE; k++) group[k] = m68k_read8(data + g * GROUP_SIZE + k);
        // A running checksum of the raw bytes, used only in the log line below.
        for (u32 k = 0; k < GROUP_SIZE; k++) ck = ck * 31 + group[k];
        n += decode(group, sm_history, &decode_left[(size_t)n], &decode_right[(size_t)n]);
    }

    // Bits 2-3 of the coding byte choose the rate: value 1 means 18,900 Hz, any other 37,800 Hz.
    const int rate = ((coding >> 2) & 3) == 1 ? 18900 : 37800;
    // Truncated: one 4-bit mono group of 224 samples at 18,900 Hz gives 224 × 44,100 / 18,900 =
    // 522.67, so 522 frames.
    const i64 frames = (i64)((double)n * 44100.0 / rate);
    free(voice->pcm);
    voice->pcm = static_cast<stereo_frame*>(malloc((size_t)(frames + 1) * sizeof(stereo_frame)));
    if (!voice->pcm) fatal_error("out of memory for a sound map of %lld frames", (long long)frames);
    const i16* x[2] = {decode_left.data(), decode_right.data()};
    for (i64 i = 0; i < frames; i++) {
        const double p = (double)i * rate / 44100.0;
        const i64 j = (i64)p;
        // At the last sample there is no next one, so it interpolates against itself.
        const i64 k = j + 1 < n ? j + 1 : j;
        const double frac = p - (double)j;
        i16 out[2];
        // Linear interpolation: at 18,900 Hz frame 1 lies at p = 0.4286, between samples 0 and 1.
        for (int c = 0; c < 2; c++) out[c] = (i16)((x[c][k] - x[c][j]) * frac + x[c][j]);
        voice->pcm[i] = {out[0], out[1]};
    }
    // One extra silent frame follows the sound, so even an empty map (n = 0, frames = 0) gets a
    // buffer.
    voice->pcm[frames] = {0, 0};
    voice->count = (i32)frames;
    voice->pcm_generation = buffer_generation_next();
    if (log_level >= 2)
        log_msg(2, "sm_decode id %d cyc %lld rendered %lld ck %08x cont %d", (int)id, (long long)m68k.insn_count,
                (long long)audio_rendered, (unsigned)ck, cont);
}

i64 audio_next_event() {
    if (!cur_voice.active) return INT64_MAX;
    // Turns the end frame back into an instruction count, rounded up so audio_now has reached it.
    // End frame 1 gives (4,000,000 + 44,099) / 44,100 = 91, and audio_now(91) = 1; 90 would still
    // read 0.
    return ((cur_voice.start + cur_voice.count) * OS9_INSNS_PER_SECOND + 44099) / 44100;
}

void audio_check_end() {
    // Loops because the queued sound may itself already have ended, for instance an empty one of 0
    // frames.
    while (cur_voice.active) {
        const i64 end = cur_voice.start + cur_voice.count;
        if (audio_now() < end) return;
        // Mixes the old sound up to its own end before the voice switches.
        audio_render(end);
        const u32 status = cur_voice.status;
        const i32 pid = cur_voice.pid;
        cur_voice.active = 0;
        if (next_voice.active) {
            cur_voice.status = next_voice.status;
            cur_voice.pid = next_voice.pid;
            cur_voice.id = next_voice.id;
            next_voice.active = 0;
            next_voice.id = 0;
            next_voice.status = 0;
            next_voice.pid = 0;
            // cont 1 carries the decoder history across the join.
            sm_decode(&cur_voice, cur_voice.id, 1);
            // However late this check runs, the queued sound follows on the
            // output frame after the last one of the sound before.
            cur_voice.start = end;
            cur_voice.active = 1;
            if (log_level >= 2) log_msg(2, "SM switch to %d at %lld", (int)cur_voice.id, (long long)end);
        }
        // The finished sound's block completes after the switch, with the status and pid saved
        // before it.
        sm_complete(status, pid);
    }
}

namespace {

int sm_create() {
    // Takes the lowest free id from 1 upward.
    u32 id = 1;
    while (id < SOUND_MAP_COUNT && sound_map_table[id].in_use) id++;
    if (id == SOUND_MAP_COUNT) return E_NO_SOUND_MAP;
    const u32 coding = m68k.d[3] & 0xFF;
    const u32 groups = m68k.d[4] & 0xFFFF;
    const u32 header = os9_mem_alloc(HEADER_SIZE, nullptr);
    // Data is allocated only if the header was obtained; an empty map still gets the 16-byte
    // granule.
    const u32 data = header ? os9_mem_alloc(sound_map_data_size(groups), nullptr) : 0;
    if (!header || !data) {
        os9_mem_free(header, HEADER_SIZE);
        log_msg(1, "SM_Creat: no 68000 memory for %u groups", (unsigned)groups);
        return (int)E_MEMFUL;
    }
    sound_map_table[id] = {1, coding, groups, header, data};
    m68k_write16(header + HEADER_ID, id);
    m68k_write32(header + HEADER_DATA, data);
    // The size field records groups × 128, so it reads 0 for an empty map.
    m68k_write32(header + HEADER_DATA_SIZE, groups * GROUP_SIZE);
    m68k_write16(header + HEADER_GROUPS, groups);
    m68k_write8(header + HEADER_CODING, coding);
    // The caller gets the data address in A0 and the id in D0.
    m68k.a[0] = data;
    m68k.d[0] = id;
    if (log_level >= 2)
        log_msg(2, "SM_Creat coding %02x groups %d -> %d @%06x", (unsigned)coding, (int)groups, (int)id,
                (unsigned)data);
    return 0;
}

int sm_out() {
    const u32 id = m68k.d[3] & 0xFFFF;
    if (!map_exists(id)) return E_BAD_SOUND_MAP;
    const u32 status = m68k.a[0];
    // The status word is cleared now; sm_complete sets its bit 0 when the sound ends or is
    // stopped.
    if (status) m68k_write16(status, 0);
    if (cur_voice.active) {
        // A second queue request completes the one it replaces.
        if (next_voice.active) sm_complete(next_voice.status, next_voice.pid);
        next_voice.active = 1;
        next_voice.id = (i32)id;
        next_voice.status = status;
        next_voice.pid = (i32)os9_current_pid();
        if (log_level >= 2) log_msg(2, "SM_Out %d queued", (int)id);
        return 0;
    }
    const i64 now = audio_now();
    audio_render(now);
    cur_voice.id = (i32)id;
    cur_voice.status = status;
    cur_voice.pid = (i32)os9_current_pid();
    // cont 0: a sound started from silence decodes with a zeroed history.
    sm_decode(&cur_voice, (i32)id, 0);
    cur_voice.active = 1;
    cur_voice.start = now;
    if (log_level >= 2) log_msg(2, "SM_Out %d start (%d samples)", (int)id, (int)cur_voice.count);
    const i64 end = audio_next_event();
    // Pulls the CPU's deadline in so audio_check_end can run at the sound's end.
    if (end < m68k.insn_deadline) m68k.insn_deadline = end;
    return 0;
}

void sm_release() {
    const u32 id = m68k.d[3] & 0xFFFF;
    // An unknown id is ignored without an error code.
    if (!map_exists(id)) return;
    // sm_stop stops both voices even when only one holds this map.
    if ((cur_voice.active && cur_voice.id == (i32)id) || (next_voice.active && next_voice.id == (i32)id)) sm_stop();
    sound_map_slot& map = sound_map_table[id];
    os9_mem_free(map.data, sound_map_data_size(map.groups));
    os9_mem_free(map.header, HEADER_SIZE);
    map = {};
}

void sc_set_atten() {
    // Frames up to now are mixed with the old attenuation.
    audio_render(audio_now());
    const u32 d3 = m68k.d[3];
    sc_atten[1] = (i32)((d3 >> 24) & 0xFF);  // left to right
    sc_atten[0] = (i32)((d3 >> 16) & 0xFF);  // left to left
    sc_atten[3] = (i32)((d3 >> 8) & 0xFF);   // right to left
    sc_atten[2] = (i32)(d3 & 0xFF);          // right to right
    if (log_level >= 2) log_msg(2, "SC_Atten %08x", (unsigned)d3);
}

// The position block at A0: time played and total length in 1/75 s, then 0.
int sm_position() {
    const u32 block = m68k.a[0];
    i64 played = 0, total = 0;
    if (cur_voice.active) {
        // In 1/75 s: 44,100 frames played gives 75.
        played = (audio_now() - cur_voice.start) * 75 / 44100;
        total = (i64)cur_voice.count * 75 / 44100;
    }
    m68k_write16(block, (u32)played);
    m68k_write16(block + 2, (u32)total);
    m68k_write16(block + 4, 0);
    return cur_voice.active ? 0 : E_NOT_PLAYING;
}

}  // namespace

int audio_setstat(u16 code) {
    const u16 fn = (u16)m68k.d[2];
    if (code == SS_STOP) {
        sm_stop();
        return 0;
    }
    // Codes 0x33 to 0x39 are accepted and do nothing.
    if (code >= 0x33 && code <= 0x39) return 0;
    if (code == SS_SOUND_MAP) {
        switch (fn) {
        case 0: return sm_create();
        case 1: return sm_out();
        case 2: sm_stop(); return 0;
        case 3: sm_release(); return 0;
        default:
            if (first_report(REPORT_SM, fn)) log_msg(1, "SM function %x not implemented", (unsigned)fn);
            return 0;
        }
    }
    if (code == SS_SOUND_DATA) {
        if (first_report(REPORT_SD, fn)) log_msg(1, "SD function %x not implemented", (unsigned)fn);
        return 0;
    }
    if (code == SS_ATTEN) {
        sc_set_atten();
        return 0;
    }
    // Logged once per pair of code and function, then E_UNKSVC.
    if (first_report(REPORT_SETSTAT, log_once_pair(code, fn)))
        log_msg(1, "audio setstat %x fn %x", (unsigned)code, (unsigned)fn);
    return (int)E_UNKSVC;
}

int audio_getstat(u16 code) {
    const u16 fn = (u16)m68k.d[2];
    if (code == SS_SOUND_MAP && fn == 0) {
        const u32 id = m68k.d[3] & 0xFFFF;
        if (!map_exists(id)) return E_BAD_SOUND_MAP;
        // Function 0 returns the map's header address in A0.
        m68k.a[0] = sound_map_table[id].header;
        return 0;
    }
    if (code == SS_SOUND_MAP && fn == 1) return sm_position();
    if (first_report(REPORT_GETSTAT, log_once_pair(code, fn)))
        log_msg(1, "audio getstat %x fn %x", (unsigned)code, (unsigned)fn);
    return (int)E_UNKSVC;
}
