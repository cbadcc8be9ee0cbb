// mkmodule: packs assembled 68000 code into an OS-9 program module.
//
//   mkmodule --name NAME [--exec OFFSET] [--mem N] [--stack N]
//            [--idata FILE [--idata-at OFFSET]] [--code-ref OFFSET]...
//            [--data-ref OFFSET]... [--append MODULE]... -o OUT CODE.bin
//
// CODE.bin is a flat binary linked at 0x48, so its labels are module
// offsets; the entry point defaults to its first byte. --append puts
// further module files after this one in OUT. Numbers are decimal or 0x-hex.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tools/mkmodule/mkmodule.h"

namespace {

[[noreturn]] void usage() {
    fprintf(stderr,
            "usage: mkmodule --name NAME [--exec OFFSET] [--mem N] [--stack N] [--idata FILE [--idata-at OFFSET]]\n"
            "                [--code-ref OFFSET]... [--data-ref OFFSET]... [--append MODULE]... -o OUT CODE.bin\n");
    exit(2);
}

[[noreturn]] void fail(const char* what, const std::string& detail) {
    fprintf(stderr, "mkmodule: %s: %s\n", what, detail.c_str());
    exit(1);
}

uint32_t number(const char* text) {
    errno = 0;
    char* end = nullptr;
    unsigned long long v = strtoull(text, &end, 0);
    if (!*text || *end || errno || v > 0xFFFFFFFFull) fail("bad number", text);
    return (uint32_t)v;
}

std::vector<uint8_t> read_file(const std::string& path) {
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) fail("cannot open", path);
    std::vector<uint8_t> bytes;
    uint8_t buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
    bool bad = ferror(f) != 0;
    fclose(f);
    if (bad) fail("cannot read", path);
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    mkmodule_layout layout;
    std::string out, code;
    std::vector<std::string> appended;
    for (int i = 1; i < argc; i++) {
        std::string arg = argv[i];
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) usage();
            return argv[++i];
        };
        if (arg == "--name") layout.name = value();
        else if (arg == "--exec") layout.exec = number(value());
        else if (arg == "--mem") layout.mem = number(value());
        else if (arg == "--stack") layout.stack = number(value());
        else if (arg == "--idata") layout.has_idata = true, layout.idata = read_file(value());
        else if (arg == "--idata-at") layout.idata_offset = number(value());
        else if (arg == "--code-ref") layout.code_refs.push_back(number(value()));
        else if (arg == "--data-ref") layout.data_refs.push_back(number(value()));
        else if (arg == "--append") appended.push_back(value());
        else if (arg == "-o") out = value();
        else if (arg.size() > 1 && arg[0] == '-') usage();
        else if (code.empty()) code = arg;
        else usage();
    }
    if (layout.name.empty() || out.empty() || code.empty()) usage();
    layout.code = read_file(code);

    std::vector<std::vector<uint8_t>> modules{mkmodule_build(layout)};
    for (const auto& path : appended) modules.push_back(read_file(path));
    std::vector<uint8_t> file = mkmodule_concat(modules);

    FILE* f = fopen(out.c_str(), "wb");
    if (!f) fail("cannot create", out);
    bool ok = fwrite(file.data(), 1, file.size(), f) == file.size();
    if (fclose(f) != 0) ok = false;
    if (!ok) fail("cannot write", out);
    return 0;
}
