// Reader of the 68000 single-step vector files: per test a name, the
// register and memory state before and after one instruction, and the bus
// transactions in between. A file is read whole and decoded once into flat
// arrays; the tests point into them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/m68k.h"

// One memory word of a state: the high byte belongs at address, the low
// byte at address + 1.
struct vector_word {
    u32 address;
    u16 value;
};

enum {
    BUS_IDLE = 0,
    BUS_WRITE = 1,
    BUS_READ = 2,
    BUS_TAS = 3,
    BUS_READ_ADDRESS_ERROR = 4,
    BUS_WRITE_ADDRESS_ERROR = 5,
};

struct vector_bus {
    u8 kind;
    u32 fc;  // function code: 1 user data, 2 user program, 5 supervisor data, 6 supervisor program
    u32 address;
    u32 data;
    u32 uds, lds;  // which byte lanes the access used
};

struct vector_state {
    u32 d[8];
    u32 a[7];
    u32 usp, ssp, sr, pc;
    u32 first_word, word_count;  // into vector_file::words
};

struct vector_test {
    std::string_view name;  // into vector_file::bytes
    vector_state initial;
    vector_state final_state;
    u32 first_bus, bus_count;  // into vector_file::bus
};

struct vector_file {
    std::vector<u8> bytes;
    std::vector<vector_test> tests;
    std::vector<vector_word> words;
    std::vector<vector_bus> bus;
};

// Decodes file->bytes into the arrays. Answers an empty text, or what is
// wrong with the file (bad magic, a size that does not fit, a truncation).
std::string vector_file_decode(vector_file* file);
// Reads the file at path and decodes it.
std::string vector_file_load(const char* path, vector_file* file);

// The opcode word of a test: the initial word at pc - 4 (0 when it is not
// listed).
u32 vector_opcode(const vector_file& file, const vector_test& test);
// The initial byte at an address (0 when it is not listed).
u8 vector_initial_byte(const vector_file& file, const vector_test& test, u32 address);
