// Frame checker of the video test discs (tests/video/programs/*.s). For a
// scene and a field number it computes the 768 x 240 frame the display
// must show, from the tables, registers and plane bytes that the scene's
// program sets up, by the display rules written out again here (a small
// model of its own: nothing of video/ is used), and compares it pixel by
// pixel with the frame dump the program wrote:
//   video_frame_check <scene> <frame_NNNNNN.bmp>...
// The field number is the NNNNNN of the file name. The exit status is 0
// when every frame matches; otherwise each differing frame is reported with
// its first differing pixels (x, y, got, expected) and the rows that differ.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <map>
#include <vector>

namespace {

using u8 = std::uint8_t;
using u16 = std::uint16_t;
using u32 = std::uint32_t;
using i32 = std::int32_t;

// 768 pixels a line and 240 lines a field; every frame array is WIDTH * HEIGHT.
constexpr int WIDTH = 768;
constexpr int HEIGHT = 240;
// The 14-byte file header plus the 40-byte info header, which read_dump checks for at offset 14.
constexpr int BMP_HEADER_SIZE = 54;
// Rows listed for a frame that differs: enough to see the shape of a fault.
constexpr int REPORTED_ROWS = 10;
// Where the model keeps the program's data block. The program's own block
// lies wherever F$SRqMem put it; the frames depend only on offsets into it.
constexpr u32 MODEL_BASE = 0x300000;

// ---- the display model ----

struct plane_regs {
    // Plane registers. address is where the next line's bytes are read and advances as lines are
    // decoded. icf is a 6-bit weight, and clut_bank is 0..3.
    u32 address, ddr, icf, mosaic_factor, mosaic_on, key, mask, dyuv_start, clut_bank;
};

struct display_regs {
    // Four banks of 64 entries; a plane's CLUT loads go to its own bank.
    u32 clut[256];
    u32 icm, tcr, por, backdrop;
    u32 region[8];
    plane_regs plane[2];
};

struct field_table {
    std::vector<u32> words;
    // Line table id and starting row, as set by fct_link; 0 means no line table.
    int lct = 0;
    int row = 0;
};

struct line_table {
    int rows = 0;
    bool halved = false;  // line mode 0: the program's line numbers are halved
    // rows * 8 words, row after row.
    std::vector<u32> words;
};

struct cursor_state {
    // x and y are in a 480-line space and halved onto field lines when drawn.
    int shown, resolution, x, y, hotspot_x, hotspot_y, width, rows, origin_x, origin_y;
    u32 colour, blink;
    // Only the first word of each pattern row is kept, so a row is 16 bits wide.
    u16 pattern[32];
};

struct decoded_line {
    u32 coding = 0;
    // Pixels as 0xRRGGBB, two per byte pair for most codings.
    u32 pixels[WIDTH] = {};
    // Transparency bit of each pixel; only RGB555 sets it, and every other coding leaves 0.
    u8 tbits[WIDTH] = {};
};

struct machine {
    // 16 MiB; byte_at masks addresses to 24 bits, so reads wrap rather than run past the end.
    std::vector<u8> memory = std::vector<u8>(1u << 24);
    display_regs regs{};
    std::map<int, field_table> fcts;
    std::map<int, line_table> lcts;
    int exec[2] = {0, 0};
    cursor_state cursor{};
    decoded_line lines[2];
    // Both weights start at 63, full strength, as the chip's weights do in the tests.
    machine() { regs.plane[0].icf = regs.plane[1].icf = 63; }
};

u8 byte_at(const machine& m, u32 address) { return m.memory[address & 0xFFFFFF]; }

// The top byte is the opcode and the low 24 bits the value. Filler (0x10), line signals (0x60) and
// links (0x2x) fall through to nothing here; run_field handles links itself.
void execute(machine& m, int p, u32 word) {
    display_regs& r = m.regs;
    plane_regs& pl = r.plane[p];
    u32 op = word >> 24, v = word & 0xFFFFFF;
    if (op >= 0x40 && op <= 0x4F) pl.address = v;
    else if (op >= 0x78 && op <= 0x7F) pl.ddr = v;
    else if (op >= 0x80 && op <= 0xBF) r.clut[pl.clut_bank * 64 + (op - 0x80)] = v;
    else if (op >= 0xD0 && op <= 0xD7) r.region[op - 0xD0] = v;
    else switch (op) {
        // Coding, transparency and plane order are set only from plane A's words.
        case 0xC0: if (p == 0) { r.icm = v; } break;
        case 0xC1: if (p == 0) { r.tcr = v; } break;
        case 0xC2: if (p == 0) { r.por = v; } break;
        case 0xC3: pl.clut_bank = v & 3; break;
        case 0xC4: r.plane[0].key = v; break;
        case 0xC6: r.plane[1].key = v; break;
        case 0xC7: r.plane[0].mask = v; break;
        case 0xC9: r.plane[1].mask = v; break;
        case 0xCA: r.plane[0].dyuv_start = v; break;
        case 0xCB: r.plane[1].dyuv_start = v; break;
        case 0xD8: r.backdrop = v & 0xF; break;
        // The on flag is value bit 23; the factor is the low byte and is kept even when off.
        case 0xD9: r.plane[0].mosaic_on = v >> 23 & 1; r.plane[0].mosaic_factor = v & 0xFF; break;
        case 0xDA: r.plane[1].mosaic_on = v >> 23 & 1; r.plane[1].mosaic_factor = v & 0xFF; break;
        case 0xDB: r.plane[0].icf = v & 0x3F; break;
        case 0xDC: r.plane[1].icf = v & 0x3F; break;
        default: break;
    }
}

// Limits a value to 0..255.
i32 clamp255(i32 v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

u32 yuv_to_rgb(i32 y, i32 u, i32 v) {
    // Fixed-point YUV to RGB: r = y + 1.371(v - 128), b = y + 1.733(u - 128), and g solved from
    // the luma weights 0.299, 0.587 and 0.114. Every division truncates toward zero.
    i32 r = y + (v - 128) * 1371 / 1000;
    i32 b = y + (u - 128) * 1733 / 1000;
    i32 g = (1000 * y - 299 * r - 114 * b) / 587;
    return (u32)clamp255(r) << 16 | (u32)clamp255(g) << 8 | (u32)clamp255(b);
}

// Indexed by a 4-bit delta code; decode adds the step modulo 256.
constexpr u8 DYUV_STEPS[16] = {0, 1, 4, 9, 16, 27, 44, 79, 128, 177, 212, 229, 240, 247, 252, 255};

// Decodes one line of plane p from its address and stores the address after the last byte read, so
// the next line continues there. The coding is icm bits 0..3 for plane A and 8..11 for plane B.
// Coding 0, or a coding with no decoder, returns before the store, and the address stays.
void decode(machine& m, int p) {
    display_regs& r = m.regs;
    plane_regs& pl = r.plane[p];
    decoded_line& d = m.lines[p];
    u32 coding = p == 0 ? r.icm & 0xF : r.icm >> 8 & 0xF;
    d.coding = coding;
    memset(d.tbits, 0, sizeof d.tbits);
    if (coding == 0) return;
    // Adds 128 to CLUT indexes, selecting the upper half of the CLUT, for plane B in coding 3 or
    // 11, or for coding 4 with icm bit 22 set.
    u32 offset = (p == 1 && (coding == 3 || coding == 11)) || (coding == 4 && (r.icm >> 22 & 1)) ? 128 : 0;
    u32 a = pl.address;
    // Run-length mode when ddr's low two bits are 2. The line is 384 pixel pairs. A byte with bit
    // 7 set is followed by a run length, where 0 means the rest of the line; otherwise the byte is
    // one pair. A run past pair 384 is clipped, but its bytes are already consumed, so the next
    // line starts at the following byte.
    if ((pl.ddr & 3) == 2) {
        int pair = 0;
        while (pair < 384) {
            u32 c = byte_at(m, a++);
            int n = 1;
            if (c & 0x80) {
                n = byte_at(m, a++);
                if (n == 0) n = 384 - pair;
            }
            // In coding 11 one byte holds two 3-bit indexes, bits 4..6 for the left pixel and bits
            // 0..2 for the right. Other codings use a 7-bit index for both pixels of the pair.
            u32 left = coding == 11 ? r.clut[(c >> 4 & 7) + offset] : r.clut[(c & 0x7F) + offset];
            u32 right = coding == 11 ? r.clut[(c & 7) + offset] : left;
            for (; n > 0 && pair < 384; n--, pair++) {
                d.pixels[2 * pair] = left;
                d.pixels[2 * pair + 1] = right;
            }
        }
    } else if (coding == 1 && p == 0) {
        // CLUT8 on plane A: each byte is a full 8-bit index drawn as two pixels, 384 bytes a line.
        for (int k = 0; k < 384; k++) d.pixels[2 * k] = d.pixels[2 * k + 1] = r.clut[byte_at(m, a++)];
    } else if (coding == 3 || coding == 4) {
        for (int k = 0; k < 384; k++) d.pixels[2 * k] = d.pixels[2 * k + 1] = r.clut[(byte_at(m, a++) & 0x7F) + offset];
    } else if (coding == 11) {
        // ddr bits 8..9 equal to 1 give one pixel per nibble, 384 bytes a line. Otherwise each
        // nibble is two pixels wide, 192 bytes a line.
        if ((pl.ddr >> 8 & 3) == 1) {
            for (int k = 0; k < 384; k++) {
                u32 b = byte_at(m, a++);
                d.pixels[2 * k] = r.clut[(b >> 4) + offset];
                d.pixels[2 * k + 1] = r.clut[(b & 0xF) + offset];
            }
        } else {
            for (int k = 0; k < 192; k++) {
                u32 b = byte_at(m, a++);
                for (int i = 0; i < 2; i++) d.pixels[4 * k + i] = r.clut[(b >> 4) + offset];
                for (int i = 2; i < 4; i++) d.pixels[4 * k + i] = r.clut[(b & 0xF) + offset];
            }
        }
    } else if (coding == 1) {  // RGB555 in plane B: the high bytes at plane A's address, as it stands now
        for (int k = 0; k < 384; k++) {
            // The high byte comes from plane A's current address, which is not advanced here.
            // run_field decodes plane A first, so for the same line this reads from wherever plane
            // A's own decode left off.
            u32 w = (u32)byte_at(m, r.plane[0].address + k) << 8 | byte_at(m, a++);
            // 5 bits per channel, shifted up by 3. Bit 15 becomes the transparency bit.
            u32 px = (w >> 10 & 0x1F) << 19 | (w >> 5 & 0x1F) << 11 | (w & 0x1F) << 3;
            d.pixels[2 * k] = d.pixels[2 * k + 1] = px;
            d.tbits[2 * k] = d.tbits[2 * k + 1] = (u8)(w >> 15);
        }
    } else if (coding == 5) {
        // y, u and v restart from dyuv_start on every line. Each byte pair makes four pixels: the
        // high nibbles step u and v, and the low nibbles step two lumas in turn.
        i32 y = pl.dyuv_start >> 16 & 0xFF, u = pl.dyuv_start >> 8 & 0xFF, v = pl.dyuv_start & 0xFF;
        i32 u_prev = u, v_prev = v;
        for (int k = 0; k < 192; k++) {
            u32 b0 = byte_at(m, a++), b1 = byte_at(m, a++);
            u = (u + DYUV_STEPS[b0 >> 4]) & 0xFF;
            v = (v + DYUV_STEPS[b1 >> 4]) & 0xFF;
            i32 y0 = (y + DYUV_STEPS[b0 & 0xF]) & 0xFF;
            i32 y1 = (y0 + DYUV_STEPS[b1 & 0xF]) & 0xFF;
            // The first pixel pair uses the mean of the previous and new chroma; the second uses
            // the new chroma.
            u32 first = yuv_to_rgb(y0, (u + u_prev) >> 1, (v + v_prev) >> 1);
            u32 second = yuv_to_rgb(y1, u, v);
            d.pixels[4 * k] = d.pixels[4 * k + 1] = first;
            d.pixels[4 * k + 2] = d.pixels[4 * k + 3] = second;
            u_prev = u;
            v_prev = v;
            y = y1;
        }
    } else {
        for (u32& px : d.pixels) px = 0;
        return;  // no decoder: the address stays
    }
    pl.address = a;
}

// code is a plane's 4-bit transparency setting. key is the colour-key match, t the pixel's
// transparency bit, and flag the two region flags. Codes 9..14 invert their counterparts 1..6, and
// 7, 8 and 15 are never transparent.
bool transparent(u32 code, bool key, bool t, const int flag[2]) {
    switch (code) {
        case 0: return true;
        case 1: return key;
        case 2: return t;
        case 3: return flag[0];
        case 4: return flag[1];
        case 5: return flag[0] || key;
        case 6: return flag[1] || key;
        case 9: return !key;
        case 10: return !t;
        case 11: return !flag[0];
        case 12: return !flag[1];
        case 13: return !flag[0] || !key;
        case 14: return !flag[1] || !key;
        default: return false;  // 7, 8, 15
    }
}

// Scales a channel about black level 16 by weight/63: weight 63 leaves it as it is, and weight 0
// gives 16. For example, channel 235 at weight 32 gives 32 * 219 / 63 + 16 = 127.
i32 weighted(u32 px, int shift, u32 weight) {
    i32 c = (i32)(px >> shift & 0xFF);
    return (i32)weight * (c - 16) / 63 + 16;
}

// Composes one line from both planes' decoded lines. Region entries are applied as x passes them,
// updating the flags and weights. Each pixel then gets the backdrop when both planes are
// transparent, the sum above black of both planes when tcr bit 23 is clear, or else the front
// plane chosen by por, falling back to the other plane.
void compose(const machine& m, u32* out) {
    const display_regs& r = m.regs;
    u32 codes[2] = {r.tcr & 0xF, r.tcr >> 8 & 0xF};
    bool mixed = !(r.tcr >> 23 & 1);
    bool b_front = (r.por & 7) == 1;
    // Backdrop bit 3 chooses level 235 or 126; bits 2, 1 and 0 turn on red, green and blue, and a
    // channel that is off stays at 16.
    u32 level = r.backdrop & 8 ? 235 : 126;
    i32 backdrop[3] = {(i32)(r.backdrop & 4 ? level : 16), (i32)(r.backdrop & 2 ? level : 16),
                       (i32)(r.backdrop & 1 ? level : 16)};
    u32 weight[2] = {r.plane[0].icf, r.plane[1].icf};
    int flag[2] = {0, 0};
    // icm bit 19 gives two sets, entries 0..3 and 4..7, each driving its own flag. With one set,
    // all 8 entries are read in order and entry bit 16 picks the flag.
    bool two_sets = r.icm >> 19 & 1;
    int sets = two_sets ? 2 : 1;
    int next[2] = {0, 4};
    int end[2] = {two_sets ? 4 : 8, 8};
    u32 mosaic[2];
    for (int p = 0; p < 2; p++) mosaic[p] = r.plane[p].mosaic_on ? r.plane[p].mosaic_factor : 1;
    for (int x = 0; x < WIDTH; x++) {
        for (int s = 0; s < sets; s++) {
            // An entry takes effect once x reaches its position in bits 0..9, and the walk stops
            // at the first entry further right, so a set must be in ascending x. Opcode 0 ends the
            // set for the line. For example, entry 0x90000A sets flag 0 to 1 from x = 10.
            while (next[s] < end[s]) {
                u32 e = r.region[next[s]];
                u32 op = e >> 20 & 0xF;
                if (op == 0) {
                    next[s] = end[s];
                    break;
                }
                if ((int)(e & 0x3FF) > x) break;
                if (op & 8) flag[two_sets ? s : e >> 16 & 1] = op & 1;
                // Opcodes 4/5 set plane A's weight and 6/7 set plane B's, from bits 10..15.
                if ((op & 6) == 4) weight[0] = e >> 10 & 0x3F;
                if ((op & 6) == 6) weight[1] = e >> 10 & 0x3F;
                next[s]++;
            }
        }
        bool clear[2];
        i32 colour[2][3];
        for (int p = 0; p < 2; p++) {
            const decoded_line& d = m.lines[p];
            // With a mosaic factor f > 1, x takes the pixel at the start of its 2f-pixel block:
            // for f = 3, x 0..5 use pixel 0 and x 6..11 use pixel 6. The transparency bit still
            // comes from x itself.
            u32 at = mosaic[p] > 1 ? 2 * mosaic[p] * (x / (2 * mosaic[p])) : (u32)x;
            u32 px = d.pixels[at];
            // Only the top six bits of each channel are compared, and bits set in the plane's mask
            // are ignored.
            bool key = ((px ^ r.plane[p].key) & ~r.plane[p].mask & 0xFCFCFC) == 0;
            clear[p] = d.coding == 0 || transparent(codes[p], key, d.tbits[x], flag);
            for (int c = 0; c < 3; c++) colour[p][c] = weighted(px, 16 - 8 * c, weight[p]);
        }
        i32 result[3];
        for (int c = 0; c < 3; c++) {
            if (clear[0] && clear[1]) result[c] = backdrop[c];
            else if (mixed) result[c] = (clear[0] ? 16 : colour[0][c]) + (clear[1] ? 16 : colour[1][c]) - 16;
            else {
                int front = b_front ? 1 : 0;
                result[c] = !clear[front] ? colour[front][c] : colour[1 - front][c];
            }
        }
        u32 px = 0;
        // Maps studio range 16..235 to 0..255: 16 becomes 0 and 235 becomes 255.
        for (int c = 0; c < 3; c++) px = px << 8 | (u32)clamp255((clamp255(result[c]) - 16) * 255 / 219);
        out[x] = px;
    }
}

// Draws after composing, over whatever the planes produced.
void draw_cursor(const cursor_state& c, u32 field, u32* frame) {
    if (!c.shown) return;
    u32 off = c.blink & 0x7F, on = c.blink >> 8 & 0x7F;
    // blink holds the off time in bits 0..6 and the on time in bits 8..14, in units of 12 fields.
    // The cursor is hidden during the off part unless bit 15 is set. For blink 0x0101 the period
    // is 24 fields, hidden when field % 24 is 12 or more.
    if (c.blink != 0 && off != 0 && field % ((on + off) * 12) >= on * 12 && !(c.blink & 0x8000)) return;
    // Bit 31 picks full 0xFF or half 0x7F. Bits 23, 15 and 7 turn on red, green and blue.
    u32 level = c.colour >> 31 ? 0xFF : 0x7F;
    u32 colour = (c.colour >> 23 & 1 ? level << 16 : 0) | (c.colour >> 15 & 1 ? level << 8 : 0) |
                 (c.colour >> 7 & 1 ? level : 0);
    int x0 = c.x - c.hotspot_x + c.origin_x, y0 = c.y - c.hotspot_y + c.origin_y;
    // Resolution 0 doubles each pattern bit in width. Resolution 2 moves one unit of the 480-line
    // space per row, so two rows land on each field line and both draw there; other resolutions
    // move two units, one line per row.
    int width = c.resolution == 0 ? 2 : 1, step = c.resolution == 2 ? 1 : 2;
    for (int i = 0; i < c.rows && i < 32; i++) {
        int line = (y0 + step * i) / 2;
        if (line < 0 || line >= HEIGHT) continue;
        for (int j = 0; j < 16; j++) {
            // Bit 15 of a pattern row is the leftmost pixel.
            if (!(c.pattern[i] & 0x8000 >> j)) continue;
            for (int k = 0; k < width; k++) {
                int x = x0 + j * width + k;
                if (x >= 0 && x < WIDTH) frame[line * WIDTH + x] = colour;
            }
        }
    }
}

// One field; field is the field count after it (what the blink counts).
void run_field(machine& m, u32 field, std::vector<u32>& frame) {
    // Only field table ids 1..31 that exist run; their words come before any line. A missing or
    // out-of-range id still counts as displaying the field. Each line then runs both planes'
    // current line table rows before decoding, so a word in the row for line y already affects
    // line y.
    int id[2] = {0, 0}, row[2] = {0, 0};
    for (int p = 0; p < 2; p++) {
        auto f = m.fcts.find(m.exec[p]);
        if (m.exec[p] < 1 || m.exec[p] > 31 || f == m.fcts.end()) continue;
        for (u32 w : f->second.words) execute(m, p, w);
        id[p] = f->second.lct;
        row[p] = f->second.row;
    }
    bool displayed = m.exec[0] >= 1 || m.exec[1] >= 1;
    for (int y = 0; y < HEIGHT; y++) {
        for (int p = 0; p < 2; p++) {
            auto t = m.lcts.find(id[p]);
            // An id outside 1..63, or with no table, ends the plane's line words for the rest of
            // the field, because the id then stays as it is.
            if (id[p] < 1 || id[p] > 63 || t == m.lcts.end()) continue;
            int next_id = id[p], next_row = row[p] + 1;
            // Rows outside the table, including negative starting rows, run nothing but still
            // advance by one.
            if (row[p] >= 0 && row[p] < t->second.rows) {
                for (int k = 0; k < 8; k++) {
                    u32 w = t->second.words[row[p] * 8 + k];
                    // A link takes effect from the next line, and a later link in the same row
                    // overrides an earlier one. The row's other words still run in column order.
                    if (w >> 28 == 2) {
                        next_id = (int)(w >> 12 & 0xFFF);
                        next_row = (int)(w & 0xFFF);
                    } else {
                        execute(m, p, w);
                    }
                }
            }
            id[p] = next_id;
            row[p] = next_row;
        }
        u32* out = &frame[y * WIDTH];
        if (displayed) {
            decode(m, 0);
            decode(m, 1);
            compose(m, out);
        } else {
            // An undisplayed field is black and decodes nothing, so plane addresses do not move.
            for (int x = 0; x < WIDTH; x++) out[x] = 0;
        }
    }
    draw_cursor(m.cursor, field, frame.data());
}

// ---- the driver calls the programs make, as the model answers them ----

int row_of(const line_table& t, int line) { return t.halved ? line / 2 : line; }

// Takes the lowest free id from 1 up, as SIGNAL_FCT_A and SIGNAL_FCT_B assume.
int create_fct(machine& m, std::vector<u32> words) {
    int id = 1;
    while (m.fcts.count(id)) id++;
    m.fcts[id].words = std::move(words);
    return id;
}

int create_lct(machine& m, int lines, int mode) {
    int id = 1;
    while (m.lcts.count(id)) id++;
    line_table& t = m.lcts[id];
    t.halved = mode == 0;
    // Mode 0 rounds up: 122 lines make 61 rows. Every word starts as filler 0x10000000, which
    // execute ignores.
    t.rows = t.halved ? (lines + 1) / 2 : lines;
    t.words.assign((size_t)t.rows * 8, 0x10000000);
    return id;
}

void write_lct(machine& m, int id, int line, int column, u32 word) {
    // at() throws for an id that was never created; a row or column out of range is ignored
    // without notice.
    line_table& t = m.lcts.at(id);
    int r = row_of(t, line);
    if (r >= 0 && r < t.rows && column >= 0 && column < 8) t.words[r * 8 + column] = word;
}

void fct_link(machine& m, int fct, int lct, int line) {
    m.fcts.at(fct).lct = lct;
    // The starting row goes through row_of and may be negative: -2 makes line y run row y - 2.
    m.fcts.at(fct).row = row_of(m.lcts.at(lct), line);
}

void lct_link(machine& m, int lct, int line, int target, int target_line) {
    // Link word: nibble 2 on top, target id in bits 12..23, target row in bits 0..11. It always
    // goes in column 7, so it wins over any earlier link in the row.
    write_lct(m, lct, line, 7, 0x20000000 | (u32)target << 12 | (u32)row_of(m.lcts.at(target), target_line));
}

// The programs' shared helpers (video.inc), in the model.

u32 relocate(u32 word) { return word >> 28 == 4 ? word + MODEL_BASE : word; }

void fill_pattern(machine& m, u32 blocks, u8 seed) {
    // Byte k is its low byte XOR (seed + block * 0x1D), where the block is k / 256. With seed 0,
    // byte 0x100 is 0x1D.
    for (u32 k = 0; k < blocks * 256; k++) m.memory[MODEL_BASE + k] = (u8)((k & 0xFF) ^ ((seed + (k >> 8) * 0x1D) & 0xFF));
}

u32 clut_colour(u32 i) {
    // Index bits 0..2 give red and bits 3..5 give green, in steps of 32, and bits 6..7 give blue
    // in steps of 64, all starting at 16. Index 9 gives 0x303010.
    return ((i & 7) * 32 + 16) << 16 | ((i >> 3 & 7) * 32 + 16) << 8 | ((i >> 6) * 64 + 16);
}

// The relocated words, then for each bank a bank select followed by all 64 of its CLUT loads.
std::vector<u32> fct_words(std::initializer_list<u32> words, u32 first_bank, u32 banks) {
    std::vector<u32> out;
    for (u32 w : words) out.push_back(relocate(w));
    for (u32 b = first_bank; b < first_bank + banks; b++) {
        out.push_back(0xC3000000 | b);
        for (u32 j = 0; j < 64; j++) out.push_back((0x80 + j) << 24 | clut_colour(b * 64 + j));
    }
    return out;
}

struct lct_entry {
    int line, column;
    u32 word;
};

void lct_list(machine& m, int id, std::initializer_list<lct_entry> entries) {
    for (const lct_entry& e : entries) write_lct(m, id, e.line, e.column, relocate(e.word));
}

// Writes lines x columns words in row order; the list must hold at least that many.
void lct_block(machine& m, int id, int l0, int k0, int lines, int columns, std::initializer_list<u32> words) {
    const u32* w = words.begin();
    for (int l = 0; l < lines; l++)
        for (int k = 0; k < columns; k++) write_lct(m, id, l0 + l, k0 + k, relocate(*w++));
}

// GC function 3: the pattern record holds (width + 15) / 16 words a row.
void cursor_pattern(cursor_state& c, int hotspot_x, int hotspot_y, int width, int rows, int resolution,
                    std::initializer_list<u16> record) {
    c.hotspot_x = hotspot_x;
    c.hotspot_y = hotspot_y;
    c.width = width;
    c.rows = rows > 32 ? 32 : rows;
    c.resolution = resolution;
    int per_row = (width + 15) / 16;
    // Only the first word of each record row is kept, with rows capped at 32. A width of 20 takes
    // words 0, 2, 4 and so on; a width of 0 leaves every row empty.
    for (int i = 0; i < c.rows; i++) c.pattern[i] = per_row ? record.begin()[i * per_row] : 0;
}

// ---- the scenes, as their programs build them ----

void build_bands(machine& m) {
    constexpr u32 DATA_A = 0x0000, DATA_B = 0x6000;
    fill_pattern(m, 0x10000 / 256, 0x00);
    // Plane B's 0xC0000B0B and every other 0xC0 from plane B are ignored in execute.
    int fct_a = create_fct(m, fct_words({0xC0000000, 0xC1800808, 0xC2000000, 0xD8000009, 0x78000000, 0x20001000,
                                         0x40000000 + DATA_A}, 0, 2));
    int fct_b = create_fct(m, fct_words({0x78000000, 0xC0000B0B}, 2, 2));
    int a1 = create_lct(m, 120, 1), a2 = create_lct(m, 122, 0), a3 = create_lct(m, 60, 1);
    int b = create_lct(m, 240, 0), b2 = create_lct(m, 180, 1);
    lct_list(m, a1, {{10, 0, 0xC0000001}, {30, 0, 0xC0000003}, {30, 1, 0xC3000000}, {30, 2, 0x83EB1010},
                     {30, 3, 0xC3000001}, {30, 4, 0x8510EB10}, {60, 0, 0xC0000300}, {90, 0, 0xC0400004},
                     {90, 6, 0x40000000 + DATA_A + 0x100}});
    lct_list(m, a2, {{2, 0, 0xC000000B}, {62, 0, 0x78000100}, {63, 3, 0x40000000 + DATA_A + 0x40}});
    lct_list(m, a3, {{0, 0, 0xC0000B00}, {30, 0, 0xC0000404}, {30, 1, 0xC1000808}, {30, 2, 0x40000000 + DATA_A + 0x1000}});
    lct_list(m, b, {{150, 2, 0xC3000003}, {151, 3, 0x8AEBEB10}});
    lct_block(m, b2, 0, 0, 1, 2, {0x40000000 + DATA_B, 0xC1000000});
    lct_block(m, b2, 120, 1, 1, 3, {0x78000100, 0x40000000 + DATA_B + 0x80, 0xC0000505});
    lct_block(m, b2, 150, 0, 2, 2, {0x78000000, 0x40000000 + DATA_B + 0x2000, 0xC3000001, 0x8710EBEB});
    // Two links in a2's row 60: the first names table 127, and the later one in column 5 overrides
    // it with a3, row 0.
    write_lct(m, a2, 120, 1, 0x2007F000);
    write_lct(m, a2, 120, 5, 0x20000000 | (u32)a3 << 12);
    lct_link(m, a1, 119, a2, 2);
    lct_link(m, b, 239, b2, 0);
    fct_link(m, fct_a, a1, 0);
    fct_link(m, fct_b, b, 120);
    m.exec[0] = fct_a;
    m.exec[1] = fct_b;
}

void build_dyuv_rgb(machine& m) {
    constexpr u32 DYUV_A = 0x0000, DYUV_B = 0x4000, HI = 0x8000, LO = 0xC800;
    fill_pattern(m, 0x13000 / 256, 0x33);
    int fct_a = create_fct(m, fct_words({0xC0000005, 0xC1800808, 0xC2000000, 0xD800000E, 0x78000000, 0xCA408080,
                                         0xCB8060A0, 0xC4000000, 0xC7000000, 0xDA000000, 0x40000000 + DYUV_A}, 0, 4));
    int fct_b = create_fct(m, fct_words({0x78000000, 0x40000000 + DYUV_B}, 0, 0));
    int a = create_lct(m, 240, 1), b = create_lct(m, 240, 1);
    lct_list(m, a, {{40, 0, 0xC0000500}, {80, 0, 0xC0000005}, {120, 0, 0xC0000100}, {180, 0, 0xC0000101},
                    {180, 1, 0xC1800208}, {180, 2, 0xC2000001}, {180, 3, 0x40000000 + HI + 0x1800},
                    {210, 0, 0xC1800A01}, {210, 1, 0xC2000000}, {210, 2, 0x40000000 + HI + 0x1800},
                    {210, 3, 0xC4531213}, {210, 4, 0xC700FFFF}, {210, 5, 0xDA800003}});
    lct_list(m, b, {{60, 0, 0xCB20C040}, {80, 0, 0xCAB030D0}, {120, 0, 0x40000000 + LO}, {180, 0, 0x40000000 + LO}});
    for (int j = 0; j < 15; j++) write_lct(m, a, 120 + 4 * j, 7, relocate(0x40000000 + HI + 384 * j));
    fct_link(m, fct_a, a, 0);
    fct_link(m, fct_b, b, 0);
    m.exec[0] = fct_a;
    m.exec[1] = fct_b;
}

void build_mix(machine& m) {
    constexpr u32 RLA = 0x0000, RLB = 0x1000;
    // Run-length bytes for plane A, 10 a line: a pair, a run of y % 50 + 1, three pairs, a run of
    // 200, then a run of 200 on odd lines (clipped at 384 pairs) or the rest of the line on even
    // ones. 2400 bytes in all, below the 0x1000 where plane B's begin.
    u8* codes = &m.memory[MODEL_BASE + RLA];
    for (u32 y = 0; y < 240; y++) {
        *codes++ = (u8)(5 * y & 0x7F);
        *codes++ = (u8)(0x80 | ((3 * y + 7) & 0x7F));
        *codes++ = (u8)(y % 50 + 1);
        for (u32 i = 1; i < 4; i++) *codes++ = (u8)((y + i) & 0x7F);
        *codes++ = (u8)(0x80 | (11 * y & 0x7F));
        *codes++ = 200;
        *codes++ = (u8)(0x80 | ((y + 64) & 0x7F));
        *codes++ = y & 1 ? 200 : 0;
    }
    // Plane B, 6 bytes a line: a pair, a run of y % 40 + 2, a pair, then a run to the end of the
    // line.
    codes = &m.memory[MODEL_BASE + RLB];
    for (u32 y = 0; y < 240; y++) {
        *codes++ = (u8)(0x13 * y & 0x7F);
        *codes++ = (u8)(0x80 | (7 * y & 0x7F));
        *codes++ = (u8)(y % 40 + 2);
        *codes++ = (u8)(0x25 * y & 0x7F);
        *codes++ = (u8)(0x80 | ((y + 5) & 0x7F));
        *codes++ = 0;
    }
    int fct_a = create_fct(m, fct_words({0xC0000B03, 0xC1800801, 0xC2000000, 0xD800000A, 0x78000002, 0x40000000 + RLA,
                                         0xDB00003F, 0xDC00003F, 0xC700FFFF, 0xC6000000, 0xC9000000,
                                         0xD0000000, 0xD1000000, 0xD2000000, 0xD3000000, 0xD4000000, 0xD5000000,
                                         0xD6000000, 0xD7000000, 0xD9000000, 0xDA000000}, 0, 2));
    int fct_b = create_fct(m, fct_words({0x78000002, 0x40000000 + RLB, 0xC4531213}, 2, 2));
    int a = create_lct(m, 240, 1), b = create_lct(m, 240, 1);
    lct_list(m, a, {{40, 0, 0xC1800907}, {40, 1, 0xC2000001}, {40, 2, 0xC65277AA},
                    {80, 0, 0xC1000801}, {80, 1, 0xDB000028},
                    {120, 0, 0xC1800C03}, {120, 1, 0xC2000000}, {120, 2, 0xDB00003F}, {120, 3, 0xDC00003F},
                    {120, 4, 0xD0405060}, {120, 5, 0xD19000C0}, {120, 6, 0xD2910120}, {120, 7, 0xD3607980},
                    {160, 0, 0xC0080B03}, {160, 1, 0xC180060D}, {160, 2, 0xC2000001}, {160, 3, 0xD0910080},
                    {160, 4, 0xD18003FF}, {160, 5, 0xD28000C8}, {160, 6, 0xD3400010},
                    {200, 0, 0xC0000303}, {200, 1, 0xC1800101}, {200, 2, 0xC2000000}, {200, 3, 0xD0000000},
                    {200, 4, 0xD1000000}, {200, 5, 0xD2000000}, {200, 6, 0xD3000000}, {200, 7, 0xD9800003}});
    lct_list(m, b, {{40, 0, 0xC900FFFF}, {80, 0, 0xDC000014},
                    {120, 0, 0xD48001E0}, {120, 1, 0xD51001F4}, {120, 2, 0xD6C0CA40}, {120, 3, 0xD78102A0},
                    {160, 0, 0xD4900100}, {160, 1, 0xD5602990}, {160, 2, 0xD6800200}, {160, 3, 0xD7000258},
                    {200, 0, 0xD4000000}, {200, 1, 0xD5000000}, {200, 2, 0xD6000000}, {200, 3, 0xD7000000},
                    {200, 4, 0xDA800005}});
    fct_link(m, fct_a, a, 0);
    fct_link(m, fct_b, b, 0);
    m.exec[0] = fct_a;
    m.exec[1] = fct_b;
}

void build_cursor(machine& m) {
    // Only plane A has a field table, and both codings are 0, so the backdrop shows under the
    // cursor.
    m.exec[0] = create_fct(m, fct_words({0xC0040000, 0xC1800808, 0xD8000001}, 0, 0));
    cursor_state& c = m.cursor;
    // Width 20 gives two record words a row, so only the even-indexed words become the 12 rows.
    cursor_pattern(c, 3, 2, 20, 12, 0,
                   {0xFFFF, 0x1234, 0x8001, 0xFFFF, 0xC003, 0xFFFF, 0xA005, 0xFFFF, 0x9009, 0xFFFF, 0x8811, 0xFFFF,
                    0x8421, 0xFFFF, 0x8241, 0xFFFF, 0x8181, 0xFFFF, 0xF00F, 0xFFFF, 0x0FF0, 0xFFFF, 0xAAAA, 0xFFFF});
    c.colour = 0x80808000;
    c.origin_x = 10;
    c.origin_y = -2;
    c.x = 733;
    c.y = 3;
    c.blink = 0x0101;
    c.shown = 1;
}

// The ids of the two FCTs, as DC_CrFCT hands them out (lowest first).
constexpr int SIGNAL_FCT_A = 1, SIGNAL_FCT_B = 2;

void build_signal(machine& m) {
    constexpr u32 LINE_A = 0x000, LINE_B = 0x040;
    fill_pattern(m, 0x800 / 256, 0x77);
    int fct_a = create_fct(m, fct_words({0xC0000003, 0xC1800808, 0xC2000000, 0xD8000004, 0x78000000, 0x60000000,
                                         0x40000000 + LINE_A + 0x100}, 0, 2));
    int fct_b = create_fct(m, fct_words({0x78000000}, 2, 2));
    int a = create_lct(m, 240, 1), b = create_lct(m, 240, 1);
    for (int y = 0; y < 240; y++) {
        write_lct(m, a, y, 0, relocate(0x40000000 + LINE_A + 16 * (y & 7)));
        write_lct(m, a, y, 1, y == 100 || y == 200 ? 0x60000000 : 0x10000000);
        write_lct(m, b, y, 0, relocate(0x40000000 + LINE_B + 16 * (3 * y & 7)));
    }
    fct_link(m, fct_a, a, -2);
    fct_link(m, fct_b, b, 0);
    cursor_pattern(m.cursor, 2, 1, 16, 8, 1, {0xFF00, 0x8100, 0x4200, 0x2400, 0x1800, 0x2400, 0x4200, 0x81FF});
    m.cursor.colour = 0x80800000;
    m.cursor.x = 100;
    m.cursor.y = 50;
    m.cursor.shown = 1;
    // Plane B's table is created but not run until signal_handler sets exec[1].
    m.exec[0] = fct_a;
}

// What the signal handler does.
void signal_handler(machine& m) {
    // Overwrites the first two words of table A, its coding and transparency loads, and turns on
    // plane B's table.
    m.fcts.at(SIGNAL_FCT_A).words[0] = 0xC000030B;
    m.fcts.at(SIGNAL_FCT_A).words[1] = 0xC1000808;
    m.exec[0] = SIGNAL_FCT_A;
    m.exec[1] = SIGNAL_FCT_B;
    cursor_pattern(m.cursor, 0, 0, 8, 16, 2,
                   {0x8000, 0xC000, 0xE000, 0xF000, 0xF800, 0xFC00, 0xFE00, 0xFF00,
                    0x0100, 0x0300, 0x0700, 0x0F00, 0x1F00, 0x3F00, 0x7F00, 0xFF00});
    m.cursor.colour = 0x00008080;
    m.cursor.x = 600;
    m.cursor.y = 301;
}

struct scene {
    const char* name;
    void (*build)(machine&);
    // A scene that changes once between two fields: the change, and the
    // first field that shows it.
    void (*change)(machine&);
    u32 changed_from;
};

const scene SCENES[] = {
    {"bands", build_bands, nullptr, 0},
    {"dyuv_rgb", build_dyuv_rgb, nullptr, 0},
    {"mix", build_mix, nullptr, 0},
    {"cursor", build_cursor, nullptr, 0},
    // The tables run from field 1 on (setup takes a fraction of a field),
    // three line signals a field: the 30th, which sends the signal, is the
    // last of field 10, and the handler runs before field 11.
    {"signal", build_signal, signal_handler, 11},
};

// The frame of the field. Registers carry over from field to field, so
// the model runs the field before it too; for a field after a change, the
// two fields before the change and every field since.
bool predict(const scene& s, u32 field, std::vector<u32>& frame) {
    // Builds the scene anew each time. Fields below 3 are refused. Otherwise it runs the field
    // before and the field itself, or, after a change, the two fields before the change, the
    // change, and every field from changed_from on. For signal field 12 that is fields 9, 10, the
    // change, then 11 and 12. frame keeps the last field run.
    if (field < 3) return false;
    machine m;
    s.build(m);
    u32 first = field - 1;
    if (s.change && field >= s.changed_from) {
        for (u32 f = s.changed_from - 2; f < s.changed_from; f++) run_field(m, f, frame);
        s.change(m);
        first = s.changed_from;
    }
    for (u32 f = first; f <= field; f++) run_field(m, f, frame);
    return true;
}

bool read_dump(const char* path, std::vector<u32>& pixels) {
    FILE* f = fopen(path, "rb");
    if (!f) {
        printf("%s: cannot be opened\n", path);
        return false;
    }
    // One byte more than a valid file, so a longer file shows as a wrong count.
    std::vector<u8> data(BMP_HEADER_SIZE + WIDTH * HEIGHT * 4 + 1);
    size_t n = fread(data.data(), 1, data.size(), f);
    fclose(f);
    auto u32_at = [&](int at) { return (u32)data[at] | (u32)data[at + 1] << 8 | (u32)data[at + 2] << 16 | (u32)data[at + 3] << 24; };
    auto u16_at = [&](int at) { return (u32)data[at] | (u32)data[at + 1] << 8; };
    // Requires the size field to match the bytes read, data at offset 54, a 40-byte info header,
    // width 768, height -240 (rows top to bottom), 1 plane, 32 bits and no compression.
    if (n != data.size() - 1 || data[0] != 'B' || data[1] != 'M' || u32_at(2) != n || u32_at(6) != 0 ||
        u32_at(10) != BMP_HEADER_SIZE || u32_at(14) != 40 || u32_at(18) != WIDTH || (i32)u32_at(22) != -HEIGHT ||
        u16_at(26) != 1 || u16_at(28) != 32 || u32_at(30) != 0) {
        printf("%s: not a 768 x -240 32-bit bitmap of %d bytes (%zu bytes)\n", path, (int)data.size() - 1, n);
        return false;
    }
    pixels.resize(WIDTH * HEIGHT);
    // Little-endian words compared as they stand, so each must be 0x00RRGGBB to match.
    for (int i = 0; i < WIDTH * HEIGHT; i++) pixels[i] = u32_at(BMP_HEADER_SIZE + 4 * i);
    return true;
}

// The field number from "frame_NNNNNN.bmp" at the end of the path; 0 when
// the name is not of that form.
u32 field_of(const char* path) {
    // Takes the last "frame_" in the path, so a directory of that name does not confuse it, and
    // requires digits followed directly by ".bmp". For example, "out/frame_000012.bmp" gives 12.
    const char* name = strstr(path, "frame_");
    if (!name) return 0;
    for (const char* next; (next = strstr(name + 1, "frame_"));) name = next;
    char* end = nullptr;
    unsigned long field = strtoul(name + 6, &end, 10);
    return end != name + 6 && strcmp(end, ".bmp") == 0 ? (u32)field : 0;
}

bool check_frame(const scene& s, const char* path) {
    u32 field = field_of(path);
    if (field == 0) {
        printf("%s: not a frame_NNNNNN.bmp name\n", path);
        return false;
    }
    std::vector<u32> expected(WIDTH * HEIGHT), got;
    if (!predict(s, field, expected)) {
        printf("%s field %u: not predictable (before field 3)\n", s.name, field);
        return false;
    }
    if (!read_dump(path, got)) return false;
    int differing = 0, rows_listed = 0;
    // 9 bytes a row is enough for 240 runs.
    char ranges[HEIGHT * 9] = "";  // " a-b" for each run of rows, at most 240 runs
    size_t ranges_length = 0;
    int range_start = -1;
    // One extra pass past the last row, with no pixels and so a count of 0, closes a run of
    // differing rows that reaches row 239.
    for (int y = 0; y <= HEIGHT; y++) {
        int first = -1, count = 0;
        for (int x = 0; y < HEIGHT && x < WIDTH; x++) {
            if (got[y * WIDTH + x] == expected[y * WIDTH + x]) continue;
            if (first < 0) first = x;
            count++;
        }
        if (count && range_start < 0) range_start = y;
        if (!count && range_start >= 0) {
            int n = y - 1 > range_start ? snprintf(ranges + ranges_length, sizeof ranges - ranges_length, " %d-%d", range_start, y - 1)
                                        : snprintf(ranges + ranges_length, sizeof ranges - ranges_length, " %d", range_start);
            ranges_length += (size_t)n;
            range_start = -1;
        }
        if (!count) continue;
        if (differing == 0) printf("%s field %u (%s) differs:\n", s.name, field, path);
        differing += count;
        // Every differing row is counted, but only the first 10 are printed.
        if (rows_listed++ < REPORTED_ROWS)
            printf("  (%d, %d) got %06x, expected %06x; %d pixels of the row differ\n", first, y,
                   got[y * WIDTH + first], expected[y * WIDTH + first], count);
    }
    if (!differing) {
        printf("%s field %u: as expected\n", s.name, field);
        return true;
    }
    printf("  %d pixels differ, on rows%s\n", differing, ranges);
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    // Exit status 2 for bad usage or an unknown scene.
    if (argc < 3) {
        fprintf(stderr, "usage: %s <scene> <frame_NNNNNN.bmp>...\n", argv[0]);
        return 2;
    }
    const scene* s = nullptr;
    for (const scene& candidate : SCENES)
        if (!strcmp(candidate.name, argv[1])) s = &candidate;
    if (!s) {
        fprintf(stderr, "unknown scene '%s'\n", argv[1]);
        return 2;
    }
    bool all = true;
    // check_frame comes before && so every frame is checked even after one fails; any failure
    // gives status 1.
    for (int i = 2; i < argc; i++) all = check_frame(*s, argv[i]) && all;
    return all ? 0 : 1;
}
