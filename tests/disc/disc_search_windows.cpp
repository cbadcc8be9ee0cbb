// The disc search of the Windows build, run under wine: the folder listing
// through FindFirstFileW, '\' separators in every path the search makes,
// .cue sheets, grundholt.ini replaced in place through MoveFileExA, and the
// UTF-8 test of the sheets' and the ini file's lines held against Windows'
// own (MultiByteToWideChar with MB_ERR_INVALID_CHARS).
// Images are built here with the builder; exit code 0 when every check holds.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/core.h"
#include "disc/disc.h"
#include "disc/disc_text.h"
#include "tests/disc/disc_fixture.h"
#include "tests/disc/utf8_cases.h"
#include "tests/log_capture.h"

namespace {

// Counts failed checks over the whole run; main turns any count above zero into exit code 1.
int failures = 0;

// A failed check is reported and counted but does not stop the run, so every later check still
// runs and reports.
void check(bool ok, const char* what, const std::string& detail = "") {
    if (ok) return;
    failures++;
    fprintf(stderr, "FAILED: %s %s\n", what, detail.c_str());
}

// The result and the written path are checked apart, so a wrong path is reported even when the
// result is right; a -1 case passes an empty expected path.
void check_path(int result, int expected_result, const char* out, const std::string& expected, const char* what) {
    check(result == expected_result, what, "result " + std::to_string(result));
    check(expected == out, what, std::string("got '") + out + "', expected '" + expected + "'");
}

// Returns the full path of the written image, for the checks to compare with what the search
// gives.
std::string put_game(const scratch_folder& f, const std::string& relative, const char* application = "cdi_loader") {
    mkdisc_image image = game_image(application);
    std::string path = f.at(relative);
    write_image(image, path);
    return path;
}

void folder_search() {
    scratch_folder f;
    // a_other.bin holds another title and comes before GAME.BIN in name order, so the search has
    // to pass over it rather than take the first .bin it lists.
    put_game(f, "d\\a_other.bin", "cdi_other");
    put_game(f, "d\\GAME.BIN");
    make_folder(f.at("d\\dir.bin"));
    // Folder e holds only a folder named like an image, so its search must fail.
    make_folder(f.at("e\\dir.bin"));
    char out[1024];
    check_path(find_disc_in_folder(f.at("d").c_str(), out, sizeof out), 0, out, f.at("d\\GAME.BIN"),
               "folder search: upper-case .BIN, another title passed over");
    check_path(find_disc_in_folder(f.at("e").c_str(), out, sizeof out), -1, out, "",
               "folder search: a folder named like a .bin");
    check_path(find_disc_in_folder(f.at("missing").c_str(), out, sizeof out), -1, out, "",
               "folder search: missing folder");
}

void cue_sheets() {
    scratch_folder f;
    std::string bin = put_game(f, "g\\game.bin");
    write_text(f.at("g\\game.cue"), "FILE \"game.bin\" BINARY\r\n  TRACK 01 MODE2/2352\r\n");
    // The first FILE line is lower case and names an image that does not exist; only the
    // upper-case line after it may be taken.
    write_text(f.at("g\\LOWER.CUE"), "file \"none.bin\"\r\nFILE \"game.bin\" BINARY\r\n");
    char out[1024];
    check_path(resolve_disc_path(f.at("g\\game.cue").c_str(), out, sizeof out), 0, out, bin, "cue: backslash folder");
    check_path(resolve_disc_path(f.at("g\\LOWER.CUE").c_str(), out, sizeof out), 0, out, bin,
               "cue: upper-case name, lower-case FILE passed over");
    // The sheet's path mixes separators; the image name must follow the last one of either kind,
    // keeping "\g/" as it was.
    std::string slashed = f.path + "\\g/game.cue";
    check_path(resolve_disc_path(slashed.c_str(), out, sizeof out), 0, out, f.path + "\\g/game.bin",
               "cue: a '/' after the last '\\'");
    std::filesystem::path saved = std::filesystem::current_path();
    // The bare name is resolved from the current folder, which is restored afterwards so later
    // cases start from the same place.
    std::filesystem::current_path(f.at("g"));
    check_path(resolve_disc_path("game.cue", out, sizeof out), 0, out, "game.bin", "cue: bare name");
    std::filesystem::current_path(saved);
}

void shared_ini() {
    scratch_folder f;
    // The ini file is read and written in program_dir, which points at the scratch folder here and
    // goes back to "." at the end.
    snprintf(program_dir, sizeof program_dir, "%s", f.path.c_str());
    std::string ini = f.at("grundholt.ini");
    write_text(ini, "[video]\r\nfilter=3\r\ndisc=old.cue\r\n");
    shared_ini_write_disc(f.at("data\\game.cue").c_str());
    // The untouched lines keep their CR LF; only the rewritten disc line ends in a bare LF.
    check(read_text(ini) == "[video]\r\nfilter=3\r\ndisc=data\\game.cue\n", "ini: rewritten in place", read_text(ini));
    // Once more over the existing file: the new file replaces it.
    shared_ini_write_disc("D:\\Games\\game.cue");
    check(read_text(ini) == "[video]\r\nfilter=3\r\ndisc=D:\\Games\\game.cue\n", "ini: replaced again", read_text(ini));
    char out[1024];
    check_path(shared_ini_read_disc(out, sizeof out), 0, out, "D:\\Games\\game.cue", "ini: drive letter kept");
    write_text(ini, "disc = \"data\\game.cue\"\r\n");
    // Blanks around '=' and the quotes are dropped, and a relative entry is joined to program_dir.
    check_path(shared_ini_read_disc(out, sizeof out), 0, out, f.at("data\\game.cue"), "ini: relative entry");
    snprintf(program_dir, sizeof program_dir, ".");
}

void utf8_test() {
    for (const utf8_case& c : UTF8_CASES) {
        const int length = (int)c.bytes.size();
        const bool windows =
            length == 0 || MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, c.bytes.data(), length, nullptr, 0) > 0;
        check(windows == c.utf8, "UTF-8 test: the table says what Windows says", c.what);
        check(disc_is_utf8(c.bytes.data(), c.bytes.size()) == windows, "UTF-8 test: as Windows says", c.what);
    }
}

void search_order() {
    scratch_folder f;
    // The program folder sits five levels down. x.bin in a\b\c is a decoy: only the program's
    // parent's data folder may be searched first.
    std::string program = f.at("a\\b\\c\\d\\e\\p");
    make_folder(program);
    make_folder(f.at("v\\w\\x\\y\\z"));
    snprintf(program_dir, sizeof program_dir, "%s", program.c_str());
    std::filesystem::path saved = std::filesystem::current_path();
    std::filesystem::current_path(f.at("v\\w\\x\\y\\z"));
    char out[1024];

    put_game(f, "a\\b\\c\\d\\e\\data\\x.bin");
    put_game(f, "a\\b\\c\\x.bin");
    check_path(disc_search(nullptr, out, sizeof out), 0, out, program + "\\..\\data\\x.bin",
               "search: parent's data folder first");

    put_game(f, "v\\w\\x\\y\\z\\rom\\x.bin");
    // Removing a and making only the program folder again drops the parent's data folder, so the
    // search falls back to the current folder.
    std::filesystem::remove_all(f.at("a"));
    make_folder(program);
    check_path(disc_search(nullptr, out, sizeof out), 0, out, ".\\rom\\x.bin", "search: then the current folder");

    // A drive-letter entry in the ini file comes first.
    std::string absolute = put_game(f, "elsewhere\\mine.bin");
    write_text(program + "\\grundholt.ini", "[paths]\r\ndisc=" + absolute + "\r\n");
    // The ini case needs a drive-letter path, so a scratch path without one is reported as a
    // failed check of its own.
    check(absolute.size() > 2 && absolute[1] == ':', "search: scratch path has a drive letter", absolute);
    check_path(disc_search(nullptr, out, sizeof out), 0, out, absolute, "search: ini entry");

    std::filesystem::current_path(saved);
    snprintf(program_dir, sizeof program_dir, ".");
}

}  // namespace

int main() {
    headless = 1;
    log_capture quiet;
    folder_search();
    cue_sheets();
    shared_ini();
    search_order();
    utf8_test();
    if (failures) fprintf(stderr, "%d check(s) failed\n", failures);
    else printf("disc search under Windows: all checks hold\n");
    // Exit code 1 on any failure, 0 when every check holds.
    return failures ? 1 : 0;
}
