// The video decoder's tables from ISO/IEC 11172-2: scan order, default
// matrices, picture rates and pel aspect ratios, the premultipliers of the
// inverse DCT, and the variable-length codes, built once into code trees
// of the bit buffer's format and into lookups of their first bits.
#include <cstdlib>
#include <cstring>

#include "core/core.h"
#include "fmv/mpv_internal.h"

// Maps transmission order to block position: entry k is the row * 8 + column of the k-th
// coefficient sent, so entry 2 is 8 (row 1, column 0) and entry 63 is 63, the last corner.
const u8 mpv_zigzag[64] = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63,
};

// The intra quantiser weights of the standard, laid out eight per row with rows from the top; the
// first entry, 8, is the weight at position 0.
const u8 mpv_default_intra_matrix[64] = {
    8,  16, 19, 22, 26, 27, 29, 34,  //
    16, 16, 22, 24, 27, 29, 34, 37,  //
    19, 22, 26, 27, 29, 34, 34, 38,  //
    22, 22, 26, 27, 29, 34, 37, 40,  //
    22, 26, 27, 29, 32, 35, 40, 48,  //
    26, 27, 29, 32, 35, 40, 48, 58,  //
    26, 27, 29, 34, 38, 46, 56, 69,  //
    27, 29, 35, 38, 46, 56, 69, 83,  //
};

// 32 c(u) c(v) rounded, c(0) = 1 and c(k) = sqrt(2) cos(k pi / 16): the
// scaling that lets the inverse DCT run with three constants.
const u8 mpv_premultiplier[64] = {
    32, 44, 42, 38, 32, 25, 17, 9,   //
    44, 62, 58, 52, 44, 35, 24, 12,  //
    42, 58, 55, 49, 42, 33, 23, 12,  //
    38, 52, 49, 44, 38, 30, 20, 10,  //
    32, 44, 42, 38, 32, 25, 17, 9,   //
    25, 35, 33, 30, 25, 20, 14, 7,   //
    17, 24, 23, 20, 17, 14, 9,  5,   //
    9,  12, 12, 10, 9,  7,  5,  2,   //
};

// The code is masked to its low four bits, so no read leaves the table. The nine listed rates fill
// codes 0 to 8, and codes 9 to 15 fall on the zero-filled tail, as code 0 does. Code 3 gives 25,
// and code 19 masks to 3 and gives 25 too.
double mpv_picture_rate_for(u32 code) {
    static const double rates[16] = {0, 24000.0 / 1001, 24, 25, 30000.0 / 1001, 30, 50, 60000.0 / 1001, 60};
    return rates[code & 15];
}

// The code is masked to four bits, lowered by one and clamped to the fourteen entries. Code 1
// gives 1.0 and code 14 gives 1.2015, while codes 0 and 15 land on the nearest end: 1.0 and
// 1.2015.
double mpv_pel_aspect_for(u32 code) {
    static const double ratios[14] = {1.0,    0.6735, 0.7031, 0.7615, 0.8055, 0.8437, 0.8935,
                                      0.9157, 0.9815, 1.0255, 1.0695, 1.0950, 1.1575, 1.2015};
    int index = (int)(code & 15) - 1;
    if (index < 0) index = 0;
    if (index > 13) index = 13;
    return ratios[index];
}

namespace {

// One variable-length code written as text, with the value its leaf yields. The value must lie in
// the i16 range, because the tree keeps only its low 16 bits and reads them back sign-extended.
struct code {
    const char* bits;  // '0' and '1', spaces ignored
    i32 value;
};

// Macroblock address increments 1 to 33, plus the stuffing and escape codes, which take their
// values from the decoder's header constants.
const code address_increment_codes[] = {
    {"1", 1},             {"011", 2},           {"010", 3},           {"0011", 4},
    {"0010", 5},          {"00011", 6},         {"00010", 7},         {"0000111", 8},
    {"0000110", 9},       {"00001011", 10},     {"00001010", 11},     {"00001001", 12},
    {"00001000", 13},     {"00000111", 14},     {"00000110", 15},     {"0000010111", 16},
    {"0000010110", 17},   {"0000010101", 18},   {"0000010100", 19},   {"0000010011", 20},
    {"0000010010", 21},   {"00000100011", 22},  {"00000100010", 23},  {"00000100001", 24},
    {"00000100000", 25},  {"00000011111", 26},  {"00000011110", 27},  {"00000011101", 28},
    {"00000011100", 29},  {"00000011011", 30},  {"00000011010", 31},  {"00000011001", 32},
    {"00000011000", 33},  {"00000001111", MPV_INCREMENT_STUFFING},
    {"00000001000", MPV_INCREMENT_ESCAPE},
};

// Macroblock type codes for I, P and B pictures; every value stays below 32, the bound that the
// saved-state check puts on mb_type.
const code type_i_codes[] = {{"1", 1}, {"01", 17}};
const code type_p_codes[] = {{"1", 10}, {"01", 2}, {"001", 8}, {"00011", 1}, {"00010", 26}, {"00001", 18}, {"000001", 17}};
const code type_b_codes[] = {{"10", 12},    {"11", 14},     {"010", 4},      {"011", 6},
                             {"0010", 8},   {"0011", 10},   {"00011", 1},    {"00010", 30},
                             {"000011", 26}, {"000010", 22}, {"000001", 17}};

// Coded block pattern codes; each value is a six-bit pattern from 1 to 63.
const code block_pattern_codes[] = {
    {"111", 60},       {"1101", 4},       {"1100", 8},       {"1011", 16},      {"1010", 32},
    {"10011", 12},     {"10010", 48},     {"10001", 20},     {"10000", 40},     {"01111", 28},
    {"01110", 44},     {"01101", 52},     {"01100", 56},     {"01011", 1},      {"01010", 61},
    {"01001", 2},      {"01000", 62},     {"001111", 24},    {"001110", 36},    {"001101", 3},
    {"001100", 63},    {"0010111", 5},    {"0010110", 9},    {"0010101", 17},   {"0010100", 33},
    {"0010011", 6},    {"0010010", 10},   {"0010001", 18},   {"0010000", 34},   {"00011111", 7},
    {"00011110", 11},  {"00011101", 19},  {"00011100", 35},  {"00011011", 13},  {"00011010", 49},
    {"00011001", 21},  {"00011000", 41},  {"00010111", 14},  {"00010110", 50},  {"00010101", 22},
    {"00010100", 42},  {"00010011", 15},  {"00010010", 51},  {"00010001", 23},  {"00010000", 43},
    {"00001111", 25},  {"00001110", 37},  {"00001101", 26},  {"00001100", 38},  {"00001011", 29},
    {"00001010", 45},  {"00001001", 53},  {"00001000", 57},  {"00000111", 30},  {"00000110", 46},
    {"00000101", 54},  {"00000100", 58},  {"000000111", 31}, {"000000110", 47}, {"000000101", 55},
    {"000000100", 59}, {"000000011", 27}, {"000000010", 39},
};

// Magnitudes 1..16 of the motion codes; a sign bit follows (1 negative).
const char* const motion_magnitude_codes[16] = {
    "01",         "001",        "0001",       "000011",     "0000101",    "0000100",
    "0000011",    "000001011",  "000001010",  "000001001",  "0000010001", "0000010000",
    "0000001111", "0000001110", "0000001101", "0000001100",
};

// dct_dc_size for luminance: the value is the number of differential bits that follow, 0 to 8.
const code dc_luma_codes[] = {{"100", 0}, {"00", 1}, {"01", 2}, {"101", 3}, {"110", 4},
                              {"1110", 5}, {"11110", 6}, {"111110", 7}, {"1111110", 8}};
// The same sizes for chrominance, with their own codes.
const code dc_chroma_codes[] = {{"00", 0},   {"01", 1},     {"10", 2},      {"110", 3},      {"1110", 4},
                                {"11110", 5}, {"111110", 6}, {"1111110", 7}, {"11111110", 8}};

// Packs the run into the high byte and the level into the low one, which is how coeff_lookup_from
// unpacks them: RL(3, 2) is 3 * 256 + 2 = 770. Runs stay below 128, so the sign-extended read
// keeps them positive, while the 0xFFFF entry reads back as -1.
#define RL(run, level) ((run) * 256 + (level))
// dct_coeff_next without its sign bits; "1" stands for end_of_block 10,
// the code 11 and the first coefficient's 1s alike.
const code coeff_codes[] = {
    {"1", MPV_COEFF_ONE},
    {"011", RL(1, 1)},
    {"0100", RL(0, 2)},
    {"0101", RL(2, 1)},
    {"00101", RL(0, 3)},
    {"00111", RL(3, 1)},
    {"00110", RL(4, 1)},
    {"000110", RL(1, 2)},
    {"000111", RL(5, 1)},
    {"000101", RL(6, 1)},
    {"000100", RL(7, 1)},
    {"0000110", RL(0, 4)},
    {"0000100", RL(2, 2)},
    {"0000111", RL(8, 1)},
    {"0000101", RL(9, 1)},
    {"000001", 0xFFFF},
    {"00100110", RL(0, 5)},
    {"00100001", RL(0, 6)},
    {"00100101", RL(1, 3)},
    {"00100100", RL(3, 2)},
    {"00100111", RL(10, 1)},
    {"00100011", RL(11, 1)},
    {"00100010", RL(12, 1)},
    {"00100000", RL(13, 1)},
    {"0000001010", RL(0, 7)},
    {"0000001100", RL(1, 4)},
    {"0000001011", RL(2, 3)},
    {"0000001111", RL(4, 2)},
    {"0000001001", RL(5, 2)},
    {"0000001110", RL(14, 1)},
    {"0000001101", RL(15, 1)},
    {"0000001000", RL(16, 1)},
    {"000000011101", RL(0, 8)},
    {"000000011000", RL(0, 9)},
    {"000000010011", RL(0, 10)},
    {"000000010000", RL(0, 11)},
    {"000000011011", RL(1, 5)},
    {"000000010100", RL(2, 4)},
    {"000000011100", RL(3, 3)},
    {"000000010010", RL(4, 3)},
    {"000000011110", RL(6, 2)},
    {"000000010101", RL(7, 2)},
    {"000000010001", RL(8, 2)},
    {"000000011111", RL(17, 1)},
    {"000000011010", RL(18, 1)},
    {"000000011001", RL(19, 1)},
    {"000000010111", RL(20, 1)},
    {"000000010110", RL(21, 1)},
    {"0000000011010", RL(0, 12)},
    {"0000000011001", RL(0, 13)},
    {"0000000011000", RL(0, 14)},
    {"0000000010111", RL(0, 15)},
    {"0000000010110", RL(1, 6)},
    {"0000000010101", RL(1, 7)},
    {"0000000010100", RL(2, 5)},
    {"0000000010011", RL(3, 4)},
    {"0000000010010", RL(5, 3)},
    {"0000000010001", RL(9, 2)},
    {"0000000010000", RL(10, 2)},
    {"0000000011111", RL(22, 1)},
    {"0000000011110", RL(23, 1)},
    {"0000000011101", RL(24, 1)},
    {"0000000011100", RL(25, 1)},
    {"0000000011011", RL(26, 1)},
    {"00000000011111", RL(0, 16)},
    {"00000000011110", RL(0, 17)},
    {"00000000011101", RL(0, 18)},
    {"00000000011100", RL(0, 19)},
    {"00000000011011", RL(0, 20)},
    {"00000000011010", RL(0, 21)},
    {"00000000011001", RL(0, 22)},
    {"00000000011000", RL(0, 23)},
    {"00000000010111", RL(0, 24)},
    {"00000000010110", RL(0, 25)},
    {"00000000010101", RL(0, 26)},
    {"00000000010100", RL(0, 27)},
    {"00000000010011", RL(0, 28)},
    {"00000000010010", RL(0, 29)},
    {"00000000010001", RL(0, 30)},
    {"00000000010000", RL(0, 31)},
    {"000000000011000", RL(0, 32)},
    {"000000000010111", RL(0, 33)},
    {"000000000010110", RL(0, 34)},
    {"000000000010101", RL(0, 35)},
    {"000000000010100", RL(0, 36)},
    {"000000000010011", RL(0, 37)},
    {"000000000010010", RL(0, 38)},
    {"000000000010001", RL(0, 39)},
    {"000000000010000", RL(0, 40)},
    {"000000000011111", RL(1, 8)},
    {"000000000011110", RL(1, 9)},
    {"000000000011101", RL(1, 10)},
    {"000000000011100", RL(1, 11)},
    {"000000000011011", RL(1, 12)},
    {"000000000011010", RL(1, 13)},
    {"000000000011001", RL(1, 14)},
    {"0000000000010011", RL(1, 15)},
    {"0000000000010010", RL(1, 16)},
    {"0000000000010001", RL(1, 17)},
    {"0000000000010000", RL(1, 18)},
    {"0000000000010100", RL(6, 3)},
    {"0000000000011010", RL(11, 2)},
    {"0000000000011001", RL(12, 2)},
    {"0000000000011000", RL(13, 2)},
    {"0000000000010111", RL(14, 2)},
    {"0000000000010110", RL(15, 2)},
    {"0000000000010101", RL(16, 2)},
    {"0000000000011111", RL(27, 1)},
    {"0000000000011110", RL(28, 1)},
    {"0000000000011101", RL(29, 1)},
    {"0000000000011100", RL(30, 1)},
    {"0000000000011011", RL(31, 1)},
};
#undef RL

// Room for the largest tree (the coefficient codes need about 250 nodes).
constexpr int TREE_ENTRIES = 1024;

// A code tree under construction. Entries come in pairs, and the pair at an even index is one
// node: its first entry is followed on bit 0 and its second on bit 1. An entry with a nonzero low
// half points to the child pair at that index; otherwise it is a leaf whose high half holds the
// value.
struct tree_builder {
    // Fixed storage on the stack; only pairs already handed out are ever read, because each new
    // pair is cleared when it is taken.
    u32 entries[TREE_ENTRIES];
    int used;  // entries taken, two per node
};

// Adds one code by walking its characters from the root, making pairs for missing inner nodes and
// writing the value into the entry of the last bit. The codes of one table have to be prefix-free,
// because a leaf and an inner node cannot share an entry.
void tree_add(tree_builder* t, const char* bits, i32 value) {
    int index = 0;
    const char* p = bits;
    for (;;) {
        int bit = *p++ - '0';
        u32& entry = t->entries[index + bit];
        if (*p == 0) {
            // The leaf's low half is 0, and that is what stops every walker here. A value of -3 is
            // stored as 0xFFFD << 16 and read back as -3.
            entry = (u32)(value & 0xFFFF) << 16;
            return;
        }
        // With no child pair yet, the next free pair becomes one. Index 0 never names a child,
        // because the root pair holds it.
        if ((entry & 0xFFFF) == 0) {
            if (t->used + 2 > TREE_ENTRIES) fatal_error("video decoder: code tree too large");
            entry = (u32)t->used;
            // The pair is cleared here because the builder's array is left uninitialised apart
            // from the root.
            t->entries[t->used] = t->entries[t->used + 1] = 0;
            t->used += 2;
        }
        // Child indexes stay under 1024, so the i16 read gives them back exactly.
        index = (i16)(entry & 0xFFFF);
    }
}

// Copies only the used entries to the heap; the builder itself lives on its caller's stack.
u32* tree_finish(tree_builder* t) {
    u32* tree = static_cast<u32*>(malloc(sizeof(u32) * (size_t)t->used));
    if (!tree) fatal_error("out of memory for the video decoder's tables");
    memcpy(tree, t->entries, sizeof(u32) * (size_t)t->used);
    return tree;
}

// Starts from an empty root pair at entries 0 and 1, so the first free pair is at 2.
u32* tree_from(const code* codes, size_t count) {
    tree_builder t;
    t.entries[0] = t.entries[1] = 0;
    t.used = 2;
    for (size_t i = 0; i < count; i++) tree_add(&t, codes[i].bits, codes[i].value);
    return tree_finish(&t);
}

// The motion code tree. Code 1 is the zero component, and each magnitude code is added twice with
// a sign bit appended: 0 gives +m and 1 gives -m. For m = 2, 001 becomes 0010 for +2 and 0011 for
// -2.
u32* motion_tree() {
    tree_builder t;
    t.entries[0] = t.entries[1] = 0;
    t.used = 2;
    tree_add(&t, "1", 0);
    char bits[16];
    for (int m = 1; m <= 16; m++) {
        size_t n = strlen(motion_magnitude_codes[m - 1]);
        memcpy(bits, motion_magnitude_codes[m - 1], n);
        // Places the terminator after the sign position; the longest magnitude code has 10
        // characters, so at most 12 bytes are used.
        bits[n + 1] = 0;
        bits[n] = '0';
        tree_add(&t, bits, m);
        bits[n] = '1';
        tree_add(&t, bits, -m);
    }
    return tree_finish(&t);
}

// The lookup of a tree's first MPV_LOOKUP_BITS bits, walked once for each
// bit pattern.
mpv_lookup* lookup_from(const u32* tree) {
    // Holds one entry per pattern of MPV_LOOKUP_BITS bits, read from the most significant bit. A
    // code that ends within the pattern gives its value and length. A longer code gives the node
    // index reached and a zero length, and mpv_reader_walk can take that index as its start.
    auto* lookup = static_cast<mpv_lookup*>(malloc(sizeof(mpv_lookup) << MPV_LOOKUP_BITS));
    if (!lookup) fatal_error("out of memory for the video decoder's tables");
    for (u32 pattern = 0; pattern < (1u << MPV_LOOKUP_BITS); pattern++) {
        i32 index = 0;
        int length = 0;
        u32 entry = 0;
        for (;;) {
            // This is checked before another bit is read, so a code exactly MPV_LOOKUP_BITS long
            // is still caught as a leaf below.
            if (length == MPV_LOOKUP_BITS) {
                lookup[pattern] = {(i16)index, 0, 0};
                break;
            }
            u32 bit = (pattern >> (MPV_LOOKUP_BITS - 1 - length)) & 1;
            entry = tree[index + bit];
            length++;
            index = (i16)(entry & 0xFFFF);
            // A leaf has been reached. A pattern that no code begins with reaches an empty entry
            // here, and that entry reads as value 0.
            if (index <= 0) {
                lookup[pattern] = {(i16)(entry >> 16), (u8)length, 0};
                break;
            }
        }
    }
    return lookup;
}

// The one-look coefficient table, walked from the coefficient tree so that
// both read the same codes.
mpv_coeff_lookup* coeff_lookup_from(const u32* tree) {
    // calloc zeroes every entry before it is filled. Only codes whose sign bit also fits within
    // MPV_COEFF_BITS get a decoded run and level; all others stay MPV_COEFF_LONG.
    auto* lookup = static_cast<mpv_coeff_lookup*>(calloc((size_t)1 << MPV_COEFF_BITS, sizeof(mpv_coeff_lookup)));
    if (!lookup) fatal_error("out of memory for the video decoder's tables");
    for (u32 pattern = 0; pattern < (1u << MPV_COEFF_BITS); pattern++) {
        auto bit_at = [pattern](int i) { return (pattern >> (MPV_COEFF_BITS - 1 - i)) & 1; };
        i32 index = 0;
        int length = 0;
        u32 entry = 0;
        do {
            // Running out of pattern bits before a leaf leaves the entry as MPV_COEFF_LONG.
            if (length == MPV_COEFF_BITS) break;
            entry = tree[index + bit_at(length)];
            length++;
            index = (i16)(entry & 0xFFFF);
        } while (index > 0);
        mpv_coeff_lookup& e = lookup[pattern];
        e.kind = MPV_COEFF_LONG;
        if (index > 0) continue;
        i32 value = (i16)(entry >> 16);
        if (value == MPV_COEFF_ONE) {
            // 10 ends the block; 11s is run 0, level 1 with its sign.
            if (bit_at(length) == 0) {
                // Two bits: the leaf's 1 and the 0 after it.
                e.kind = MPV_COEFF_END;
                e.length = 2;
            } else {
                // Three bits: 1, 1, then the sign, where 1 means negative.
                e.kind = MPV_COEFF_RUN_LEVEL;
                e.run = 0;
                e.level = bit_at(length + 1) ? -1 : 1;
                e.length = 3;
            }
        } else if (value != MPV_COEFF_ESCAPE && length + 1 <= MPV_COEFF_BITS) {
            // Reached when the value is not the escape and the sign bit lies inside the pattern;
            // an escape, or a sign bit past the pattern, keeps MPV_COEFF_LONG. A pattern starting
            // 0101 1 finds RL(2, 1) = 513 at length 4, giving run 2, level -1 and length 5.
            e.kind = MPV_COEFF_RUN_LEVEL;
            e.run = (u8)(value >> 8);
            e.level = (i16)(bit_at(length) ? -(value & 0xFF) : (value & 0xFF));
            e.length = (u8)(length + 1);
        }
    }
    return lookup;
}

// Built once by mpv_tables, each tree paired with the lookup of its first bits.
mpv_code_table tables[MPV_TABLE_COUNT];
bool tables_built;

}  // namespace

// Null until the first mpv_tables call, and afterwards the same array that call returns.
const mpv_code_table* mpv_code_tables;
// The coefficient lookup, also set by the first mpv_tables call.
const mpv_coeff_lookup* mpv_coeff_next;

// Builds every tree and lookup on the first call and returns the cached array on later ones. The
// initializer order below decides which tree each table index gets, so it has to follow the
// MPV_TABLE_ numbering, with trees[MPV_TABLE_COEFF] being the coefficient tree.
const mpv_code_table* mpv_tables() {
    if (tables_built) return tables;
    u32* trees[MPV_TABLE_COUNT] = {
        tree_from(address_increment_codes, sizeof address_increment_codes / sizeof(code)),
        tree_from(type_i_codes, sizeof type_i_codes / sizeof(code)),
        tree_from(type_p_codes, sizeof type_p_codes / sizeof(code)),
        tree_from(type_b_codes, sizeof type_b_codes / sizeof(code)),
        tree_from(block_pattern_codes, sizeof block_pattern_codes / sizeof(code)),
        motion_tree(),
        tree_from(dc_luma_codes, sizeof dc_luma_codes / sizeof(code)),
        tree_from(dc_chroma_codes, sizeof dc_chroma_codes / sizeof(code)),
        tree_from(coeff_codes, sizeof coeff_codes / sizeof(code)),
    };
    for (int i = 0; i < MPV_TABLE_COUNT; i++) tables[i] = {trees[i], lookup_from(trees[i])};
    mpv_coeff_next = coeff_lookup_from(trees[MPV_TABLE_COEFF]);
    mpv_code_tables = tables;
    // The flag is set only after every pointer is in place.
    tables_built = true;
    return tables;
}

// Reads one bit at a time from a node index (0 for the root, or an index left by a lookup) until
// it reaches an entry with no child, then returns that leaf's value sign-extended.
i32 mpv_reader_walk(mpv_reader* r, const u32* tree, i32 index) {
    u32 entry;
    do {
        u32 bit = mpv_reader_bit(r);
        entry = tree[index + bit];
        index = (i16)(entry & 0xFFFF);
    } while (index > 0);
    return (i16)(entry >> 16);
}
