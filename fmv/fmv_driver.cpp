// The MPEG video and audio drivers ("/mv", "/ma"): their set-status and
// get-status answers, the start and stop of a play, the info block the game
// reads the picture size from, and the event rule that turns channel events
// into signals.
#include <cstdlib>
#include <cstring>

#include "base/log_once.h"
#include "core/core.h"
#include "fmv/fmv_internal.h"
#include "fmv/mpa.h"
#include "fmv/mpv.h"
#include "os9/os9.h"
#include "os9/os9_drivers.h"

fmv_video_channel fmv_video;
fmv_audio_channel fmv_audio;
i32 fmv_mv_path = -1;

namespace {

// MV set-status codes.
constexpr u16 MV_ABORT = 0x100, MV_BACKGROUND = 0x101, MV_CLOSE = 0x103, MV_HIDE = 0x107, MV_NOP_10C = 0x10C,
              MV_PLAY = 0x10E, MV_POSITION = 0x10F, MV_STOP = 0x110, MV_NOP_111 = 0x111, MV_SHOW = 0x112,
              MV_EVENTS = 0x113, MV_SOURCE = 0x114;
// MA set-status codes.
constexpr u16 MA_ABORT = 0x11E, MA_CLOSE = 0x11F, MA_ATTEN = 0x120, MA_PLAY = 0x124, MA_STOP = 0x125,
              MA_EVENTS = 0x126;
// Get-status codes.
constexpr u16 MV_OPEN = 0x130, MV_INFO = 0x131, MA_OPEN = 0x138;

constexpr u32 DEFAULT_BACKGROUND = 0x101010;
constexpr u32 INFO_SIZE_OFFSET = 18;
constexpr i32 ATTEN_MUTED = 128;

// A game that polls an unknown code would fill the log: each code, all 16
// bits of it, is logged once per path kind (MV, MA) and direction (set,
// get) until the reset.
log_once unknown_codes[2][2];

i32 high_signed(u32 v) { return (i16)(v >> 16); }
i32 low_signed(u32 v) { return (i16)v; }

void start_channel(fmv_channel* ch) {
    ch->pcl_head = m68k.a[1];
    ch->status_addr = m68k.a[4];
    ch->playing = 1;
    ch->pid = (i32)os9_current_pid();
    ch->bits = bitbuf_create(FMV_BITBUF_CAPACITY);
    if (ch->status_addr) m68k_write16(ch->status_addr, 0);
}

void stop_channel(fmv_channel* ch) {
    ch->playing = 0;
    ch->pcl_head = 0;
    ch->input_ended = 0;
    ch->started = 0;
    bitbuf_destroy(ch->bits);
    ch->bits = nullptr;
}

// The channel's chain and empty buffer stay; the status word, the pid and
// the events are the play's, and the first-picture mark stays so that the
// event comes once for the play.
void replay_channel(fmv_channel* ch) {
    ch->playing = 1;
    ch->input_ended = 0;
    ch->started = 0;
    ch->bits->read_pos = 0;
    ch->bits->end_length = 0;
    ch->bits->ended = 0;
}

void video_play() {
    if (log_level >= 2)
        log_msg(2, "MV_Play pcl %06x status %06x d3 %x d5 %x d6 %x d7 %x", m68k.a[1], m68k.a[4], m68k.d[3],
                m68k.d[5], m68k.d[6], m68k.d[7]);
    fmv_video_stop();
    start_channel(&fmv_video.ch);
    fmv_video.first_picture_seen = 0;
}

void audio_play() {
    if (log_level >= 2)
        log_msg(2, "MA_Play pcl %06x status %06x d3 %x d6 %x d7 %x", m68k.a[1], m68k.a[4], m68k.d[3], m68k.d[6],
                m68k.d[7]);
    fmv_audio_stop();
    start_channel(&fmv_audio.ch);
    fmv_audio.sync_path = low_signed(m68k.d[6]);
}

// The picture size in the display's double-resolution units. A heap that
// cannot give the block answers E$MemFul and writes nothing.
int video_info() {
    fmv_video_channel& v = fmv_video;
    if (!v.info_block) {
        v.info_block = os9_mem_alloc(FMV_INFO_BLOCK_SIZE, nullptr);
        if (!v.info_block) {
            log_msg(1, "fmv: no 68000 memory for the info block");
            return (int)E_MEMFUL;
        }
    }
    u32 w = (u32)v.picture_width, h = (u32)v.picture_height;
    if (!w) w = v.decoder ? (u32)mpv_get_width(v.decoder) : 0;
    if (!h) h = v.decoder ? (u32)mpv_get_height(v.decoder) : 0;
    const u32 sizes = (w << 17) | ((h * 2) & 0xFFFF);
    for (u32 i = 0; i < 4; i++) m68k_write8(v.info_block + INFO_SIZE_OFFSET + i, sizes >> (24 - 8 * i));
    m68k.a[0] = v.info_block;
    return 0;
}

int video_setstat(u16 code) {
    fmv_video_channel& v = fmv_video;
    switch (code) {
    case MV_ABORT:
        if (log_level >= 2) log_msg(2, "MV_Abort");
        fmv_video_stop();
        break;
    case MV_BACKGROUND:
        v.background = m68k.d[3] & 0xFFFFFF;
        v.plane_dirty = 1;
        break;
    case MV_CLOSE:
        fmv_video_stop();
        v.ch.open = 0;
        break;
    case MV_HIDE:
        v.shown = 0;
        v.plane_dirty = 1;
        break;
    case MV_NOP_10C:
    case MV_NOP_111: break;
    case MV_PLAY: video_play(); break;
    case MV_POSITION:
        v.dest_x = high_signed(m68k.d[3]);
        v.dest_y = low_signed(m68k.d[3]);
        v.plane_dirty = 1;
        break;
    case MV_STOP: fmv_video_stop(); break;
    case MV_SHOW:
        v.shown = 1;
        v.plane_dirty = 1;
        break;
    case MV_EVENTS: v.ch.event_mask = m68k.d[3] & 0xFFFF; break;
    case MV_SOURCE:
        v.src_x = high_signed(m68k.d[3]);
        v.src_y = low_signed(m68k.d[3]);
        v.src_width = high_signed(m68k.d[4]);
        v.src_rows = low_signed(m68k.d[4]);
        v.plane_dirty = 1;
        break;
    default:
        if (log_once_first(&unknown_codes[0][0], code))
            log_msg(1, "fmv: unknown %s setstat %x (d2 %x d3 %x)", "MV", code, m68k.d[2], m68k.d[3]);
        break;
    }
    return 0;
}

int audio_setstat_code(u16 code) {
    fmv_audio_channel& a = fmv_audio;
    switch (code) {
    case MA_ABORT:
        if (log_level >= 2) log_msg(2, "MA_Abort");
        fmv_audio_stop();
        break;
    case MA_CLOSE:
        fmv_audio_stop();
        a.ch.open = 0;
        break;
    case MA_ATTEN:
        a.atten_ll = (i32)(m68k.d[3] >> 24);
        a.atten_lr = (i32)((m68k.d[3] >> 16) & 0xFF);
        a.atten_rr = (i32)((m68k.d[3] >> 8) & 0xFF);
        a.atten_rl = (i32)(m68k.d[3] & 0xFF);
        break;
    case MA_PLAY: audio_play(); break;
    case MA_STOP: fmv_audio_stop(); break;
    case MA_EVENTS: a.ch.event_mask = m68k.d[3] & 0xFFFF; break;
    default:
        if (log_once_first(&unknown_codes[1][0], code))
            log_msg(1, "fmv: unknown %s setstat %x (d2 %x d3 %x)", "MA", code, m68k.d[2], m68k.d[3]);
        break;
    }
    return 0;
}

}  // namespace

namespace {

// The channel's decoder and what it has made that its next data would not
// follow: the sound ring and the resampler's phase for the audio.
void drop_video_decoder() {
    mpv_destroy(fmv_video.decoder);
    fmv_video.decoder = nullptr;
}

void drop_audio_decoder() {
    mpa_destroy(fmv_audio.decoder);
    fmv_audio.decoder = nullptr;
    fmv_audio.ring_read = fmv_audio.ring_write = 0;
    fmv_audio.resample_phase = 0;
}

}  // namespace

void fmv_video_stop() {
    stop_channel(&fmv_video.ch);
    drop_video_decoder();
    fmv_video.plane_dirty = 1;
}

void fmv_audio_stop() {
    stop_channel(&fmv_audio.ch);
    drop_audio_decoder();
}

void fmv_video_replay() {
    replay_channel(&fmv_video.ch);
    drop_video_decoder();
}

void fmv_audio_replay() {
    replay_channel(&fmv_audio.ch);
    drop_audio_decoder();
}

void fmv_reset() {
    fmv_video_stop();
    fmv_audio_stop();
    free(fmv_video.picture);
    free(fmv_video.plane);
    memset(&fmv_video, 0, sizeof fmv_video);
    memset(&fmv_audio, 0, sizeof fmv_audio);
    fmv_mv_path = -1;
    for (auto& path_kind : unknown_codes)
        for (log_once& r : path_kind) log_once_reset(&r);
}

void fmv_note_open_path(int is_ma, int path) {
    if (!is_ma) fmv_mv_path = path;
}

int fmv_setstat(int is_ma, u16 code) { return is_ma ? audio_setstat_code(code) : video_setstat(code); }

int fmv_getstat(int is_ma, u16 code) {
    if (!is_ma && code == MV_OPEN) {
        fmv_video.ch.open = 1;
        fmv_video.shown = 0;
        fmv_video.background = DEFAULT_BACKGROUND;
        fmv_video.plane_dirty = 1;
        m68k.d[0] = 1;
        return 0;
    }
    if (!is_ma && code == MV_INFO) return video_info();
    if (is_ma && code == MA_OPEN) {
        fmv_audio.ch.open = 1;
        fmv_audio.atten_ll = fmv_audio.atten_rr = 0;
        fmv_audio.atten_lr = fmv_audio.atten_rl = ATTEN_MUTED;
        m68k.d[0] = 1;
        return 0;
    }
    if (log_once_first(&unknown_codes[is_ma ? 1 : 0][1], code))
        log_msg(1, "fmv: unknown %s getstat %x (d2 %x)", is_ma ? "MA" : "MV", code, m68k.d[2]);
    return (int)E_UNKSVC;
}

void fmv_signal_event(const fmv_channel* ch, u32 event) {
    const u32 m = ch->event_mask;
    if (!(event & m) || !(m & FMV_SIGNAL_BASE_MASK)) return;
    const u32 signal = (m & FMV_SIGNAL_BASE_MASK) | event;
    if (log_level >= 2) log_msg(2, "fmv: event %04x", signal);
    os9_queue_signal((u32)ch->pid, signal);
}
