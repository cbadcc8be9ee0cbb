// The play-control-list intake: a PCL that real-time CD play has filled
// and that lies on a playing MPEG channel's chain is copied out of 68000
// memory, parsed as an MPEG-1 program stream, its channel's elementary
// stream appended to the channel's bit buffer, and the PCL emptied for the
// CD player's next pass. Also the end of a channel's input: an end code in
// the stream, or the stop of the CD play that feeds it; and the end taken
// back when a new CD play feeds the channel again.
#include <cstdlib>
#include <vector>

#include "core/core.h"
#include "fmv/fmv_internal.h"

namespace {

// PCL fields (big-endian).
constexpr u32 PCL_CTRL = 0, PCL_NXT = 6, PCL_BUF = 10, PCL_CNT = 24;
constexpr u8 PCL_FULL = 0x01;
constexpr int CHAIN_LIMIT = 64;

// The play control block's channel masks, and its channel index lists:
// the BE32 address of each list, its number of entries, and whether it is
// the audio list, whose channels the audio mask may send to the ADPCM
// player instead (video, audio, data).
constexpr u32 PCB_CHAN = 8, PCB_ACHAN = 12;
constexpr struct {
    u32 field;
    u32 entries;
    bool audio;
} PCB_LISTS[] = {{14, 32, false}, {18, 16, true}, {22, 32, false}};

constexpr u8 STREAM_VIDEO = 0xE0, STREAM_AUDIO = 0xC0;
constexpr u8 CODE_END = 0xB9, CODE_PACK = 0xBA;
constexpr u64 PACK_FIRST_FORM = 12;    // MPEG-1 pack header
constexpr u64 PACK_SECOND_FORM = 14;   // MPEG-2 pack header, plus its stuffing length
constexpr u64 PACKET_HEADER = 6;       // start code and length


// The channel's input is complete at the bytes it holds now.
void mark_end(fmv_channel* ch) {
    ch->input_ended = 1;
    if (ch->bits) ch->bits->end_length = ch->bits->length;
}

// Whether a playing channel has taken bytes of its stream since its play
// started. Its buffer holds them until they are read, and only the video
// decoder drops read bytes outside a write, once the video has started,
// which it does only on data. So the answer follows from what a save state
// holds, and a loaded state answers as the machine that wrote it.
bool has_taken_data(const fmv_channel* ch, bool video) {
    return (ch->bits && ch->bits->length > 0) || (video && ch->started);
}

// The two channels in the order a stop and a start tell them.
constexpr struct {
    fmv_channel* ch;
    const char* kind;
} CHANNELS[] = {{&fmv_video.ch, "video"}, {&fmv_audio.ch, "audio"}};

// Whether the play of the PCB feeds the channel: an entry that its sectors
// can reach names a list on the channel's chain. A sector goes to the entry
// of its channel in the list of its kind, and only when the channel mask
// selects the channel; an audio sector of a channel that the audio mask
// sends to the ADPCM player reaches no list. So the entries of the other
// channels do not count: a game may share one table of lists among all its
// plays, and its music names the video's lists without feeding them. An
// entry always names the list that the channel's next sector goes into, so
// it stays on a ring, and on a plain chain until the chain's last list is
// full (which the channel has then taken). The masks and lists are read as
// they stand, as the sector step reads them at every sector. Every walk is
// the intake's own, so a hostile PCB costs at most 80 bounded chain walks.
bool play_feeds(u32 pcb, const fmv_channel* ch) {
    const u32 chan = m68k_read32(pcb + PCB_CHAN);
    const u32 achan = m68k_read16(pcb + PCB_ACHAN);
    for (const auto& list : PCB_LISTS) {
        const u32 cil = m68k_read32(pcb + list.field);
        if (!cil) continue;
        for (u32 i = 0; i < list.entries; i++) {
            if (!((chan >> i) & 1) || (list.audio && ((achan >> i) & 1))) continue;
            const u32 pcl = m68k_read32(cil + 4 * i);
            if (pcl && pcl_chain_contains(ch->pcl_head, pcl)) return true;
        }
    }
    return false;
}

// The payload of one packet of the wanted stream: stuffing, the STD buffer
// size field and the time stamps skipped.
void append_payload(const u8* d, u64 i, u64 end, bit_buffer* bits) {
    while (i < end && d[i] == 0xFF) i++;
    if (i >= end) return;
    if ((d[i] >> 6) == 1) {  // STD buffer scale and size
        i += 2;
        if (i >= end) return;
    }
    const u8 b = d[i];
    if ((b >> 4) == 2)
        i += 5;  // PTS
    else if ((b >> 4) == 3)
        i += 10;  // PTS and DTS
    else if (b == 0x0F)
        i += 1;  // no time stamps
    if (i < end) bitbuf_write(bits, d + i, end - i);
}

}  // namespace

int mpeg_demux_packets(const u8* d, u64 length, u8 stream_id, bit_buffer* bits) {
    u64 pos = 0;
    while (pos + 4 <= length) {
        if (d[pos] != 0 || d[pos + 1] != 0 || d[pos + 2] != 1) return 0;
        const u8 code = d[pos + 3];
        if (code == CODE_END) return 1;
        if (code == CODE_PACK) {
            // A pack header cut by the end of the data ends the parse: the
            // byte that tells its form, and the second form's stuffing
            // length, must lie inside the data.
            if (pos + 4 >= length) return 0;
            if ((d[pos + 4] >> 6) == 1) {
                if (pos + 13 >= length) return 0;
                pos += PACK_SECOND_FORM + (d[pos + 13] & 7);
            } else {
                pos += PACK_FIRST_FORM;
            }
            continue;
        }
        if (pos + PACKET_HEADER > length) return 0;
        const u64 e = pos + PACKET_HEADER + ((u64)d[pos + 4] << 8 | d[pos + 5]);
        const u64 end = e < length ? e : length;
        if (code == stream_id) append_payload(d, pos + PACKET_HEADER, end, bits);
        pos = e;
    }
    return 0;
}

int pcl_chain_contains(u32 head, u32 pcl) {
    u32 c = head;
    int steps = 0;
    while (c) {
        if (c == pcl) return 1;
        c = m68k_read32(c + PCL_NXT);
        if (c == head || ++steps >= CHAIN_LIMIT) break;
    }
    return 0;
}

void fmv_take_pcl(u32 pcl) {
    fmv_channel* ch = nullptr;
    u8 stream = 0;
    const char* kind = "";
    if (fmv_video.ch.playing && pcl_chain_contains(fmv_video.ch.pcl_head, pcl)) {
        ch = &fmv_video.ch;
        stream = STREAM_VIDEO;
        kind = "video";
    } else if (fmv_audio.ch.playing && pcl_chain_contains(fmv_audio.ch.pcl_head, pcl)) {
        ch = &fmv_audio.ch;
        stream = STREAM_AUDIO;
        kind = "audio";
    } else {
        return;
    }
    const u32 buf = m68k_read32(pcl + PCL_BUF);
    u32 count = m68k_read32(pcl + PCL_CNT);
    if (buf && count && ch->bits) {
        // The count is the game's; the lists the CD player fills stay far
        // below the cap, which keeps a wild count from taking host memory.
        if (count > FMV_PCL_MAX_BYTES) {
            log_msg(1, "fmv: PCL %06x holds %u bytes, only %u are taken", pcl & M68K_ADDRESS_MASK, count,
                    FMV_PCL_MAX_BYTES);
            count = FMV_PCL_MAX_BYTES;
        }
        std::vector<u8> block(count);
        for (u32 i = 0; i < count; i++) block[i] = m68k_read8(buf + i);
        if (mpeg_demux_packets(block.data(), count, stream, ch->bits)) {
            if (log_level >= 2) log_msg(2, "fmv: end code in %s stream", kind);
            mark_end(ch);
        }
    }
    m68k_write8(pcl + PCL_CTRL, m68k_read8(pcl + PCL_CTRL) & ~PCL_FULL);
    m68k_write32(pcl + PCL_CNT, 0);
}

// A stop ends the input of each playing channel that the stopped play fed:
// one whose chain the lists name that its sectors can reach, which may not
// have had a whole list of its stream yet (a video skipped at once, a
// stream without sound), or one that has taken data. It does so also when
// the channel's input had ended before: a second CD play for the same MPEG
// play clears the mark with its first write, and without a new mark the
// last pictures would never be reached. A play that fed neither (music,
// say, stopped between MV_Play and the SS_Play of the video's file) leaves
// the channel waiting for its stream. The lists are read as they stand at
// the stop: a game that reuses one block for its music and its video, and
// names the video's lists and channels in it before it stops the music,
// ends the video there, and its SS_Play then takes the end back. Only
// 68000 memory and the channels' saved fields decide, so a loaded state
// and run-ahead answer as the machine that ran.
void fmv_cd_play_stopped(u32 pcb) {
    for (int i = 0; i < 2; i++) {
        fmv_channel* ch = CHANNELS[i].ch;
        if (!ch->playing || !(has_taken_data(ch, i == 0) || play_feeds(pcb, ch))) continue;
        if (!ch->input_ended && log_level >= 2)
            log_msg(2, "fmv: CD play stopped, %s input ended", CHANNELS[i].kind);
        mark_end(ch);
    }
}

// A new CD play that feeds a channel brings it input again, so an end that
// a stop made is taken back: the game may abort the video's play and start
// it again, with the same lists and no new MV_Play or MA_Play, at once or
// some ticks later. A channel that still plays waits for the new play's
// data instead of ending when its buffer runs dry. A channel that has
// already ended without having taken any data (its input ended by a stop
// before its stream came) plays again as if its play had just started;
// the game has had the end events of the first attempt. A channel that
// took data and then ended stays ended: its play is over, and a new play
// into its lists overruns. The state holds no mark of what ended a
// channel's input, so an end code that came before any data of the
// stream counts as a stop; such a stream held nothing of the channel's,
// and the new play's data are then the first it gets. As at the stop, only
// 68000 memory and the channels' saved fields decide.
void fmv_cd_play_started(u32 pcb) {
    for (int i = 0; i < 2; i++) {
        fmv_channel* ch = CHANNELS[i].ch;
        const bool video = i == 0;
        if (!ch->bits) continue;  // stopped: no play, no chain
        if (ch->playing ? !ch->input_ended : has_taken_data(ch, video)) continue;
        if (!play_feeds(pcb, ch)) continue;
        if (ch->playing) {
            if (log_level >= 2) log_msg(2, "fmv: CD play started, %s input goes on", CHANNELS[i].kind);
            ch->input_ended = 0;
            ch->bits->end_length = 0;
            ch->bits->ended = 0;
        } else {
            if (log_level >= 2) log_msg(2, "fmv: CD play started, %s plays again", CHANNELS[i].kind);
            if (video)
                fmv_video_replay();
            else
                fmv_audio_replay();
        }
    }
}
