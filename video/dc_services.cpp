// The display-control functions of the video driver (status code 0x56):
// creating, filling, reading, linking and deleting the field and line
// control tables, choosing the FCTs that run, and the line signal. The field
// run (video/field_run.cpp) interprets what these functions store.
//
// Arguments are the low words of D3-D7 taken as signed unless a function
// says otherwise, so every count and index is within -32768..32767; block
// calls clip their ranges to the table before they loop, which keeps them
// short whatever the game passes.
#include <algorithm>
#include <cstdlib>

#include "core/core.h"
#include "os9/os9.h"
#include "video/video.h"
#include "video/video_services.h"

dc_alloc_fn dc_table_alloc = malloc;

namespace {

enum dc_function : u16 {
    DC_CR_FCT = 0,
    DC_RD_FCT = 1,
    DC_WR_FCT = 2,
    DC_RD_FCT_ONE = DC_FN_READ_FCT_WORD,
    DC_WR_FCT_ONE = 4,
    DC_DL_FCT = 5,
    DC_CR_LCT = 6,
    DC_RD_LCT = 7,
    DC_WR_LCT = 8,
    DC_RD_LCT_ONE = 9,
    DC_WR_LCT_ONE = 10,
    DC_DL_LCT = 11,
    DC_FLNK = 12,
    DC_LLNK = 13,
    DC_EXEC = 14,
    DC_IGNORED_15 = 15,
    DC_IGNORED_16 = 16,
    DC_SIGNAL_ARM = 17,
    DC_SIGNAL_RELEASE = 18,
    DC_IGNORED_19 = 19,
    DC_RD_LCT_LINES = 27,
    DC_WR_LCT_LINES = 28,
};

constexpr u32 DC_LINK = 0x20000000;   // top four bits 2: a link in an LCT row
constexpr u32 LINK_FIELD = 0xFFF;     // the link's LCT id (bits 12-23) and row (bits 0-11)
constexpr i32 LINK_ID_SHIFT = 12;
constexpr u32 FCT_END_WORD = 0;       // the word after an FCT's instructions

i32 arg(int n) { return (i16)m68k.d[n]; }

fct_entry* fct_in_use(i32 id) {
    return id >= 1 && id < FCT_SLOTS && fct_table[id].in_use ? &fct_table[id] : nullptr;
}
lct_entry* lct_in_use(i32 id) {
    return id >= 1 && id < LCT_SLOTS && lct_table[id].in_use ? &lct_table[id] : nullptr;
}

// Line mode 0 keeps one row for every two line numbers; -1 halves to row 0
// like 0 and 1, since the halving truncates toward zero.
i32 row_of(const lct_entry& l, i32 line) { return l.line_mode == 0 ? line / 2 : line; }

// count words (at least one, so that a table of no instructions still owns
// an array and malloc(0) never reads as a failure), the first fill_count
// set to fill, the rest 0; null without host memory.
u32* new_words(size_t count, size_t fill_count, u32 fill) {
    auto* words = static_cast<u32*>(dc_table_alloc(std::max<size_t>(count, 1) * sizeof(u32)));
    if (!words) return nullptr;
    for (size_t i = 0; i < count; i++) words[i] = i < fill_count ? fill : FCT_END_WORD;
    return words;
}

// A negative length or line count makes an empty table: it holds, runs and
// saves no instructions, exactly as a table created with 0.
i32 table_size(i32 n) { return n < 0 ? 0 : n; }

int create_fct() {
    i32 id = 1;
    while (id < FCT_SLOTS && fct_table[id].in_use) id++;
    if (id == FCT_SLOTS) return DC_E_TABLES_FULL;
    const i32 n = arg(4);
    const i32 length = table_size(n);
    u32* words = new_words((size_t)length + 1, (size_t)length, DC_FILLER);
    if (!words) return (int)E_MEMFUL;
    fct_entry& f = fct_table[id];
    f = {};
    f.in_use = 1;
    f.plane = m68k.d[3] & 1;
    f.length = length;
    f.d5 = m68k.d[5] & 0xFF;
    f.instr = words;
    m68k.d[0] = (u32)id;
    if (log_level >= 2) log_msg(2, "DC_CrFCT plane %d len %d -> %d", (int)f.plane, n, id);
    return 0;
}

int create_lct() {
    i32 id = 1;
    while (id < LCT_SLOTS && lct_table[id].in_use) id++;
    if (id == LCT_SLOTS) return DC_E_TABLES_FULL;
    const i32 n = arg(4);
    const u32 mode = m68k.d[5] & 0xFF;
    const i32 lines = table_size(mode == 0 ? (n + 1) / 2 : n);
    const size_t count = (size_t)lines * LCT_COLUMNS;
    u32* words = new_words(count, count, DC_FILLER);
    if (!words) return (int)E_MEMFUL;
    lct_entry& l = lct_table[id];
    l = {};
    l.in_use = 1;
    l.plane = m68k.d[3] & 1;
    l.lines = lines;
    l.line_mode = mode;
    l.instr = words;
    m68k.d[0] = (u32)id;
    if (log_level >= 2) log_msg(2, "DC_CrLCT plane %d lines %d -> %d", (int)l.plane, lines, id);
    return 0;
}

void release_fct(i32 id) {
    if (id < 1 || id >= FCT_SLOTS) return;
    free(fct_table[id].instr);
    fct_table[id] = {};
}
void release_lct(i32 id) {
    if (id < 1 || id >= LCT_SLOTS) return;
    free(lct_table[id].instr);
    lct_table[id] = {};
}

// Element i of a block at A0 lies at A0 + 4 x i, reduced to 24 bits; i is
// never negative here and below 2^31.
u32 block_address(u32 index) { return (m68k.a[0] + 4u * index) & M68K_ADDRESS_MASK; }

// Functions 1 and 2: D4 first index, D5 count; only the indexes inside the
// table are visited.
int fct_block(bool write) {
    fct_entry* f = fct_in_use(arg(3));
    if (!f) return DC_E_BAD_TABLE;
    const i32 first = arg(4);
    const i32 begin = std::max(first, 0);
    const i32 end = std::min(first + arg(5), f->length);
    for (i32 i = begin; i < end; i++) {
        const u32 at = block_address((u32)(i - first));
        if (write)
            f->instr[i] = m68k_read32(at);
        else
            m68k_write32(at, f->instr[i]);
    }
    return 0;
}

// Functions 7, 8, 27 and 28: D4 first line l0, D5 first column k0, D6 line
// count, D7 column count. The game's block at A0 has one element per (line,
// column) of the whole request; the loops run over only the lines whose row
// and the columns that lie in the table, which gives what a walk over the
// whole request gives, with at most 2 x 32767 x 8 steps. Reads put the
// number of words copied into D0.
int lct_block(bool write, bool rows_by_line_mode) {
    lct_entry* l = lct_in_use(arg(3));
    if (!l) return DC_E_BAD_TABLE;
    const i32 l0 = arg(4), k0 = arg(5), nl = arg(6), nk = arg(7);
    const bool halved = rows_by_line_mode && l->line_mode == 0;
    // Lines whose row lies in 0..lines-1: halved, -1 .. 2 x lines - 1.
    const i32 line_lo = halved ? (l->lines > 0 ? -1 : 0) : 0;
    const i32 line_hi = halved ? 2 * l->lines : l->lines;
    const i32 line_begin = std::max(l0, line_lo);
    const i32 line_end = std::min(l0 + nl, line_hi);
    const i32 column_begin = std::max(k0, 0);
    const i32 column_end = std::min(k0 + nk, LCT_COLUMNS);
    u32 copied = 0;
    for (i32 line = line_begin; line < line_end; line++) {
        u32* row = l->instr + (size_t)(halved ? line / 2 : line) * LCT_COLUMNS;
        // nk >= 1 whenever a column lies inside, so the index stays positive.
        const u32 row_start = (u32)(line - l0) * (u32)nk;
        for (i32 k = column_begin; k < column_end; k++) {
            const u32 at = block_address(row_start + (u32)(k - k0));
            if (write)
                row[k] = m68k_read32(at);
            else
                m68k_write32(at, row[k]);
            copied++;
        }
    }
    if (!write) m68k.d[0] = copied;
    return 0;
}

int read_fct_word() {
    const fct_entry* f = fct_in_use(arg(3));
    if (!f) return DC_E_BAD_TABLE;
    const i32 i = arg(4);
    m68k.d[0] = i >= 0 && i < f->length ? f->instr[i] : 0;
    return 0;
}

int write_fct_word() {
    fct_entry* f = fct_in_use(arg(3));
    if (!f) return DC_E_BAD_TABLE;
    const i32 i = arg(4);
    if (i >= 0 && i < f->length) f->instr[i] = m68k.d[5];
    return 0;
}

int read_lct_word() {
    const lct_entry* l = lct_in_use(arg(3));
    if (!l) return DC_E_BAD_TABLE;
    const i32 row = row_of(*l, arg(4)), column = arg(5);
    const bool inside = row >= 0 && row < l->lines && column >= 0 && column < LCT_COLUMNS;
    m68k.d[0] = inside ? l->instr[(size_t)row * LCT_COLUMNS + column] : 0;
    return 0;
}

int write_lct_word() {
    const i32 id = arg(3);
    const lct_entry* l = lct_in_use(id);
    if (!l) return DC_E_BAD_TABLE;
    dc_write_lct_instruction(id, row_of(*l, arg(4)), arg(5), m68k.d[6]);
    return 0;
}

int link_fct() {
    const i32 fct = arg(3), lct = arg(4), line = arg(5);
    fct_entry* f = fct_in_use(fct);
    const lct_entry* l = lct_in_use(lct);
    if (!f || !l) return DC_E_BAD_TABLE;
    f->lct = lct;
    f->line = row_of(*l, line);
    if (log_level >= 2) log_msg(2, "DC_FLnk fct %d -> lct %d line %d", fct, lct, line);
    return 0;
}

// The link word carries the target id in bits 12-23 and its row in bits
// 0-11. The id is a checked 1..63; the row is masked to 12 bits, so that a
// negative or large row can never change the id or the link marker.
int link_lct() {
    const i32 id = arg(3), line = arg(4), target = arg(5), target_line = arg(6);
    const lct_entry* l = lct_in_use(id);
    const lct_entry* t = lct_in_use(target);
    if (!l || !t) return DC_E_BAD_TABLE;
    const u32 word = DC_LINK | (((u32)target & LINK_FIELD) << LINK_ID_SHIFT) |
                     ((u32)row_of(*t, target_line) & LINK_FIELD);
    dc_write_lct_instruction(id, row_of(*l, line), LCT_COLUMNS - 1, word);
    if (log_level >= 2) log_msg(2, "DC_LLnk lct %d line %d -> lct %d line %d", id, line, target, target_line);
    return 0;
}

}  // namespace

void dc_write_lct_instruction(i32 id, i32 row, i32 column, u32 word) {
    lct_entry* l = lct_in_use(id);
    if (!l || row < 0 || row >= l->lines || column < 0 || column >= LCT_COLUMNS) return;
    l->instr[(size_t)row * LCT_COLUMNS + column] = word;
}

int dc_setstat(u16 fn) {
    switch (fn) {
    case DC_CR_FCT: return create_fct();
    case DC_RD_FCT: return fct_block(false);
    case DC_WR_FCT: return fct_block(true);
    case DC_RD_FCT_ONE: return read_fct_word();
    case DC_WR_FCT_ONE: return write_fct_word();
    case DC_DL_FCT: release_fct(arg(3)); return 0;
    case DC_CR_LCT: return create_lct();
    case DC_RD_LCT: return lct_block(false, true);
    case DC_WR_LCT: return lct_block(true, true);
    case DC_RD_LCT_ONE: return read_lct_word();
    case DC_WR_LCT_ONE: return write_lct_word();
    case DC_DL_LCT: release_lct(arg(3)); return 0;
    case DC_FLNK: return link_fct();
    case DC_LLNK: return link_lct();
    case DC_EXEC:
        exec_fct[0] = arg(3);
        exec_fct[1] = arg(4);
        if (log_level >= 2) log_msg(2, "DC_Exec %d %d", exec_fct[0], exec_fct[1]);
        return 0;
    case DC_IGNORED_15:
    case DC_IGNORED_16:
    case DC_IGNORED_19:
        if (log_level >= 2) log_msg(2, "DC fn %x (%d) ignored", (unsigned)fn, arg(3));
        if (fn == DC_IGNORED_19) m68k.d[0] = 0;
        return 0;
    case DC_SIGNAL_ARM:
        line_signal_number = (u16)m68k.d[3];
        line_signal_countdown = arg(4);
        line_signal_pid = (i32)os9_current_pid();
        return 0;
    case DC_SIGNAL_RELEASE: line_signal_countdown = -1; return 0;
    case DC_RD_LCT_LINES: return lct_block(false, false);
    case DC_WR_LCT_LINES: return lct_block(true, false);
    default:  // 20-26 and 29 on: accepted without an effect
        log_msg(1, "DC function %x not implemented (d3=%d d4=%d d5=%d d6=%d d7=%d)", (unsigned)fn, arg(3),
                arg(4), arg(5), arg(6), arg(7));
        return 0;
    }
}
