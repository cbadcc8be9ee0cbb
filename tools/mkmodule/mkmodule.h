// Packer of OS-9 program modules for tests: a module header with the fields
// the kernel reads (sync word, size, name offset, type and language,
// attributes and revision, exec offset, data and stack sizes, initialised
// data and relocation lists), the code right after the header, then the
// name, the initialised-data block and the relocation lists.
//
//   mkmodule_layout layout;
//   layout.name = "fork_child";
//   layout.code = assembled_bytes;      // linked at MKMODULE_CODE_OFFSET
//   layout.mem = 0x1000;
//   std::vector<uint8_t> module = mkmodule_build(layout);
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t MKMODULE_HEADER_SIZE = 0x48;
// Code starts right after the header; link code at this address so that
// label values are module offsets.
constexpr uint32_t MKMODULE_CODE_OFFSET = MKMODULE_HEADER_SIZE;

struct mkmodule_layout {
    std::string name;
    std::vector<uint8_t> code;
    uint32_t exec = MKMODULE_CODE_OFFSET;  // entry point, a module offset
    uint32_t mem = 0x100;                  // static data size
    uint32_t stack = 0x400;
    uint8_t type = 1;     // program
    uint8_t lang = 1;     // 68000 object code
    uint8_t attr = 0x80;  // re-entrant
    uint8_t revs = 1;
    // Initialised data: bytes copied to data + idata_offset at process
    // creation. Without idata the header's offset is 0.
    bool has_idata = false;
    uint32_t idata_offset = 0;
    std::vector<uint8_t> idata;
    // Data-area offsets of 32-bit words that get the module address (code)
    // or the data area's address (data) added. Without any, the header's
    // offset is 0 unless force_irefs is set (empty lists).
    std::vector<uint32_t> code_refs, data_refs;
    bool force_irefs = false;
};

std::vector<uint8_t> mkmodule_build(const mkmodule_layout& layout);
// Appends modules into one file the way the kernel walks it: each module
// starts at the previous one's end rounded up to 4.
std::vector<uint8_t> mkmodule_concat(const std::vector<std::vector<uint8_t>>& modules);
