// A save-state chunk's bytes as the tests of each chunk handle them: one
// handler's output into a vector, a vector loaded back through the handler,
// and the little-endian words inside. A handler is a chunk routine or any
// transfer called with the stream (a decoder's, with its slot and buffer).
#pragma once

#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/m68k.h"
#include "state/state.h"

template <typename Transfer>
std::vector<u8> chunk_save(Transfer handler, int full = 0) {
    state_stream stream{};
    state_stream_reset(&stream, 0, full);
    handler(&stream);
    std::vector<u8> bytes(stream.data, stream.data + stream.size);
    free(stream.data);
    return bytes;
}

// Loads the bytes through the handler; answers the stream's error flag.
template <typename Transfer>
i32 chunk_load(std::vector<u8> bytes, Transfer handler, int full = 0) {
    state_stream stream{};
    stream.data = bytes.data();
    stream.size = bytes.size();
    stream.capacity = bytes.size();
    stream.full = full;
    state_stream_reset(&stream, 1, full);
    handler(&stream);
    return stream.error;
}

inline u32 chunk_word(const std::vector<u8>& bytes, size_t offset) {
    u32 v = 0;
    for (size_t i = 0; i < 4; i++) v |= (u32)bytes.at(offset + i) << (8 * i);
    return v;
}
inline void chunk_put_word(std::vector<u8>& bytes, size_t offset, u32 v) {
    for (size_t i = 0; i < 4; i++) bytes.at(offset + i) = (u8)(v >> (8 * i));
}

// The offset of the first chunk with the tag in a whole state (the 12-byte
// header, then each chunk's tag, size and payload), or 0 when it has none.
inline size_t chunk_in_state(const std::vector<u8>& state, const char* tag) {
    for (size_t at = 12; at + 8 <= state.size(); at += 8 + chunk_word(state, at + 4))
        if (memcmp(&state[at], tag, 4) == 0) return at;
    return 0;
}
