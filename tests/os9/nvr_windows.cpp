// NVR host files with the Windows file calls (run under wine), in a saves
// folder of each name of a table that the program's ANSI code page can
// hold: the boot writes the csd file and loads the host files back, a
// rewrite replaces the host file and leaves no temporary file, names
// holding '\' or ':' never reach the host, I$Delete removes the host file,
// a host file named "NVR_*" is one of them (Windows ignores case), and the
// replacement after a save-state load keeps a file whose name differs only
// in capitals and removes the file of no slot. A name byte beyond ASCII is
// of the system's ANSI code page (1252 here) in both code pages: the host
// file bears its character, as a build without the manifest named it, and
// the next boot gives the game its byte back; a host file whose name that
// page cannot hold is no NVR file of the game, neither loaded nor removed.
//
// The runtime is given the folder as the code page's bytes, as the program
// gets it from GetModuleFileNameA; the test itself looks at the folder
// through the wide calls, so that what it sees does not depend on the code
// page. Then every name of a table keeps a host file of its own across
// three boots, the names that Windows refuses, drops or takes as one in
// other letter case among them, and the file of an earlier build for a name
// that now takes an escape moves to its own. Run as
//   os9_nvr_windows CODE_PAGE [SYSTEM_CODE_PAGE]
// it first checks that the code page is CODE_PAGE: 1252 without the
// programs' manifest (wine's with LANG=C.UTF-8), 65001 with it; and that
// the system's ANSI code page is SYSTEM_CODE_PAGE (1252 unless given; 932
// with LANG=ja_JP.UTF-8, whose locale the test makes). The folders' table
// runs where the system's page is 1252.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/platform.h"
#include "core/calls_out.h"
#include "core/core.h"
#include "os9/os9.h"

namespace {

int failures = 0;

void check(bool ok, const std::string& folder, const char* what) {
    if (!ok) {
        fprintf(stderr, "FAILED in '%s': %s\n", folder.c_str(), what);
        failures++;
    }
}

std::wstring wide(const char* utf8) {
    int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, -1, nullptr, 0);
    std::wstring out(n > 0 ? n - 1 : 0, L'\0');
    if (n > 1) MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, -1, out.data(), n);
    return out;
}

// The folder in the ANSI code page; false when the code page cannot hold it.
bool narrow(const std::wstring& path, std::string* out) {
    BOOL lost = FALSE;
    const UINT page = GetACP();
    // The two flags are refused for UTF-8, which holds every character anyway.
    const bool utf8 = page == CP_UTF8;
    int n = WideCharToMultiByte(CP_ACP, utf8 ? 0 : WC_NO_BEST_FIT_CHARS, path.c_str(), -1, nullptr, 0, nullptr,
                                utf8 ? nullptr : &lost);
    if (n <= 0 || lost) return false;
    out->assign(n - 1, '\0');
    WideCharToMultiByte(CP_ACP, utf8 ? 0 : WC_NO_BEST_FIT_CHARS, path.c_str(), -1, out->data(), n, nullptr, nullptr);
    return true;
}

std::string file_text(const std::wstring& path) {
    std::string text;
    FILE* f = _wfopen(path.c_str(), L"rb");
    if (!f) return "(none)";
    char chunk[512];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) text.append(chunk, n);
    fclose(f);
    return text;
}

void write_file(const std::wstring& path, const char* text) {
    FILE* f = _wfopen(path.c_str(), L"wb");
    if (!f) return;
    fputs(text, f);
    fclose(f);
}

bool exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The names in the folder, as UTF-16.
std::vector<std::wstring> listing(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    HANDLE h = FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
        if (wcscmp(data.cFileName, L".") && wcscmp(data.cFileName, L"..")) names.push_back(data.cFileName);
    } while (FindNextFileW(h, &data));
    FindClose(h);
    return names;
}

void remove_folder(const std::wstring& folder) {
    for (const std::wstring& name : listing(folder)) DeleteFileW((folder + L"\\" + name).c_str());
    RemoveDirectoryW(folder.c_str());
}

void put(int index, const char* text) {
    nvr_files[index].size = 0;
    nvr_write_bytes(index, 0, reinterpret_cast<const u8*>(text), (u32)strlen(text));
    nvr_write_host_file(index);
}

// I$Delete of the NVR file name, as the game calls it.
void delete_call(const char* name) {
    constexpr u32 NAME_ADDRESS = 0x10000;
    strcpy(reinterpret_cast<char*>(m68k_memory + NAME_ADDRESS), name);
    m68k.a[0] = NAME_ADDRESS;
    os9_syscall(0x87, 0x20000);
}

void run_in(const char* folder_utf8) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring parent = std::wstring(temp) + wide(folder_utf8);
    const std::wstring saves = parent + L"\\saves";
    std::string saves_narrow;
    if (!narrow(saves, &saves_narrow)) {
        printf("'%s': not in code page %u, passed over\n", folder_utf8, GetACP());
        return;
    }
    remove_folder(saves);
    CreateDirectoryW(parent.c_str(), nullptr);
    CreateDirectoryW(saves.c_str(), nullptr);
    snprintf(saves_dir, sizeof saves_dir, "%s", saves_narrow.c_str());
    const std::string f = folder_utf8;
    auto in_saves = [&](const wchar_t* name) { return saves + L"\\" + name; };

    os9_init();
    check(file_text(in_saves(L"nvr_csd")).size() == 144, f, "the csd host file is written");
    int save = nvr_create("Save");
    put(save, "first contents");
    put(save, "second");
    check(file_text(in_saves(L"nvr_save")) == "second", f, "a rewrite replaces the host file");
    check(!exists(in_saves(L"tmp_nvr.bin")), f, "no temporary file stays behind");
    for (const char* name : {"a\\b", "c:d"}) put(nvr_create(name), "memory only");

    os9_init();
    int again = nvr_find("SAVE");
    check(again >= 0 && nvr_files[again].size == 6, f, "the next boot loads the file");
    check(nvr_find("a\\b") < 0 && nvr_find("c:d") < 0, f, "names with separators never became host files");
    check(listing(saves).size() == 2, f, "only nvr_csd and nvr_save in the saves folder");

    delete_call("/nvr/save");
    check(nvr_find("save") < 0, f, "I$Delete removes the NVR file");
    check(!exists(in_saves(L"nvr_save")), f, "I$Delete removes its host file");

    // "NVR_Level" is the host file of the NVR file "Level" where the host
    // ignores case.
    write_file(in_saves(L"NVR_Level"), "level 3");
    os9_init();
    int level = nvr_find("level");
    check(level >= 0 && nvr_files[level].size == 7, f, "a host file named NVR_* is loaded");

    // After a full save state has loaded: the host file under other
    // capitals is the slot's own file on this host, so it is rewritten and
    // kept; the file of no slot goes.
    write_file(in_saves(L"nvr_Scores"), "old");
    os9_init();
    write_file(in_saves(L"nvr_gone"), "in no slot");
    int scores = nvr_find("scores");
    check(scores >= 0, f, "the capitalised host file is loaded");
    if (scores >= 0) nvr_write_bytes(scores, 0, reinterpret_cast<const u8*>("new"), 3);
    os9_nvr_replace_host_files();
    check(file_text(in_saves(L"nvr_scores")) == "new", f, "the replacement rewrites the capitalised host file");
    check(file_text(in_saves(L"nvr_level")) == "level 3", f, "the replacement keeps the NVR_* file's data");
    check(!exists(in_saves(L"nvr_gone")), f, "the replacement removes a file of no slot");
    check(listing(saves).size() == 3, f, "nvr_csd, one level file and one scores file after the replacement");

    put(nvr_create("k\xE9pt"), "e-acute");
    check(file_text(in_saves(L"nvr_k\u00e9pt")) == "e-acute", f, "the byte 0xE9 of a name is its e-acute in 1252");
    write_file(in_saves(L"nvr_\u0416"), "not in 1252");
    os9_init();
    int e_acute = nvr_find("k\xE9pt");
    check(e_acute >= 0 && !strcmp(nvr_files[e_acute].name, "k\xE9pt"), f, "the boot gives the game its byte back");
    int in_use = 0;
    for (const nvr_file& file : nvr_files) in_use += file.in_use != 0;
    check(in_use == 4, f, "csd, level, scores and k\\xE9pt loaded; a name 1252 cannot hold is not");
    os9_nvr_replace_host_files();
    check(exists(in_saves(L"nvr_\u0416")), f, "the replacement leaves a name 1252 cannot hold alone");
    remove_folder(saves);
    RemoveDirectoryW(parent.c_str());
    printf("'%s' (code page %u): %s\n", folder_utf8, GetACP(), failures ? "failures" : "ok");
}

// ---- names that Windows refuses, drops or folds ----

struct own_name_case {
    const char* name;     // in the system's ANSI code page
    const wchar_t* host;  // the host file's name
};

// Names of every code page, then the pairs and characters of the system's
// page: each takes a host file of its own, whatever Windows refuses in
// names, drops at their end (dots) or takes as one in other letter case.
// The first of each pair comes first: "save." before "save".
std::vector<own_name_case> own_name_cases(UINT system_page) {
    std::vector<own_name_case> cases = {
        {"save.", L"nvr_save%2E"}, {"save", L"nvr_save"}, {"sc?re", L"nvr_sc%3Fre"},
        {"a<b", L"nvr_a%3Cb"},     {"x\x01y", L"nvr_x%01y"},
    };
    if (system_page == 1252) {
        // E-acute and e-acute, Y and y with diaeresis (0x9F and 0xFF).
        cases.insert(cases.end(), {{"k\xC9pt", L"nvr_k%C9pt"},
                                   {"k\xE9pt", L"nvr_k\u00e9pt"},
                                   {"y\x9F", L"nvr_y%9F"},
                                   {"y\xFF", L"nvr_y\u00ff"}});
    } else if (system_page == 932) {
        // Full-width A and a; a character whose second byte is 0x5C, the
        // '\' of ASCII; a half-width katakana of one byte.
        cases.insert(cases.end(), {{"\x82\x60", L"nvr_%82%60"},
                                   {"\x82\x81", L"nvr_\uff41"},
                                   {"\x95\x5C", L"nvr_\u8868"},
                                   {"k\xC9", L"nvr_k\uff89"}});
    }
    return cases;
}

// The file an earlier build wrote for a name that now takes an escape, and
// the name's own host file.
struct earlier_case {
    const char* name;
    const wchar_t* earlier;
    const wchar_t* own;
};

std::vector<earlier_case> earlier_cases(UINT system_page) {
    if (system_page == 1252) return {{"k\xC9pt", L"nvr_k\u00c9pt", L"nvr_k%C9pt"}};
    if (system_page == 932) return {{"\x82\x60", L"nvr_\uff21", L"nvr_%82%60"}};
    return {};
}

bool holds(int index, const std::string& text) {
    return index >= 0 && nvr_files[index].size == text.size() && !memcmp(nvr_files[index].data, text.data(), text.size());
}

// Three boots: the names of the table written with their own texts; each
// read back with its own text and the first of each pair deleted; the
// deleted ones gone, the others still there. Then, in a fresh folder, the
// file of an earlier build read under its name at boot and moved to the
// name's own host file, so that the plain name is free for the other name
// of its pair.
void own_names(UINT system_page) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::string folder = "gh_nvr_names_" + std::to_string(GetACP()) + "_" + std::to_string(system_page);
    const std::wstring saves = std::wstring(temp) + wide(folder.c_str());
    std::string saves_narrow;
    narrow(saves, &saves_narrow);
    remove_folder(saves);
    CreateDirectoryW(saves.c_str(), nullptr);
    snprintf(saves_dir, sizeof saves_dir, "%s", saves_narrow.c_str());
    auto in_saves = [&](const wchar_t* name) { return saves + L"\\" + name; };
    const std::vector<own_name_case> cases = own_name_cases(system_page);
    auto text_of = [](const own_name_case& c) {
        std::string shown;
        for (const char* p = c.name; *p; p++) {
            char hex[8];
            snprintf(hex, sizeof hex, (u8)*p >= 0x20 && (u8)*p < 0x7F ? "%c" : "\\x%02X", (u8)*p);
            shown += hex;
        }
        return "'" + shown + "'";
    };

    os9_init();
    for (const own_name_case& c : cases) put(nvr_create(c.name), text_of(c).c_str());
    for (const own_name_case& c : cases)
        check(file_text(in_saves(c.host)) == text_of(c), folder, ("the host file of " + text_of(c)).c_str());
    check(listing(saves).size() == cases.size() + 1, folder, "one host file for each name, and csd");

    os9_init();
    std::vector<bool> deleted(cases.size());
    for (size_t i = 0; i < cases.size(); i++) {
        const own_name_case& c = cases[i];
        check(holds(nvr_find(c.name), text_of(c)), folder, ("the second boot reads " + text_of(c)).c_str());
        // "save." and the first of each pair of the system's page.
        deleted[i] = i == 0 || (i >= 5 && (i - 5) % 2 == 0);
        if (deleted[i]) delete_call(("/nvr/" + std::string(c.name)).c_str());
    }

    os9_init();
    for (size_t i = 0; i < cases.size(); i++) {
        const own_name_case& c = cases[i];
        if (deleted[i])
            check(nvr_find(c.name) < 0 && !exists(in_saves(c.host)), folder, ("I$Delete removed " + text_of(c)).c_str());
        else
            check(holds(nvr_find(c.name), text_of(c)), folder, ("the third boot still reads " + text_of(c)).c_str());
    }

    for (const earlier_case& c : earlier_cases(system_page)) {
        remove_folder(saves);
        CreateDirectoryW(saves.c_str(), nullptr);
        write_file(in_saves(c.earlier), "an earlier build's");
        os9_init();
        check(holds(nvr_find(c.name), "an earlier build's"), folder, "the earlier build's file is read under its name");
        check(file_text(in_saves(c.own)) == "an earlier build's", folder, "and moved to the name's own host file");
        check(!exists(in_saves(c.earlier)), folder, "the earlier build's file is gone");
    }
    remove_folder(saves);
    printf("own host file names (code page %u, system's %u): %s\n", GetACP(), system_page,
           failures ? "failures" : "ok");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        fprintf(stderr, "usage: os9_nvr_windows CODE_PAGE [SYSTEM_CODE_PAGE]\n");
        return 2;
    }
    const UINT expected_page = (UINT)atoi(argv[1]);
    const UINT expected_system_page = argc == 3 ? (UINT)atoi(argv[2]) : 1252;
    if (GetACP() != expected_page) {
        fprintf(stderr, "FAILED: the ANSI code page is %u, expected %u\n", GetACP(), expected_page);
        return 1;
    }
    m68k_memory = static_cast<u8*>(calloc(M68K_MEMORY_ALLOC, 1));
    headless = 1;
    // How the system's ANSI code page is found under the manifest, where
    // GetACP answers 65001: the runtime asks the system's locale.
    DWORD system_page = 0;
    GetLocaleInfoW(LOCALE_SYSTEM_DEFAULT, LOCALE_IDEFAULTANSICODEPAGE | LOCALE_RETURN_NUMBER,
                   reinterpret_cast<LPWSTR>(&system_page), sizeof system_page / sizeof(WCHAR));
    char e_acute[8] = "";
    platform_text_from_system("\xE9", e_acute, sizeof e_acute);
    printf("GetACP %u, the system's ANSI code page %lu; its byte 0xE9 in the narrow paths' page:", GetACP(),
           (unsigned long)system_page);
    for (const char* p = e_acute; *p; p++) printf(" %02X", (unsigned char)*p);
    printf("\n");
    if (system_page != expected_system_page) {
        fprintf(stderr, "FAILED: the system's ANSI code page is %lu, expected %u\n", (unsigned long)system_page,
                expected_system_page);
        return 1;
    }
    // Folders of this code page's own, so that the builds for both pages
    // can run at once. The folders' checks take the system's page as 1252.
    const std::string own = "gh_nvr_windows_" + std::to_string(expected_page);
    if (system_page == 1252)
        for (const char* name : {"", " Grundholt – CD-i", " Šimon œuvre", " Дмитрий 游戏"})
            run_in((own + name).c_str());
    own_names((UINT)system_page);
    if (!failures) printf("nvr host files: ok\n");
    return failures ? 1 : 0;
}
