// The machine the kernel's tests run on: zeroed 68000 memory, a fresh
// saves folder, the log captured, the kernel booted, and helpers
// to make system calls, modules and disc images.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/core.h"
#include "os9/os9.h"
#include "tests/log_capture.h"
#include "tools/mkmodule/mkmodule.h"

// Where the tests' system calls return to.
constexpr u32 RETURN_PC = 0x1004;

class os9_test : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A system call as TRAP #0 at RETURN_PC - 4 makes it.
    u32 call(u32 code) { return os9_syscall(code, RETURN_PC); }
    bool failed() const { return m68k.ccr_c != 0; }
    u32 error() const { return m68k.d[1] & 0xFFFF; }
    // Puts a text with its 0 byte into 68000 memory; answers the address.
    u32 put_text(u32 address, const std::string& text);
    // Everything logged since SetUp, and how often a text occurs in it.
    std::string log_text();
    int log_count(const std::string& text);
    // A disc image holding these files in its root, opened as the disc.
    void open_disc(const std::vector<std::pair<std::string, std::vector<u8>>>& files);
    // The host file of the saves folder, or an empty text when missing.
    std::string saves_file(const std::string& name, bool* exists = nullptr);
    void write_saves_file(const std::string& name, const std::string& bytes);

    std::filesystem::path saves;
    std::unique_ptr<log_capture> captured_log;
};

// A module with the usual sizes and code bytes that are never run.
std::vector<u8> test_module(const std::string& name, u32 mem = 0x100, u32 stack = 0x400);
