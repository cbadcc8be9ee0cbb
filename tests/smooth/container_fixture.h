// A booted machine for loads of whole states with and without sprite
// interpolation's "MOTN" chunk: capture into bytes, restore from bytes, and
// the chunks of a state taken apart and put together again.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "core/core.h"
#include "os9/os9.h"
#include "state/state.h"
#include "tests/os9/os9_test_support.h"
#include "video/video.h"

// One chunk of a state, split into its four-byte tag and its payload; the length word that sits
// between them in the stream is not kept.
struct state_chunk_bytes {
    std::string tag;
    std::vector<u8> payload;
};

inline std::vector<state_chunk_bytes> state_chunks_of(const std::vector<u8>& s) {
    std::vector<state_chunk_bytes> chunks;
    // Chunks start after a 12-byte header, and each is a tag, a little-endian 32-bit length, then
    // that many bytes. For example, a chunk at 12 with length 5 puts the next one at 12 + 8 + 5 =
    // 25. The walk stops once fewer than 8 bytes are left.
    for (size_t at = 12; at + 8 <= s.size();) {
        const u32 length = bytes_get_le32(&s[at + 4]);
        chunks.push_back({std::string(s.begin() + (long)at, s.begin() + (long)at + 4),
                          std::vector<u8>(s.begin() + (long)at + 8, s.begin() + (long)(at + 8 + length))});
        at += 8 + length;
    }
    return chunks;
}

inline std::vector<u8> state_of_chunks(const std::vector<u8>& original, const std::vector<state_chunk_bytes>& chunks) {
    // The 12-byte header is copied from the original as it stands, so only the chunks differ.
    std::vector<u8> s(original.begin(), original.begin() + 12);
    for (const state_chunk_bytes& c : chunks) {
        s.insert(s.end(), c.tag.begin(), c.tag.end());
        // The length is written low byte first, the form state_chunks_of reads back. For example,
        // a size of 0x0102 becomes 02 01 00 00.
        for (int i = 0; i < 4; i++) s.push_back((u8)(c.payload.size() >> (8 * i)));
        s.insert(s.end(), c.payload.begin(), c.payload.end());
    }
    return s;
}

class MotionContainerTest : public os9_test {
protected:
    void SetUp() override {
        os9_test::SetUp();
        video_init();
        init_timed_events();
        // A known register value, so tests can check that a restore brings it back.
        m68k.d[3] = 0x12345678;
    }
    void TearDown() override {
        free(stream.data);
        stream = {};
        os9_test::TearDown();
    }
    std::vector<u8> capture() {
        state_capture(&stream, 0);
        return std::vector<u8>(stream.data, stream.data + stream.size);
    }
    int restore(const std::vector<u8>& s) {
        state_stream in{};
        // The capacity is one past the size, so even an empty state gets a non-empty buffer.
        in.data = static_cast<u8*>(malloc(s.size() + 1));
        memcpy(in.data, s.data(), s.size());
        in.size = s.size();
        in.capacity = s.size() + 1;
        const int result = state_restore(&in);
        // The copy is freed once restoring returns.
        free(in.data);
        return result;
    }
    // The state with the "MOTN" chunk's payload replaced, or the chunk
    // left out when remove is set.
    std::vector<u8> with_motion(const std::vector<u8>& s, const std::vector<u8>& payload, bool remove = false) {
        std::vector<state_chunk_bytes> chunks = state_chunks_of(s), out;
        for (state_chunk_bytes& c : chunks) {
            // Every chunk tagged "MOTN" is replaced or dropped; all other chunks keep their order.
            if (c.tag == "MOTN") {
                if (remove) continue;
                c.payload = payload;
            }
            out.push_back(c);
        }
        return state_of_chunks(s, out);
    }
    std::vector<u8> motion_payload(const std::vector<u8>& s) {
        for (const state_chunk_bytes& c : state_chunks_of(s))
            if (c.tag == "MOTN") return c.payload;
        // The test is marked failed but goes on, with an empty payload.
        ADD_FAILURE() << "no MOTN chunk";
        return {};
    }
    state_stream stream{};
};
