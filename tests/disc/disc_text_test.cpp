// The text helpers of the .cue sheet and grundholt.ini readers: the UTF-8
// test that decides how a line is read, the byte order mark at a file's
// start, and UTF-16 LE files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "disc/disc_text.h"
#include "tests/core/param_name.h"
#include "tests/disc/utf16_text.h"
#include "tests/disc/utf8_cases.h"

namespace {

class Utf8Test : public ::testing::TestWithParam<utf8_case> {};

TEST_P(Utf8Test, AsWindowsChecksIt) {
    const utf8_case& c = GetParam();
    EXPECT_EQ(disc_is_utf8(c.bytes.data(), c.bytes.size()), c.utf8);
}

INSTANTIATE_TEST_SUITE_P(Cases, Utf8Test, ::testing::ValuesIn(UTF8_CASES),
                         [](const ::testing::TestParamInfo<utf8_case>& info) { return param_name(info.param.what); });

TEST(Utf8Test, OnlyTheGivenBytesCount) {
    // A sequence cut by the length is cut, whatever follows it.
    EXPECT_FALSE(disc_is_utf8("\xC3\xA9", 1));
    EXPECT_TRUE(disc_is_utf8("ab\xC3", 2));
}

// A text file of the given bytes, read from its start.
FILE* file_of(const std::string& bytes) {
    FILE* f = tmpfile();
    if (!f) return nullptr;
    fwrite(bytes.data(), 1, bytes.size(), f);
    rewind(f);
    return f;
}

struct mark_case {
    const char* what;
    std::string file, first_line;
    disc_text_encoding encoding;
};

class MarkTest : public ::testing::TestWithParam<mark_case> {};

// The mark belongs to the file: only a whole mark at its very start tells
// the encoding and is no part of the first line.
TEST_P(MarkTest, OnlyAWholeMarkAtTheStartIsDropped) {
    const mark_case& c = GetParam();
    FILE* f = file_of(c.file);
    ASSERT_TRUE(f);
    disc_text_file t;
    disc_text_begin(t, f);
    EXPECT_EQ(t.encoding, c.encoding);
    static disc_line line;
    const bool any = disc_text_read_stored(t, line);
    EXPECT_EQ(any, !c.first_line.empty());
    EXPECT_EQ(std::string(line.text, any ? line.length : 0), c.first_line);
    fclose(f);
}

INSTANTIATE_TEST_SUITE_P(Cases, MarkTest,
                         ::testing::Values(mark_case{"a mark",
                                                     "\xEF\xBB\xBF"
                                                     "disc=x\n",
                                                     "disc=x\n", DISC_TEXT_UTF8},
                                           mark_case{"none", "disc=x\n", "disc=x\n", DISC_TEXT_PLAIN},
                                           mark_case{"the mark alone", "\xEF\xBB\xBF", "", DISC_TEXT_UTF8},
                                           mark_case{"part of a mark",
                                                     "\xEF\xBB"
                                                     "disc",
                                                     "\xEF\xBB"
                                                     "disc",
                                                     DISC_TEXT_PLAIN},
                                           mark_case{"part of a mark alone", "\xEF\xBB", "\xEF\xBB", DISC_TEXT_PLAIN},
                                           mark_case{"a mark after a blank",
                                                     " \xEF\xBB\xBF"
                                                     "FILE",
                                                     " \xEF\xBB\xBF"
                                                     "FILE",
                                                     DISC_TEXT_PLAIN},
                                           mark_case{"two marks: the first goes", "\xEF\xBB\xBF\xEF\xBB\xBFx",
                                                     "\xEF\xBB\xBFx", DISC_TEXT_UTF8},
                                           mark_case{"the UTF-16 mark",
                                                     std::string("\xFF\xFE"
                                                                 "d\0\n\0x\0",
                                                                 8),
                                                     std::string("d\0\n\0", 4), DISC_TEXT_UTF16LE},
                                           mark_case{"the UTF-16 mark alone", "\xFF\xFE", "", DISC_TEXT_UTF16LE},
                                           mark_case{"FF alone", "\xFF", "\xFF", DISC_TEXT_PLAIN},
                                           mark_case{"FF then text", "\xFFx\n", "\xFFx\n", DISC_TEXT_PLAIN},
                                           // UTF-16 with the high byte first is not read as UTF-16.
                                           mark_case{"the big-endian mark is text", std::string("\xFE\xFF\0d", 4),
                                                     std::string("\xFE\xFF\0d", 4), DISC_TEXT_PLAIN}),
                         [](const ::testing::TestParamInfo<mark_case>& info) { return param_name(info.param.what); });

// ---- UTF-16 LE files: their lines as UTF-8 ----

struct utf16_case {
    const char* what;
    std::string units;  // the file after its mark
    std::vector<std::string> lines;
};

class Utf16Lines : public ::testing::TestWithParam<utf16_case> {};

TEST_P(Utf16Lines, AreReadAsUtf8) {
    const utf16_case& c = GetParam();
    FILE* f = file_of("\xFF\xFE" + c.units);
    ASSERT_TRUE(f);
    disc_text_file t;
    disc_text_begin(t, f);
    static disc_text_line line;
    std::vector<std::string> lines;
    while (disc_text_read_line(t, line)) {
        EXPECT_FALSE(line.text.overlong);
        EXPECT_FALSE(line.has_other);  // Unicode has one reading
        lines.emplace_back(line.text.text, line.text.length);
    }
    EXPECT_EQ(lines, c.lines);
    fclose(f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Utf16Lines,
    ::testing::Values(
        utf16_case{"ASCII with CR LF", utf16le_units(u"FILE \"a.bin\"\r\nTRACK\r\n"),
                   {"FILE \"a.bin\"\r\n", "TRACK\r\n"}},
        utf16_case{"beyond ASCII in two and three bytes", utf16le_units(u"k\u00E9pt \u2013 \u6E38\n"),
                   {"k\xC3\xA9pt \xE2\x80\x93 \xE6\xB8\xB8\n"}},
        utf16_case{"a surrogate pair is one character", utf16le_units(u"x\U0001F3AEy"), {"x\xF0\x9F\x8E\xAEy"}},
        utf16_case{"a byte 0A is a break only as the unit 0A 00", utf16le_units(u"\u0A0A\u410A\n"),
                   {"\xE0\xA8\x8A\xE4\x84\x8A\n"}},
        utf16_case{"a last byte that makes no unit is dropped", utf16le_units(u"ab") + "c", {"ab"}},
        utf16_case{"one byte alone after the mark", "c", {""}},
        // An unpaired surrogate is no character: a NUL in its place names no file.
        utf16_case{"a high surrogate at the end", utf16le_units(u"a") + "\x3D\xD8", {std::string("a\0", 2)}},
        utf16_case{"a high surrogate before ASCII", "\x3D\xD8" + utf16le_units(u"b\n"), {std::string("\0b\n", 3)}},
        utf16_case{"a low surrogate alone", std::string("\x00\xDC", 2) + utf16le_units(u"c"), {std::string("\0c", 2)}},
        utf16_case{"a pair in the wrong order", std::string("\x00\xDC\x3D\xD8", 4), {std::string("\0\0", 2)}},
        utf16_case{"a high surrogate before the line break", "\x3D\xD8" + utf16le_units(u"\nd"),
                   {std::string("\0\n", 2), "d"}},
        utf16_case{"a NUL unit", utf16le_units(u"a") + std::string("\0\0", 2) + utf16le_units(u"b"),
                   {std::string("a\0b", 3)}}),
    [](const ::testing::TestParamInfo<utf16_case>& info) { return param_name(info.param.what); });

TEST(Utf16Lines, ALineLongerThanTheBufferIsMarkedLongAndTheNextReadWhole) {
    // 5,000 units pass the 8,190 bytes a stored line keeps; 3,000 CJK units
    // fit as stored, but not as UTF-8 (9,000 bytes).
    const std::u16string ascii(5000, u'x'), cjk(3000, u'\u6E38');
    FILE* f = file_of(utf16le_file(ascii + u"\n" + cjk + u"\nFILE \"a.bin\"\n"));
    ASSERT_TRUE(f);
    disc_text_file t;
    disc_text_begin(t, f);
    static disc_text_line line;
    ASSERT_TRUE(disc_text_read_line(t, line));
    EXPECT_TRUE(line.text.overlong);
    EXPECT_EQ(line.text.length, (DISC_LINE_MAX - 1) / 2);
    ASSERT_TRUE(disc_text_read_line(t, line));
    EXPECT_TRUE(line.text.overlong);
    EXPECT_LE(line.text.length, DISC_LINE_MAX);
    EXPECT_EQ(line.text.length % 3, 0u);  // whole characters only
    ASSERT_TRUE(disc_text_read_line(t, line));
    EXPECT_FALSE(line.text.overlong);
    EXPECT_EQ(std::string(line.text.text), "FILE \"a.bin\"\n");
    EXPECT_FALSE(disc_text_read_line(t, line));
    fclose(f);
}

TEST(Utf16Lines, Utf8IsWrittenBackAsTheSameUnits) {
    char out[64];
    size_t length = 0;
    for (std::u16string_view text : {u"", u"disc=C:\\Spiel \u2013 Grundholt.cue\n", u"\u6E38\U0001F3AE"}) {
        // The test's own UTF-8 of each text: the units read as a file.
        FILE* f = file_of(utf16le_file(text));
        ASSERT_TRUE(f);
        disc_text_file t;
        disc_text_begin(t, f);
        static disc_text_line line;
        const std::string utf8 = disc_text_read_line(t, line) ? std::string(line.text.text, line.text.length) : "";
        fclose(f);
        ASSERT_TRUE(disc_utf16_from_utf8(utf8.data(), utf8.size(), out, sizeof out, &length));
        EXPECT_EQ(std::string(out, length), utf16le_units(text));
    }
    // Text that is not UTF-8 has no units; nor has text whose units do not fit.
    EXPECT_FALSE(disc_utf16_from_utf8("k\xE9pt", 4, out, sizeof out, &length));
    EXPECT_FALSE(disc_utf16_from_utf8("abc", 3, out, 5, &length));
    EXPECT_TRUE(disc_utf16_from_utf8("abc", 3, out, 6, &length));
}

// Names on Linux are bytes: every line has one reading, its bytes.
TEST(Readings, OnLinuxEveryLineIsReadAsItsBytes) {
    static disc_line line;
    static disc_text_line readings;
    for (const char* text : {"FILE \"CAF\xC9\x96X.bin\"", "FILE \"Spiel \x96 Grundholt.bin\"", "disc=k\xC3\xA9pt"}) {
        for (bool unicode : {false, true}) {
            line.length = strlen(text);
            memcpy(line.text, text, line.length + 1);
            disc_line_readings(line, unicode, readings);
            EXPECT_EQ(std::string(readings.text.text, readings.text.length), text);
            EXPECT_FALSE(readings.has_other);
        }
    }
}

}  // namespace
