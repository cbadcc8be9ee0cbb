// The quick-save slots on a booted machine: save and load with their files
// and NVR host files, slot stepping and the combined requests of one field,
// the refusals of slot files that are not full states of this program or
// are damaged (which leave the machine, its frame, its memory above the
// heap's high-water mark and the saves folder as they were, also when the
// load fails part way), files without their checksum, and saves whose file
// cannot be written, which keep the old file and still load from memory.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <ostream>
#include <string>
#include <vector>

#include "core/core.h"
#include "os9/os9.h"
#include "state/actions.h"
#include "state/osd.h"
#include "state/quick_save.h"
#include "state/state.h"
#include "tests/core/param_name.h"
#include "tests/host_files.h"
#include "tests/os9/os9_test_support.h"
#include "tests/state/chunk_bytes.h"
#include "tests/state/slot_file_bytes.h"
#include "tests/state/slot_machine.h"
#include "video/video.h"

// The option the message drawing reads (the program's is in gh_host), and
// the settings file, which the slot actions never rewrite.
i32 aspect_mode = 0;
void settings_changed() { ADD_FAILURE() << "a slot action rewrote the settings"; }

namespace {

namespace fs = std::filesystem;
using bytes = std::vector<u8>;

// The offset of the first chunk with the tag, or 0.
bytes read_file(const fs::path& path) { return host_file_read(path.string()); }
void write_file(const fs::path& path, const bytes& b) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), (std::streamsize)b.size());
}

class QuickSaveTest : public os9_test {
protected:
    void SetUp() override {
        os9_test::SetUp();
        reset_slot_machine();
        u32 granted = 0;
        block = os9_mem_alloc(0x2000, &granted);
        for (u32 i = 0; i < granted; i++) m68k_memory[block + i] = (u8)(i * 7 + 1);
        m68k.d[3] = 0x12345678;
        m68k.pc = 0x104000;
        for (i32 i = 0; i < VIDEO_PIXELS; i++) frame_buffer[i] = (u32)i * 2654435761u & 0xFFFFFF;
        set_nvr("score", "100");
        write_saves_file("notes.txt", "kept");
        // A record the game keeps above the heap's high-water mark, which
        // no state holds.
        ASSERT_LT(os9_mem_high_water(), RECORD_ABOVE_MARK);
        memcpy(m68k_memory + RECORD_ABOVE_MARK, "ABCDEF", 6);
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(saves, fs::perms::owner_all, fs::perm_options::add, ec);
        free(probe.data);
        probe = {};
        os9_test::TearDown();
    }

    // An NVR file of the machine with its host file written.
    void set_nvr(const char* name, const std::string& text) {
        int index = nvr_find(name);
        if (index < 0) index = nvr_create(name);
        ASSERT_GE(index, 0);
        nvr_files[index].size = 0;
        nvr_write_bytes(index, 0, reinterpret_cast<const u8*>(text.data()), (u32)text.size());
        nvr_write_host_file(index);
    }
    // The whole machine as a load could change it: a not-full state, the
    // frame and the whole memory.
    bytes machine() {
        state_capture(&probe, 0);
        bytes b(probe.data, probe.data + probe.size);
        const u8* frame = reinterpret_cast<const u8*>(frame_buffer);
        b.insert(b.end(), frame, frame + (size_t)VIDEO_PIXELS * 4);
        b.insert(b.end(), m68k_memory, m68k_memory + M68K_MEMORY_ALLOC);
        return b;
    }
    // Changes registers, memory and frame, so that a load shows.
    void change_machine() {
        m68k.d[3] = 0xCAFEF00D;
        m68k_memory[block] ^= 0xFF;
        frame_buffer[1000] ^= 0xFFFFFF;
    }
    // Every file of the saves folder with its bytes (a folder as "/", a
    // file bigger than any state by its size).
    std::map<std::string, bytes> folder() {
        std::map<std::string, bytes> files;
        for (const auto& e : fs::directory_iterator(saves)) {
            bytes& b = files[e.path().filename().string()];
            if (!e.is_regular_file())
                b = {'/'};
            else if (e.file_size() > QUICK_SAVE_MAX_FILE_SIZE)
                b = {'>'};
            else
                b = read_file(e.path());
        }
        return files;
    }
    fs::path slot_file(int slot) {
        char name[32];
        snprintf(name, sizeof name, "quicksave_%02d.state", slot);
        return saves / name;
    }
    // Requests the actions of the keys (action codes) and ends the field.
    void press(std::initializer_list<int> codes) {
        for (int code : codes) request_action(code);
        do_actions();
    }
    // The messages logged since the last call.
    std::vector<std::string> messages() {
        const std::string text = log_text();
        std::vector<std::string> lines;
        std::istringstream in(text.substr(seen < text.size() ? seen : text.size()));
        for (std::string line; std::getline(in, line);)
            if (!line.empty() && line.find_first_of("abcdefghijklmnopqrstuvwxyz") == std::string::npos)
                lines.push_back(line);
        seen = text.size();
        return lines;
    }
    // A full state of the machine saved into slot 1's file, with the slots
    // then forgotten as at a new start.
    bytes saved_state() {
        press({2});
        messages();
        bytes s = read_file(slot_file(1));
        quick_save_reset();
        return s;
    }

    static constexpr u32 RECORD_ABOVE_MARK = 0x800000;
    state_stream probe{};
    u32 block = 0;
    size_t seen = 0;
};

using strings = std::vector<std::string>;

TEST_F(QuickSaveTest, SaveAndLoadBringBackTheMachineAndItsNvrHostFiles) {
    const bytes before = machine();
    press({2});
    EXPECT_EQ(messages(), strings{"SAVED SLOT 1"});
    const bytes file = read_file(slot_file(1));
    ASSERT_GE(file.size(), 12u);
    EXPECT_EQ(memcmp(file.data(), "GRHT\1\0\0\0\1\0\0\0", 12), 0);
    // The slot's state, then its checksum chunk.
    EXPECT_EQ(file, slot_file_of(bytes(slot_streams[0].data, slot_streams[0].data + slot_streams[0].size)));
    EXPECT_FALSE(fs::exists(saves / "quicksave_01.state.new"));

    change_machine();
    set_nvr("score", "250");
    set_nvr("other", "x");
    press({4});
    EXPECT_EQ(messages(), strings{"LOADED SLOT 1"});
    EXPECT_EQ(machine(), before);
    // The NVR host files are the state's; files of other names stay.
    EXPECT_EQ(saves_file("nvr_score"), "100");
    EXPECT_FALSE(fs::exists(saves / "nvr_other"));
    EXPECT_EQ(saves_file("notes.txt"), "kept");
}

TEST_F(QuickSaveTest, ASlotHeldInMemoryIsNeverReadFromItsFileAgain) {
    const bytes before = machine();
    press({2});
    write_file(slot_file(1), bytes{'x'});
    change_machine();
    press({4});
    EXPECT_EQ(messages(), (strings{"SAVED SLOT 1", "LOADED SLOT 1"}));
    EXPECT_EQ(machine(), before);
}

TEST_F(QuickSaveTest, AFileReadAtANewStartLoadsAndItsBlockTakesLaterSaves) {
    const bytes before = machine();
    const bytes file = saved_state();
    change_machine();
    press({4});
    EXPECT_EQ(messages(), strings{"LOADED SLOT 1"});
    EXPECT_EQ(machine(), before);
    // The stream owns a block of exactly the file's size and says so; it
    // holds the state without the checksum.
    EXPECT_EQ(slot_streams[0].capacity, file.size());
    EXPECT_EQ(slot_streams[0].size, file.size() - QUICK_SAVE_CHECK_CHUNK_SIZE);

    // A bigger machine saved into the same stream grows the block instead
    // of writing past it.
    u32 granted = 0;
    const u32 more = os9_mem_alloc(0x40000, &granted);
    ASSERT_NE(more, 0u);
    memset(m68k_memory + more, 0x5A, granted);
    press({2});
    EXPECT_EQ(messages(), strings{"SAVED SLOT 1"});
    EXPECT_GT(slot_streams[0].size, file.size());
    EXPECT_GE(slot_streams[0].capacity, slot_streams[0].size);
    EXPECT_EQ(read_file(slot_file(1)).size(), slot_streams[0].size + QUICK_SAVE_CHECK_CHUNK_SIZE);
}

// Files of builds before the checksum end with the "RAM " chunk: they load,
// and the next save of the slot signs its file.
TEST_F(QuickSaveTest, AFileWithoutItsChecksumLoadsAsEarlierBuildsWroteIt) {
    const bytes before = machine();
    const bytes state = slot_file_state(saved_state());
    write_file(slot_file(1), state);
    change_machine();
    press({4});
    EXPECT_EQ(messages(), strings{"LOADED SLOT 1"});
    EXPECT_EQ(machine(), before);
    EXPECT_EQ(bytes(slot_streams[0].data, slot_streams[0].data + slot_streams[0].size), state);
    press({2});
    EXPECT_EQ(read_file(slot_file(1)), slot_file_of(state));
}

TEST_F(QuickSaveTest, AMissingFileIsAnEmptySlot) {
    const bytes before = machine();
    press({4});
    EXPECT_EQ(messages(), strings{"SLOT 1 IS EMPTY"});
    EXPECT_EQ(machine(), before);
    EXPECT_EQ(slot_in_memory[0], 0);
}

TEST_F(QuickSaveTest, TheNextSlotGoesRoundTenSlotsAndSaysWhichAreEmpty) {
    write_file(slot_file(5), bytes{'x'});  // a file counts once it opens
    current_slot = 2;
    press({2});  // slot 3, held in memory without its file
    fs::remove(slot_file(3));
    current_slot = 0;
    messages();
    for (int i = 0; i < 10; i++) press({3});
    EXPECT_EQ(current_slot, 0);
    EXPECT_EQ(messages(), (strings{"SLOT 2 (EMPTY)", "SLOT 3", "SLOT 4 (EMPTY)", "SLOT 5", "SLOT 6 (EMPTY)",
                                   "SLOT 7 (EMPTY)", "SLOT 8 (EMPTY)", "SLOT 9 (EMPTY)", "SLOT 10 (EMPTY)",
                                   "SLOT 1 (EMPTY)"}));
}

TEST_F(QuickSaveTest, RequestsOfOneFieldRunInTheirFixedOrder) {
    const bytes before = machine();
    // The next slot twice in one field is one step.
    press({3, 3});
    EXPECT_EQ(current_slot, 1);
    EXPECT_EQ(messages(), strings{"SLOT 2 (EMPTY)"});
    // Load before save in the requests: the save still comes first, and
    // the state just saved is loaded back.
    press({4, 2});
    EXPECT_EQ(messages(), (strings{"SAVED SLOT 2", "LOADED SLOT 2"}));
    EXPECT_EQ(machine(), before);
    // Load and next slot: the slot moves first, then the new slot loads.
    current_slot = 0;
    change_machine();
    press({4, 3});
    EXPECT_EQ(current_slot, 1);
    EXPECT_EQ(messages(), (strings{"SLOT 2", "LOADED SLOT 2"}));
    EXPECT_EQ(machine(), before);
}

TEST_F(QuickSaveTest, SavingWhileAnotherProcessRunsIsRefused) {
    os9_process* kept = os9_current_process;
    os9_processes[1].pid = 2;
    os9_current_process = &os9_processes[1];
    press({2});
    os9_current_process = kept;
    EXPECT_EQ(messages(), strings{"CANNOT SAVE HERE"});
    EXPECT_EQ(slot_in_memory[0], 0);
    EXPECT_FALSE(fs::exists(slot_file(1)));
}

// ---- slot files that are no full state of this program, or damaged ----

enum class bad_file { bytes, directory, huge };
struct refusal_case {
    const char* name;
    bad_file kind;
    std::function<bytes(const bytes&)> make;  // the file's bytes from a good file
    bool part_way;                            // the load got as far as the machine
    bool damaged;                             // refused as a damaged file, before the load
};
void PrintTo(const refusal_case& c, std::ostream* os) { *os << c.name; }

bytes cut(const bytes& s, size_t n) { return bytes(s.begin(), s.begin() + (long)n); }
bytes with32(bytes s, size_t at, u32 v) {
    chunk_put_word(s, at, v);
    return s;
}
size_t ram_count_at(const bytes& s) { return chunk_in_state(s, "RAM ") + 8; }

// A change to the state, the file signed anew: the checksum holds, and the
// loader's own checks must refuse it.
std::function<bytes(const bytes&)> signed_anew(bytes (*change)(const bytes&)) {
    return [change](const bytes& good) { return slot_file_resigned(change(good)); };
}
// One bit flipped in the middle of the chunk's payload, the file not signed
// anew.
std::function<bytes(const bytes&)> bit_flipped_in(const char* tag) {
    return [tag](const bytes& good) {
        bytes s = good;
        const size_t at = chunk_in_state(s, tag);
        s.at(at + 8 + chunk_word(s, at + 4) / 2) ^= 0x10;
        return s;
    };
}

const refusal_case refusal_cases[] = {
    {"empty", bad_file::bytes, [](const bytes&) { return bytes{}; }, false, false},
    {"foreign", bad_file::bytes, [](const bytes&) { return bytes{'n', 'o', 't', ' ', 'a', ' ', 's', 't', 'a', 't', 'e'}; },
     false, false},
    {"header_only", bad_file::bytes, [](const bytes& s) { return cut(s, 12); }, false, true},
    {"truncated", bad_file::bytes, [](const bytes& s) { return cut(s, s.size() / 2); }, false, true},
    {"version_2", bad_file::bytes, signed_anew([](const bytes& s) { return with32(s, 4, 2); }), false, false},
    // A state of run-ahead or the state test: no frame, no NVR files.
    {"not_full", bad_file::bytes, signed_anew([](const bytes& s) { return with32(s, 8, 0); }), false, false},
    // Every chunk loads, then the memory size is out of range.
    {"ram_too_large", bad_file::bytes,
     signed_anew([](const bytes& s) { return with32(s, ram_count_at(s), 0x1000001); }), true, false},
    // Every chunk loads, then the memory count runs past the bytes that
    // follow it: memory is cleared up to the count, the record above the
    // mark too, and must come back.
    {"ram_past_memory", bad_file::bytes,
     signed_anew([](const bytes& s) { return with32(s, ram_count_at(s), 0x1000000); }), true, false},
    {"ram_count_bit_23", bad_file::bytes,
     signed_anew([](const bytes& s) { return with32(s, ram_count_at(s), chunk_word(s, ram_count_at(s)) | 0x800000); }),
     true, false},
    // Every chunk loads, then the memory holds fewer bytes than the saved
    // high-water mark: the machine never writes such a state.
    {"ram_none", bad_file::bytes, signed_anew([](const bytes& s) { return with32(s, ram_count_at(s), 0); }), true,
     false},
    {"ram_one", bad_file::bytes, signed_anew([](const bytes& s) { return with32(s, ram_count_at(s), 1); }), true,
     false},
    {"ram_below_mark", bad_file::bytes,
     signed_anew([](const bytes& s) { return with32(s, ram_count_at(s), chunk_word(s, ram_count_at(s)) - 1); }), true,
     false},
    // The registers load from a chunk that holds too little, so the kernel
    // after it never loads.
    {"cpu_cut_short", bad_file::bytes,
     signed_anew([](const bytes& s) {
         bytes out = s;
         const size_t cpu = chunk_in_state(s, "CPU ");
         const u32 length = chunk_word(s, cpu + 4);
         // The payload's second half becomes an unknown chunk of its own.
         chunk_put_word(out, cpu + 4, length / 2 - 8);
         memcpy(&out[cpu + length / 2], "JUNK", 4);
         chunk_put_word(out, cpu + length / 2 + 4, length - length / 2);
         return out;
     }),
     true, false},
    // Two NVR files of one name would share one host file.
    {"nvr_file_twice", bad_file::bytes,
     signed_anew([](const bytes& s) {
         bytes out = slot_file_state(s);
         if (!state_copy_nvr_file(out, "score", "SCORE")) ADD_FAILURE() << "no NVR file to copy";
         return out;
     }),
     true, false},
    // Damage that keeps the layout: the checksum refuses it.
    {"bit_in_cpu", bad_file::bytes, bit_flipped_in("CPU "), false, true},
    {"bit_in_os9", bad_file::bytes, bit_flipped_in("OS9 "), false, true},
    {"bit_in_cdfm", bad_file::bytes, bit_flipped_in("CDFM"), false, true},
    {"bit_in_aud", bad_file::bytes, bit_flipped_in("AUD "), false, true},
    {"bit_in_vid", bad_file::bytes, bit_flipped_in("VID "), false, true},
    {"bit_in_fmv", bad_file::bytes, bit_flipped_in("FMV "), false, true},
    {"bit_in_motn", bad_file::bytes, bit_flipped_in("MOTN"), false, true},
    {"bit_in_ram", bad_file::bytes, bit_flipped_in("RAM "), false, true},
    {"bit_in_checksum", bad_file::bytes, bit_flipped_in("CRC "), false, true},
    {"bit_in_an_nvr_name", bad_file::bytes,
     [](const bytes& s) {
         bytes out = s;
         out.at(state_nvr_name(out, "score") + 4) ^= 0x01;  // "score" becomes "scord"
         return out;
     },
     false, true},
    {"bit_in_the_checksum_tag", bad_file::bytes,
     [](const bytes& s) {
         bytes out = s;
         out.at(s.size() - 10) ^= 0x01;  // "CRC " becomes "CSC "
         return out;
     },
     false, true},
    {"a_chunk_length_changed", bad_file::bytes,
     [](const bytes& s) {
         const size_t length_at = chunk_in_state(s, "CPU ") + 4;
         return with32(s, length_at, chunk_word(s, length_at) + 4);
     },
     false, true},
    {"a_byte_after_the_checksum", bad_file::bytes,
     [](const bytes& s) {
         bytes out = s;
         out.push_back(0);
         return out;
     },
     false, true},
    {"a_chunk_after_the_checksum", bad_file::bytes,
     [](const bytes& s) {
         bytes out = s;
         const char junk[] = "JUNK\0\0\0\0";
         out.insert(out.end(), junk, junk + 8);
         return out;
     },
     false, true},
    {"the_checksum_cut_short", bad_file::bytes, [](const bytes& s) { return cut(s, s.size() - 2); }, false, true},
    // Cut where the "RAM " chunk begins: no checksum, and the last chunk is
    // not "RAM ".
    {"cut_before_the_memory", bad_file::bytes, [](const bytes& s) { return cut(s, chunk_in_state(s, "RAM ")); }, false,
     true},
    {"directory", bad_file::directory, nullptr, false, false},
    // Bigger than any state: refused before anything is allocated.
    {"huge", bad_file::huge, nullptr, false, false},
};

class QuickSaveRefusalTest : public QuickSaveTest, public ::testing::WithParamInterface<refusal_case> {};

TEST_P(QuickSaveRefusalTest, LeavesMachineAndFilesAsTheyWereUntilTheFileIsFixed) {
    const refusal_case& c = GetParam();
    const bytes good = saved_state();
    set_nvr("score", "250");
    change_machine();
    switch (c.kind) {
        case bad_file::bytes: write_file(slot_file(1), c.make(good)); break;
        case bad_file::directory:
            fs::remove(slot_file(1));
            fs::create_directory(slot_file(1));
            break;
        case bad_file::huge:
            write_file(slot_file(1), cut(good, 12));
            fs::resize_file(slot_file(1), QUICK_SAVE_MAX_FILE_SIZE + 1);
            break;
    }
    const bytes before = machine();
    const auto files = folder();
    press({4});
    EXPECT_EQ(messages(), strings{"SLOT 1: NOT A SAVE FROM THIS GAME"});
    EXPECT_EQ(machine(), before);
    EXPECT_EQ(folder(), files);
    EXPECT_EQ(slot_in_memory[0], 0);
    EXPECT_EQ(log_count("failed part way"), c.part_way ? 1 : 0);
    EXPECT_EQ(log_count("quick-save slot 1: '" + std::string(saves_dir) + "/quicksave_01.state' is damaged: "),
              c.damaged ? 1 : 0);
    EXPECT_EQ(memcmp(m68k_memory + RECORD_ABOVE_MARK, "ABCDEF", 6), 0);

    // Fixed, the file is read anew.
    fs::remove_all(slot_file(1));
    write_file(slot_file(1), good);
    press({4});
    EXPECT_EQ(messages(), strings{"LOADED SLOT 1"});
    EXPECT_EQ(saves_file("nvr_score"), "100");
    EXPECT_EQ(m68k.d[3], 0x12345678u);
}

INSTANTIATE_TEST_SUITE_P(Files, QuickSaveRefusalTest, ::testing::ValuesIn(refusal_cases),
                         [](const auto& info) { return param_name(info.param.name); });

// ---- saves whose file cannot be written ----

struct write_failure_case {
    const char* name;
    // Makes the failure; false when this host cannot make it.
    bool (*block)(const fs::path& saves, const fs::path& slot);
};
void PrintTo(const write_failure_case& c, std::ostream* os) { *os << c.name; }

const write_failure_case write_failure_cases[] = {
    // The new file cannot be created: a folder stands in its name.
    {"new_file_blocked",
     [](const fs::path&, const fs::path& slot) {
         fs::create_directory(slot.string() + ".new");
         return true;
     }},
    // The new file cannot replace the slot's: a folder with a file in it
    // stands in the slot's name.
    {"slot_is_a_folder",
     [](const fs::path&, const fs::path& slot) {
         fs::remove(slot);
         fs::create_directory(slot);
         write_file(slot / "inside", bytes{'i'});
         return true;
     }},
    // A folder that cannot be written (not for a user that writes anyway).
    {"read_only_folder",
     [](const fs::path& saves, const fs::path&) {
         fs::permissions(saves, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                         fs::perm_options::remove);
         std::ofstream probe(saves / "probe");
         if (!probe) return true;
         probe.close();
         fs::permissions(saves, fs::perms::owner_write, fs::perm_options::add);
         fs::remove(saves / "probe");
         return false;
     }},
};

class QuickSaveWriteFailureTest : public QuickSaveTest, public ::testing::WithParamInterface<write_failure_case> {};

TEST_P(QuickSaveWriteFailureTest, KeepsTheOldFileAndLoadsFromMemory) {
    write_file(slot_file(1), bytes{'o', 'l', 'd'});
    if (!GetParam().block(saves, slot_file(1))) GTEST_SKIP() << "this user writes into read-only folders";
    const auto files = folder();
    const bytes before = machine();
    press({2});
    EXPECT_EQ(messages(), strings{"SAVED SLOT 1 (NOT WRITTEN TO DISK)"});
    EXPECT_EQ(folder(), files);
    EXPECT_EQ(slot_in_memory[0], 1);
    change_machine();
    press({4});
    EXPECT_EQ(messages(), strings{"LOADED SLOT 1"});
    EXPECT_EQ(machine(), before);
}

INSTANTIATE_TEST_SUITE_P(Targets, QuickSaveWriteFailureTest, ::testing::ValuesIn(write_failure_cases),
                         [](const auto& info) { return param_name(info.param.name); });

}  // namespace
