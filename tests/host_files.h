// Whole host files and outside commands for the tests and benches that
// compare with reference tools (ffmpeg, twolame).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/m68k.h"

// The file's bytes; empty when it cannot be read.
inline std::vector<u8> host_file_read(const std::string& path) {
    std::vector<u8> bytes;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return bytes;
    u8 chunk[65536];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    fclose(f);
    return bytes;
}

// Writes the bytes as the whole file; false when any step fails.
inline bool host_file_write(const std::string& path, const std::vector<u8>& bytes) {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return fclose(f) == 0 && ok;
}

// Whether a shell command (such as "ffmpeg -version") runs with success.
inline bool host_command_works(const std::string& command) {
    return system((command + " > /dev/null 2>&1").c_str()) == 0;
}
