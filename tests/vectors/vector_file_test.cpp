// The vector reader on hand-made files, and the choice of which vectors
// run: a reader that misplaces a field or a classifier that skips too much
// would hide interpreter faults behind a passing run.
#include <gtest/gtest.h>

#include <initializer_list>

#include "tests/vectors/vector_classes.h"

namespace {

// Defaults give a supervisor-mode sr and a pc four bytes past 0x1000, where the opcode word of a
// test is looked up. Words are the listed memory words of the state.
struct fake_state {
    u32 d[8] = {};
    u32 a[7] = {};
    u32 usp = 0, ssp = 0, sr = 0x2700, pc = 0x1004;
    std::vector<vector_word> words;
};

struct fake_test {
    std::string name = "000 TEST";
    fake_state initial, final_state;
    std::vector<vector_bus> bus;
};

// Writes v little-endian, so 0x1A3F5D71 goes out as 71 5D 3F 1A; every u32 of the format is
// written this way.
void put32(std::vector<u8>& out, u32 v) {
    for (int i = 0; i < 4; i++) out.push_back((u8)(v >> (8 * i)));
}
// A block: u32 byte size (including this header), u32 magic, body.
void put_block(std::vector<u8>& out, u32 magic, const std::vector<u8>& body) {
    put32(out, (u32)body.size() + 8);
    put32(out, magic);
    out.insert(out.end(), body.begin(), body.end());
}

// Lays out a state in the decoder's order: eight D, seven A, then usp, ssp, sr, pc and two zero
// words (21 u32 in all). Then come the word count and each word as its address followed by the
// value, low byte first.
std::vector<u8> state_body(const fake_state& s) {
    std::vector<u8> b;
    for (u32 r : s.d) put32(b, r);
    for (u32 r : s.a) put32(b, r);
    for (u32 r : {s.usp, s.ssp, s.sr, s.pc, 0u, 0u}) put32(b, r);
    put32(b, (u32)s.words.size());
    for (const vector_word& w : s.words) {
        put32(b, w.address);
        b.push_back((u8)w.value);
        b.push_back((u8)(w.value >> 8));
    }
    return b;
}

// Magic and test count come first. Each test is then one outer block holding, in order, the name
// block, the initial state block, the final state block and the bus block.
std::vector<u8> encode(const std::vector<fake_test>& tests) {
    std::vector<u8> out;
    put32(out, 0x1A3F5D71);
    put32(out, (u32)tests.size());
    for (const fake_test& t : tests) {
        std::vector<u8> body, name, bus;
        put32(name, (u32)t.name.size());
        name.insert(name.end(), t.name.begin(), t.name.end());
        put_block(body, 0x89ABCDEF, name);
        put_block(body, 0x01234567, state_body(t.initial));
        put_block(body, 0x01234567, state_body(t.final_state));
        // The bus block opens with a u32 10 and the count. A transaction is a kind byte and a u32
        // 4, and only a non-idle one carries fc, address, data, uds and lds, so an idle one takes
        // 5 bytes and any other 25.
        put32(bus, 10);
        put32(bus, (u32)t.bus.size());
        for (const vector_bus& x : t.bus) {
            bus.push_back(x.kind);
            put32(bus, 4);
            if (x.kind == BUS_IDLE) continue;
            for (u32 v : {x.fc, x.address, x.data, x.uds, x.lds}) put32(bus, v);
        }
        put_block(body, 0x456789AB, bus);
        put_block(out, 0xABC12367, body);
    }
    return out;
}

// The opcode word 0xD001 sits at 0x1000 = pc - 4 and 0x4E71 follows at 0x1002. The final state
// differs only in pc, and the bus holds an idle cycle and then a supervisor-program read.
fake_test sample() {
    fake_test t;
    t.name = "000 ADD.b D1, D0 d001";
    t.initial.d[0] = 0x11223344;
    t.initial.a[6] = 0xA6A6A6A6;
    t.initial.usp = 0x5000;
    t.initial.ssp = 0x6000;
    t.initial.sr = 0x2715;
    t.initial.pc = 0x1004;
    t.initial.words = {{0x1000, 0xD001}, {0x1002, 0x4E71}};
    t.final_state = t.initial;
    t.final_state.pc = 0x1006;
    t.bus = {{BUS_IDLE, 0, 0, 0, 0, 0}, {BUS_READ, 6, 0x1004, 0x4E71, 1, 1}};
    return t;
}

TEST(VectorFile, DecodesEveryField) {
    vector_file f;
    fake_test second = sample();
    second.name = "001 NOP 4e71";
    // Only the second test's final state has a third word, so reading index first_word + 2 shows
    // the offset is kept per state.
    second.final_state.words.push_back({0x7000, 0xBEEF});
    f.bytes = encode({sample(), second});
    ASSERT_EQ(vector_file_decode(&f), "");
    ASSERT_EQ(f.tests.size(), 2u);
    const vector_test& t = f.tests[0];
    EXPECT_EQ(t.name, "000 ADD.b D1, D0 d001");
    EXPECT_EQ(t.initial.d[0], 0x11223344u);
    EXPECT_EQ(t.initial.a[6], 0xA6A6A6A6u);
    EXPECT_EQ(t.initial.usp, 0x5000u);
    EXPECT_EQ(t.initial.ssp, 0x6000u);
    EXPECT_EQ(t.initial.sr, 0x2715u);
    EXPECT_EQ(t.final_state.pc, 0x1006u);
    EXPECT_EQ(vector_opcode(f, t), 0xD001u);
    // 0x1003 is the low byte of the word 0x4E71 listed at 0x1002, so the high byte must land at
    // the even address.
    EXPECT_EQ(vector_initial_byte(f, t, 0x1003), 0x71u);
    EXPECT_EQ(vector_initial_byte(f, t, 0x2000), 0u);
    ASSERT_EQ(t.bus_count, 2u);
    EXPECT_EQ(f.bus[t.first_bus + 1].address, 0x1004u);
    EXPECT_EQ(f.bus[t.first_bus + 1].fc, 6u);
    const vector_test& u = f.tests[1];
    EXPECT_EQ(u.name, "001 NOP 4e71");
    ASSERT_EQ(u.final_state.word_count, 3u);
    EXPECT_EQ(f.words[u.final_state.first_word + 2].address, 0x7000u);
    EXPECT_EQ(f.words[u.final_state.first_word + 2].value, 0xBEEFu);
}

// Every truncation and a broken magic or count give an error, never a read
// past the buffer (the sanitizer build watches that).
TEST(VectorFile, RejectsDamagedFiles) {
    std::vector<u8> good = encode({sample(), sample()});
    // Every proper prefix, from the empty file up to one byte short, must be rejected.
    for (size_t n = 0; n < good.size(); n++) {
        vector_file f;
        f.bytes.assign(good.begin(), good.begin() + (long)n);
        EXPECT_NE(vector_file_decode(&f), "") << "truncated to " << n;
    }
    struct damage {
        size_t offset;
        u8 value;
    };
    // Offset 0 breaks the file magic and 7 makes the test count huge. Offsets 8 and 11 change the
    // first test block's size (11 is its high byte), and 12 breaks that block's magic.
    for (damage d : {damage{0, 0x00}, damage{7, 0xFF}, damage{8, 0xFF}, damage{12, 0x00}, damage{11, 0x7F}}) {
        vector_file f;
        f.bytes = good;
        f.bytes[d.offset] = d.value;
        EXPECT_NE(vector_file_decode(&f), "") << "byte " << d.offset;
    }
    vector_file f;
    f.bytes = good;
    f.bytes.push_back(0);
    EXPECT_NE(vector_file_decode(&f), "") << "trailing byte";
}

// One classification case fills a sample test with its opcode, sr before and after, D0, D1 and
// bus. skip is the expected class; ccr_mask is the expected set of compared CCR bits.
struct class_case {
    const char* what;
    u16 opcode;
    u32 sr, final_sr;
    u32 d0, d1;
    std::vector<vector_bus> bus;
    vector_skip skip;
    u32 ccr_mask;
};

TEST(VectorClasses, PickTheVectorsThatApply) {
    // A supervisor-data write at 0x5FFE, just below the sample's ssp of 0x6000. Adding it alone
    // turns the CHK case from run to SKIP_EXCEPTION.
    const vector_bus write{BUS_WRITE, 5, 0x5FFE, 0x1234, 1, 1};
    // Mask 0x1F compares X, N, Z, V and C, 0x1D leaves out V in the BCD cases, and 0x10 keeps only
    // X for CHK. Memory BCD forms judge the byte on the lane uds and lds select (0x9900 with only
    // uds gives 0x99) and ignore D0 and D1.
    const std::vector<class_case> cases = {
        {"ADD", 0xD001, 0x2700, 0x2700, 0x99, 0xAB, {}, SKIP_NONE, 0x1F},
        {"read address error", 0xD051, 0x2700, 0x2700, 0, 0, {{BUS_READ_ADDRESS_ERROR, 5, 0x1001, 0, 1, 1}}, SKIP_ADDRESS_ERROR, 0},
        {"write address error", 0x3081, 0x2700, 0x2700, 0, 0, {{BUS_WRITE_ADDRESS_ERROR, 5, 0x1001, 0, 1, 1}}, SKIP_ADDRESS_ERROR, 0},
        {"TRAP #0", 0x4E40, 0x2700, 0x2700, 0, 0, {}, SKIP_REFUSED, 0},
        {"TRAPV", 0x4E76, 0x0000, 0x0000, 0, 0, {}, SKIP_REFUSED, 0},
        {"RTE", 0x4E73, 0x2700, 0x0700, 0, 0, {}, SKIP_REFUSED, 0},
        {"MOVE A0,USP", 0x4E60, 0x2700, 0x2700, 0, 0, {}, SKIP_REFUSED, 0},
        {"line A", 0xA123, 0x2700, 0x2700, 0, 0, {}, SKIP_REFUSED, 0},
        {"line F", 0xF000, 0x2700, 0x2700, 0, 0, {}, SKIP_REFUSED, 0},
        {"CHK within bounds", 0x4181, 0x2700, 0x2700, 0, 0, {}, SKIP_NONE, 0x10},
        {"CHK out of bounds", 0x4181, 0x2700, 0x2700, 0, 0, {write}, SKIP_EXCEPTION, 0},
        {"DIVU by zero", 0x80C1, 0x2700, 0x2700, 0, 0, {write}, SKIP_EXCEPTION, 0},
        {"DIVS", 0x81C1, 0x2700, 0x2700, 0, 0, {}, SKIP_NONE, 0x1F},
        {"ORI to SR in user mode", 0x007C, 0x0000, 0x0000, 0, 0, {}, SKIP_SR_USER, 0},
        {"MOVE to SR clearing S", 0x46C0, 0x2700, 0x0700, 0, 0, {}, SKIP_SR_CLEARS_S, 0},
        {"ANDI to SR keeping S", 0x027C, 0x2700, 0x2000, 0, 0, {}, SKIP_NONE, 0x1F},
        {"MOVE from SR in user mode", 0x40C0, 0x0000, 0x0000, 0, 0, {}, SKIP_NONE, 0x1F},
        {"LINK A7", 0x4E57, 0x2700, 0x2700, 0, 0, {}, SKIP_A7_FRAME, 0},
        {"UNLK A7", 0x4E5F, 0x2700, 0x2700, 0, 0, {}, SKIP_A7_FRAME, 0},
        {"LINK A6", 0x4E56, 0x2700, 0x2700, 0, 0, {}, SKIP_NONE, 0x1F},
        {"ABCD D1,D0 decimal", 0xC101, 0x2700, 0x2700, 0x1234599, 0x45, {}, SKIP_NONE, 0x1D},
        {"ABCD D1,D0 high digit", 0xC101, 0x2700, 0x2700, 0x99, 0xA0, {}, SKIP_NON_DECIMAL, 0},
        {"SBCD D1,D0 low digit", 0x8101, 0x2700, 0x2700, 0x0A, 0x00, {}, SKIP_NON_DECIMAL, 0},
        {"SBCD -(A1),-(A0) decimal", 0x8109, 0x2700, 0x2700, 0xAA, 0xAA,
         {{BUS_READ, 5, 0x3001, 0x0042, 0, 1}, {BUS_READ, 5, 0x4000, 0x9900, 1, 0}}, SKIP_NONE, 0x1D},
        {"ABCD -(A1),-(A0) upper lane", 0xC109, 0x2700, 0x2700, 0, 0,
         {{BUS_READ, 5, 0x3001, 0x0042, 0, 1}, {BUS_READ, 5, 0x4000, 0x4C00, 1, 0}}, SKIP_NON_DECIMAL, 0},
        {"NBCD D1 non-decimal", 0x4801, 0x2700, 0x2700, 0, 0x5F, {}, SKIP_NON_DECIMAL, 0},
        {"NBCD (A0) decimal", 0x4810, 0x2700, 0x2700, 0xFF, 0xFF, {{BUS_READ, 5, 0x3001, 0x0037, 0, 1}}, SKIP_NONE, 0x1D},
    };
    for (const class_case& c : cases) {
        fake_test t = sample();
        // Only the opcode word is listed, so the classifier sees the case's opcode at pc - 4 and
        // nothing else.
        t.initial.words = {{0x1000, c.opcode}};
        t.initial.sr = c.sr;
        t.final_state.sr = c.final_sr;
        t.initial.d[0] = c.d0;
        t.initial.d[1] = c.d1;
        t.bus = c.bus;
        vector_file f;
        f.bytes = encode({t});
        ASSERT_EQ(vector_file_decode(&f), "") << c.what;
        vector_class k = vector_classify(f, f.tests[0]);
        EXPECT_EQ(k.skip, c.skip) << c.what;
        // A skipped test never runs, so its mask is not checked.
        if (c.skip == SKIP_NONE) {
            EXPECT_EQ(k.ccr_mask, c.ccr_mask) << c.what;
        }
    }
}

}  // namespace
