// CD playback and audio: the CD file manager's paths and its one real-time
// play, CD-i ADPCM with the CD-audio ring, the audio driver's sound maps
// and voices, the mixer, and their save-state chunks. The driver entry
// points the kernel calls are in os9/os9_drivers.h.
#pragma once

#include "core/m68k.h"
#include "os9/os9_drivers.h"

struct state_stream;
struct disc_file;

// ---- the CD file manager ----
// CDFM_PATH_COUNT: os9/os9_drivers.h, with the calls that open and close them.
struct cdfm_path {
    i32 in_use;
    const disc_file* file;  // an entry of the disc's file table; not owned
    u32 pos;                // byte position in the file's user data
};
extern cdfm_path cdfm_paths[CDFM_PATH_COUNT];

// The one real-time play; saved raw in this order.
struct cdfm_play_state {
    i32 playing;     // a play is in progress
    i32 path;        // the CD file manager path played from
    u32 pcb;         // 68000 address of the game's play control block
    u32 sector;      // next sector, from the file's first
    u32 end_sector;  // sectors of the file
    i32 pid;         // every signal of the play goes to this process
};
static_assert(sizeof(cdfm_play_state) == 24);
extern cdfm_play_state cdfm_play;

// Clears every path and the play; once at start-up.
void cdfm_init();
// Sectors of the file, (size + 2,047) / 2,048 without wrapping; 0 for null
// (a path whose saved file is not on this disc reads as an empty file).
u32 cdfm_file_sectors(const disc_file* file);
// Reads raw sector index of the file (counted from its first sector); a
// sector number beyond 32 bits, or a null file, reads as zeros.
void cdfm_read_file_sector(const disc_file* file, u64 index, u8* raw);
// Copies count bytes into 68000 memory from address on (reduced to 24 bits),
// going on at address 0 at the end of memory instead of running past it.
void cdfm_copy_to_memory(u32 address, const u8* bytes, u32 count);
// Stores one sector of size bytes into the channel's PCL of the CIL (used
// by the sector step); an overrun finishes the play with error 244.
void cdfm_fill_pcl(u32 cil, u32 channel, const u8* raw, u32 size, u8 submode, u8 coding);
// Ends the play: PCB status, its signal, the MPEG side told (used by the
// sector step and the PCL fill). error is 0 or an OS-9 error code.
void cdfm_play_finished(u32 error);

// ---- CD-i ADPCM and the CD-audio ring ----
struct stereo_frame {
    i16 left, right;
};
static_assert(sizeof(stereo_frame) == 4);
constexpr i32 XA_RING_FRAMES = 176400;  // four seconds at 44,100 Hz
extern stereo_frame* xa_ring;           // allocated by audio_init
extern i32 xa_ring_size;
extern i32 xa_ring_read, xa_ring_write;  // empty when equal
extern i32 xa_history[4];                // decoder history of audio sectors
extern double xa_phase;                  // resampler position in the current sector's samples
extern i16 xa_last_left, xa_last_right;  // the last pair of the previous sector

// Decodes one 128-byte sound group with the coding byte and history into
// left and right (room for 224 each); answers the samples written to each.
int adpcm_decode_group(const u8* group, u8 coding, i32* history, i16* left, i16* right);
// The group decoder of adpcm_decode_group specialised for one coding, for
// callers that decode many groups of the same coding.
using adpcm_group_fn = int (*)(const u8* group, i32* history, i16* left, i16* right);
adpcm_group_fn adpcm_group_decoder(u8 coding);
// Decodes a raw 2,352-byte audio sector and appends it, resampled to
// 44,100 Hz, to the CD-audio ring. Output frames that find the ring full
// are dropped (the phase still advances); with no ring allocated every
// frame is dropped. A phase outside 0 <= xa_phase < 1 (only a damaged
// saved state gives one) starts again at 0.
void xa_play_sector(const u8* sector);

// ---- the audio driver ----
constexpr int SOUND_MAP_COUNT = 32;  // ids 1-31; 0 is never used
struct sound_map_slot {
    i32 in_use;
    u32 coding;
    u32 groups;
    u32 header;  // 68000 address of the 48-byte header
    u32 data;    // 68000 address of groups x 128 bytes
};
static_assert(sizeof(sound_map_slot) == 20);
extern sound_map_slot sound_map_table[SOUND_MAP_COUNT];

struct sm_voice {
    i32 active;
    i32 id;
    u32 status;         // 68000 address of the game's status block, 0 for none
    stereo_frame* pcm;  // the decoded sound, owned by the voice
    i32 count;          // frames in pcm
    i64 start;          // output frame index of the first frame
    i32 pid;            // the end signal goes to this process
    u64 pcm_generation; // of pcm's frames (buffer_generation_next), 0 for none
};
extern sm_voice cur_voice, next_voice;
extern i32 sm_history[4];
extern i32 sc_atten[4];  // dB: left to left, left to right, right to right, right to left
// The output frame index of the present: insn_count x 44,100 / 4,000,000.
i64 audio_now();
// Forgets every map, both voices (their sound freed), the history, the
// attenuation (back to 0, 255, 0, 255) and the mixer's position and buffer.
// The maps' 68000 memory is not returned (the heap is reset with it).
void audio_reset();
// Stops the queued and then the playing sound; both status blocks complete.
void sm_stop();
// Sets bit 0 of the status word at status and sends its signal word, when
// not 0, to pid; nothing for address 0.
void sm_complete(u32 status, i32 pid);
// Decodes map id (as its header in 68000 memory describes it) into the
// voice's frames; cont 0 starts the decoder history from zero.
void sm_decode(sm_voice* voice, i32 id, int cont);
// The bytes a map of groups sound groups takes for its data (16 for none:
// the granule the heap gives an empty request).
u32 sound_map_data_size(u32 groups);

// ---- the mixer ----
constexpr i32 MIX_BUFFER_FRAMES = 8192;
extern i64 audio_rendered;  // the next output frame to mix
extern stereo_frame mix_buffer[MIX_BUFFER_FRAMES];
extern i32 mix_count;
// Allocates the CD-audio ring and opens the sound output; once at start-up.
void audio_init();
// Mixes output frames from audio_rendered up to, not including, target.
void audio_render(i64 target);
// Mixer position and mix buffer back to 0 (audio_reset).
void audio_mixer_reset();
// Allocates the zeroed CD-audio ring of XA_RING_FRAMES when there is none.
void audio_ring_ensure();
// Frames waiting in the CD-audio ring (0 without a ring).
i32 audio_ring_fill();

// ---- save-state chunks ----
void cdfm_sync_state(state_stream* stream);   // "CDFM"
void audio_sync_state(state_stream* stream);  // "AUD "
void voice_sync_state(state_stream* stream, sm_voice* voice);
