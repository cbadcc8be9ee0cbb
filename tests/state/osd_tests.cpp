// The on-screen message: where the box and the text go in each aspect
// mode, the glyphs pixel by pixel against the font drawn here as pictures,
// clipping at the frame's right edge, lower case, characters the font
// lacks (bytes above 0x7F among them), the 95-character limit, and the
// countdown of presented fields, which draws into a copy and never into the
// frame it is given.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "host/host.h"
#include "state/osd.h"
#include "tests/core/param_name.h"
#include "tests/log_capture.h"
#include "video/video.h"

// The option the drawing reads (the program's is in gh_host).
i32 aspect_mode = 0;

namespace {

constexpr u32 TEXT = 0xFFF0C0;

// A frame whose pixels all differ, so that any write shows.
std::vector<u32> test_frame() {
    std::vector<u32> frame(VIDEO_PIXELS);
    for (i32 i = 0; i < VIDEO_PIXELS; i++) frame[i] = ((u32)i * 2654435761u) & 0xFFFFFF;
    return frame;
}

u32 darkened(u32 p) { return (p >> 2) & 0x3F3F3F; }

// The glyphs these tests draw, as the font table gives them.
using glyph_picture = std::array<const char*, 7>;
const std::map<char, glyph_picture> pictures = {
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'D', {"###..", "#..#.", "#...#", "#...#", "#...#", "#..#.", "###.."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
    {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "#.#.#", ".#.#."}},
    {'3', {"#####", "...#.", "..#..", "...#.", "....#", "#...#", ".###."}},
    {'!', {"..#..", "..#..", "..#..", "..#..", "..#..", ".....", "..#.."}},
    {',', {".....", ".....", ".....", ".....", ".##..", "..#..", ".#..."}},
    {' ', {".....", ".....", ".....", ".....", ".....", ".....", "....."}},
};

// What the drawing of text at row top makes of frame: the box over rows
// top - 3 .. top + 9 and columns 20 .. 12 x length + 27, each glyph at
// column 24 + 12 i in pairs of pixels, all cut at the frame's edges.
std::vector<u32> expected_drawing(std::vector<u32> frame, const std::string& text, i32 top) {
    const i32 box_right = 12 * (i32)text.size() + 27;
    for (i32 y = top - 3; y <= top + 9 && y < VIDEO_HEIGHT; y++)
        for (i32 x = 20; x <= box_right && x < VIDEO_WIDTH; x++) frame[y * VIDEO_WIDTH + x] = darkened(frame[y * VIDEO_WIDTH + x]);
    for (size_t i = 0; i < text.size(); i++) {
        const glyph_picture& g = pictures.at((char)std::toupper((unsigned char)text[i]));
        for (i32 r = 0; r < 7; r++)
            for (i32 c = 0; c < 5; c++) {
                const i32 x = 24 + 12 * (i32)i + 2 * c, y = top + r;
                if (g[r][c] != '#' || x + 1 >= VIDEO_WIDTH || y >= VIDEO_HEIGHT) continue;
                frame[y * VIDEO_WIDTH + x] = frame[y * VIDEO_WIDTH + x + 1] = TEXT;
            }
    }
    return frame;
}

// The first pixel in which two frames differ, as "line, column", or "".
std::string first_difference(const std::vector<u32>& a, const std::vector<u32>& b) {
    for (i32 i = 0; i < VIDEO_PIXELS; i++)
        if (a[i] != b[i]) return std::to_string(i / VIDEO_WIDTH) + ", " + std::to_string(i % VIDEO_WIDTH);
    return "";
}

class OsdTest : public ::testing::Test {
protected:
    void SetUp() override {
        osd_reset();
        aspect_mode = 0;
    }
    void TearDown() override {
        osd_reset();
        aspect_mode = 0;
    }
    // The frame with the message text drawn on it.
    static std::vector<u32> drawn(const std::string& text) {
        osd_message("%s", text.c_str());
        std::vector<u32> frame = test_frame();
        osd_draw(frame.data());
        return frame;
    }
};

// ---- placement ----

struct placement_case {
    const char* what;
    const char* text;
    i32 aspect;
    i32 top;        // the text's first row
    i32 box_right;  // the box's last column
};
void PrintTo(const placement_case& c, std::ostream* os) { *os << c.what; }

const placement_case placement_cases[] = {
    {"LOADED SLOT 3 in aspect mode 0", "LOADED SLOT 3", 0, 12, 183},
    {"LOADED SLOT 3 in aspect mode 1", "LOADED SLOT 3", 1, 12, 183},
    {"LOADED SLOT 3 in aspect mode 2", "LOADED SLOT 3", 2, 12, 183},
    {"LOADED SLOT 3 in aspect mode 3 lower down", "LOADED SLOT 3", 3, 44, 183},
    {"aspect mode 7 counts as 3", "LOADED SLOT 3", 7, 44, 183},
    {"aspect mode -1 keeps its sign and stays at the top", "LOADED SLOT 3", -1, 12, 183},
    {"empty text still has its box", "", 0, 12, 27},
    {"one character", "A", 3, 44, 39},
    {"punctuation", "SAVED, LOADED!", 0, 12, 195},
};

class OsdPlacementTest : public OsdTest, public ::testing::WithParamInterface<placement_case> {};

TEST_P(OsdPlacementTest, BoxAndTextLieWhereTheyShould) {
    const placement_case& c = GetParam();
    aspect_mode = c.aspect;
    const std::vector<u32> frame = test_frame();
    const std::vector<u32> result = drawn(c.text);
    EXPECT_EQ(first_difference(result, expected_drawing(frame, c.text, c.top)), "");
    // The box's corners, and the pixels just outside them.
    auto at = [&](const std::vector<u32>& f, i32 y, i32 x) { return f[y * VIDEO_WIDTH + x]; };
    EXPECT_EQ(at(result, c.top - 3, 20), darkened(at(frame, c.top - 3, 20)));
    EXPECT_EQ(at(result, c.top + 9, c.box_right), darkened(at(frame, c.top + 9, c.box_right)));
    EXPECT_EQ(at(result, c.top - 4, 20), at(frame, c.top - 4, 20));
    EXPECT_EQ(at(result, c.top + 10, c.box_right), at(frame, c.top + 10, c.box_right));
    EXPECT_EQ(at(result, c.top, 19), at(frame, c.top, 19));
    EXPECT_EQ(at(result, c.top, c.box_right + 1), at(frame, c.top, c.box_right + 1));
}

INSTANTIATE_TEST_SUITE_P(Texts, OsdPlacementTest, ::testing::ValuesIn(placement_cases),
                         [](const auto& info) { return param_name(info.param.what); });

TEST_F(OsdTest, TheLastCharacterOfLoadedSlot3StartsAtColumn168) {
    osd_message("LOADED SLOT %d", 3);
    EXPECT_STREQ(osd_text, "LOADED SLOT 3");
    std::vector<u32> frame = test_frame();
    const std::vector<u32> before = frame;
    osd_draw(frame.data());
    // The top row of "3" is five set bits: columns 168 to 177.
    for (i32 x = 166; x < 180; x++) {
        const u32 want = x >= 168 && x <= 177 ? TEXT : darkened(before[12 * VIDEO_WIDTH + x]);
        EXPECT_EQ(frame[12 * VIDEO_WIDTH + x], want) << x;
    }
}

TEST_F(OsdTest, TwoHundredCharactersAreCutTo95AndClippedAtTheRightEdge) {
    const std::string long_text(200, 'W');
    const std::vector<u32> frame = test_frame();
    const std::vector<u32> result = drawn(long_text);
    ASSERT_EQ(strlen(osd_text), 95u);
    EXPECT_EQ(first_difference(result, expected_drawing(frame, long_text.substr(0, 95), 12)), "");
    EXPECT_EQ(result[9 * VIDEO_WIDTH + 767], darkened(frame[9 * VIDEO_WIDTH + 767]));
    // Nothing runs on into the next row.
    EXPECT_EQ(result[10 * VIDEO_WIDTH], frame[10 * VIDEO_WIDTH]);
}

// ---- characters ----

TEST_F(OsdTest, LowerCaseDrawsTheUpperCaseGlyphs) {
    EXPECT_EQ(first_difference(drawn("loaded slot 3, saved!"), drawn("LOADED SLOT 3, SAVED!")), "");
}

struct blank_case {
    const char* what;
    std::string text;
};
void PrintTo(const blank_case& c, std::ostream* os) { *os << c.what; }

std::string bytes_from(int first, int last) {
    std::string s;
    for (int b = first; b <= last; b++) s += (char)b;
    return s;
}

const blank_case blank_cases[] = {
    {"question mark percent and the like", "?%&*#@=_[]{}<>;'\"`~^|\\$"},
    {"control characters", bytes_from(1, 0x1F)},
    {"bytes 0x80 to 0xDE", bytes_from(0x80, 0xDE)},
    {"bytes 0xDF to 0xFF", bytes_from(0xDF, 0xFF)},
};

class OsdBlankTest : public OsdTest, public ::testing::WithParamInterface<blank_case> {};

TEST_P(OsdBlankTest, CharactersTheFontLacksLeaveBlankCells) {
    const std::string& text = GetParam().text;
    ASSERT_LE(text.size(), 95u);
    const std::vector<u32> result = drawn(text);
    EXPECT_EQ(strlen(osd_text), text.size());
    EXPECT_EQ(first_difference(result, expected_drawing(test_frame(), std::string(text.size(), ' '), 12)), "");
}

INSTANTIATE_TEST_SUITE_P(Texts, OsdBlankTest, ::testing::ValuesIn(blank_cases),
                         [](const auto& info) { return param_name(info.param.what); });

TEST_F(OsdTest, TheFontHoldsItsCharactersInOrder) {
    const char order[] = " 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ:.-()/+!,";
    ASSERT_EQ(sizeof order - 1, (size_t)OSD_FONT_SIZE);
    for (i32 i = 0; i < OSD_FONT_SIZE; i++) {
        EXPECT_EQ(osd_font[i].character, order[i]) << i;
        for (u8 row : osd_font[i].rows) EXPECT_EQ(row & 0xE0, 0) << order[i];
    }
}

// ---- the message and its countdown ----

TEST_F(OsdTest, AMessageIsCutTo95CharactersAndLoggedAsItShows) {
    log_capture capture;
    osd_message("%s %d", std::string(200, 'A').c_str(), 5);
    const std::string log = capture.text();
    EXPECT_EQ(std::string(osd_text), std::string(95, 'A'));
    EXPECT_EQ(log, std::string(95, 'A') + "\n");
    EXPECT_EQ(osd_timer, OSD_FIELDS);
}

// Presents fields through the countdown; answers the fields on which the
// message showed, 0 being the first.
std::vector<i32> shown_fields(const std::vector<u32>& frame, i32 fields, i32 first = 0) {
    std::vector<i32> shown;
    for (i32 i = 0; i < fields; i++) {
        const u32* p = osd_frame_to_show(frame.data());
        if (p == osd_frame) {
            shown.push_back(first + i);
        } else {
            EXPECT_EQ(p, frame.data()) << first + i;
        }
    }
    return shown;
}

std::vector<u32> message_frame() { return std::vector<u32>(osd_frame, osd_frame + VIDEO_PIXELS); }

std::vector<i32> counting(i32 from, i32 count) {
    std::vector<i32> v;
    for (i32 i = 0; i < count; i++) v.push_back(from + i);
    return v;
}

TEST_F(OsdTest, WithoutAMessageTheFrameItselfIsShown) {
    const std::vector<u32> frame = test_frame();
    EXPECT_EQ(shown_fields(frame, 10), std::vector<i32>{});
}

TEST_F(OsdTest, AMessageShowsOnExactly150PresentedFields) {
    const std::vector<u32> frame = test_frame();
    osd_message("SAVED SLOT %d", 1);
    EXPECT_EQ(shown_fields(frame, 400), counting(0, 150));
    EXPECT_EQ(osd_timer, 0);
}

TEST_F(OsdTest, ASecondMessageReplacesTheFirstAndShowsForAFull150) {
    const std::vector<u32> frame = test_frame();
    osd_message("SAVED SLOT 1");
    EXPECT_EQ(shown_fields(frame, 100), counting(0, 100));
    osd_message("LOADED SLOT 3");
    EXPECT_EQ(shown_fields(frame, 1, 100), counting(100, 1));
    EXPECT_EQ(first_difference(message_frame(), expected_drawing(frame, "LOADED SLOT 3", 12)), "");
    EXPECT_EQ(shown_fields(frame, 300, 101), counting(101, 149));
}

TEST_F(OsdTest, TheMessageGoesOnACopyAndNeverIntoTheFrameShown) {
    const std::vector<u32> frame = test_frame();
    const std::vector<u32> before = frame;
    osd_message("LOADED SLOT 3");
    for (i32 i = 0; i < OSD_FIELDS; i++) {
        const u32* shown = osd_frame_to_show(frame.data());
        ASSERT_EQ(shown, osd_frame);
        if (i == 0 || i == OSD_FIELDS - 1) {
            EXPECT_EQ(first_difference(message_frame(), expected_drawing(before, "LOADED SLOT 3", 12)), "") << i;
        }
    }
    EXPECT_EQ(first_difference(frame, before), "");
}

}  // namespace
