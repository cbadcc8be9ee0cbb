// The per-field FMV run: the video pump decodes the pictures due on the
// emulated clock at the stream's picture rate and raises the first-picture
// and end events; the audio pump decodes Layer II frames ahead into the
// sound ring, starts the sound with the video or once enough is buffered,
// and raises the end event once the ring has played out.
#include "core/core.h"
#include "fmv/fmv_internal.h"
#include "fmv/mpa.h"
#include "fmv/mpv.h"
#include "os9/os9.h"

namespace {

constexpr double FALLBACK_PICTURE_RATE = 25.0;
constexpr double CLOCK_RATE = (double)OS9_INSNS_PER_SECOND;
constexpr i64 FIELD_LENGTH = 66666;
constexpr i32 RATE_INDEX_NONE = 3;

u64 unread_bytes(const bit_buffer* b) { return b->length - b->read_pos / 8; }

void video_end() {
    fmv_video_channel& v = fmv_video;
    if (log_level >= 2) log_msg(2, "fmv: video ended after %ld pictures", (long)v.pictures);
    v.ch.playing = 0;
    fmv_signal_event(&v.ch, FMV_EVENT_VIDEO_END);
}

// Pictures due since the start: the first at once, then one per period.
u64 pictures_due(i64 now, i64 start, double rate) {
    const double elapsed = (double)(now - start) * rate / CLOCK_RATE;
    if (!(elapsed > 0)) return 1;
    if (elapsed >= 4e9) return 0xFFFFFFFFull;
    return 1 + (u64)elapsed;
}

// The stream's sampling rate, 0 while no frame header has been read.
i32 audio_rate(mpa_decoder* d) {
    if (!d->has_header) mpa_decode_header(d);
    const i32 index = d->has_header ? d->samplerate_index : RATE_INDEX_NONE;
    return index >= 0 && index < 4 ? mpa_sample_rates[index] : 0;
}

}  // namespace

void fmv_video_pump() {
    fmv_video_channel& v = fmv_video;
    if (!v.ch.playing || !v.ch.bits) return;
    if (!v.decoder) v.decoder = mpv_create(v.ch.bits, 0);
    if (!v.ch.started) {
        if (unread_bytes(v.ch.bits) < FMV_VIDEO_START_BYTES && !v.ch.input_ended) return;
        if (!mpv_has_header(v.decoder)) {
            if (!v.ch.input_ended) return;
            video_end();
            return;
        }
        v.picture_rate = mpv_get_framerate(v.decoder);
        if (!(v.picture_rate > 0)) v.picture_rate = FALLBACK_PICTURE_RATE;
        v.ch.start_clock = m68k.insn_count;
        v.ch.started = 1;
        v.pictures = 0;
        log_msg(1, "fmv: video %dx%d %.2f fps started at field %lld", mpv_get_width(v.decoder),
                mpv_get_height(v.decoder), v.picture_rate, (long long)(m68k.insn_count / FIELD_LENGTH));
    }
    const u64 due = pictures_due(m68k.insn_count, v.ch.start_clock, v.picture_rate);
    while (v.pictures < due) {
        const mpv_picture* p = mpv_decode(v.decoder);
        if (!p) {
            if (v.ch.input_ended && bitbuf_consumed(v.ch.bits)) video_end();
            return;
        }
        fmv_frame_to_rgb(p);
        v.pictures++;
        if (!v.first_picture_seen) {
            v.first_picture_seen = 1;
            fmv_signal_event(&v.ch, FMV_EVENT_FIRST_PICTURE);
        }
    }
}

void fmv_audio_pump() {
    fmv_audio_channel& a = fmv_audio;
    if (!a.ch.playing || !a.ch.bits) return;
    if (!a.decoder) a.decoder = mpa_create(a.ch.bits, 0);
    while (fmv_ring_fill() <= FMV_DECODE_LIMIT) {
        const mpa_frame* f = mpa_decode(a.decoder);
        if (!f) break;
        const u32 n = f->count <= (u32)MPA_FRAME_PAIRS ? f->count : (u32)MPA_FRAME_PAIRS;
        fmv_audio_push_frame(f->samples, n, audio_rate(a.decoder));
    }
    if (!a.ch.started) {
        const bool waits_for_video =
            a.sync_path >= 0 && a.sync_path == fmv_mv_path && fmv_video.ch.playing;
        bool start;
        if (waits_for_video)
            start = fmv_video.ch.started != 0;
        else
            start = fmv_ring_fill() >= FMV_AUDIO_START_FRAMES || a.ch.input_ended;
        if (start) {
            a.ch.start_clock = m68k.insn_count;
            a.ch.started = 1;
            if (log_level >= 2) log_msg(2, "fmv: audio started (%d samples buffered)", (int)fmv_ring_fill());
        } else if (!waits_for_video) {
            return;
        }
    }
    if (a.ch.input_ended && bitbuf_consumed(a.ch.bits) && fmv_ring_fill() == 0) {
        if (log_level >= 2) log_msg(2, "fmv: audio ended");
        a.ch.playing = 0;
        fmv_signal_event(&a.ch, FMV_EVENT_AUDIO_END);
    }
}

void fmv_tick() {
    fmv_video_pump();
    fmv_audio_pump();
}
