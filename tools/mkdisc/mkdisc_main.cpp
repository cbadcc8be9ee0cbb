// mkdisc: writes a CD-i disc image from host files.
//
//   mkdisc [--app ID] [--standard ID] [--volume ID] [--cue SHEET.cue]
//          [--dir DISCPATH]... [--file DISCPATH=HOSTFILE[,attr=N][,fnum=N]]...
//          OUT.bin
//
// DISCPATH names a file or directory from the root with '/' between the
// parts; missing directories are made. Numbers are decimal or 0x-hex.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/mkdisc/mkdisc.h"

namespace {

void usage() {
    fprintf(stderr,
            "usage: mkdisc [--app ID] [--standard ID] [--volume ID] [--cue SHEET.cue]\n"
            "              [--dir DISCPATH]... [--file DISCPATH=HOSTFILE[,attr=N][,fnum=N]]... OUT.bin\n");
    // Usage errors exit with 2; fail exits with 1.
    exit(2);
}

[[noreturn]] void fail(const char* what, const std::string& detail) {
    fprintf(stderr, "mkdisc: %s: %s\n", what, detail.c_str());
    exit(1);
}

// Base 0 accepts decimal, 0x-hex and, by strtoul's rules, leading-zero octal. Empty text, trailing
// characters, overflow and values above limit are rejected.
unsigned long number(const std::string& text, unsigned long limit) {
    errno = 0;
    char* end = nullptr;
    unsigned long v = strtoul(text.c_str(), &end, 0);
    if (text.empty() || *end || errno || v > limit) fail("bad number", text);
    return v;
}

// The directory that holds the last part of path, made as needed; the last
// part goes to leaf.
int directory_of(mkdisc_image& image, const std::string& path, std::string& leaf) {
    int at = MKDISC_ROOT;
    size_t from = 0;
    for (;;) {
        size_t slash = path.find('/', from);
        if (slash == std::string::npos) {
            leaf = path.substr(from);
            break;
        }
        std::string part = path.substr(from, slash - from);
        from = slash + 1;
        if (part.empty()) continue;
        if (part.size() > MKDISC_NAME_MAX) fail("name too long", part);
        std::string so_far = path.substr(0, slash);
        int found = mkdisc_find(image, so_far);
        if (found < 0) found = mkdisc_add_dir(image, at, part);
        else if (!image.entries[(size_t)found].directory) fail("not a directory", so_far);
        at = found;
    }
    if (leaf.empty()) fail("bad name", path);
    if (leaf.size() > MKDISC_NAME_MAX) fail("name too long", leaf);
    return at;
}

std::vector<uint8_t> read_host_file(const std::string& path) {
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) fail("cannot open", path);
    std::vector<uint8_t> data;
    uint8_t chunk[65536];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) {
        data.insert(data.end(), chunk, chunk + n);
        // Stops before the total could pass 32 bits, the width of the sizes in directory records.
        if (data.size() > 0xFFFFFFFFull - sizeof chunk) fail("file too large", path);
    }
    bool bad = ferror(f) != 0;
    fclose(f);
    if (bad) fail("cannot read", path);
    return data;
}

void add_file(mkdisc_image& image, const std::string& argument) {
    size_t eq = argument.find('=');
    if (eq == std::string::npos) fail("expected DISCPATH=HOSTFILE", argument);
    std::string disc_path = argument.substr(0, eq);
    std::string rest = argument.substr(eq + 1);
    // The host path runs up to the first comma. The options follow, and a repeated option
    // overrides the earlier one.
    std::string host_path = rest.substr(0, rest.find(','));
    uint16_t attributes = MKDISC_ATTR_FILE;
    uint8_t fnum = 0;
    for (size_t at = rest.find(','); at != std::string::npos;) {
        size_t next = rest.find(',', at + 1);
        std::string option = rest.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
        if (option.rfind("attr=", 0) == 0) attributes = (uint16_t)number(option.substr(5), 0xFFFF);
        else if (option.rfind("fnum=", 0) == 0) fnum = (uint8_t)number(option.substr(5), 0xFF);
        else fail("unknown file option", option);
        at = next;
    }
    std::string leaf;
    int dir = directory_of(image, disc_path, leaf);
    // A duplicate is detected only after its directories exist, so a failing duplicate may already
    // have created them.
    if (mkdisc_find(image, disc_path) >= 0) fail("given twice", disc_path);
    mkdisc_add_file(image, dir, leaf, read_host_file(host_path), attributes, fnum);
}

}  // namespace

int main(int argc, char** argv) {
    mkdisc_image image;
    std::string out, cue;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        // An option given as the last argument has no value; it then falls through to usage
        // because it starts with "--".
        bool has_value = i + 1 < argc;
        if (a == "--app" && has_value) image.application_id = argv[++i];
        else if (a == "--standard" && has_value) image.standard_id = argv[++i];
        else if (a == "--volume" && has_value) image.volume_id = argv[++i];
        else if (a == "--cue" && has_value) cue = argv[++i];
        else if (a == "--dir" && has_value) {
            std::string leaf, path = argv[++i];
            int dir = directory_of(image, path, leaf);
            // Naming an existing path with --dir is not an error.
            if (mkdisc_find(image, path) < 0) mkdisc_add_dir(image, dir, leaf);
        } else if (a == "--file" && has_value) add_file(image, argv[++i]);
        else if (a.rfind("--", 0) == 0 || !out.empty()) usage();
        else out = a;
    }
    if (out.empty()) usage();
    if (mkdisc_write(image, out, cue) != 0) fail("cannot write", cue.empty() ? out : out + " / " + cue);
    return 0;
}
