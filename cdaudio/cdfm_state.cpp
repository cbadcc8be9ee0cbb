// The "CDFM" save-state chunk: the 16 CD file paths (in use, the file as its
// index in the disc's file table, the byte position) and the real-time play,
// 216 bytes. File indices are looked up in the table (a state of another
// disc may name files this one lacks); the play is held to what the running
// code guarantees of it, each rule named where it is checked.
#include "base/state_stream.h"
#include "cdaudio/cdaudio.h"
#include "core/core.h"
#include "disc/disc.h"

namespace {

// SS_Play starts at a path's position / 2,048, at most 0x1FFFFF for any u32
// position, and the sector step counts on only while below the file's
// sector count, at most 2^21 for a u32 size: no play holds a sector beyond
// this.
constexpr u32 MAX_PLAY_SECTOR = 0x200000;

void sync_path(state_stream* s, int number) {
    cdfm_path& p = cdfm_paths[number];
    i32 in_use = p.in_use ? 1 : 0;
    i32 index = disc_file_index(in_use ? p.file : nullptr);
    u32 pos = p.pos;
    state_stream_bytes(s, &in_use, sizeof in_use);
    state_stream_bytes(s, &index, sizeof index);
    state_stream_bytes(s, &pos, sizeof pos);
    if (!s->loading) return;
    p.in_use = in_use ? 1 : 0;
    p.file = p.in_use ? disc_file_by_index(index) : nullptr;  // null outside the table
    p.pos = pos;
    // The kernel's path table still names this entry, so it stays open and
    // answers as an empty file (size 0, every read at the end) until closed.
    // Freed now, it would go to the next open of another file, and the
    // kernel's path would then read, seek and play that file.
    if (p.in_use && !p.file && !s->error)
        log_msg(1, "cdfm: saved path %d names file %d, which this disc lacks: it reads as an empty file", number,
                (int)index);
}

// What the running code guarantees of the play. The PCB, CIL and PCL
// addresses are not checked: they are the game's, any 32-bit value (a list
// may name itself or close a ring), and every use reduces them to 24 bits;
// the pid is only ever the target of a signal.
bool play_is_sane(const cdfm_play_state& play) {
    // Nothing reads the other fields of a play that is not in progress.
    if (play.playing == 0) return true;
    // playing is only ever set to 0 or 1; SS_Play refuses a path outside
    // the table, and the sector step indexes the table with it.
    if (play.playing != 1 || play.path < 0 || play.path >= CDFM_PATH_COUNT) return false;
    const cdfm_path& p = cdfm_paths[play.path];
    // SS_Play refuses a free entry, closing the entry stops its play, and
    // the kernel closes an entry only with the last path that names it.
    if (!p.in_use) return false;
    // SS_Play took end_sector from the entry's file, and the file of an
    // entry in use never changes.
    return play.end_sector == cdfm_file_sectors(p.file) && play.sector <= MAX_PLAY_SECTOR;
}

}  // namespace

void cdfm_sync_state(state_stream* s) {
    for (int i = 0; i < CDFM_PATH_COUNT; i++) sync_path(s, i);
    cdfm_play_state play = cdfm_play;
    state_stream_bytes(s, &play, sizeof play);
    if (!s->loading) return;
    if (s->error || !play_is_sane(play)) {
        s->error = 1;
        cdfm_play = cdfm_play_state{};
        return;
    }
    cdfm_play = play;
}
