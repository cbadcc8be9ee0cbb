// The run-ahead snapshot on booted test discs: every path that writes 68000
// memory marks the blocks it touches, a snapshot's restore gives back the
// whole memory wherever the fields run ahead wrote it (above the heap's
// high-water mark too, which no state holds), and a restore, which
// copies only those blocks and the large buffers whose generation changed,
// brings back exactly the state that was captured (a plain capture before
// the fields run ahead equals one after the restore, byte for byte, and the
// FMV plane is that of the restored picture), with the whole-image check of
// every restore switched on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "cdaudio/cdaudio.h"
#include "core/core.h"
#include "fmv/fmv_internal.h"
#include "os9/os9.h"
#include "state/end_field.h"
#include "state/state.h"
#include "tests/core/param_name.h"
#include "tools/disc_boot.h"
#include "video/video.h"

namespace {

using bytes = std::vector<u8>;

void boot_or_skip(const char* disc) {
    static char saves[] = "/tmp/snapshot_tests_XXXXXX";
    ASSERT_NE(mkdtemp(saves), nullptr);
    snprintf(saves_dir, sizeof saves_dir, "%s", saves);
    const char* failed = disc_boot(disc);
    ASSERT_EQ(failed, nullptr) << disc << ": " << failed;
    // The cases end before the programs do.
    os9_exit_handler = [](u32 status) {
        fprintf(stderr, "the disc's program ended with %u\n", status);
        exit(1);
    };
}

bytes plain_capture() {
    state_stream s{};
    state_capture(&s, 0);
    bytes b(s.data, s.data + s.size);
    free(s.data);
    return b;
}

// The marked blocks, as indices.
std::vector<size_t> marked() {
    std::vector<size_t> out;
    for (size_t b = 0; b < M68K_BLOCK_COUNT; b++)
        if (m68k_written_blocks[b]) out.push_back(b);
    return out;
}

// ---- every write path marks its blocks ----

struct write_case {
    const char* name;
    // Writes, and answers the first byte written and the byte count.
    void (*write)(u32* first, u32* count);
};

const write_case WRITE_CASES[] = {
    {"byte", [](u32* f, u32* n) { m68k_write8(*f = 0x140123, 0x5A), *n = 1; }},
    {"word_across_blocks", [](u32* f, u32* n) { m68k_write16(*f = 0x140FFF, 0x1234), *n = 2; }},
    {"long_across_blocks", [](u32* f, u32* n) { m68k_write32(*f = 0x141FFE, 0x12345678), *n = 4; }},
    {"long_into_spare_bytes", [](u32* f, u32* n) { m68k_write32(*f = 0xFFFFFE, 0x12345678), *n = 4; }},
    {"address_above_24_bits", [](u32* f, u32* n) {
         m68k_write8(0x7F142001, 1);
         *f = 0x142001;
         *n = 1;
     }},
    {"cd_file_copy", [](u32* f, u32* n) {
         u8 data[0x2010];
         memset(data, 0xA5, sizeof data);
         cdfm_copy_to_memory(*f = 0x150FF8, data, *n = sizeof data);
     }},
    {"heap_request", [](u32* f, u32* n) {
         u32 granted = 0;
         *f = os9_mem_alloc(0x3000, &granted);
         *n = granted;
     }},
};

class WrittenMarks : public ::testing::TestWithParam<write_case> {};

TEST_P(WrittenMarks, MarkExactlyTheBlocksWritten) {
    boot_or_skip(GH_DEMO_DISC);
    disc_run_field();
    memset(m68k_written_blocks, 0, sizeof m68k_written_blocks);
    u32 first = 0, count = 0;
    GetParam().write(&first, &count);
    ASSERT_GT(count, 0u);
    std::vector<size_t> expected;
    size_t last = ((size_t)first + count - 1) >> M68K_BLOCK_SHIFT;
    if (last >= M68K_BLOCK_COUNT) last = M68K_BLOCK_COUNT - 1;
    for (size_t b = first >> M68K_BLOCK_SHIFT; b <= last; b++) expected.push_back(b);
    EXPECT_EQ(marked(), expected);
}

INSTANTIATE_TEST_SUITE_P(Paths, WrittenMarks, ::testing::ValuesIn(WRITE_CASES), [](const auto& info) { return param_name(info.param.name); });

TEST(WrittenMarksLoad, APlainLoadMarksTheBlocksItChanges) {
    boot_or_skip(GH_DEMO_DISC);
    disc_run_field();
    state_stream s{};
    state_capture(&s, 0);
    m68k_write8(0x100010, m68k_read8(0x100010) ^ 0xFF);
    memset(m68k_written_blocks, 0, sizeof m68k_written_blocks);
    ASSERT_EQ(state_restore(&s), 0);
    EXPECT_EQ(marked(), std::vector<size_t>{0x100});
    free(s.data);
}

// Frees what a test's own snapshot allocated (the program's lives until
// exit), so that the leak checker sees only real leaks.
struct snapshot_release {
    state_snapshot* snap;
    ~snapshot_release() {
        free(snap->memory);
        free(snap->stream.data);
        for (state_held_block& held : snap->held) free(held.bytes);
    }
};

// ---- a snapshot restore puts back every byte written ahead ----

// Where a write lands, given the heap's high-water mark n: below it, at it,
// across it, far above it where a game may keep records it never requested,
// and in the spare bytes past the 16 MiB.
struct ahead_write_case {
    const char* name;
    u32 (*address)(u32 n);
    int width;  // bytes, 1 or 4
};

const ahead_write_case AHEAD_WRITE_CASES[] = {
    {"last_byte_below_the_mark", [](u32 n) { return n - 1; }, 1},
    {"first_byte_at_the_mark", [](u32 n) { return n; }, 1},
    {"long_across_the_mark", [](u32 n) { return n - 2; }, 4},
    {"play_block_far_above_the_mark", [](u32) { return 0xC00004u; }, 4},
    {"last_byte_of_the_heap", [](u32) { return 0xEFFFFFu; }, 1},
    {"long_into_spare_bytes", [](u32) { return 0xFFFFFEu; }, 4},
};

void write_value(const ahead_write_case& c, u32 at, u32 value) {
    if (c.width == 1)
        m68k_write8(at, value);
    else
        m68k_write32(at, value);
}

// The first address where memory, spare bytes included, differs from the
// copy; -1 when none does.
long long first_difference(const bytes& copy) {
    for (size_t at = 0; at < M68K_MEMORY_ALLOC; at++)
        if (m68k_memory[at] != copy[at]) return (long long)at;
    return -1;
}

class AheadWrites : public ::testing::TestWithParam<ahead_write_case> {};

// The real field writes the place before the capture (so the capture must
// take it in), a field run ahead writes it again, and the restore must give
// back the whole memory as it was captured; twice, since the second round
// starts from a restored snapshot.
TEST_P(AheadWrites, RestoreGivesBackTheWholeMemory) {
    const ahead_write_case& c = GetParam();
    boot_or_skip(GH_DEMO_DISC);
    disc_run_field();
    state_snapshot snap{};
    const snapshot_release release{&snap};
    state_snapshot_capture(&snap);
    const u32 at = c.address(os9_mem_high_water());
    write_value(c, at, 0xA1B2C3D4);  // the real field
    state_snapshot_capture(&snap);
    const bytes captured(m68k_memory, m68k_memory + M68K_MEMORY_ALLOC);
    for (u32 value : {0x5A6B7C8Du, 0x0F1E2D3Cu}) {
        write_value(c, at, value);  // a field run ahead
        ASSERT_EQ(state_snapshot_restore(&snap), 0);
        EXPECT_EQ(first_difference(captured), -1) << "written at " << std::hex << at << ", value " << value;
        // Nothing is left marked: the next capture copies only what the
        // next real field writes.
        EXPECT_TRUE(marked().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Places, AheadWrites, ::testing::ValuesIn(AHEAD_WRITE_CASES),
                         [](const auto& info) { return param_name(info.param.name); });

// ---- run-ahead restores on the test discs ----

// The FMV plane as the line compositor takes it (composed first when it is
// out of date); empty while no video path is open.
std::vector<u32> fmv_plane_shown() {
    const u32* rows = fmv_plane_row(0);
    if (!rows) return {};
    return std::vector<u32>(rows, rows + (size_t)FMV_PLANE_WIDTH * FMV_PLANE_HEIGHT);
}

struct disc_case {
    const char* name;
    const char* disc;
    int fields;      // real fields
    int ahead;       // fields run ahead after each
};

// The demo's program ends some twenty fields after its logo.
const disc_case DISC_CASES[] = {
    {"demo_ahead_1", GH_DEMO_DISC, 15, 1},
    {"demo_ahead_3", GH_DEMO_DISC, 15, 3},
    {"sound_maps_ahead_1", GH_SOUND_MAP_DISC, 60, 1},
    {"sound_maps_ahead_3", GH_SOUND_MAP_DISC, 60, 3},
    {"fmv_ahead_1", GH_FMV_DISC, 170, 1},
    {"fmv_ahead_3", GH_FMV_DISC, 170, 3},
};

class SnapshotRuns : public ::testing::TestWithParam<disc_case> {};

TEST_P(SnapshotRuns, RestoreGivesBackTheCapturedState) {
    const disc_case& c = GetParam();
    if (!std::filesystem::exists(c.disc)) GTEST_SKIP() << c.disc << " was not made";
    boot_or_skip(c.disc);
    state_snapshot_check = 1;
    state_snapshot snap{};
    const snapshot_release release{&snap};
    int compared = 0;
    for (int f = 0; f < c.fields; f++) {
        disc_run_field();
        if (!os9_is_main_process()) continue;  // the logo child: no run-ahead
        const bytes before = plain_capture();
        state_snapshot_capture(&snap);
        running_ahead = 1;
        run_ahead_abort = 0;
        for (int i = 0; i < c.ahead && !run_ahead_abort; i++) run_until_frame();
        running_ahead = 0;
        ASSERT_EQ(state_snapshot_restore(&snap), 0) << "field " << f;
        const bytes after = plain_capture();
        ASSERT_EQ(before.size(), after.size()) << "field " << f;
        ASSERT_TRUE(before == after) << "field " << f;
        // The plane outside the state follows the restored picture and
        // window: it equals one composed from them anew.
        const std::vector<u32> plane = fmv_plane_shown();
        if (!plane.empty()) {
            fmv_compose_plane();
            ASSERT_TRUE(plane == fmv_plane_shown()) << "FMV plane after the restore, field " << f;
        }
        compared++;
    }
    EXPECT_GT(compared, c.fields / 2);
}

INSTANTIATE_TEST_SUITE_P(Discs, SnapshotRuns, ::testing::ValuesIn(DISC_CASES), [](const auto& info) { return param_name(info.param.name); });

}  // namespace
