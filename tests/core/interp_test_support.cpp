#include "tests/core/interp_test_support.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "tests/host_files.h"

interp_kernel ik;

namespace {

std::vector<u8> program_image;
std::map<std::string, u32> program_labels;

void load_program_files() {
    if (!program_image.empty()) return;
    bool read;
    program_image = host_file_read(GH_INTERP_PROGRAMS, &read);
    ASSERT_TRUE(read) << GH_INTERP_PROGRAMS;
    ASSERT_LT(program_image.size(), (size_t)(SCRATCH - PROGRAMS_BASE)) << "programs run into the scratch area";

    // nm lines: "00002000 t straight_line"
    FILE* f = fopen(GH_INTERP_SYMBOLS, "r");
    ASSERT_NE(f, nullptr) << GH_INTERP_SYMBOLS;
    char line[256];
    while (fgets(line, sizeof line, f)) {
        unsigned address;
        char kind;
        char name[200];
        if (sscanf(line, "%x %c %199s", &address, &kind, name) == 3) program_labels[name] = address;
    }
    fclose(f);
}

u32 recording_syscall(u32 code, u32 next_address) {
    ik.calls.push_back({code, next_address, call_68k_depth, m68k.insn_count});
    if (ik.deadline_from_call) m68k.insn_deadline = ik.deadline_from_call;
    m68k.insn_count += ik.clock_per_call;
    auto it = ik.answers.find(code);
    if (it != ik.answers.end()) return it->second;
    return code == OS9_F_EXIT ? PROGRAM_EXITED : next_address;
}

}  // namespace

u32 program(const char* label) {
    auto it = program_labels.find(label);
    if (it == program_labels.end()) {
        ADD_FAILURE() << "no label " << label << " in the test programs";
        return 0;
    }
    return it->second;
}

void poke_words(u32 address, std::initializer_list<u16> words) {
    for (u16 w : words) {
        m68k_write16(address, w);
        address += 2;
    }
}

void InterpTest::reset_machine() {
    test_machine_reset();
    load_program_files();
    if (HasFatalFailure()) return;
    memcpy(m68k_memory + PROGRAMS_BASE, program_image.data(), program_image.size());
    ik.calls.clear();
    ik.answers.clear();
    ik.deadline_from_call = 0;
    ik.clock_per_call = 0;
    kd.syscall = recording_syscall;
    // The note line has its own tests; elsewhere it would only add noise.
    interp_note_logged = 1;
    // The memory dump of a fatal report is skipped when its folder does not
    // exist.
    snprintf(saves_dir, sizeof saves_dir, "%s", (testing::TempDir() + "gh_no_such_folder").c_str());
}
