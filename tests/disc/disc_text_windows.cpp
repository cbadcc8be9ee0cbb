// The readers of .cue sheets and grundholt.ini in the Windows build, run
// under wine: the readings of a line in the code pages of a table, and,
// where wine can hold the names (code page 1252), the files they find.
// Built twice: with the programs' manifest, whose narrow paths are UTF-8
// (GetACP 65001), and without it, as on a Windows before it had the UTF-8
// code page (GetACP is the system's ANSI code page). Run as
//   disc_text_windows SYSTEM_CODE_PAGE
// it first checks that the system's ANSI code page is SYSTEM_CODE_PAGE
// (1252 with LANG=C.UTF-8; 1251 and 932 with LC_ALL=ru_RU.UTF-8 and
// ja_JP.UTF-8, under which wine here can make no file whose name passes
// ASCII, so only the readings are checked there). Exit code 0 when every
// check holds.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/core.h"
#include "disc/disc.h"
#include "disc/disc_text.h"
#include "tests/disc/disc_fixture.h"
#include "tests/disc/utf16_text.h"
#include "tests/log_capture.h"

namespace {

int failures = 0;
bool utf8_paths = false;  // the narrow paths are UTF-8 (the manifest)

void check(bool ok, const char* what, const std::string& detail = "") {
    if (ok) return;
    failures++;
    fprintf(stderr, "FAILED: %s %s\n", what, detail.c_str());
}

std::string hex(const std::string& bytes) {
    std::string out;
    char two[4];
    for (unsigned char c : bytes) {
        snprintf(two, sizeof two, "%02X ", c);
        out += two;
    }
    return out;
}

// ---- the readings of one line ----

struct reading_case {
    UINT page;           // the system's ANSI code page the case is for
    const char* what;
    std::string line;    // the line's bytes (UTF-8 for a line of UTF-16)
    bool unicode;        // the line came from a UTF-16 file
    // With the manifest, in UTF-8; nullptr: none (the first: the line as it is).
    const char* first_utf8;
    const char* other_utf8;
    // Without it, in the system's page.
    const char* first_page;
    const char* other_page;
};

const reading_case READING_CASES[] = {
    {1252, "ASCII: one reading", "FILE \"game.bin\"", false, "FILE \"game.bin\"", nullptr, "FILE \"game.bin\"",
     nullptr},
    {1252, "1252 bytes that are UTF-8: both readings", "CAF\xC9\x96X", false, "CAF\xC9\x96X",
     "CAF\xC3\x89\xE2\x80\x93X", "CAF\xC9\x96X", nullptr},
    {1252, "UTF-8 that 1252 holds: both readings", "k\xC3\xA9pt", false, "k\xC3\xA9pt", "k\xC3\x83\xC2\xA9pt",
     "k\xE9pt", "k\xC3\xA9pt"},
    {1252, "1252 that is not UTF-8: one reading", "Spiel \x96 Grundholt", false, "Spiel \xE2\x80\x93 Grundholt",
     nullptr, "Spiel \x96 Grundholt", nullptr},
    {1252, "UTF-16 that 1252 holds", "Spiel \xE2\x80\x93 k\xC3\xA9pt", true, "Spiel \xE2\x80\x93 k\xC3\xA9pt", nullptr,
     "Spiel \x96 k\xE9pt", nullptr},
    {1252, "UTF-16 that 1252 lacks stays UTF-8", "\xD0\x96\xD0\x81", true, "\xD0\x96\xD0\x81", nullptr,
     "\xD0\x96\xD0\x81", nullptr},
    {1252, "a NUL: as it is", std::string("disc=a\0\xE9", 8), false, nullptr, nullptr, nullptr, nullptr},
    {1251, "1251 bytes that are UTF-8: both readings", "\xC6\xA8", false, "\xC6\xA8", "\xD0\x96\xD0\x81", "\xC6\xA8",
     nullptr},
    {1251, "UTF-8 that 1251 holds: both readings", "\xD0\x96\xD1\x91", false, "\xD0\x96\xD1\x91",
     "\xD0\xA0\xE2\x80\x93\xD0\xA1\xE2\x80\x98", "\xC6\xB8", "\xD0\x96\xD1\x91"},
    {1251, "UTF-16 that 1251 holds", "\xD0\x96\xD1\x91", true, "\xD0\x96\xD1\x91", nullptr, "\xC6\xB8", nullptr},
    {932, "932 bytes that are UTF-8: both readings", "\xC3\xBD", false, "\xC3\xBD", "\xEF\xBE\x83\xEF\xBD\xBD",
     "\xC3\xBD", nullptr},
    // The bytes of its UTF-8 are no 932 text that converts back to them.
    {932, "UTF-8 that 932 holds", "\xE3\x83\x86\xE3\x82\xB9", false, "\xE3\x83\x86\xE3\x82\xB9", nullptr,
     "\x83\x65\x83\x58", "\xE3\x83\x86\xE3\x82\xB9"},
    // The second byte of a double-byte character can be '\'.
    {932, "932 that is not UTF-8, a 5C second byte", "\x95\x5C.bin", false, "\xE8\xA1\xA8.bin", nullptr,
     "\x95\x5C.bin", nullptr},
    {932, "UTF-16 that 932 holds", "\xE3\x83\x86\xE3\x82\xB9", true, "\xE3\x83\x86\xE3\x82\xB9", nullptr,
     "\x83\x65\x83\x58", nullptr},
};

void readings(UINT page) {
    static disc_line line;
    static disc_text_line out;
    for (const reading_case& c : READING_CASES) {
        if (c.page != page) continue;
        memcpy(line.text, c.line.data(), c.line.size());
        line.text[c.line.size()] = 0;
        line.length = c.line.size();
        line.overlong = line.has_break = false;
        disc_line_readings(line, c.unicode, out);
        const char* first = utf8_paths ? c.first_utf8 : c.first_page;
        const char* other = utf8_paths ? c.other_utf8 : c.other_page;
        const std::string got(out.text.text, out.text.length);
        check(got == (first ? std::string(first) : c.line), c.what, "first reading " + hex(got));
        check(out.has_other == (other != nullptr), c.what, out.has_other ? "has another reading" : "has one reading");
        if (out.has_other && other) {
            const std::string second(out.other.text, out.other.length);
            check(second == other, c.what, "other reading " + hex(second));
        }
    }
}

// ---- the files they find (code page 1252) ----

std::wstring wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

// The narrow path of a wide one, as the narrow calls take it; "" when the
// narrow paths' page lacks a character of it.
std::string narrow(const std::wstring& path) {
    BOOL lost = FALSE;
    const bool utf8 = GetACP() == CP_UTF8;
    const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
    char out[2048];
    int n = WideCharToMultiByte(CP_ACP, flags, path.c_str(), -1, out, sizeof out, nullptr, utf8 ? nullptr : &lost);
    return n > 0 && !lost ? std::string(out) : "";
}

void put_file(const std::wstring& path, const std::string& bytes) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    check(h != INVALID_HANDLE_VALUE && WriteFile(h, bytes.data(), (DWORD)bytes.size(), &written, nullptr) &&
              written == bytes.size(),
          "fixture: a file written");
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
}

struct file_case {
    const char* what;
    const wchar_t* images[2];  // the game's images in the folder (nullptr: none)
    std::string text;          // the .cue sheet's bytes; an ini entry names it
    bool sheet;                // a .cue sheet, else grundholt.ini
    // The image found with and without the manifest; nullptr: none.
    const wchar_t* found_utf8;
    const wchar_t* found_page;
};

const file_case FILE_CASES[] = {
    // Bytes of code page 1252 that happen to be UTF-8 name no file as UTF-8.
    {"sheet: 1252 bytes that are UTF-8", {L"CAF\u00C9\u2013X.bin"}, "FILE \"CAF\xC9\x96X.bin\" BINARY\r\n", true,
     L"CAF\u00C9\u2013X.bin", L"CAF\u00C9\u2013X.bin"},
    {"sheet: the UTF-8 reading first where both name a file", {L"CAF\u00C9\u2013X.bin", L"CAF\u0256X.bin"},
     "FILE \"CAF\xC9\x96X.bin\" BINARY\r\n", true, L"CAF\u0256X.bin", L"CAF\u00C9\u2013X.bin"},
    {"sheet: UTF-8", {L"k\u00E9pt.bin"}, "FILE \"k\xC3\xA9pt.bin\" BINARY\r\n", true, L"k\u00E9pt.bin",
     L"k\u00E9pt.bin"},
    {"sheet: UTF-8 bytes that are also 1252", {L"k\u00C3\u00A9pt.bin"}, "FILE \"k\xC3\xA9pt.bin\" BINARY\r\n", true,
     L"k\u00C3\u00A9pt.bin", L"k\u00C3\u00A9pt.bin"},
    {"sheet: 1252", {L"Spiel \u2013 Grundholt.bin"}, "FILE \"Spiel \x96 Grundholt.bin\"\r\n", true,
     L"Spiel \u2013 Grundholt.bin", L"Spiel \u2013 Grundholt.bin"},
    {"sheet: UTF-16", {L"Spiel \u2013 Grundholt.bin"}, utf16le_file(u"FILE \"Spiel \u2013 Grundholt.bin\" BINARY\r\n"),
     true, L"Spiel \u2013 Grundholt.bin", L"Spiel \u2013 Grundholt.bin"},
    {"sheet: UTF-16 that 1252 lacks", {L"\u0414\u043C\u0438\u0442\u0440\u0438\u0439.bin"},
     utf16le_file(u"FILE \"\u0414\u043C\u0438\u0442\u0440\u0438\u0439.bin\"\r\n"), true,
     L"\u0414\u043C\u0438\u0442\u0440\u0438\u0439.bin", nullptr},
    {"ini: 1252 bytes that are UTF-8", {L"CAF\u00C9\u2013X.bin"}, "[paths]\r\ndisc=CAF\xC9\x96X.bin\r\n", false,
     L"CAF\u00C9\u2013X.bin", L"CAF\u00C9\u2013X.bin"},
    {"ini: UTF-8", {L"k\u00E9pt.bin"}, "disc=k\xC3\xA9pt.bin\r\n", false, L"k\u00E9pt.bin", L"k\u00E9pt.bin"},
    {"ini: UTF-16", {L"Spiel \u2013 Grundholt.bin"}, utf16le_file(u"[paths]\r\ndisc=Spiel \u2013 Grundholt.bin\r\n"),
     false, L"Spiel \u2013 Grundholt.bin", L"Spiel \u2013 Grundholt.bin"},
};

void files() {
    mkdisc_image image = game_image();
    for (const file_case& c : FILE_CASES) {
        scratch_folder f;
        snprintf(program_dir, sizeof program_dir, "%s", f.path.c_str());
        const std::wstring folder = wide(f.path) + L"\\";
        for (const wchar_t* name : c.images) {
            if (!name) continue;
            write_image(image, f.at("image.tmp"));
            check(MoveFileW(wide(f.at("image.tmp")).c_str(), (folder + name).c_str()), c.what, "fixture: an image");
        }
        put_file(folder + (c.sheet ? L"sheet.cue" : L"grundholt.ini"), c.text);
        char out[1024];
        // The entry alone, not the whole search, whose folder search would
        // find the image without it.
        char value[1024];
        const int result = c.sheet ? resolve_disc_path(f.at("sheet.cue").c_str(), out, sizeof out)
                           : shared_ini_read_disc(value, sizeof value) == 0 ? resolve_disc_path(value, out, sizeof out)
                                                                            : -1;
        const wchar_t* found = utf8_paths ? c.found_utf8 : c.found_page;
        check(result == (found ? 0 : -1), c.what, "result " + std::to_string(result) + ", path " + hex(out));
        if (found) check(narrow(folder + found) == out, c.what, "path " + hex(out));
    }
    snprintf(program_dir, sizeof program_dir, ".");
}

// A UTF-16 grundholt.ini naming a UTF-16 sheet, then rewritten with a disc
// whose name passes ASCII: in UTF-16 again, its other lines as they were.
void utf16_ini_round_trip() {
    scratch_folder f;
    snprintf(program_dir, sizeof program_dir, "%s", f.path.c_str());
    const std::wstring folder = wide(f.path) + L"\\";
    mkdisc_image image = game_image();
    write_image(image, f.at("image.tmp"));
    check(MoveFileW(wide(f.at("image.tmp")).c_str(), (folder + L"Spiel \u2013 Grundholt.bin").c_str()),
          "UTF-16 ini: fixture");
    CreateDirectoryW((folder + L"\u00E9t\u00E9").c_str(), nullptr);
    put_file(folder + L"\u00E9t\u00E9\\Spiel \u2013 Grundholt.cue",
             utf16le_file(u"FILE \"..\\Spiel \u2013 Grundholt.bin\" BINARY\r\n"));
    put_file(folder + L"grundholt.ini",
             utf16le_file(u"[video]\r\nname=\u00E9t\u00E9\r\ndisc=\u00E9t\u00E9\\Spiel \u2013 Grundholt.cue\r\n"));
    char value[1024], out[1024];
    check(shared_ini_read_disc(value, sizeof value) == 0 && resolve_disc_path(value, out, sizeof out) == 0,
          "UTF-16 ini naming a UTF-16 sheet: found", hex(out));
    check(narrow(folder + L"\u00E9t\u00E9\\..\\Spiel \u2013 Grundholt.bin") == out, "UTF-16 ini: the image", hex(out));
    const std::string picked = narrow(folder + L"\u00E9t\u00E9\\Spiel \u2013 Grundholt.cue");
    shared_ini_write_disc(picked.c_str());
    check(read_text(f.at("grundholt.ini")) ==
              utf16le_file(u"[video]\r\nname=\u00E9t\u00E9\r\ndisc=\u00E9t\u00E9\\Spiel \u2013 Grundholt.cue\n"),
          "UTF-16 ini: rewritten in UTF-16", hex(read_text(f.at("grundholt.ini"))));
    check(shared_ini_read_disc(out, sizeof out) == 0 && picked == out, "UTF-16 ini: the entry reads back", hex(out));
    snprintf(program_dir, sizeof program_dir, ".");
}

}  // namespace

int main(int argc, char** argv) {
    headless = 1;
    log_capture quiet;
    DWORD system_page = 0;
    GetLocaleInfoW(LOCALE_SYSTEM_DEFAULT, LOCALE_IDEFAULTANSICODEPAGE | LOCALE_RETURN_NUMBER,
                   reinterpret_cast<LPWSTR>(&system_page), sizeof system_page / sizeof(WCHAR));
    if (argc != 2 || system_page != (DWORD)atoi(argv[1]) || (GetACP() != CP_UTF8 && GetACP() != system_page)) {
        fprintf(stderr, "FAILED: the system's ANSI code page is %lu and GetACP %u, expected %s\n", system_page,
                GetACP(), argc == 2 ? argv[1] : "an argument");
        return 1;
    }
    utf8_paths = GetACP() == CP_UTF8;
    readings(system_page);
    if (system_page == 1252) {
        files();
        utf16_ini_round_trip();
    }
    if (failures) fprintf(stderr, "%d check(s) failed\n", failures);
    else printf("text readers, system code page %lu, GetACP %u: all checks hold\n", system_page, GetACP());
    return failures ? 1 : 0;
}
