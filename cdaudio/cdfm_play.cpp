// Real-time play on a CD-file path: the set-status calls of the path, and
// the sector step that reads one sector of the played file every 53,333
// instructions, filters it by file number and channel, plays audio sectors
// of the selected audio channels at once and stores every other selected
// sector into the current play control list (PCL) of its kind and channel.
//
// The game's records (PCB, CIL, PCL) are big-endian in 68000 memory; every
// field is read and written through the byte-wise accessors, with its
// address reduced to 24 bits, so a record anywhere in memory is safe.
#include <cstdio>

#include "cdaudio/cdaudio.h"
#include "core/core.h"
#include "disc/disc.h"
#include "fmv/fmv.h"
#include "os9/os9.h"
#include "os9/os9_drivers.h"

cdfm_play_state cdfm_play;

namespace {

// Set-status codes.
constexpr u16 SS_PLAY = 0x2D;
constexpr u16 SS_SEEK_POS = 0x30;
constexpr u16 SS_ABORT = 0x31;

// PCB fields.
constexpr u32 PCB_STATUS = 0, PCB_SIG = 2, PCB_REC = 4, PCB_CHAN = 8, PCB_ACHAN = 12, PCB_VIDEO = 14,
              PCB_AUDIO = 18, PCB_DATA = 22;
constexpr u32 PCB_FINISHED = 0x100;
constexpr u32 PCB_ERROR = 0x8000;

// PCL fields; bytes +1 and +18 to +23 belong to the game.
constexpr u32 PCL_CTRL = 0, PCL_SM = 2, PCL_CI = 3, PCL_SIG = 4, PCL_NXT = 6, PCL_BUF = 10, PCL_SZ = 14,
              PCL_CNT = 24;
constexpr u32 PCL_FULL = 0x01;

// Subheader bytes of a raw sector, and submode bits.
constexpr u32 SUB_FILE = 16, SUB_CHANNEL = 17, SUB_SUBMODE = 18, SUB_CODING = 19;
constexpr u8 SM_EOR = 0x01, SM_VIDEO = 0x02, SM_AUDIO = 0x04, SM_DATA = 0x08, SM_TRIGGER = 0x10,
             SM_FORM2 = 0x20, SM_EOF = 0x80;
constexpr u8 CODING_UNPACKED = 0x7F;  // a form-2 audio sector of this coding fills all 2,324 bytes

constexpr u32 FORM1_BYTES = 2048, FORM2_BYTES = 2324, AUDIO_BYTES = 2304;
constexpr u32 VIDEO_CHANNELS = 32, AUDIO_CHANNELS = 16, DATA_CHANNELS = 32;

// The busy line lists return addresses found on the stack while it is
// shorter than this.
constexpr size_t RETURN_LIST_LIMIT = 200;
constexpr int RETURN_LIST_WORDS = 40;

const disc_file* played_file() {
    int p = cdfm_play.path;
    return p >= 0 && p < CDFM_PATH_COUNT ? cdfm_paths[p].file : nullptr;
}

const char* name_of(int path) {
    const disc_file* file = path >= 0 && path < CDFM_PATH_COUNT ? cdfm_paths[path].file : nullptr;
    return file ? file->name : "";
}

u32 sector_bytes(u8 submode, u8 coding) {
    if (!(submode & SM_FORM2)) return FORM1_BYTES;
    if ((submode & SM_AUDIO) && coding != CODING_UNPACKED) return AUDIO_BYTES;
    return FORM2_BYTES;
}

void signal_player(u32 signal) {
    if (signal) os9_queue_signal((u32)cdfm_play.pid, signal);
}

// " %06x" for each even stack word pair that points into translated code.
void return_list(char* out, size_t size) {
    size_t used = 0;
    out[0] = 0;
    for (int i = 0; i < RETURN_LIST_WORDS && used < RETURN_LIST_LIMIT; i++) {
        u32 v = m68k_read32(m68k.a[7] + 2 * (u32)i);
        if ((v & 1) || !in_translated_window(v)) continue;
        int n = snprintf(out + used, size - used, " %06x", v);
        if (n < 0 || (size_t)n >= size - used) break;
        used += (size_t)n;
    }
}

void trace_cil(const char* kind, u32 cil, u32 channels) {
    for (u32 c = 0; c < channels; c++) {
        u32 pcl = m68k_read32(cil + 4 * c);
        if (!pcl) continue;
        log_msg(2, "  %s cil %06x chan %d -> pcl %06x ctrl %02x buf %06x sz %u cnt %u nxt %06x sig %u", kind,
                cil & M68K_ADDRESS_MASK, (int)c, pcl & M68K_ADDRESS_MASK, m68k_read8(pcl + PCL_CTRL),
                m68k_read32(pcl + PCL_BUF) & M68K_ADDRESS_MASK, m68k_read32(pcl + PCL_SZ),
                m68k_read32(pcl + PCL_CNT), m68k_read32(pcl + PCL_NXT) & M68K_ADDRESS_MASK,
                m68k_read16(pcl + PCL_SIG));
    }
}

// The trace of SS_Play: the play, then every PCL that its lists name.
void trace_play(int path, u32 pcb) {
    log_msg(2, "SS_Play %s pcb %06x from sector %u chan %08x achan %04x rec %u", name_of(path),
            pcb & M68K_ADDRESS_MASK, cdfm_play.sector, m68k_read32(pcb + PCB_CHAN), m68k_read16(pcb + PCB_ACHAN),
            m68k_read32(pcb + PCB_REC));
    const struct {
        const char* kind;
        u32 field;
        u32 channels;
    } cils[] = {{"video", PCB_VIDEO, VIDEO_CHANNELS}, {"audio", PCB_AUDIO, AUDIO_CHANNELS},
                {"data", PCB_DATA, DATA_CHANNELS}};
    for (const auto& c : cils) {
        u32 cil = m68k_read32(pcb + c.field);
        if (cil) trace_cil(c.kind, cil, c.channels);
    }
}

// A play over a busy one drops the old play without telling the MPEG side;
// the new play is told to it, as every new play is.
void start_play(int path) {
    u32 pcb = m68k.a[0];
    if (cdfm_play.playing) {
        char list[RETURN_LIST_LIMIT + 16];
        return_list(list, sizeof list);
        log_msg(1, "SS_Play while busy (old pcb %06x %s, new pcb %06x %s):%s", cdfm_play.pcb & M68K_ADDRESS_MASK,
                name_of(cdfm_play.path), pcb & M68K_ADDRESS_MASK, name_of(path), list);
    }
    const disc_file* file = cdfm_paths[path].file;
    cdfm_play.pcb = pcb;
    cdfm_play.playing = 1;
    cdfm_play.path = path;
    cdfm_play.pid = (i32)os9_current_pid();
    cdfm_play.sector = cdfm_paths[path].pos >> 11;
    cdfm_play.end_sector = cdfm_file_sectors(file);
    m68k_write16(pcb + PCB_STATUS, 0);
    if (log_level >= 2) trace_play(path, pcb);
    fmv_cd_play_started(pcb);
}

// The position after the sector just read; a file of nearly 4 GiB would
// reach 2^32, which stays at the largest position instead of wrapping to 0.
u32 position_after(u32 sector) {
    u64 pos = ((u64)sector + 1) * FORM1_BYTES;
    return pos > UINT32_MAX ? UINT32_MAX : (u32)pos;
}

}  // namespace

int cdfm_setstat(int path, u16 code) {
    switch (code) {
    case SS_PLAY:
        if (path < 0 || path >= CDFM_PATH_COUNT) return (int)E_BPNUM;  // the kernel never hands one in
        // The kernel closes an entry only with the last path that names it,
        // so a free one comes only from a state saved by an older build; a
        // play from it would hold a path the "CDFM" chunk cannot restore.
        if (!cdfm_paths[path].in_use) return (int)E_BPNUM;
        start_play(path);
        return 0;
    case SS_SEEK_POS: cdfm_set_pos(path, m68k.d[2]); return 0;
    case SS_ABORT:
        if (cdfm_play.playing) {
            if (log_level >= 2) log_msg(2, "SS_Abort");
            cdfm_play.playing = 0;
            fmv_cd_play_stopped(cdfm_play.pcb);
        }
        return 0;
    case 0x33:
    case 0x36:
    case 0x37:
    case 0x38:
    case 0x39: log_msg(1, "cdfm setstat %x ignored", code); return 0;
    case 0x3B:
    case 0x3C:
    case 0x3D: return audio_setstat(code);
    default: log_msg(1, "cdfm: unknown setstat %x", code); return (int)E_UNKSVC;
    }
}

void cdfm_play_finished(u32 error) {
    u32 pcb = cdfm_play.pcb;
    u32 status = m68k_read16(pcb + PCB_STATUS) | PCB_FINISHED | (error ? PCB_ERROR : 0);
    m68k_write16(pcb + PCB_STATUS, status);
    u32 signal = m68k_read16(pcb + PCB_SIG);
    if (error) m68k_write16(pcb + PCB_SIG, error);
    cdfm_play.playing = 0;
    fmv_cd_play_stopped(cdfm_play.pcb);
    if (log_level >= 2) log_msg(2, "play finished (err %d), sig %u", (int)error, signal);
    signal_player(signal);
}

void cdfm_fill_pcl(u32 cil, u32 channel, const u8* raw, u32 size, u8 submode, u8 coding) {
    u32 entry = cil + 4 * channel;
    u32 pcl = m68k_read32(entry);
    if (!pcl) return;
    if (m68k_read8(pcl + PCL_CTRL) & PCL_FULL) {
        log_msg(1, "play overrun on PCL %06x (chan %d)", pcl & M68K_ADDRESS_MASK, (int)channel);
        cdfm_play_finished(E_READ);
        return;
    }
    m68k_write8(pcl + PCL_SM, submode);
    m68k_write8(pcl + PCL_CI, coding);
    u32 buf = m68k_read32(pcl + PCL_BUF);
    u32 cnt = m68k_read32(pcl + PCL_CNT);
    if (buf) {
        cdfm_copy_to_memory(buf + cnt, raw + DISC_USER_OFFSET, size);
        cnt += size;  // the game's 32-bit counter
        m68k_write32(pcl + PCL_CNT, cnt);
    }
    u32 held = cnt / size;
    if (buf && held < m68k_read32(pcl + PCL_SZ)) return;
    m68k_write8(pcl + PCL_CTRL, m68k_read8(pcl + PCL_CTRL) | PCL_FULL);
    m68k_write32(entry, m68k_read32(pcl + PCL_NXT));
    u32 signal = m68k_read16(pcl + PCL_SIG);
    if (log_level >= 2) log_msg(2, "PCL %06x full (%u sectors), sig %u", pcl & M68K_ADDRESS_MASK, held, signal);
    signal_player(signal);
    fmv_take_pcl(pcl);
}

void cdfm_sector_tick() {
    if (!cdfm_play.playing) return;
    if (cdfm_play.sector >= cdfm_play.end_sector) {
        cdfm_play_finished(0);
        return;
    }
    const disc_file* file = played_file();
    u8 raw[DISC_SECTOR_SIZE];
    u32 number = cdfm_play.sector;
    cdfm_read_file_sector(file, number, raw);
    cdfm_paths[cdfm_play.path].pos = position_after(number);
    cdfm_play.sector = number + 1;  // below end_sector, so no wrap
    u8 fnum = raw[SUB_FILE], channel = raw[SUB_CHANNEL] & 31, submode = raw[SUB_SUBMODE],
       coding = raw[SUB_CODING];
    if (log_level >= 3)
        log_msg(2, "  sector %u fn %u ch %u sm %02x ci %02x", number, fnum, channel, submode, coding);
    if (!file || fnum != file->fnum) return;

    u32 pcb = cdfm_play.pcb;
    if (!((m68k_read32(pcb + PCB_CHAN) >> channel) & 1)) {
        if (submode & SM_EOF) cdfm_play_finished(0);
        return;
    }
    u32 status = m68k_read16(pcb + PCB_STATUS);
    m68k_write16(pcb + PCB_STATUS, (status & PCB_FINISHED) | submode);
    u32 size = sector_bytes(submode, coding);

    if (submode & (SM_VIDEO | SM_AUDIO | SM_DATA)) {
        u32 achan = m68k_read16(pcb + PCB_ACHAN);
        if ((submode & SM_AUDIO) && channel < AUDIO_CHANNELS && ((achan >> channel) & 1)) {
            xa_play_sector(raw);
        } else {
            u32 field = (submode & SM_VIDEO) ? PCB_VIDEO : (submode & SM_AUDIO) ? PCB_AUDIO : PCB_DATA;
            u32 cil = m68k_read32(pcb + field);
            // The audio CIL has 16 entries: audio of channels 16-31 is never stored.
            bool beyond_audio_cil = (submode & SM_AUDIO) && channel >= AUDIO_CHANNELS;
            if (cil && !beyond_audio_cil) {
                cdfm_fill_pcl(cil, channel, raw, size, submode, coding);
                if (!cdfm_play.playing) return;
            }
        }
    }

    u32 rec = m68k_read32(pcb + PCB_REC);
    if (submode & SM_EOR) {
        if (rec == 0) {
            cdfm_play_finished(0);
            return;
        }
        rec--;
        m68k_write32(pcb + PCB_REC, rec);
        if (rec == 0) {
            cdfm_play_finished(0);
            return;
        }
    }
    if (submode & (SM_EOR | SM_TRIGGER)) signal_player(m68k_read16(pcb + PCB_SIG));
    if (rec == 0) {
        cdfm_play_finished(0);
        return;
    }
    if (submode & SM_EOF) cdfm_play_finished(0);
}
