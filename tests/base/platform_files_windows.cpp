// The platform seam's file calls on Windows, run under wine with the
// programs' manifest, so that the narrow paths are UTF-8:
//  - the wide form of a path: as it stands below WIDE_PATH_LONG_FROM UTF-16
//    units (its full path's, for a relative path read from a long current
//    folder), the \\?\ form from there on (absolute, '\' only, no "." or
//    ".." parts; "\\?\UNC\" for a share). wine's wide calls take a long plain
//    path too, so this table is what shows that Windows gets the form it
//    needs;
//  - every file call on a file in folders of a table of lengths, from below
//    MAX_PATH to paths of nearly the path buffers' size, with ASCII and CJK
//    names: the folders made, a new file written and renamed over the
//    file, listed, asked about, read and removed, with '/' and '\' in the
//    paths as the runtime joins them.
// Exit code 0 when every check holds.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/platform.h"
#include "base/win32/wide_path.h"

namespace {

int failures = 0;

void check(bool ok, const std::string& where, const char* what) {
    if (ok) return;
    failures++;
    fprintf(stderr, "FAILED (%s): %s\n", where.c_str(), what);
}

std::string utf8(const std::wstring& wide) {
    std::string out;
    if (!wide_text_to_page(CP_UTF8, wide.data(), (int)wide.size(), &out)) return "(not UTF-16)";
    return out;
}

std::wstring wide(const std::string& text) {
    std::wstring out;
    if (!wide_text_from_page(CP_UTF8, text.data(), (int)text.size(), &out)) return L"";
    return out;
}

std::string repeat(const char* part, size_t count) {
    std::string out;
    for (size_t i = 0; i < count; i++) out += part;
    return out;
}

// ---- the wide form of a path ----

void wide_forms() {
    if (GetACP() != CP_UTF8) {
        check(false, "code page", "the narrow paths are not UTF-8 (the manifest is missing)");
        return;
    }
    wchar_t current[MAX_PATH];
    const DWORD n = GetCurrentDirectoryW(MAX_PATH, current);
    const std::string here = n > 0 && n < MAX_PATH ? utf8(current) : "";
    const size_t from = WIDE_PATH_LONG_FROM;
    // "C:\" and a name to make a path of the given units.
    auto drive_path = [](size_t units) { return "C:\\" + std::string(units - 3, 'a'); };
    const std::string long_name(from, 'l');
    const std::string cjk_short = "C:\\" + repeat("\xE6\xB8\xB8", from - 4);  // 游: 3 bytes, 1 unit
    const std::string cjk_long = "C:\\" + repeat("\xE6\xB8\xB8", from - 3);
    struct form_case {
        const char* what;
        std::string path;
        std::string expected;  // empty: refused
    };
    const std::vector<form_case> cases = {
        {"a short path stays as it is, '/' and all", "C:\\g\\saves/nvr_x", "C:\\g\\saves/nvr_x"},
        {"one unit below the long form", drive_path(from - 1), drive_path(from - 1)},
        {"a drive's path from the long form on", drive_path(from), "\\\\?\\" + drive_path(from)},
        {"'/', '.' and '..' resolved", "C:\\g/./sub/../" + long_name + "/saves/nvr_x",
         "\\\\?\\C:\\g\\" + long_name + "\\saves\\nvr_x"},
        {"a share's path", "\\\\server\\share\\" + long_name, "\\\\?\\UNC\\server\\share\\" + long_name},
        {"a path in the long form already", "\\\\?\\C:\\" + long_name, "\\\\?\\C:\\" + long_name},
        {"a relative path, from the current folder", long_name + "\\x", "\\\\?\\" + here + "\\" + long_name + "\\x"},
        {"units, not bytes, count: below", cjk_short, cjk_short},
        {"units, not bytes, count: from the long form on", cjk_long, "\\\\?\\" + cjk_long},
        {"a byte sequence that is not UTF-8", "C:\\g\\\xFF", ""},
    };
    auto check_forms = [](const std::vector<form_case>& rows) {
        for (const form_case& c : rows) {
            std::wstring out;
            const bool converted = wide_path(c.path.c_str(), &out);
            if (c.expected.empty()) {
                check(!converted, c.what, "converted");
                continue;
            }
            check(converted, c.what, "refused");
            if (converted && utf8(out) != c.expected)
                check(false, c.what, ("got " + utf8(out) + ", expected " + c.expected).c_str());
        }
    };
    check_forms(cases);

    // A relative path is read from the current folder: its full path counts,
    // not the units given (a disc image named on the command line, the
    // search of the current folder's "data"). The current folder may be as
    // long as MAX_PATH - 2 units.
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // A current folder 20 units below the long form, whatever the temporary
    // folder's length.
    const std::wstring deep_base = std::wstring(temp) + L"gh_relative_";
    const std::wstring deep_wide = deep_base + std::wstring(from - 20 - deep_base.size(), L'd');
    CreateDirectoryW(deep_wide.c_str(), nullptr);
    if (!SetCurrentDirectoryW(deep_wide.c_str())) {
        check(false, "a long current folder", "cannot be made the current folder");
        return;
    }
    const std::string deep = utf8(deep_wide);
    const size_t deep_units = deep_wide.size();
    const std::string below(from - deep_units - 2, 'r');  // the full path one unit below the long form
    const std::vector<form_case> relative = {
        {"a short relative path whose full path stays below the long form", below, below},
        {"a short relative path whose full path reaches the long form", below + "r",
         "\\\\?\\" + deep + "\\" + below + "r"},
        {"the current folder's data folder, past MAX_PATH", "./data/" + std::string(40, 'g') + ".bin",
         "\\\\?\\" + deep + "\\data\\" + std::string(40, 'g') + ".bin"},
    };
    check_forms(relative);
    SetCurrentDirectoryW(current);
    RemoveDirectoryW(deep_wide.c_str());
}

// ---- the file calls in long folders ----

// The folder made name by name below the temporary folder, with
// platform_make_dir; false when a step fails.
bool make_folders(const std::string& base, const std::vector<std::string>& names, std::string* folder) {
    *folder = base;
    for (const std::string& name : names) {
        *folder += "\\" + name;
        if (platform_make_dir(folder->c_str()) != 0) return false;
    }
    return true;
}

// Removes the files and folders below the folder, through the wide calls in
// the \\?\ form.
void remove_tree(const std::wstring& folder) {
    WIN32_FIND_DATAW data;
    HANDLE h = FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = data.cFileName;
            if (name == L"." || name == L"..") continue;
            const std::wstring path = folder + L"\\" + name;
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                remove_tree(path);
            else
                DeleteFileW(path.c_str());
        } while (FindNextFileW(h, &data));
        FindClose(h);
    }
    RemoveDirectoryW(folder.c_str());
}

std::string read_all(const std::string& path) {
    FILE* f = platform_file_open(path.c_str(), "rb");
    if (!f) return "(none)";
    std::string text;
    char chunk[256];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) text.append(chunk, n);
    fclose(f);
    return text;
}

// The calls on the file "state" in a folder of the given names, joined the
// way the runtime joins a folder and a name.
void files_in(const std::string& base, const char* what, const std::vector<std::string>& names) {
    std::string folder;
    const std::string where = std::string(what);
    if (!make_folders(base, names, &folder)) {
        check(false, where, "a folder could not be made");
        return;
    }
    printf("%s: a folder of %zu units, %zu bytes\n", what, wide(folder).size(), folder.size());
    check(platform_make_dir(folder.c_str()) == 0, where, "making an existing folder again is fine");
    const std::string path = folder + "/state";  // as saves_path joins them
    const std::string temp = folder + "\\state.new";
    FILE* f = platform_file_open(temp.c_str(), "wb");
    check(f != nullptr, where, "the new file opens for writing");
    if (!f) return;
    check(fputs("new state", f) >= 0 && fclose(f) == 0, where, "the new file is written");
    check(platform_replace_file(temp.c_str(), path.c_str()) == 0, where, "the new file replaces the file");
    u64 size = 0;
    check(platform_file_kind_of(path.c_str(), &size) == PLATFORM_FILE_REGULAR && size == 9, where,
          "the file is a regular file of 9 bytes");
    check(platform_file_kind_of(temp.c_str(), nullptr) == PLATFORM_FILE_NONE, where, "the new file is gone");
    check(platform_file_kind_of(folder.c_str(), nullptr) == PLATFORM_FILE_OTHER, where, "the folder is no file");
    check(platform_same_file(path.c_str(), (folder + "\\STATE").c_str()) == 1, where,
          "'/' and '\\', capitals or not, name one file");
    char name[PLATFORM_PATH_BYTES];
    platform_find* find = platform_find_first((folder + "\\st*").c_str(), name, sizeof name);
    check(find && !strcmp(name, "state") && !platform_find_next(find, name, sizeof name), where,
          "the listing gives the file alone");
    platform_find_close(find);
    check(read_all(path) == "new state", where, "the file reads back");
    check(platform_remove_file(path.c_str()) == 0, where, "the file is removed");
    check(platform_file_kind_of(path.c_str(), nullptr) == PLATFORM_FILE_NONE, where, "the removed file is gone");
    check(platform_remove_file(path.c_str()) == -1, where, "a missing file is not removed");
}

void long_folders() {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    std::wstring base_wide = std::wstring(temp) + L"gh_platform_files";
    std::wstring long_base;
    wide_path_long_form(base_wide, &long_base);
    remove_tree(long_base);
    CreateDirectoryW(base_wide.c_str(), nullptr);
    const std::string base = utf8(base_wide);
    const size_t base_units = base_wide.size();
    // Names that bring the folder to the given units: one name of up to 200
    // ASCII characters or 80 CJK characters at a time.
    auto names_for = [&](size_t units, bool cjk) {
        std::vector<std::string> names;
        size_t left = units > base_units ? units - base_units : 0;
        const size_t most = cjk ? 80 : 200;
        while (left > 1) {
            size_t take = left - 1 <= most ? left - 1 : most;
            if (left - (take + 1) == 1) take--;  // never a last unit that no name can take
            names.push_back(cjk ? repeat("\xE6\xB8\xB8", take) : std::string(take, 'a'));
            left -= take + 1;
        }
        return names;
    };
    // The file's paths take 6 units more than the folder ("/state"), the new
    // file's 10 more.
    struct length_case {
        const char* what;
        size_t units;
        bool cjk;
    };
    const length_case cases[] = {
        {"ASCII, every path below the long form", WIDE_PATH_LONG_FROM - 11, false},
        {"ASCII, the new file's path in the long form", WIDE_PATH_LONG_FROM - 10, false},
        {"ASCII, the folder itself in the long form", WIDE_PATH_LONG_FROM, false},
        {"ASCII, just below MAX_PATH", MAX_PATH - 7, false},
        {"ASCII, past MAX_PATH", MAX_PATH + 1, false},
        {"CJK, past MAX_PATH", MAX_PATH + 20, true},
        {"CJK, the new file's path as long as a path buffer holds", 0, true},
        {"ASCII, the new file's path at 1,023 bytes, the most a path buffer holds", PLATFORM_PATH_BYTES - 11, false},
    };
    for (const length_case& c : cases) {
        size_t units = c.units;
        // 0: the most units whose new file's path still fits a path buffer.
        for (units = units ? units : PLATFORM_PATH_BYTES; !c.units && units > base_units; units--) {
            std::string folder = base;
            for (const std::string& name : names_for(units, c.cjk)) folder += "\\" + name;
            if (folder.size() + strlen("\\state.new") < PLATFORM_PATH_BYTES) break;
        }
        files_in(base, c.what, names_for(units, c.cjk));
    }
    remove_tree(long_base);
}

}  // namespace

int main() {
    wide_forms();
    long_folders();
    if (!failures) printf("platform file calls: ok\n");
    return failures ? 1 : 0;
}
