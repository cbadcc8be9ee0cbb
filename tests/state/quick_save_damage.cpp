// Spoils a quick-save file in place for the end-to-end slot runs, in one of
// the ways a slot file goes wrong:
//   quick_save_damage <kind> <file>
// Files the loader's own checks refuse, signed anew after the change when
// the file was signed, so that the checksum lets them through: empty (no
// bytes), foreign (a text file), truncated (its first half), not_full (the
// header's full word 0: a run-ahead state), ram_too_large (the "RAM "
// chunk claims more than 16 MiB, so the load fails only after every other
// chunk has replaced its part of the machine), ram_past_memory (it claims
// the whole 16 MiB, more than it holds: memory is cleared up to the count
// before the load fails), ram_none, ram_one and ram_below_mark (the "RAM "
// count 0, 1 or one below the high-water mark it was written with, its
// bytes left in place: also a failure after every other chunk), cpu_flag
// (the N flag byte 2), cpu_system_byte (a bit outside 0xA7 in the system
// byte), os9_current_7 (a current-process index past the four slots),
// os9_current_free (the index of a free slot) and os9_nvr_twice (a second
// NVR file "DEMO_RUNS" beside "demo_runs"): failures part way, in the "CPU "
// or "OS9 " chunk.
// Damaged files, which the checksum refuses: damaged_<chunk> (one bit
// flipped in the middle of the payload of the chunk "CPU ", "OS9 ", "CDFM",
// "AUD ", "VID ", "FMV ", "MOTN" or "RAM ", named in lower case without the
// blank), damaged_nvr_name ("demo_runs" becomes "demo_runr"),
// damaged_check_value and damaged_check_tag (a bit of the checksum or of
// its tag), damaged_after_check (four bytes after the checksum).
// And unsigned: the file less its checksum chunk, as builds before it wrote.
// Exit status 0, or 1 with a line on standard error.
#include <cctype>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "os9/os9.h"
#include "tests/host_files.h"
#include "tests/state/chunk_bytes.h"
#include "tests/state/slot_file_bytes.h"

namespace {

using bytes = std::vector<unsigned char>;

bool write_all(const char* path, const bytes& b) {
    FILE* f = fopen(path, "wb");
    if (!f) return false;
    const bool written = fwrite(b.data(), 1, b.size(), f) == b.size();
    return fclose(f) == 0 && written;
}

int fail(const char* what, const char* path) {
    fprintf(stderr, "quick_save_damage: %s: %s\n", path, what);
    return 1;
}

// The offset of the payload of the first chunk with the tag, or 0.
size_t chunk_payload(const bytes& s, const char* tag) {
    const size_t at = chunk_in_state(s, tag);
    return at ? at + 8 : 0;
}

// The "CPU " payload begins with the register block.
constexpr size_t CPU_FLAG_N = offsetof(m68k_state, ccr_n), CPU_SYSTEM_BYTE = offsetof(m68k_state, sr_system);
constexpr unsigned OS9_FREE_SLOT = 2;  // the demo's slots 2 and 3 are never used

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr,
                "usage: quick_save_damage empty|foreign|truncated|not_full|ram_too_large|ram_past_memory|ram_none|"
                "ram_one|ram_below_mark|cpu_flag|cpu_system_byte|os9_current_7|os9_current_free|os9_nvr_twice|"
                "damaged_<chunk>|damaged_nvr_name|damaged_check_value|damaged_check_tag|damaged_after_check|"
                "unsigned FILE\n");
        return 1;
    }
    const std::string kind = argv[1];
    const char* path = argv[2];
    bool read;
    const bytes file = host_file_read(path, &read);
    if (!read) return fail("cannot read", path);
    if (file.size() < 12 || memcmp(file.data(), "GRHT", 4) != 0) return fail("not a state", path);
    const bool signed_file = slot_file_state(file).size() != file.size();
    bytes s = slot_file_state(file);
    if (kind.compare(0, 8, "damaged_") == 0 || kind == "unsigned") {
        if (!signed_file) return fail("no checksum", path);
        s = file;
        const std::string what = kind.substr(8);
        const size_t check = s.size() - 12;
        if (kind == "unsigned") {
            s.resize(check);
        } else if (what == "check_value") {
            s[check + 8] ^= 0x01;
        } else if (what == "check_tag") {
            s[check + 2] ^= 0x01;  // "CRC " becomes "CSC "
        } else if (what == "after_check") {
            s.insert(s.end(), 4, 0);
        } else if (what == "nvr_name") {
            const size_t at = state_nvr_name(s, "demo_runs");
            if (!at) return fail("no NVR file demo_runs", path);
            s[at + 8] ^= 0x01;
        } else {
            char tag[5] = "    ";
            for (size_t i = 0; i < what.size() && i < 4; i++) tag[i] = (char)toupper((unsigned char)what[i]);
            const size_t at = chunk_in_state(s, tag);
            if (what.empty() || what.size() > 4 || !at || at >= check || chunk_word(s, at + 4) == 0)
                return fail("unknown kind", argv[1]);
            s[at + 8 + chunk_word(s, at + 4) / 2] ^= 0x10;
        }
        return write_all(path, s) ? 0 : fail("cannot write", path);
    }
    if (kind == "empty") {
        s.clear();
    } else if (kind == "foreign") {
        const char text[] = "[paths]\ndisc=game.bin\n";
        s.assign(text, text + sizeof text - 1);
    } else if (kind == "truncated") {
        s = file;
        s.resize(s.size() / 2);
    } else if (kind == "not_full") {
        chunk_put_word(s, 8, 0);
    } else if (kind.compare(0, 4, "ram_") == 0) {
        const size_t at = chunk_in_state(s, "RAM ");
        if (!at || at + 12 > s.size()) return fail("no \"RAM \" chunk", path);
        const unsigned n = chunk_word(s, at + 8);
        if (kind == "ram_too_large")
            chunk_put_word(s, at + 8, 0x1000001);
        else if (kind == "ram_past_memory")
            chunk_put_word(s, at + 8, 0x1000000);
        else if (kind == "ram_none")
            chunk_put_word(s, at + 8, 0);
        else if (kind == "ram_one")
            chunk_put_word(s, at + 8, 1);
        else if (kind == "ram_below_mark" && n > 0)
            chunk_put_word(s, at + 8, n - 1);
        else
            return fail("unknown kind", argv[1]);
    } else if (kind.compare(0, 4, "cpu_") == 0) {
        const size_t cpu = chunk_payload(s, "CPU ");
        if (!cpu || cpu + sizeof(m68k_state) > s.size()) return fail("no \"CPU \" chunk", path);
        if (kind == "cpu_flag")
            s[cpu + CPU_FLAG_N] = 2;
        else if (kind == "cpu_system_byte")
            s[cpu + CPU_SYSTEM_BYTE] |= 0x08;
        else
            return fail("unknown kind", argv[1]);
    } else if (kind.compare(0, 4, "os9_") == 0) {
        // The current-process index follows the free list (a count and two
        // words per block), the high-water mark and the process records.
        const size_t os9 = chunk_payload(s, "OS9 ");
        if (!os9 || os9 + 4 > s.size()) return fail("no \"OS9 \" chunk", path);
        const size_t current = os9 + 4 + 8 * (size_t)chunk_word(s, os9) + 4 + sizeof os9_processes;
        if (current + 4 > s.size()) return fail("a short \"OS9 \" chunk", path);
        if (kind == "os9_current_7")
            chunk_put_word(s, current, 7);
        else if (kind == "os9_current_free")
            chunk_put_word(s, current, OS9_FREE_SLOT);
        else if (kind == "os9_nvr_twice" && !state_copy_nvr_file(s, "demo_runs", "DEMO_RUNS"))
            return fail("no NVR file demo_runs with a free slot after it", path);
        else if (kind != "os9_nvr_twice")
            return fail("unknown kind", argv[1]);
    } else {
        return fail("unknown kind", argv[1]);
    }
    const bool resign = signed_file && kind != "empty" && kind != "foreign" && kind != "truncated";
    return write_all(path, resign ? slot_file_of(s) : s) ? 0 : fail("cannot write", path);
}
