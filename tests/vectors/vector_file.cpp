/*
 * Decodes a binary file of single-step vectors into a vector_file: a header with magic and test
 * count, then one test block per test, each holding a name block, initial and final state blocks
 * and a bus block. Every block starts with its byte size and magic; open_block checks that it fits
 * and close_block checks that reading ended exactly at its end. The memory words and transactions
 * of all tests are appended to the file's shared words and bus vectors, and each test keeps its
 * first index and count into them. Errors come back as text, and an empty string means success.
 */
#include "tests/vectors/vector_file.h"

#include <cstdio>

namespace {

constexpr u32 FILE_MAGIC = 0x1A3F5D71;
constexpr u32 TEST_MAGIC = 0xABC12367;
constexpr u32 NAME_MAGIC = 0x89ABCDEF;
constexpr u32 STATE_MAGIC = 0x01234567;
constexpr u32 BUS_MAGIC = 0x456789AB;

// A bounded little-endian cursor; every read past the end sets failed and
// yields zeros, so the decoder checks once per block.
struct cursor {
    const u8* data;
    size_t size;
    size_t pos;
    bool failed;

    bool take(size_t n) {
        // Comparing n with size - pos rather than pos + n cannot overflow, since pos never passes
        // size; once failed is set, every later read fails too.
        if (failed || n > size - pos) {
            failed = true;
            return false;
        }
        pos += n;
        return true;
    }
    // Bytes are assembled low first: bytes 34 12 give 0x1234 from u16_.
    u32 u8_() { return take(1) ? data[pos - 1] : 0; }
    u32 u16_() { return take(2) ? (u32)data[pos - 2] | (u32)data[pos - 1] << 8 : 0; }
    u32 u32_() {
        if (!take(4)) return 0;
        const u8* p = data + pos - 4;
        return (u32)p[0] | (u32)p[1] << 8 | (u32)p[2] << 16 | (u32)p[3] << 24;
    }
};

std::string at(const char* what, size_t pos) {
    char text[96];
    snprintf(text, sizeof text, "%s at byte %zu", what, pos);
    return text;
}

// Opens a block (u32 byte size including this header, u32 magic) and
// answers the offset where it must end, or 0 when it does not fit.
size_t open_block(cursor& c, u32 magic, std::string* error, const char* what) {
    size_t start = c.pos;
    u32 size = c.u32_();
    u32 found = c.u32_();
    if (c.failed || found != magic) {
        *error = at(what, start);
        return 0;
    }
    // A size under 8 cannot hold its own header, and the upper bound keeps end within the data, so
    // end is never 0 on success.
    if (size < 8 || size > c.size - start) {
        *error = at("block size out of range", start);
        return 0;
    }
    return start + size;
}

bool close_block(cursor& c, size_t end, std::string* error) {
    if (c.failed || c.pos != end) {
        *error = at("block contents do not match its size", c.pos);
        return false;
    }
    return true;
}

bool read_state(cursor& c, vector_file* file, vector_state* s, std::string* error) {
    size_t end = open_block(c, STATE_MAGIC, error, "bad state magic");
    if (!end) return false;
    for (u32& r : s->d) r = c.u32_();
    for (u32& r : s->a) r = c.u32_();
    s->usp = c.u32_();
    s->ssp = c.u32_();
    s->sr = c.u32_();
    s->pc = c.u32_();
    c.u32_();  // the two prefetch words: the memory holds the same words
    c.u32_();
    u32 n = c.u32_();
    // Each word takes six bytes (u32 address, u16 value), so n is bounded by the bytes left before
    // anything is pushed: 60 bytes left allow at most 10 words.
    if (c.failed || n > (end - c.pos) / 6) {
        *error = at("memory word count out of range", c.pos);
        return false;
    }
    s->first_word = (u32)file->words.size();
    s->word_count = n;
    for (u32 i = 0; i < n; i++) {
        vector_word w;
        w.address = c.u32_();
        w.value = (u16)c.u16_();
        file->words.push_back(w);
    }
    return close_block(c, end, error);
}

bool read_bus(cursor& c, vector_file* file, vector_test* t, std::string* error) {
    size_t end = open_block(c, BUS_MAGIC, error, "bad transaction magic");
    if (!end) return false;
    c.u32_();  // total cycles
    u32 n = c.u32_();
    // Five bytes is the smallest transaction, an idle one with only its kind and cycles.
    if (c.failed || n > (end - c.pos) / 5) {
        *error = at("transaction count out of range", c.pos);
        return false;
    }
    t->first_bus = (u32)file->bus.size();
    t->bus_count = n;
    for (u32 i = 0; i < n; i++) {
        vector_bus b{};
        b.kind = (u8)c.u8_();
        c.u32_();  // cycles
        // An unknown kind is rejected before its fields are read, since their layout depends on
        // the kind.
        if (b.kind > BUS_WRITE_ADDRESS_ERROR) {
            *error = at("unknown transaction kind", c.pos);
            return false;
        }
        if (b.kind != BUS_IDLE) {
            b.fc = c.u32_();
            b.address = c.u32_();
            b.data = c.u32_();
            b.uds = c.u32_();
            b.lds = c.u32_();
        }
        // A truncated transaction is dropped; close_block then reports the mismatch.
        if (c.failed) break;
        file->bus.push_back(b);
    }
    return close_block(c, end, error);
}

}  // namespace

std::string vector_file_decode(vector_file* file) {
    std::string error;
    cursor c{file->bytes.data(), file->bytes.size(), 0, false};
    file->tests.clear();
    file->words.clear();
    file->bus.clear();
    u32 magic = c.u32_();
    u32 count = c.u32_();
    if (c.failed || magic != FILE_MAGIC) return at("bad file magic", 0);
    // A test takes well over 100 bytes; a count beyond that is a bad file,
    // not a reason to reserve memory.
    if (count > c.size / 100) return at("test count out of range", 4);
    // The reservations are estimates from the count; the vectors still grow past them.
    file->tests.reserve(count);
    file->words.reserve((size_t)count * 40);
    file->bus.reserve((size_t)count * 12);
    for (u32 i = 0; i < count; i++) {
        vector_test t{};
        size_t end = open_block(c, TEST_MAGIC, &error, "bad test magic");
        if (!end) return error;

        size_t name_end = open_block(c, NAME_MAGIC, &error, "bad name magic");
        if (!name_end) return error;
        u32 length = c.u32_();
        if (c.failed || length > name_end - c.pos) return at("name length out of range", c.pos);
        // The name points into file->bytes, so those bytes must stay unchanged and alive while the
        // tests are used.
        t.name = std::string_view(reinterpret_cast<const char*>(c.data + c.pos), length);
        c.take(length);
        if (!close_block(c, name_end, &error)) return error;

        if (!read_state(c, file, &t.initial, &error)) return error;
        if (!read_state(c, file, &t.final_state, &error)) return error;
        if (!read_bus(c, file, &t, &error)) return error;
        if (!close_block(c, end, &error)) return error;
        file->tests.push_back(t);
    }
    // Every byte must belong to a test; a correct count followed by extra data still fails.
    if (c.pos != c.size) return at("trailing bytes", c.pos);
    return error;
}

std::string vector_file_load(const char* path, vector_file* file) {
    FILE* f = fopen(path, "rb");
    if (!f) return std::string("cannot open ") + path;
    std::string error;
    if (fseek(f, 0, SEEK_END) != 0) error = "cannot seek";
    // ftell runs only after a successful seek; -1 then falls into the range check.
    long size = error.empty() ? ftell(f) : -1;
    // The largest vector file is a few MiB; anything past 256 MiB is not one.
    if (error.empty() && (size < 0 || size > (256L << 20))) error = "file size out of range";
    if (error.empty() && fseek(f, 0, SEEK_SET) != 0) error = "cannot seek";
    if (error.empty()) {
        // size is known here to lie between 0 and 256 MiB, so the cast is exact.
        file->bytes.resize((size_t)size);
        if (fread(file->bytes.data(), 1, (size_t)size, f) != (size_t)size) error = "short read";
    }
    fclose(f);
    if (!error.empty()) return error + ": " + path;
    error = vector_file_decode(file);
    return error.empty() ? error : error + ": " + path;
}

u8 vector_initial_byte(const vector_file& file, const vector_test& test, u32 address) {
    // A word's high byte is at its address and its low byte at the next one, both compared within
    // the address mask; bytes with no word read as 0.
    address &= M68K_ADDRESS_MASK;
    const vector_word* w = file.words.data() + test.initial.first_word;
    for (u32 i = 0; i < test.initial.word_count; i++) {
        u32 at = w[i].address & M68K_ADDRESS_MASK;
        if (at == address) return (u8)(w[i].value >> 8);
        if (((at + 1) & M68K_ADDRESS_MASK) == address) return (u8)w[i].value;
    }
    return 0;
}

u32 vector_opcode(const vector_file& file, const vector_test& test) {
    // The opcode is taken four bytes below the state's PC and assembled high byte first from two
    // byte lookups.
    u32 pc = test.initial.pc - 4;
    return (u32)vector_initial_byte(file, test, pc) << 8 | vector_initial_byte(file, test, pc + 1);
}
