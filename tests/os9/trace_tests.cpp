// The dispatcher against a translated window (the fixture translation,
// 0x10000-0x10080 with its routine names): the caller and backtrace of the
// trace lines, and the warning for forked and chained modules whose entry
// lies outside the window.
#include "tests/os9/fake_drivers.h"
#include "tests/os9/os9_test_support.h"
#include "translated/fixture/fixture_translation.h"

namespace {

constexpr u32 STACK = 0x8000;

class TraceTest : public os9_test {
protected:
    void SetUp() override {
        os9_test::SetUp();
        fake_drivers_reset();
        m68k.a[7] = STACK;
    }
};

TEST_F(TraceTest, CallerIsTheFirstEvenWordInTheWindow) {
    const struct {
        const char* why;
        std::vector<std::pair<u32, u32>> words;  // offset from A7, value
        const char* caller;
        const char* backtrace;
    } cases[] = {
        {"none", {{0, 0x20000}}, "caller 000000 (?)", "   bt:\n"},
        {"odd words and words past the window do not count",
         {{0, 0x10041}, {4, FX_WINDOW_END}, {8, 0x10042}, {12, 0x10072}},
         "caller 010042 (main_routine)",
         "   bt: 010042 010072\n"},
        // Words are read every 2 bytes: one at an odd word offset counts.
        {"two-byte steps", {{2, 0x10024}}, "caller 010024 (syscall_leaf)", "   bt: 010024\n"},
        // The caller is searched in the first 24 positions, the backtrace in 64.
        {"beyond the caller's reach", {{48, 0x10002}, {126, 0x10060}}, "caller 000000 (?)",
         "   bt: 010002 010060\n"},
    };
    for (const auto& c : cases) {
        for (u32 i = 0; i < 160; i++) m68k_write8(STACK + i, 0);
        for (const auto& [offset, value] : c.words) m68k_write32(STACK + offset, value);
        log_level = 3;
        int callers = log_count(c.caller), backtraces = log_count(c.backtrace);
        call(0x0C);
        log_level = 1;
        EXPECT_EQ(log_count(c.caller), callers + 1) << c.why;
        EXPECT_EQ(log_count(c.backtrace), backtraces + 1) << c.why;
    }
}

TEST_F(TraceTest, UnimplementedReportNamesTheRoutine) {
    os9_syscall(0x0B, 0x10026);
    EXPECT_EQ(log_count("unimplemented OS-9 call $0b at 010022 (syscall_leaf): returning E$UnkSvc"), 1);
}

TEST_F(TraceTest, WarningOnlyForModulesOutsideTheWindow) {
    // Two modules in the directory: one whose entry is the window's first
    // address, one in plain memory.
    const struct {
        const char* name;
        u32 address;
    } modules[] = {{"inside", FX_WINDOW_START - MKMODULE_CODE_OFFSET}, {"outside", 0x30000}};
    for (const auto& m : modules) {
        std::vector<u8> bytes = test_module(m.name);
        for (size_t i = 0; i < bytes.size() && i < MKMODULE_CODE_OFFSET; i++)
            m68k_write8(m.address + (u32)i, bytes[i]);
        os9_module_entry& row = os9_modules[os9_module_count++];
        snprintf(row.name, sizeof row.name, "%s", m.name);
        row.addr = m.address;
        row.links = 1;
    }
    const struct {
        const char* name;
        u32 code;
    } calls[] = {{"F$Fork", 0x03}, {"F$Chain", 0x05}};
    for (const auto& c : calls) {
        for (const auto& m : modules) {
            os9_child.state = 0;
            m68k.a[0] = put_text(0x2000, m.name);
            call(c.code);
            ASSERT_FALSE(failed()) << c.name << " " << m.name;
            char warning[120];
            snprintf(warning, sizeof warning, "%s '%s': module at %06x is not recompiled, it will be interpreted",
                     c.name, m.name, m.address);
            EXPECT_EQ(log_count(warning), m.address == 0x30000 ? 1 : 0) << warning;
        }
    }
}

}  // namespace
