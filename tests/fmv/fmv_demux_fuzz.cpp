// libFuzzer target for the play-control-list intake and the program-stream
// demultiplexer. The input is cut into PCLs of up to 2,324 bytes; the
// first byte of each piece picks the chain (video, audio or neither),
// whether its byte count is the piece's or a larger one, whether it has a
// buffer, whether the CD play stops after it and whether a new one then
// starts (their play control block read from the piece's data), and the
// rest is the PCL's data in 68000 memory. After each PCL both channels'
// buffers are read out as a decoder would, and the PCL must be empty when
// a playing channel took it. No more bytes may be appended than the count
// names, and an input that goes on has no end mark.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/core.h"
#include "fmv/fmv_internal.h"

// The intake's records and the 68000 memory, without the rest of the
// machine; the log is tests/log_stand_in.cpp.
u8* m68k_memory;
u8 m68k_written_blocks[M68K_BLOCK_COUNT];
i32 log_level = 1;
fmv_video_channel fmv_video;
fmv_audio_channel fmv_audio;
i32 fmv_mv_path = -1;
// The channels play throughout, so none ever plays again.
void fmv_video_replay() { abort(); }
void fmv_audio_replay() { abort(); }

namespace {

constexpr u32 VIDEO_PCL = 0x10000, AUDIO_PCL = 0x10040, OTHER_PCL = 0x10080, BUF = 0xFFF000;
constexpr size_t PIECE = 2325;

void drain(fmv_channel& ch) {
    bit_buffer* b = ch.bits;
    while (bitbuf_has(b, 32)) bitbuf_read(b, 32);
    bitbuf_read(b, (u32)(8 * b->length - b->read_pos));
    bitbuf_discard_read_bytes(b);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!m68k_memory) m68k_memory = static_cast<u8*>(calloc(M68K_MEMORY_ALLOC, 1));
    fmv_channel* channels[2] = {&fmv_video.ch, &fmv_audio.ch};
    for (fmv_channel* ch : channels) {
        *ch = fmv_channel{};
        ch->playing = 1;
        ch->bits = bitbuf_create(4096);
    }
    fmv_video.ch.pcl_head = VIDEO_PCL;
    fmv_audio.ch.pcl_head = AUDIO_PCL;
    // Two rings of one list each; the third list is on no chain.
    m68k_write32(VIDEO_PCL + 6, VIDEO_PCL);
    m68k_write32(AUDIO_PCL + 6, AUDIO_PCL);
    m68k_write32(OTHER_PCL + 6, 0);
    for (size_t at = 0; at < size; at += PIECE) {
        const size_t n = size - at < PIECE ? size - at : PIECE;
        const u8 pick = data[at];
        const u32 pcl = (pick & 3) == 0 ? VIDEO_PCL : (pick & 3) == 1 ? AUDIO_PCL : OTHER_PCL;
        // The buffer runs past the top of memory, so the copy wraps.
        for (size_t i = 1; i < n; i++) m68k_write8((u32)(BUF + i - 1), data[at + i]);
        // A count beyond the data reads on into memory; the wildest one,
        // which the intake caps at 16 MiB, only for 0xF4 (the video chain,
        // with a buffer), as it takes most of a second: the selector that
        // takes the buffer away (bit 3) is clear there, so the cap is read.
        const bool wildest = pick == 0xF4;
        const u32 count = wildest ? 0xFFFFFFF0u : (pick & 4) ? (u32)(n - 1) + (pick >> 5) * 997u : (u32)(n - 1);
        m68k_write8(pcl, 1);
        m68k_write32(pcl + 10, (pick & 8) ? 0 : BUF);
        m68k_write32(pcl + 24, count);
        const u64 before = fmv_video.ch.bits->length + fmv_audio.ch.bits->length;
        fmv_take_pcl(pcl);
        const u64 after = fmv_video.ch.bits->length + fmv_audio.ch.bits->length;
        if (after - before > count) abort();
        if (pcl != OTHER_PCL && (m68k_read8(pcl) & 1 || m68k_read32(pcl + 24))) abort();
        if (pcl == OTHER_PCL && !(m68k_read8(pcl) & 1)) abort();
        // The stopped play's block is the piece's data, so the addresses
        // of its lists, and their entries where they land in it, are the
        // fuzzer's.
        if (pick & 16) fmv_cd_play_stopped(BUF);
        if (pick & 32) fmv_cd_play_started(BUF);
        for (fmv_channel* ch : channels) {
            if (ch->bits->end_length > ch->bits->length) abort();
            if (!ch->input_ended && ch->bits->end_length) abort();
            drain(*ch);
        }
    }
    for (fmv_channel* ch : channels) {
        bitbuf_destroy(ch->bits);
        ch->bits = nullptr;
    }
    return 0;
}
