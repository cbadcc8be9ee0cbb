// Whole host files for the tests, checks and benches, and outside commands
// for those that compare with reference tools (ffmpeg, twolame).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/types.h"

// The file's bytes; empty when it cannot be read. With read, also whether
// the file opened and was read to its end without an error.
inline std::vector<u8> host_file_read(const std::string& path, bool* read = nullptr) {
    std::vector<u8> bytes;
    if (read) *read = false;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return bytes;
    u8 chunk[65536];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    const bool ok = !ferror(f);
    if (fclose(f) == 0 && read) *read = ok;
    return bytes;
}

// The file's bytes as a text; empty when it cannot be read.
inline std::string host_file_text(const std::string& path, bool* read = nullptr) {
    const std::vector<u8> bytes = host_file_read(path, read);
    return std::string(bytes.begin(), bytes.end());
}

// Writes the bytes as the whole file; false when any step fails.
inline bool host_file_write(const std::string& path, const std::vector<u8>& bytes) {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return fclose(f) == 0 && ok;
}

// Whether a shell command (such as "command -v ffmpeg", which looks for the
// program without starting it) runs with success.
inline bool host_command_works(const std::string& command) {
    return system((command + " > /dev/null 2>&1").c_str()) == 0;
}
