// NVR host files with the Windows file calls (run under wine): a rewrite
// replaces the existing host file, the next boot loads it back, names
// holding '\' or ':' never reach the host, and the replacement after a
// save-state load keeps a file whose name differs only in capitals.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/core.h"
#include "os9/os9.h"
#include "tests/host_files.h"

namespace {

int failures = 0;

void check(bool ok, const char* what) {
    if (!ok) {
        fprintf(stderr, "FAILED: %s\n", what);
        failures++;
    }
}

void put(int index, const char* text) {
    nvr_files[index].size = 0;
    nvr_write_bytes(index, 0, reinterpret_cast<const u8*>(text), (u32)std::string(text).size());
    nvr_write_host_file(index);
}

}  // namespace

int main() {
    m68k_memory = static_cast<u8*>(calloc(M68K_MEMORY_ALLOC, 1));
    headless = 1;
    std::filesystem::path saves = std::filesystem::temp_directory_path() / "gh_nvr_windows";
    std::filesystem::remove_all(saves);
    std::filesystem::create_directories(saves);
    snprintf(saves_dir, sizeof saves_dir, "%s", saves.string().c_str());

    os9_init();
    check(host_file_text((saves / "nvr_csd").string()).size() == 144, "the csd host file is written");
    int save = nvr_create("Save");
    put(save, "first contents");
    put(save, "second");
    check(host_file_text((saves / "nvr_save").string()) == "second", "a rewrite replaces the host file");
    for (const char* name : {"a\\b", "c:d"}) put(nvr_create(name), "memory only");

    os9_init();
    int again = nvr_find("SAVE");
    check(again >= 0 && nvr_files[again].size == 6, "the next boot loads the file");
    check(nvr_find("a\\b") < 0 && nvr_find("c:d") < 0, "names with separators never became host files");
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(saves)) {
        (void)entry;
        entries++;
    }
    check(entries == 2, "only nvr_csd and nvr_save in the saves folder");

    // After a full save state has loaded: the host file under other
    // capitals is the slot's own file on this host, so it is rewritten and
    // kept; the file of no slot goes.
    std::ofstream(saves / "nvr_Scores", std::ios::binary) << "old";
    os9_init();
    std::ofstream(saves / "nvr_gone", std::ios::binary) << "in no slot";
    int scores = nvr_find("scores");
    check(scores >= 0, "the capitalised host file is loaded");
    if (scores >= 0) nvr_write_bytes(scores, 0, reinterpret_cast<const u8*>("new"), 3);
    os9_nvr_replace_host_files();
    check(host_file_text((saves / "nvr_scores").string()) == "new", "the replacement rewrites the capitalised host file");
    check(!std::filesystem::exists(saves / "nvr_gone"), "the replacement removes a file of no slot");
    entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(saves)) {
        (void)entry;
        entries++;
    }
    check(entries == 3, "nvr_csd, nvr_save and one scores file after the replacement");
    std::filesystem::remove_all(saves);
    if (!failures) printf("nvr host files: ok\n");
    return failures ? 1 : 0;
}
