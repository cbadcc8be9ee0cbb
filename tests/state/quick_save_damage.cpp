// Spoils a quick-save file in place for the end-to-end slot runs, in one of
// the ways a slot file goes wrong:
//   quick_save_damage <kind> <file>
// empty (no bytes), foreign (a text file), truncated (its first half),
// not_full (the header's full word 0: a run-ahead state), ram_too_large
// (the "RAM " chunk claims more than 16 MiB, so the load fails only after
// every other chunk has replaced its part of the machine), ram_none,
// ram_one and ram_below_mark (the "RAM " count 0, 1 or one below the
// high-water mark it was written with, its bytes left in place: also a
// failure after every other chunk). Exit status 0, or 1 with a line on
// standard error.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/host_files.h"
#include "tests/state/chunk_bytes.h"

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

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: quick_save_damage empty|foreign|truncated|not_full|ram_too_large|ram_none|ram_one|ram_below_mark FILE\n");
        return 1;
    }
    const std::string kind = argv[1];
    const char* path = argv[2];
    bool read;
    bytes s = host_file_read(path, &read);
    if (!read) return fail("cannot read", path);
    if (s.size() < 12 || memcmp(s.data(), "GRHT", 4) != 0) return fail("not a state", path);
    if (kind == "empty") {
        s.clear();
    } else if (kind == "foreign") {
        const char text[] = "[paths]\ndisc=game.bin\n";
        s.assign(text, text + sizeof text - 1);
    } else if (kind == "truncated") {
        s.resize(s.size() / 2);
    } else if (kind == "not_full") {
        chunk_put_word(s, 8, 0);
    } else if (kind.compare(0, 4, "ram_") == 0) {
        size_t at = 12;
        while (at + 8 <= s.size() && memcmp(&s[at], "RAM ", 4) != 0) at += 8 + chunk_word(s, at + 4);
        if (at + 12 > s.size()) return fail("no \"RAM \" chunk", path);
        const unsigned n = chunk_word(s, at + 8);
        if (kind == "ram_too_large")
            chunk_put_word(s, at + 8, 0x1000001);
        else if (kind == "ram_none")
            chunk_put_word(s, at + 8, 0);
        else if (kind == "ram_one")
            chunk_put_word(s, at + 8, 1);
        else if (kind == "ram_below_mark" && n > 0)
            chunk_put_word(s, at + 8, n - 1);
        else
            return fail("unknown kind", argv[1]);
    } else {
        return fail("unknown kind", argv[1]);
    }
    return write_all(path, s) ? 0 : fail("cannot write", path);
}
