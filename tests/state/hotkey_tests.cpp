// The player's hotkeys end to end on a booted machine, in the build this
// test is linked with: a key press goes through the window's key handler
// (and the same action through a --script event and the input poll), sets
// its action bit once however often it comes within a field, and the end
// of the field carries the action out: the quick save writes its slot and
// file, the load brings the machine back, the switches change their
// setting and the settings file, and each action shows its message. The
// display hotkeys act at once and set no bit.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "core/core.h"
#include "host/host.h"
#include "host/present.h"
#include "host/scripted_input.h"
#include "host/window.h"
#include "os9/os9.h"
#include "smooth/smooth.h"
#include "state/actions.h"
#include "state/end_field.h"
#include "state/osd.h"
#include "state/quick_save.h"
#include "state/title_hook.h"
#include "tests/core/param_name.h"
#include "tests/os9/os9_test_support.h"
#include "tests/state/slot_file_bytes.h"
#include "tests/state/slot_machine.h"
#include "video/video.h"

namespace {

namespace fs = std::filesystem;
using strings = std::vector<std::string>;

constexpr u32 SAVED_D3 = 0x12345678;    // D3 when slot 1 is saved
constexpr u32 CHANGED_D3 = 0xCAFEF00D;  // D3 after the save, so that a load shows
constexpr u32 VK_CODE_F1 = 0x70, VK_CODE_F3 = 0x72, VK_CODE_F4 = 0x73, VK_CODE_F5 = 0x74, VK_CODE_F6 = 0x75,
              VK_CODE_F8 = 0x77;

// What the player can see of the machine after a field: the messages of
// its actions, the one on the screen, the slot, slot 1 and its file, the
// settings and their file, and the quit request.
struct player_view {
    strings messages;
    std::string showing;  // the on-screen message, "" when none
    i32 slot = 0;
    bool slot_1_saved = false;  // slot 1 holds a state, and its file the same bytes and their checksum
    u32 d3 = 0;
    i32 invincible = 0, run_ahead = 0, smooth = 0;
    i32 aspect = 0, filter = 0, fullscreen = 0, quit = 0;
    std::string settings;  // the settings file's text, "" when there is none

    // The settings file as the program writes it with these values.
    void settings_rewritten() {
        char text[128];
        snprintf(text, sizeof text, "aspect=%d\nfilter=%d\nfullscreen=%d\nrunahead=%d\nsmooth=%d\n", aspect, filter,
                 fullscreen, run_ahead, host_build.hd ? smooth : 0);
        settings = text;
    }
    // A message shown for the action.
    void shows(const char* message) {
        messages.push_back(message);
        showing = message;
    }
    bool operator==(const player_view&) const = default;
};
void PrintTo(const player_view& v, std::ostream* os) {
    *os << "{messages";
    for (const std::string& m : v.messages) *os << " \"" << m << "\"";
    *os << ", showing \"" << v.showing << "\", slot " << v.slot << ", slot 1 saved " << v.slot_1_saved << ", d3 0x"
        << std::hex << v.d3 << std::dec << ", invincible " << v.invincible << ", run-ahead " << v.run_ahead
        << ", smooth " << v.smooth << ", aspect " << v.aspect << ", filter " << v.filter << ", fullscreen "
        << v.fullscreen << ", quit " << v.quit << ", settings \"" << v.settings << "\"}";
}

enum start_kind {
    FRESH,       // empty slots, nothing saved
    SLOT_SAVED,  // slot 1 saved (and written) with SAVED_D3, then D3 changed
};

struct hotkey_case {
    const char* what;
    u32 key;
    bool alt;
    char script_key;  // the --script event key for the same action, 0 when none
    i32 bit;          // the action bit the press sets, 0 for none
    start_kind start;
    void (*effect)(player_view& v);  // what the field's end changes in the view
};
void PrintTo(const hotkey_case& c, std::ostream* os) { *os << c.what; }

const hotkey_case hotkey_cases[] = {
    {"F2 saves into slot 1 and its file", VK_CODE_F2, false, 'Q', ACTION_SAVE, FRESH,
     [](player_view& v) {
         v.slot_1_saved = true;
         v.shows("SAVED SLOT 1");
     }},
    {"F3 steps to slot 2", VK_CODE_F3, false, 'N', ACTION_SLOT, FRESH,
     [](player_view& v) {
         v.slot = 1;
         v.shows("SLOT 2 (EMPTY)");
     }},
    {"F4 loads the saved slot", VK_CODE_F4, false, 'W', ACTION_LOAD, SLOT_SAVED,
     [](player_view& v) {
         v.d3 = SAVED_D3;
         v.shows("LOADED SLOT 1");
     }},
    {"F4 on an empty slot loads nothing", VK_CODE_F4, false, 'W', ACTION_LOAD, FRESH,
     [](player_view& v) { v.shows("SLOT 1 IS EMPTY"); }},
    {"Alt F4 loads as F4 does", VK_CODE_F4, true, 0, ACTION_LOAD, SLOT_SAVED,
     [](player_view& v) {
         v.d3 = SAVED_D3;
         v.shows("LOADED SLOT 1");
     }},
    {"F5 switches invincibility on without the settings file", VK_CODE_F5, false, 'I', ACTION_INVINCIBLE, FRESH,
     [](player_view& v) {
         v.invincible = 1;
         v.shows("INVINCIBILITY ON");
     }},
    {"F6 switches sprite interpolation in the HD build only", VK_CODE_F6, false, 'M', ACTION_SMOOTH, FRESH,
     [](player_view& v) {
         if (!host_build.hd) {
             v.shows("SPRITE INTERPOLATION IS IN THE HD VERSION");
             return;
         }
         v.smooth = 0;
         v.settings_rewritten();
         v.shows("SPRITE INTERPOLATION: OFF");
     }},
    {"F7 steps run-ahead and rewrites the settings", VK_CODE_F7, false, 'A', ACTION_RUN_AHEAD, FRESH,
     [](player_view& v) {
         v.run_ahead = 2;
         v.settings_rewritten();
         v.shows("RUN-AHEAD: 2 FRAMES");
     }},
    {"F9 steps the aspect mode at once", VK_CODE_F9, false, 0, 0, FRESH,
     [](player_view& v) {
         v.aspect = 1;
         v.settings_rewritten();
     }},
    {"F10 steps the filter at once", VK_CODE_F10, false, 0, 0, FRESH,
     [](player_view& v) {
         v.filter = 1;
         v.settings_rewritten();
     }},
    {"F11 enters full screen at once", VK_CODE_F11, false, 0, 0, FRESH,
     [](player_view& v) {
         v.fullscreen = 1;
         v.settings_rewritten();
     }},
    {"Alt Enter enters full screen at once", VK_CODE_ENTER, true, 0, 0, FRESH,
     [](player_view& v) {
         v.fullscreen = 1;
         v.settings_rewritten();
     }},
    {"Esc asks to quit", VK_CODE_ESC, false, 0, 0, FRESH, [](player_view& v) { v.quit = 1; }},
    {"F1 requests nothing", VK_CODE_F1, false, 0, 0, SLOT_SAVED, [](player_view&) {}},
    {"F8 requests nothing", VK_CODE_F8, false, 0, 0, SLOT_SAVED, [](player_view&) {}},
};

// A booted machine with the program's window rules, input poll, actions
// and settings file; slot 1 saved on request.
class HotkeyTest : public os9_test, public ::testing::WithParamInterface<hotkey_case> {
protected:
    void SetUp() override {
        os9_test::SetUp();
        reset_slot_machine();
        headless = 0;  // the settings file follows the settings
        aspect_mode = 0;
        filter_mode = 0;
        is_fullscreen = 0;
        quit_requested = 0;
        invincible = 0;
        set_run_ahead(1);
        smooth_set(1);
        fuzz_seed = 0;
        script_reset();
        presented_fields = 0;
        window_focus_lost();
        m68k.d[3] = SAVED_D3;
        if (GetParam().start == SLOT_SAVED) {
            window_key_pressed(VK_CODE_F2, false, false);
            do_actions();
            m68k.d[3] = CHANGED_D3;
        }
        window_key_released(VK_CODE_F2);
        seen = log_text().size();
    }
    void TearDown() override {
        window_focus_lost();
        script_reset();
        headless = 1;
        os9_test::TearDown();
    }

    player_view view() {
        player_view v;
        const std::string text = log_text();
        std::istringstream in(text.substr(seen < text.size() ? seen : text.size()));
        // The player's messages are upper case; the kernel's lines are not.
        for (std::string line; std::getline(in, line);)
            if (!line.empty() && line.find_first_of("abcdefghijklmnopqrstuvwxyz") == std::string::npos)
                v.messages.push_back(line);
        if (osd_timer > 0) v.showing = osd_text;
        v.slot = current_slot;
        std::ifstream file(saves / "quicksave_01.state", std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        const state_stream& s = slot_streams[0];
        const std::vector<u8> signed_state = slot_file_of(std::vector<u8>(s.data, s.data + s.size));
        v.slot_1_saved = slot_in_memory[0] && s.size >= 4 && memcmp(s.data, "GRHT", 4) == 0 &&
                         bytes == std::string(signed_state.begin(), signed_state.end());
        v.d3 = m68k.d[3];
        v.invincible = invincible;
        v.run_ahead = run_ahead_frames;
        v.smooth = smooth_enabled();
        v.aspect = aspect_mode;
        v.filter = filter_mode;
        v.fullscreen = is_fullscreen;
        v.quit = quit_requested;
        std::ifstream settings(saves / host_build.settings_file);
        std::stringstream s_text;
        s_text << settings.rdbuf();
        v.settings = s_text.str();
        return v;
    }
    // The view the case's field should end with.
    player_view expected(const player_view& before) {
        player_view v = before;
        GetParam().effect(v);
        return v;
    }

    size_t seen = 0;
};

// A press, and the same key again within the field (released in between,
// so not an auto-repeat): one bit, one action.
TEST_P(HotkeyTest, AKeyPressReachesItsBitAndItsAction) {
    const hotkey_case& c = GetParam();
    const player_view before = view();
    window_key_pressed(c.key, false, c.alt);
    EXPECT_EQ(action_bits, c.bit);
    if (c.bit != 0) {
        window_key_released(c.key);
        window_key_pressed(c.key, false, c.alt);
        EXPECT_EQ(action_bits, c.bit) << "pressed twice";
    }
    do_actions();
    EXPECT_EQ(action_bits, 0);
    EXPECT_EQ(view(), expected(before));
}

INSTANTIATE_TEST_SUITE_P(Keys, HotkeyTest, ::testing::ValuesIn(hotkey_cases),
                         [](const auto& info) { return param_name(info.param.what); });

std::vector<hotkey_case> scripted_cases() {
    std::vector<hotkey_case> cases;
    for (const hotkey_case& c : hotkey_cases)
        if (c.script_key) cases.push_back(c);
    return cases;
}

class ScriptedHotkeyTest : public HotkeyTest {};

// Two events of the key at the first presented field: the input poll sets
// the same one bit, and the field's end the same action.
TEST_P(ScriptedHotkeyTest, AScriptedKeyReachesTheSameBitAndAction) {
    const hotkey_case& c = GetParam();
    const player_view before = view();
    const std::string text = std::string("1") + c.script_key + ",1" + c.script_key;
    script_parse(text.c_str());
    presented_fields = 1;
    input_poll();
    EXPECT_EQ(action_bits, c.bit) << text;
    do_actions();
    EXPECT_EQ(view(), expected(before));
}

INSTANTIATE_TEST_SUITE_P(Script, ScriptedHotkeyTest, ::testing::ValuesIn(scripted_cases()),
                         [](const auto& info) { return param_name(info.param.what); });

}  // namespace
