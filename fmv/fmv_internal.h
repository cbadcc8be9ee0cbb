// The MPEG drivers' own records and the routines their files share: the
// video and audio channel records, the FMV sound ring, the play-control-list
// intake, the pumps of the field run and the conversions they use.
#pragma once

#include "core/m68k.h"
#include "fmv/bitbuf.h"
#include "fmv/fmv.h"

struct mpv_decoder;
struct mpa_decoder;
struct mpv_picture;
struct state_stream;

// What both channels share; the "FMV " chunk transfers the fields in this
// order.
struct fmv_channel {
    i32 open;         // opened by the open request and not closed since
    i32 playing;      // a play runs
    u32 pcl_head;     // first PCL of the play's chain
    u32 status_addr;  // the game's BE16 status word, 0 = none
    i32 pid;          // receives the events
    u32 event_mask;   // bits 11-15 the signal base, bits 1, 3, 4 the events
    i32 input_ended;  // no more input will come
    i32 started;      // output has started
    i64 start_clock;  // insn_count at the start
    bit_buffer* bits; // while a play exists
};

constexpr i32 FMV_PLANE_WIDTH = 768;
constexpr i32 FMV_PLANE_HEIGHT = 240;
constexpr i32 FMV_RING_FRAMES = 352800;        // eight seconds at 44,100 Hz
// The ring's frames in chunks whose writes are marked, so that a run-ahead
// snapshot copies only the chunks written since its copy matched the ring.
constexpr i32 FMV_RING_CHUNK_FRAMES = 1024;
constexpr i32 FMV_RING_CHUNKS = (FMV_RING_FRAMES + FMV_RING_CHUNK_FRAMES - 1) / FMV_RING_CHUNK_FRAMES;
constexpr i32 FMV_DECODE_LIMIT = FMV_RING_FRAMES - 4096;
constexpr i32 FMV_AUDIO_START_FRAMES = 8820;   // 0.2 s buffered
constexpr u64 FMV_VIDEO_START_BYTES = 0xB800;  // 47,104 unread bytes
constexpr u64 FMV_BITBUF_CAPACITY = 0x40000;
constexpr u32 FMV_PCL_MAX_BYTES = 16u << 20;   // a PCL's byte count is capped here
constexpr u32 FMV_INFO_BLOCK_SIZE = 64;

// Events and their values in the signal number.
constexpr u32 FMV_EVENT_FIRST_PICTURE = 0x02;
constexpr u32 FMV_EVENT_AUDIO_END = 0x08;
constexpr u32 FMV_EVENT_VIDEO_END = 0x10;
constexpr u32 FMV_SIGNAL_BASE_MASK = 0xF800;

// Everything the FMV plane is composed from: the window's words, the
// background and the picture (its size and the generation of its pixels).
struct fmv_plane_inputs {
    u64 picture_generation;  // 0: no picture, or pixels of unknown generation
    i32 shown, dest_x, dest_y, src_x, src_y, src_width, src_rows;
    i32 picture_width, picture_height;
    u32 background;
    bool operator==(const fmv_plane_inputs&) const = default;
};

struct fmv_video_channel {
    fmv_channel ch;
    mpv_decoder* decoder;  // from the first field of a play
    double picture_rate;
    u32 pictures;          // decoded since the start
    i32 first_picture_seen;
    i32 shown;             // the window is shown in the plane
    i32 dest_x;            // plane pixels
    i32 dest_y;            // half plane lines
    i32 src_x;             // half picture pixels
    i32 src_y;             // half picture lines
    i32 src_width;         // plane pixels; 0 = twice the picture width
    i32 src_rows;          // half lines; 0 = the picture height
    u32 background;        // 0x00RRGGBB
    u32 info_block;        // 68000 address, 0 before the first info request
    i32 picture_width;
    i32 picture_height;
    u32* picture;          // picture_width x picture_height, 0x00RRGGBB
    u64 picture_generation;  // of picture's pixels (buffer_generation_next)
    u32* plane;            // FMV_PLANE_WIDTH x FMV_PLANE_HEIGHT
    i32 plane_dirty;
    fmv_plane_inputs plane_inputs;  // what the plane was composed from
};

struct fmv_stereo {
    i16 left;
    i16 right;
};

struct fmv_audio_channel {
    fmv_channel ch;
    mpa_decoder* decoder;
    i32 sync_path;  // the MV path the sound waits for, negative for none
    i32 atten_ll;   // attenuations in dB, bit 7 mutes the route
    i32 atten_lr;
    i32 atten_rr;
    i32 atten_rl;
    fmv_stereo ring[FMV_RING_FRAMES];
    i32 ring_read;   // the oldest frame
    i32 ring_write;  // the next frame to write; equal to ring_read when empty
    // The chunks written since the run-ahead copy named ring_copy (its held
    // block's generation; 0: none) last equalled the whole ring.
    u8 ring_written[FMV_RING_CHUNKS];
    u64 ring_copy;
    double resample_phase;
    float last_left;
    float last_right;
};

extern fmv_video_channel fmv_video;
extern fmv_audio_channel fmv_audio;
extern i32 fmv_mv_path;  // the latest "/mv" path, -1 before one

// ---- drivers (fmv_driver.cpp) ----
// Ends a play: drops its bit buffer and decoder; the video keeps its
// picture and window, the audio its attenuations and empties its ring.
void fmv_video_stop();
void fmv_audio_stop();
// A channel that has ended without taking any data plays again as if its
// play had just started, on its chain and its empty bit buffer.
void fmv_video_replay();
void fmv_audio_replay();
// Both channels as at start: stopped, closed, picture and plane freed.
void fmv_reset();
// Sends the event as a signal to the channel's process when the mask
// selects it and names a signal base.
void fmv_signal_event(const fmv_channel* ch, u32 event);

// ---- intake (fmv_demux.cpp) ----
// 1 when pcl lies on the chain from head (at most 64 lists, a ring stops
// where it comes back to its head).
int pcl_chain_contains(u32 head, u32 pcl);
// Appends stream `stream_id`'s payload of the program-stream bytes to bits;
// 1 when an end code ended the parse. Never reads outside data[0..length).
int mpeg_demux_packets(const u8* data, u64 length, u8 stream_id, bit_buffer* bits);

// ---- field run (fmv_field.cpp, fmv_picture.cpp, fmv_ring.cpp) ----
void fmv_video_pump();
void fmv_audio_pump();
void fmv_frame_to_rgb(const mpv_picture* p);
// After a load: the plane is composed again unless it was composed from
// exactly the loaded picture and window (a run-ahead field that changed
// neither leaves it valid).
void fmv_plane_after_load();
void fmv_compose_plane();
void fmv_audio_push(float left, float right);
i32 fmv_ring_fill();
// Pushes one decoded frame of n interleaved pairs at the stream's rate,
// resampled to 44,100 Hz unless it is 44,100 or 0.
void fmv_audio_push_frame(const float* samples, u32 n, i32 rate);
// The gain of an attenuation byte: 0 with bit 7 set, else 10^(-v/20).
double fmv_atten_gain(i32 value);

// ---- "FMV " chunk (fmv_state.cpp) ----
void fmv_sync_channel(state_stream* s, fmv_channel* ch);
void fmv_sync_bitbuf(state_stream* s, bit_buffer** bits);
