// Non-volatile RAM files: kept in memory, each mirrored to its own host
// file "nvr_<name>" in the saves folder, loaded from there at boot and
// replaced whole after a full save state has loaded. A name's bytes beyond
// ASCII are of the system's ANSI code page on Windows, and the bytes that a
// host name cannot hold apart are escaped (host_name_of).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/fnv1a.h"
#include "base/log_once.h"
#include "base/platform.h"
#include "core/core.h"
#include "os9/os9.h"
#include "os9/os9_internal.h"

nvr_file nvr_files[NVR_MAX_FILES];
i32 nvr_unwritten_notice = 0;

namespace {

constexpr char HOST_PREFIX[] = "nvr_";
constexpr size_t HOST_PREFIX_LENGTH = 4;
// Host files are written here first and then renamed over the old file, so
// that a failed write never leaves half a file. The name does not begin
// with "nvr_", so a leftover is never loaded as an NVR file.
constexpr char HOST_TEMP_NAME[] = "tmp_nvr.bin";

// Zeros after the name: the field travels raw in save states, whose hash
// must not depend on an earlier, longer name.
void set_name(nvr_file& f, const char* name) {
    memset(f.name, 0, sizeof f.name);
    snprintf(f.name, sizeof f.name, "%s", name);
}

// Makes room for size bytes; the block only grows. Answers false when the
// host has no memory left.
bool reserve(nvr_file& f, u32 size) {
    if (size <= f.capacity) return true;
    u32 capacity = f.capacity ? f.capacity : 64;
    while (capacity < size) capacity = capacity > NVR_MAX_FILE_SIZE / 2 ? NVR_MAX_FILE_SIZE : capacity * 2;
    u8* data = static_cast<u8*>(realloc(f.data, capacity));
    if (!data) return false;
    f.data = data;
    f.capacity = capacity;
    return true;
}

bool valid_index(int index) { return index >= 0 && index < NVR_MAX_FILES; }

// Whether a listed name is an NVR host file's: "nvr_" and at least one
// more character, the prefix compared as the host compares names (the
// listing may also give names whose short 8.3 form alone matched).
bool is_host_file_name(const char* name) {
    if (strlen(name) <= HOST_PREFIX_LENGTH) return false;
    if (PLATFORM_NAMES_IGNORE_CASE) {
        for (size_t i = 0; i < HOST_PREFIX_LENGTH; i++) {
            char c = name[i];
            if ((c >= 'A' && c <= 'Z' ? (char)(c + 32) : c) != HOST_PREFIX[i]) return false;
        }
        return true;
    }
    return memcmp(name, HOST_PREFIX, HOST_PREFIX_LENGTH) == 0;
}

// A name holding a separator is never a host file: it would name a file
// outside the saves folder, or one whose name is not the game's.
bool is_separator(char c) { return c == '/' || c == '\\' || c == ':'; }

// ---- host file names ----
// The host file of an NVR name is "nvr_" and the name cut to 63 bytes, as
// the slots keep names, with its ASCII letters lower-cased (so that the
// names the game takes as one, os9_name_equal, name one file) and each
// character beyond ASCII of the system's ANSI code page in the narrow
// paths' code page, as earlier builds named their host files. A byte that
// a host name cannot hold apart becomes ESCAPE and two upper-case hex
// digits: a character Windows refuses in names (control characters and
// < > " | ? *), a dot or blank at the end (Windows drops those), a
// character beyond ASCII that does not convert or that Windows takes as
// another of other letter case (platform_name_char_from_system), and an
// ESCAPE that two digits follow, which would read as an escape. Every
// name so gets a host file of its own on both hosts, and the host file's
// name maps back to it. A name that earlier builds wrote reads as one with
// escapes only where it held ESCAPE and two digits; mostly the name read so
// would not give that host file name again, and the file is taken under its
// plain name (nvr_name_of_host). Where the digits stand for a byte that is
// itself escaped ("save%22" for 'save"'), the host name is this build's
// and the file is read as the name it stands for: such a name from an
// earlier build is read so as well.
constexpr char ESCAPE = '%';
constexpr char HEX_DIGITS[] = "0123456789ABCDEF";

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The value of an upper-case hex digit, or -1.
int hex_value(char c) {
    if (is_digit(c)) return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool is_refused(char c) { return (u8)c < 0x20 || (c && strchr("<>\"|?*", c)); }

// The host file's name of an NVR name, after "nvr_"; false for a name
// holding a separator (a character of the system's code page: the trail
// byte of a double-byte character is none).
bool host_name_of(const char* name, std::string* out) {
    char bytes[sizeof nvr_files[0].name];
    size_t n = 0;
    for (; n < sizeof bytes - 1 && name[n]; n++) {
        char c = name[n];
        bytes[n] = (c >= 'A' && c <= 'Z') ? (char)(c + 32) : c;
    }
    bytes[n] = 0;
    size_t kept_end = n;  // the dots and blanks from here on end the name
    while (kept_end > 0 && (bytes[kept_end - 1] == '.' || bytes[kept_end - 1] == ' ')) kept_end--;
    out->clear();
    auto escape = [out](char c) {
        out->push_back(ESCAPE);
        out->push_back(HEX_DIGITS[(u8)c >> 4]);
        out->push_back(HEX_DIGITS[(u8)c & 15]);
    };
    for (size_t i = 0; i < n;) {
        const char c = bytes[i];
        if ((u8)c < 0x80) {
            if (is_separator(c)) return false;
            if (is_refused(c) || i >= kept_end || (c == ESCAPE && is_digit(bytes[i + 1]) && is_digit(bytes[i + 2])))
                escape(c);
            else
                out->push_back(c);
            i++;
            continue;
        }
        size_t length = 1;
        char converted[16];
        if (platform_name_char_from_system(bytes + i, &length, converted, sizeof converted) == 0)
            out->append(converted);
        else
            for (size_t k = 0; k < length; k++) escape(bytes[i + k]);
        i += length;
    }
    return true;
}

// The NVR name that a host file's name after "nvr_" stands for: its
// escapes read back and the text between them taken back into the system's
// ANSI code page, when that name's host file name is this one (its letters
// in any case); else the name as it stands, as earlier builds named host
// files. own: the host file's name is exactly the name's own. False when
// the name does not convert back (a character the system's code page
// lacks): a file that no name of the game made.
bool nvr_name_of_host(const char* host, std::string* name, bool* own) {
    std::string decoded, run;
    bool converts = true;
    auto take_run = [&]() {
        if (run.empty()) return;
        char back[PLATFORM_PATH_BYTES];
        if (platform_text_to_system(run.c_str(), back, sizeof back) != 0)
            converts = false;
        else
            decoded += back;
        run.clear();
    };
    for (const char* p = host; *p;) {
        int high = p[0] == ESCAPE ? hex_value(p[1]) : -1;
        int low = high >= 0 ? hex_value(p[2]) : -1;
        if (low >= 0 && (high || low)) {
            take_run();
            decoded.push_back((char)(high << 4 | low));
            p += 3;
        } else {
            run.push_back(*p++);
        }
    }
    take_run();
    std::string encoded;
    if (converts && host_name_of(decoded.c_str(), &encoded) && os9_name_equal(encoded.c_str(), host)) {
        *name = decoded;
        *own = encoded == host;
        return true;
    }
    char plain[PLATFORM_PATH_BYTES];
    if (platform_text_to_system(host, plain, sizeof plain) != 0) return false;
    *name = plain;
    *own = false;
    return true;
}

// An NVR host file of the saves folder: its name there, the NVR name it
// holds, and whether it is that name's own host file.
struct host_file {
    std::string file;
    std::string name;
    bool own;
};

// The "nvr_*" regular files of the saves folder, sorted by their names'
// bytes: the slots they take at boot, and so a save state and its hash, do
// not depend on the order in which the host lists a folder. The NVR name
// is the one the host name less "nvr_" stands for (nvr_name_of_host): a
// host name that does not convert back is no name the game gave, and so no
// NVR file of the game (neither loaded nor removed).
std::vector<host_file> host_files() {
    std::vector<host_file> files;
    char pattern[PLATFORM_PATH_BYTES];
    if (saves_path(pattern, sizeof pattern, "nvr_*") != 0) return files;
    char name[PLATFORM_PATH_BYTES];
    platform_find* find = platform_find_first(pattern, name, sizeof name);
    for (bool more = find != nullptr; more; more = platform_find_next(find, name, sizeof name) != 0) {
        if (!is_host_file_name(name)) continue;
        std::string nvr_name;
        bool own = false;
        if (!nvr_name_of_host(name + HOST_PREFIX_LENGTH, &nvr_name, &own)) continue;
        // A folder of that name is no NVR file (opening it for reading
        // succeeds on some hosts and reads nothing).
        char path[PLATFORM_PATH_BYTES];
        if (saves_path(path, sizeof path, name) != 0) continue;
        if (platform_file_kind_of(path, nullptr) != PLATFORM_FILE_REGULAR) continue;
        files.push_back({name, nvr_name, own});
    }
    platform_find_close(find);
    std::sort(files.begin(), files.end(), [](const host_file& a, const host_file& b) { return a.file < b.file; });
    return files;
}

// Writes the slot's host file at path: a new file under HOST_TEMP_NAME,
// then renamed over the old one. False when nothing was replaced.
bool write_host_file(const nvr_file& f, const char* path) {
    char temp[PLATFORM_PATH_BYTES];
    if (saves_path(temp, sizeof temp, HOST_TEMP_NAME) != 0) return false;
    FILE* out = platform_file_open(temp, "wb");
    if (!out) return false;
    bool ok = f.size == 0 || fwrite(f.data, 1, f.size, out) == f.size;
    if (fclose(out) != 0) ok = false;
    if (ok && platform_replace_file(temp, path) == 0) return true;
    platform_remove_file(temp);
    return false;
}

bool same_name_ignoring_case(const std::string& a, const std::string& b) {
    return a.size() == b.size() && os9_name_equal(a.c_str(), b.c_str());
}

}  // namespace

void os9_nvr_reset() {
    for (int i = 0; i < NVR_MAX_FILES; i++) nvr_release(i);
}

void nvr_release(int index) {
    if (!valid_index(index)) return;
    nvr_file& f = nvr_files[index];
    free(f.data);
    memset(&f, 0, sizeof f);
}

int nvr_find(const char* name) {
    // Names are kept cut to 63 characters, so a longer name is looked up
    // cut the same way; otherwise a file created under it could never be
    // found again.
    char cut[sizeof nvr_files[0].name];
    snprintf(cut, sizeof cut, "%s", name);
    for (int i = 0; i < NVR_MAX_FILES; i++)
        if (nvr_files[i].in_use && os9_name_equal(nvr_files[i].name, cut)) return i;
    return -1;
}

int nvr_create(const char* name) {
    int index = nvr_find(name);
    for (int i = 0; index < 0 && i < NVR_MAX_FILES; i++)
        if (!nvr_files[i].in_use) index = i;
    if (index < 0) return -1;
    nvr_file& f = nvr_files[index];
    // A free slot that takes a new file may still be named by paths left
    // open on the file I$Delete removed from it (or by the paths of a state
    // saved so). They would then read and write the new file, the player's
    // saved progress among them: from now on they name no file.
    if (!f.in_use)
        for (os9_path& p : os9_paths)
            if (p.type == PATH_NVR && p.nvr_index == index) p.nvr_index = NVR_INDEX_DELETED;
    f.in_use = 1;
    set_name(f, name);
    f.size = 0;
    nvr_write_host_file(index);
    return index;
}

int nvr_host_path(const char* name, char* out, size_t size) {
    if (size) out[0] = 0;
    std::string host_name;
    if (!host_name_of(name, &host_name)) return -1;
    int written = snprintf(out, size, "%s/%s%s", saves_dir, HOST_PREFIX, host_name.c_str());
    if (written < 0 || (size_t)written >= size) {
        if (size) out[0] = 0;
        return -1;
    }
    return 0;
}

namespace {

// Says once per name that an NVR file lives in memory only, and why, its
// bytes beyond ASCII as \xHH. While the log is muted (running ahead) the
// name is not marked.
void report_memory_only(const nvr_file& f, const char* why) {
    static log_once reported;
    if (!log_once_first(&reported, fnv1a(reinterpret_cast<const u8*>(f.name), strlen(f.name)))) return;
    char shown[4 * sizeof f.name];
    size_t n = 0;
    for (const char* c = f.name; *c; c++) {
        const u8 b = (u8)*c;
        if (b >= 0x20 && b < 0x7F)
            shown[n++] = (char)b;
        else
            n += (size_t)snprintf(shown + n, sizeof shown - n, "\\x%02X", b);
    }
    shown[n] = 0;
    log_msg(1, "nvr: '%s' %s; it is kept in memory only", shown, why);
    nvr_unwritten_notice = 1;
}

// The host path of an NVR file that is to be written. A name with a
// separator is never a host file, by rule; any other name without a host
// path (a path too long) is kept in memory only, which the log says.
bool host_path_to_write(const nvr_file& f, char* path, size_t size) {
    if (nvr_host_path(f.name, path, size) == 0) return true;
    std::string host_name;
    if (host_name_of(f.name, &host_name)) report_memory_only(f, "has no host file name here");
    return false;
}

// write_host_file, and the log's word when it fails.
bool write_reported(const nvr_file& f, const char* path) {
    if (write_host_file(f, path)) return true;
    report_memory_only(f, "cannot be written to its host file");
    return false;
}

}  // namespace

void nvr_write_host_file(int index) {
    if (running_ahead || !valid_index(index) || !nvr_files[index].in_use) return;
    const nvr_file& f = nvr_files[index];
    char path[PLATFORM_PATH_BYTES];
    if (!host_path_to_write(f, path, sizeof path)) return;
    write_reported(f, path);
}

void os9_nvr_replace_host_files() {
    if (running_ahead) return;
    struct written {
        std::string file;  // the host file's name in the saves folder
        std::string path;
        bool ok;
    };
    std::vector<written> files;
    for (const nvr_file& f : nvr_files) {
        char path[PLATFORM_PATH_BYTES];
        if (!f.in_use || !host_path_to_write(f, path, sizeof path)) continue;
        bool ok = write_reported(f, path);
        // nvr_host_path puts the saves folder and one separator first.
        files.push_back({path + strlen(saves_dir) + 1, path, ok});
    }
    for (const host_file& host : host_files()) {
        const std::string& file = host.file;
        char path[PLATFORM_PATH_BYTES];
        if (saves_path(path, sizeof path, file.c_str()) != 0) continue;
        // The file just written, or the same name in other ASCII capitals
        // when that write failed: the only copy of the data. On a host that
        // ignores case the file just written may also keep a name of other
        // capitals that it had before (beyond ASCII too); on other hosts a
        // name of other capitals is a stale file.
        bool keep = false;
        for (const written& w : files) keep = keep || w.file == file || (!w.ok && same_name_ignoring_case(w.file, file));
        for (const written& w : files)
            keep = keep || (PLATFORM_NAMES_IGNORE_CASE && platform_same_file(w.path.c_str(), path) != 0);
        if (!keep) platform_remove_file(path);
    }
}

u32 nvr_write_bytes(int index, u32 offset, const u8* bytes, u32 count) {
    if (!valid_index(index)) return E_BPNUM;
    nvr_file& f = nvr_files[index];
    if ((u64)offset + count > NVR_MAX_FILE_SIZE) return E_MEMFUL;
    u32 end = offset + count;
    if (end > f.size) {
        if (!reserve(f, end)) return E_MEMFUL;
        if (offset > f.size) memset(f.data + f.size, 0, offset - f.size);
        f.size = end;
    }
    if (count) memcpy(f.data + offset, bytes, count);
    return 0;
}

namespace {

// Whether another host file of the listing holds an NVR name that the game
// takes as this one's (os9_name_equal) and wins over it: the name's own
// host file wins (on Linux "nvr_demo" over "nvr_DEMO" made by hand), else
// the first in the listing's order.
bool shadowed(const std::vector<host_file>& files, size_t index) {
    const host_file& mine = files[index];
    for (size_t i = 0; i < files.size(); i++) {
        if (i == index || !os9_name_equal(files[i].name.c_str(), mine.name.c_str())) continue;
        if (files[i].own > mine.own || (files[i].own == mine.own && i < index)) return true;
    }
    return false;
}

// A file that an earlier build wrote under a name that now takes an escape
// (a name that differs from the NVR name's own host file name in more than
// ASCII capitals) is written under its own name, and the old one removed
// once that worked: on Windows the old name may be the own host file name
// of another NVR name ("nvr_k\xC9pt" of E-acute is "nvr_k\xE9pt" there),
// which then finds no stale data in it.
void move_to_own_name(const nvr_file& f, const host_file& host, const char* old_path) {
    std::string own_name;
    if (!host_name_of(f.name, &own_name) || os9_name_equal(own_name.c_str(), host.file.c_str() + HOST_PREFIX_LENGTH))
        return;
    char path[PLATFORM_PATH_BYTES];
    if (!host_path_to_write(f, path, sizeof path) || !write_reported(f, path)) return;
    if (!platform_same_file(path, old_path)) platform_remove_file(old_path);
}

}  // namespace

// Loads every "nvr_*" host file of the saves folder into a free slot, in
// the order of their names, one file for each NVR name.
void nvr_load_host_files() {
    const std::vector<host_file> files = host_files();
    for (size_t at = 0; at < files.size(); at++) {
        const host_file& host = files[at];
        // One file per name, ASCII case ignored, as the game finds them: a
        // host file that another one of its name wins over, or whose name a
        // file already loaded holds in its first 63 characters, stays on
        // disk unloaded.
        if (shadowed(files, at) || nvr_find(host.name.c_str()) >= 0) {
            log_msg(1, "NVR host file %s holds the NVR name of another host file: not loaded", host.file.c_str());
            continue;
        }
        char path[PLATFORM_PATH_BYTES];
        if (saves_path(path, sizeof path, host.file.c_str()) != 0) continue;
        FILE* in = platform_file_open(path, "rb");
        if (!in) continue;
        int index = -1;
        for (int i = 0; index < 0 && i < NVR_MAX_FILES; i++)
            if (!nvr_files[i].in_use) index = i;
        if (index < 0) {
            fclose(in);
            continue;
        }
        nvr_file& f = nvr_files[index];
        u8 chunk[4096];
        size_t n;
        bool ok = true;
        while (ok && (n = fread(chunk, 1, sizeof chunk, in)) > 0) ok = nvr_write_bytes(index, f.size, chunk, (u32)n) == 0;
        fclose(in);
        if (!ok) {
            log_msg(1, "NVR host file %s is larger than %u bytes: not loaded", path, NVR_MAX_FILE_SIZE);
            nvr_release(index);
            continue;
        }
        f.in_use = 1;
        set_name(f, host.name.c_str());
        if (!host.own) move_to_own_name(f, host, path);
    }
}
