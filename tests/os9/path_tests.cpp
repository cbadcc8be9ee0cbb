// Opening names as paths of their device types, and the routing of status
// calls to the drivers.
#include <cstdio>

#include "tests/os9/fake_drivers.h"
#include "tests/os9/os9_test_support.h"

namespace {

// Used as process 0's intercept handler. A delivered signal shows up as the system call returning
// to this address instead of RETURN_PC.
constexpr u32 HANDLER = 0x3000;

class PathTest : public os9_test {
protected:
    void SetUp() override {
        os9_test::SetUp();
        // Runs after the base SetUp, so each test starts with an empty fake.calls list and the
        // default fake results.
        fake_drivers_reset();
    }
    // Puts the path number in d0 and the status code in d1, then makes system call `code` (0x8D
    // get-status, 0x8E set-status). It answers the pc the call returns to.
    u32 stat(u32 code, int path, u32 status) {
        m68k.d[0] = (u32)path;
        m68k.d[1] = status;
        return call(code);
    }
};

// cd_name is set only for names handed to the CD file manager. For those, the test checks the
// exact name passed on: "/cd/CDI_Bumper" arrives as "cdi_bumper" and "/cd@x" as "@x". It also
// checks that the handle 4 from fake.cdfm_open_result is kept in the slot.
TEST_F(PathTest, NamesChooseTheType) {
    const struct {
        const char* name;
        u32 type;
        const char* cd_name;  // the name the CD file manager gets
    } cases[] = {
        {"/VID", PATH_VIDEO, nullptr},       {"/videox", PATH_VIDEO, nullptr},   {"/vidfoo", PATH_VIDEO, nullptr},
        {"/dev/vid", PATH_VIDEO, nullptr},   {"/ptr", PATH_POINTER, nullptr},    {"/pt", PATH_POINTER, nullptr},
        {"/pt9", PATH_POINTER, nullptr},     {"/CDIKEYS", PATH_POINTER, nullptr}, {"/ap", PATH_AUDIO, nullptr},
        {"/audio", PATH_AUDIO, nullptr},     {"/adpcm1", PATH_AUDIO, nullptr},   {"/nil", PATH_NIL, nullptr},
        {"/term", PATH_NIL, nullptr},        {"/t1", PATH_NIL, nullptr},         {"/kb", PATH_KEYBOARD, nullptr},
        {"/mv", PATH_MV, nullptr},           {"/MA", PATH_MA, nullptr},          {"cd@", PATH_AUDIO, nullptr},
        {"/cd@", PATH_AUDIO, nullptr},       {"/cd", PATH_AUDIO, nullptr},       {"/cd/", PATH_AUDIO, nullptr},
        {"/cd@x", PATH_CD_FILE, "@x"},       {"/cd/CDI_Bumper", PATH_CD_FILE, "cdi_bumper"},
        {"cdi_bumper", PATH_CD_FILE, "cdi_bumper"}, {"/nvr", PATH_NVR, nullptr},
    };
    for (const auto& c : cases) {
        fake.calls.clear();
        fake.cdfm_open_result = 4;
        int r = os9_open_path(c.name, 1, 0);
        // Opens answer path numbers of 3 or more; 0 to 2 are never handed out here.
        ASSERT_GE(r, 3) << c.name;
        EXPECT_EQ(os9_paths[r].type, c.type) << c.name;
        // The slot keeps the name exactly as given, case included, even when the file manager gets
        // a lowered name.
        EXPECT_STREQ(os9_paths[r].name, c.name);
        if (c.cd_name) {
            EXPECT_EQ(fake.calls, std::vector<std::string>{std::string("cdfm_open ") + c.cd_name + " 1"});
            EXPECT_EQ(os9_paths[r].handle, 4u);
        }
        // Opening /mv or /ma also sends a note to the FMV side as the last fake call: flag 1 for
        // MA or 0 for MV, then the path number.
        if (c.type == PATH_MV || c.type == PATH_MA) {
            char note[64];
            snprintf(note, sizeof note, "fmv_note_open_path %d %d", c.type == PATH_MA, r);
            EXPECT_EQ(fake.calls.back(), note);
        }
        // Freeing the slot by hand lets every case open into slot 3 again.
        os9_paths[r].type = PATH_FREE;
    }
}

// With the CD file manager refusing, every name fails with -216 and leaves slot 3 free. Only
// "/mv1" and "/unknown" log an unknown device, so the total count is 2.
TEST_F(PathTest, NamesNobodyAnswers) {
    fake.cdfm_open_result = -1;
    for (const char* name : {"/mv1", "/unknown", "missing", "/nvr/absent"}) {
        EXPECT_EQ(os9_open_path(name, 1, 0), -216) << name;
        EXPECT_EQ(os9_paths[3].type, PATH_FREE) << name;  // the slot is free again
    }
    EXPECT_EQ(log_count("I$Open of unknown device '/mv1'"), 1);
    EXPECT_EQ(log_count("I$Open of unknown device '/unknown'"), 1);
    EXPECT_EQ(log_count("I$Open of unknown device"), 2);
}

// A missing NVR file fails to open with 0 as the third argument, and 1 creates it. The entry
// stores the name lowered and without the "/nvr/" prefix. "/nvrsave" reaches the same entry, while
// "/NVR/" opens the store itself with nvr_index -1.
TEST_F(PathTest, NvrNamesOpenAndCreateFiles) {
    EXPECT_EQ(os9_open_path("/nvr/Save", 1, 0), -216);
    int created = os9_open_path("/nvr/Save", 2, 1);
    ASSERT_GE(created, 3);
    int index = os9_paths[created].nvr_index;
    EXPECT_STREQ(nvr_files[index].name, "save");
    int same = os9_open_path("/nvrsave", 1, 0);
    ASSERT_GE(same, 3);
    EXPECT_EQ(os9_paths[same].nvr_index, index);
    int device = os9_open_path("/NVR/", 1, 0);
    EXPECT_EQ(os9_paths[device].nvr_index, -1);
}

TEST_F(PathTest, NameFieldHoldsOnlyTheName) {
    // The slot travels raw in save states: after the name and its 0 byte
    // it holds zeros, also where a longer name stood before.
    std::string long_name = "/nil/" + std::string(120, 'x');
    int p = os9_open_path(long_name.c_str(), 1, 0);
    ASSERT_EQ(p, 3);
    // The name is cut to 127 characters, leaving room for its 0 byte.
    EXPECT_EQ(std::string(os9_paths[p].name), long_name.substr(0, 127));
    os9_paths[p].type = PATH_FREE;
    ASSERT_EQ(os9_open_path("/nil", 1, 0), 3);
    // "/nil" fills bytes 0 to 3, so every byte from index 4 on must be 0, including those the
    // earlier long name used.
    for (size_t i = 4; i < sizeof os9_paths[3].name; i++) ASSERT_EQ(os9_paths[3].name[i], 0) << i;
}

TEST_F(PathTest, TableFullAfterTwentyNinePaths) {
    // Slots 3 through 31 give 29 paths; the 30th open fails with -200.
    for (int i = 3; i < 32; i++) ASSERT_EQ(os9_open_path("/nil", 1, 0), i);
    EXPECT_EQ(os9_open_path("/nil", 1, 0), -200);
}

TEST_F(PathTest, ConsoleLikeStatus) {
    for (const char* name : {"/nil", "/kb"}) {
        int p = os9_open_path(name, 1, 0);
        for (int path : {1, p}) {
            // Fills 129 bytes with 0xEE so both the 128 bytes cleared by get-status 0 and the
            // untouched byte after them can be checked.
            for (u32 i = 0; i <= 128; i++) m68k_write8(0x5000 + i, 0xEE);
            m68k.a[0] = 0x5000;
            stat(0x8D, path, 0);
            EXPECT_FALSE(failed());
            for (u32 i = 0; i < 128; i++) ASSERT_EQ(m68k_read8(0x5000 + i), 0) << i;
            EXPECT_EQ(m68k_read8(0x5000 + 128), 0xEE);
            stat(0x8D, path, 1);
            EXPECT_EQ(error(), E_NOTRDY);
            stat(0x8D, path, 2);
            EXPECT_EQ(error(), E_UNKSVC);
            stat(0x8E, path, 0x77);
            EXPECT_FALSE(failed());
        }
    }
    // Console-like paths answer these calls themselves and never reach a driver.
    EXPECT_TRUE(fake.calls.empty());
}

TEST_F(PathTest, BadPathNumbers) {
    for (u32 code : {0x8Du, 0x8Eu}) {
        // Slots 3 and 31 are in the table but unopened; 32 and 0xFFFF lie beyond the 32-slot
        // table. All four give E_BPNUM for both calls.
        for (int path : {3, 31, 32, 0xFFFF}) {
            stat(code, path, 0);
            EXPECT_EQ(error(), E_BPNUM) << code << " " << path;
        }
    }
}

TEST_F(PathTest, CdFileStatus) {
    fake.cdfm_open_result = 2;
    int p = os9_open_path("data", 1, 0);
    fake.cd_size = 1000;
    fake.cd_pos = 10;
    // Codes 2, 5 and 6 are answered from the file's size and position. Code 6 reports E_EOF only
    // once the position reaches the size (1000 of 1000 here). Other codes go to the CD file
    // manager, and fake.status_result comes back as the error.
    stat(0x8D, p, 2);
    EXPECT_EQ(m68k.d[2], 1000u);
    stat(0x8D, p, 5);
    EXPECT_EQ(m68k.d[2], 10u);
    stat(0x8D, p, 6);
    EXPECT_FALSE(failed());
    EXPECT_EQ(m68k.d[1], 0u);
    fake.cd_pos = 1000;
    stat(0x8D, p, 6);
    EXPECT_EQ(error(), E_EOF);
    fake.status_result = 0xF4;
    stat(0x8D, p, 0x3B);
    EXPECT_EQ(error(), 0xF4u);
    stat(0x8E, p, 0x42);
    EXPECT_EQ(error(), 0xF4u);
    EXPECT_EQ(fake_calls("cdfm_getstat 3b"), 1);
    EXPECT_EQ(fake_calls("cdfm_setstat 2 42"), 1);
}

TEST_F(PathTest, DriverRouting) {
    const struct {
        const char* name;
        const char* getstat;
        const char* setstat;
    } cases[] = {
        {"/vid", "ucm_getstat 56", "ucm_setstat 56"},   {"/ptr", "ptr_getstat 56", "ptr_setstat 56"},
        {"/ap", "audio_getstat 56", "audio_setstat 56"}, {"/mv", "fmv_getstat 0 56", "fmv_setstat 0 56"},
        {"/ma", "fmv_getstat 1 56", "fmv_setstat 1 56"},
    };
    for (const auto& c : cases) {
        int p = os9_open_path(c.name, 1, 0);
        fake.calls.clear();
        // The driver sees 56, not 0x10056, so only the low 16 bits of d1 choose the status code.
        // The path's type picks the driver, and the FMV driver also gets 0 for /mv or 1 for /ma.
        stat(0x8D, p, 0x10056);
        EXPECT_FALSE(failed());
        stat(0x8E, p, 0x56);
        EXPECT_EQ(fake.calls, (std::vector<std::string>{c.getstat, c.setstat})) << c.name;
    }
}

TEST_F(PathTest, SetStatusDeliversOnlyOnStreamingPaths) {
    os9_processes[0].icpt_handler = HANDLER;
    os9_queue_signal(1, 5);
    int video = os9_open_path("/vid", 1, 0);
    // A set-status on a video path never delivers the queued signal, even when it succeeds.
    EXPECT_EQ(stat(0x8E, video, 0x56), RETURN_PC);
    EXPECT_EQ(stat(0x8D, os9_open_path("/ap", 1, 0), 0x56), RETURN_PC);  // get-status never delivers
    int audio = os9_open_path("/ap", 1, 0);
    fake.status_result = E_UNKSVC;
    EXPECT_EQ(stat(0x8E, audio, 0x56), RETURN_PC);  // failed: no delivery
    fake.status_result = 0;
    EXPECT_EQ(stat(0x8E, audio, 0x56), HANDLER);
    // The saved context resumes at the call's return address with carry clear, so the call reads
    // as successful once the handler returns.
    EXPECT_EQ(os9_processes[0].contexts[0].pc, RETURN_PC);
    EXPECT_EQ(os9_processes[0].contexts[0].ccr & 1, 0);
}

TEST_F(PathTest, NvrStatus) {
    int device = os9_open_path("/nvr", 1, 0);
    stat(0x8D, device, 0x43);
    // An empty store answers 8192. After a 100-byte file it answers 8028, a drop of 164, which is
    // more than the 100 bytes written.
    EXPECT_EQ(m68k.d[2], 8192u);  // csd is not counted
    int file = os9_open_path("/nvr/score", 1, 1);
    u8 bytes[100] = {};
    nvr_write_bytes(os9_paths[file].nvr_index, 0, bytes, 100);
    stat(0x8D, file, 0x43);
    EXPECT_EQ(m68k.d[2], 8028u);
    stat(0x8D, file, 2);
    EXPECT_EQ(m68k.d[2], 100u);
    os9_paths[file].pos = 40;
    stat(0x8D, file, 5);
    EXPECT_EQ(m68k.d[2], 40u);
    m68k.d[1] = 0;
    stat(0x8D, file, 6);
    EXPECT_FALSE(failed());
    // stat put the code 6 into d1, and a successful end-of-file test on an NVR path leaves it
    // there.
    EXPECT_EQ(m68k.d[1], 6u);  // left as it was
    os9_paths[file].pos = 100;
    stat(0x8D, file, 6);
    EXPECT_EQ(error(), E_EOF);
    stat(0x8D, device, 2);
    EXPECT_EQ(error(), E_UNKSVC);
    EXPECT_EQ(log_count("GetStt 2 on nvr path"), 1);
    // Set-status codes 0 and 2 pass silently, while 7 passes with a log line.
    for (u32 code : {0u, 2u, 7u}) {
        stat(0x8E, file, code);
        EXPECT_FALSE(failed());
    }
    EXPECT_EQ(log_count("SetStt 7 on nvr path"), 1);
    EXPECT_EQ(log_count("SetStt 0 on nvr path") + log_count("SetStt 2 on nvr path"), 0);
    std::vector<u8> big(8200);
    nvr_write_bytes(os9_paths[file].nvr_index, 0, big.data(), (u32)big.size());
    stat(0x8D, file, 0x43);
    // 8200 bytes is more than the 8192 the store reports, so the free count stops at 0 instead of
    // wrapping.
    EXPECT_EQ(m68k.d[2], 0u);  // more than the store holds
}

}  // namespace
