// Frame checker of the on-screen message disc (tests/state/programs). It
// reads the frame dumps of two runs of the same disc, one plain and one in
// which a message was asked for, and compares them field by field:
//   osd_frame_check <plain dir> <message dir> <fields> <first> <last>
//                   <aspect mode> <text>
// Fields 1 to <fields> must be dumped in both folders (frame_NNNNNN.bmp).
// On the fields <first> to <last> the message run must show the plain
// picture with the message's box and text on it; on every other field the
// two frames must be equal. The box and the glyphs are worked out here
// from a font table of its own, by the drawing rules written out again:
//   - the text's top row y0 is 12, or 44 when the aspect mode modulo 4
//     (sign of the dividend) is 3;
//   - the box covers rows y0 - 3 to y0 + 9 and columns 20 to 12 L + 27
//     (L characters), cut at the frame's edges, and each of its pixels p
//     becomes (p >> 2) & 0x3F3F3F;
//   - character i has its left edge at column 24 + 12 i; a set bit in
//     column c (0 leftmost) of glyph row r sets the pixels x + 2c and
//     x + 2c + 1 of row y0 + r to 0xFFF0C0, drawn only when the right one
//     lies inside the frame.
// On the fields of the message, every box pixel of the plain picture
// outside the glyphs must change when darkened, so that a missing box
// would show wherever it should be. The exit status is 0 when
// every field is as expected, 1 when some field is not (each reported with
// its first differing pixels, and a summary of the fields on which the
// message was seen), 2 when the arguments or a dump cannot be used.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/bytes.h"

namespace {

constexpr int WIDTH = 768;
constexpr int HEIGHT = 240;
constexpr int BMP_HEADER_SIZE = 54;
constexpr u32 TEXT_COLOUR = 0xFFF0C0;
constexpr int MAX_TEXT = 95;
constexpr int REPORTED_PIXELS = 8;

// The glyphs of the letters the disc's message uses, and the blank: seven
// rows, top first, bit 4 the leftmost of five columns.
struct glyph {
    char character;
    u8 rows[7];
};
constexpr glyph FONT[] = {
    {' ', {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}},
    {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}},
    {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}},
    {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
};

const glyph* find_glyph(char c) {
    for (const glyph& g : FONT)
        if (g.character == c) return &g;
    return nullptr;
}

u32 darkened(u32 p) { return (p >> 2) & 0x3F3F3F; }

using frame = std::vector<u32>;

// A 768 x 240 dump of 32-bit pixels, top row first; false with a reason
// when the file is missing or is not such a dump. The file's bytes go
// through bytes, which the caller keeps from one dump to the next, as it
// keeps out: the fields' frames come to hundreds of megabytes, and a fresh
// block for each would be that much memory touched for the first time.
bool read_dump(const std::string& path, std::vector<u8>& bytes, frame& out, std::string& why) {
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) {
        why = "cannot be opened";
        return false;
    }
    u8 header[BMP_HEADER_SIZE];
    bytes.resize((size_t)WIDTH * HEIGHT * 4);
    bool ok = fread(header, 1, sizeof header, f) == sizeof header && fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
    fclose(f);
    if (!ok) {
        why = "is too short";
        return false;
    }
    if (header[0] != 'B' || header[1] != 'M' || bytes_get_le32(header + 10) != BMP_HEADER_SIZE ||
        bytes_get_le32(header + 18) != WIDTH || bytes_get_le32(header + 22) != (u32)-HEIGHT ||
        (header[28] | header[29] << 8) != 32) {
        why = "is not a 768 x 240 top-down 32-bit dump";
        return false;
    }
    out.resize((size_t)WIDTH * HEIGHT);
    for (size_t i = 0; i < out.size(); i++) out[i] = bytes_get_le32(&bytes[4 * i]);
    return true;
}

std::string dump_path(const std::string& dir, int field) {
    char name[32];
    snprintf(name, sizeof name, "/frame_%06d.bmp", field);
    return dir + name;
}

// Where the message goes: the box, and the text's pixels inside it.
struct placement {
    int top = 0, box_top = 0, box_bottom = 0, box_left = 20, box_right = 0;
    std::vector<bool> text;  // per pixel of the frame
    bool in_box(int x, int y) const { return y >= box_top && y <= box_bottom && x >= box_left && x <= box_right; }
};

bool place(const std::string& message, int aspect, placement& p) {
    p.top = aspect % 4 == 3 ? 44 : 12;
    p.box_top = p.top - 3;
    p.box_bottom = p.top + 9 < HEIGHT ? p.top + 9 : HEIGHT - 1;
    const int right = 12 * (int)message.size() + 27;
    p.box_right = right < WIDTH ? right : WIDTH - 1;
    p.text.assign((size_t)WIDTH * HEIGHT, false);
    for (size_t i = 0; i < message.size(); i++) {
        const glyph* g = find_glyph(message[i]);
        if (!g) {
            fprintf(stderr, "the checker has no glyph for '%c'\n", message[i]);
            return false;
        }
        const int left = 24 + 12 * (int)i;
        for (int r = 0; r < 7; r++)
            for (int c = 0; c < 5; c++) {
                const int x = left + 2 * c, y = p.top + r;
                if (!(g->rows[r] & (0x10 >> c)) || x + 1 >= WIDTH || y >= HEIGHT) continue;
                p.text[(size_t)y * WIDTH + x] = p.text[(size_t)y * WIDTH + x + 1] = true;
            }
    }
    return true;
}

// The message run's frame of a field: the plain one, with the message on
// it when with_message.
void expected_frame(const frame& plain, const placement& p, bool with_message, frame& out) {
    out = plain;
    if (!with_message) return;
    for (int y = p.box_top; y <= p.box_bottom; y++)
        for (int x = p.box_left; x <= p.box_right; x++) {
            const size_t i = (size_t)y * WIDTH + x;
            out[i] = p.text[i] ? TEXT_COLOUR : darkened(plain[i]);
        }
}

int count_differences(const frame& got, const frame& expected) {
    int n = 0;
    for (size_t i = 0; i < got.size(); i++) n += got[i] != expected[i];
    return n;
}

void report_differences(int field, const frame& got, const frame& expected, const placement& p, bool with_message) {
    const int n = count_differences(got, expected);
    printf("field %d (%s): %d pixels differ\n", field, with_message ? "with the message" : "without a message", n);
    int shown = 0;
    for (size_t i = 0; i < got.size() && shown < REPORTED_PIXELS; i++) {
        if (got[i] == expected[i]) continue;
        const int x = (int)(i % WIDTH), y = (int)(i / WIDTH);
        printf("  x=%d y=%d%s: got %06X, expected %06X\n", x, y, p.in_box(x, y) ? " (box)" : "", got[i], expected[i]);
        shown++;
    }
}

// The fields, as "a-b, c, ..." ranges.
std::string ranges(const std::vector<int>& fields) {
    std::string s;
    for (size_t i = 0; i < fields.size();) {
        size_t j = i;
        while (j + 1 < fields.size() && fields[j + 1] == fields[j] + 1) j++;
        char part[32];
        if (j == i)
            snprintf(part, sizeof part, "%d", fields[i]);
        else
            snprintf(part, sizeof part, "%d-%d", fields[i], fields[j]);
        if (!s.empty()) s += ", ";
        s += part;
        i = j + 1;
    }
    return s.empty() ? "none" : s;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 8) {
        fprintf(stderr, "usage: osd_frame_check <plain dir> <message dir> <fields> <first> <last> <aspect mode> <text>\n");
        return 2;
    }
    const std::string plain_dir = argv[1], message_dir = argv[2], message = argv[7];
    const int fields = atoi(argv[3]), first = atoi(argv[4]), last = atoi(argv[5]), aspect = atoi(argv[6]);
    if (fields < 1 || first < 1 || last < first || last > fields || message.size() > (size_t)MAX_TEXT) {
        fprintf(stderr, "fields %d, message on %d to %d, text of %zu characters: not a case to check\n", fields, first,
                last, message.size());
        return 2;
    }
    placement p;
    if (!place(message, aspect, p)) return 2;
    printf("text top row %d, box rows %d-%d, columns %d-%d\n", p.top, p.box_top, p.box_bottom, p.box_left, p.box_right);

    std::vector<int> seen_with, bad;
    bool faint_box_reported = false;
    std::vector<u8> bytes;
    frame plain, got, expected, with_text;
    for (int field = 1; field <= fields; field++) {
        std::string why;
        if (!read_dump(dump_path(plain_dir, field), bytes, plain, why)) {
            fprintf(stderr, "%s %s\n", dump_path(plain_dir, field).c_str(), why.c_str());
            return 2;
        }
        if (!read_dump(dump_path(message_dir, field), bytes, got, why)) {
            fprintf(stderr, "%s %s\n", dump_path(message_dir, field).c_str(), why.c_str());
            return 2;
        }
        const bool with_message = field >= first && field <= last;
        // A box pixel that darkening leaves alone would hide a missing box.
        for (int y = p.box_top; y <= p.box_bottom && with_message && !faint_box_reported; y++)
            for (int x = p.box_left; x <= p.box_right; x++) {
                const u32 v = plain[(size_t)y * WIDTH + x];
                if (!p.text[(size_t)y * WIDTH + x] && darkened(v) == v) {
                    printf("field %d: the plain picture's pixel %06X at x=%d y=%d stays the same when darkened\n",
                           field, v, x, y);
                    faint_box_reported = true;
                    break;
                }
            }
        expected_frame(plain, p, with_message, expected);
        if (got != expected) {
            bad.push_back(field);
            report_differences(field, got, expected, p, with_message);
        }
        expected_frame(plain, p, true, with_text);
        if (got == with_text) seen_with.push_back(field);
    }
    printf("message expected on fields %d-%d, seen on %s\n", first, last, ranges(seen_with).c_str());
    if (!bad.empty() || faint_box_reported) {
        printf("fields not as expected: %s\n", ranges(bad).c_str());
        return 1;
    }
    printf("all %d fields as expected\n", fields);
    return 0;
}
