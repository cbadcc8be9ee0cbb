// Every applicable single-step vector of the 68000 reference files, run
// through the interpreter one instruction at a time: one test per
// instruction file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/core.h"
#include "tests/vectors/vector_run.h"

namespace {

// The instruction files, as found next to the source tree at configure
// time.
const char* const vector_names[] = {
#include "vector_names.inc"
};

constexpr int MISMATCHES_SHOWN = 5;
constexpr u32 STRAY_SHOWN = 16;

class Vectors : public ::testing::TestWithParam<const char*> {
protected:
    static void SetUpTestSuite() {
        if (!m68k_memory) m68k_memory = static_cast<u8*>(calloc(M68K_MEMORY_ALLOC, 1));
        ASSERT_NE(m68k_memory, nullptr);
        // A refused instruction ends the run with the fatal report: no
        // message box, and its memory dump goes into the build folder.
        headless = 1;
        snprintf(saves_dir, sizeof saves_dir, "%s", VECTORS_DIR);
        use_interpreter = 1;
    }
};

// The addresses outside every test's listed bytes that are not zero: bytes
// that some instruction wrote where its vector says nothing was written.
std::vector<u32> stray_bytes() {
    std::vector<u32> found;
    const u64* words = reinterpret_cast<const u64*>(m68k_memory);
    for (size_t i = 0; i < M68K_MEMORY_SIZE / 8; i++) {
        if (!words[i]) continue;
        for (u32 k = 0; k < 8; k++)
            if (m68k_memory[i * 8 + k] && found.size() < STRAY_SHOWN) found.push_back((u32)(i * 8 + k));
        if (found.size() >= STRAY_SHOWN) break;
    }
    return found;
}

TEST_P(Vectors, MatchTheReference) {
    std::string name = GetParam();
    std::string path = std::string(VECTORS_DIR) + "/" + name + ".json.bin";
    vector_file file;
    std::string error = vector_file_load(path.c_str(), &file);
    ASSERT_TRUE(error.empty()) << error;

    u32 skipped[SKIP_COUNT] = {};
    u32 ran = 0, mismatches = 0;
    std::string shown;
    std::vector<vector_class> classes(file.tests.size());
    for (size_t i = 0; i < file.tests.size(); i++) {
        const vector_test& t = file.tests[i];
        classes[i] = vector_classify(file, t);
        if (classes[i].skip != SKIP_NONE) {
            skipped[classes[i].skip]++;
            continue;
        }
        ran++;
        std::string diff;
        if (vector_refused(vector_opcode(file, t))) {
            diff = " refused by the interpreter";
            classes[i].skip = SKIP_REFUSED;  // and not run again below
        } else {
            vector_load(file, t);
            interp_step();
            diff = vector_compare(file, t, classes[i].ccr_mask);
            vector_clear(file, t);
        }
        if (!diff.empty() && ++mismatches <= MISMATCHES_SHOWN)
            shown += "\n  " + std::string(t.name) + ":" + diff;
    }

    u32 total_skipped = 0;
    std::string reasons;
    for (int k = 1; k < SKIP_COUNT; k++) {
        if (!skipped[k]) continue;
        total_skipped += skipped[k];
        reasons += (reasons.empty() ? " (" : ", ") + std::string(vector_skip_names[k]) + " " +
                   std::to_string(skipped[k]);
    }
    if (!reasons.empty()) reasons += ")";
    printf("%s: %u ran, %u skipped%s\n", name.c_str(), ran, total_skipped, reasons.c_str());
    fflush(stdout);
    EXPECT_EQ(mismatches, 0u) << name << ": " << mismatches << " of " << ran << " differ" << shown;

    // Writes outside the listed bytes survive the clearing: find them, then
    // run the file once more to name the first test that leaves each one.
    std::vector<u32> stray = stray_bytes();
    if (stray.empty()) return;
    memset(m68k_memory, 0, M68K_MEMORY_ALLOC);
    std::string culprits;
    std::vector<bool> named(stray.size());
    for (size_t i = 0; i < file.tests.size(); i++) {
        if (classes[i].skip != SKIP_NONE) continue;
        const vector_test& t = file.tests[i];
        vector_load(file, t);
        interp_step();
        vector_clear(file, t);
        for (size_t k = 0; k < stray.size(); k++) {
            if (named[k] || !m68k_memory[stray[k]]) continue;
            named[k] = true;
            char text[32];
            snprintf(text, sizeof text, "%06x", stray[k]);
            culprits += "\n  " + std::string(t.name) + ": wrote " + text;
            m68k_memory[stray[k]] = 0;
        }
    }
    memset(m68k_memory, 0, M68K_MEMORY_ALLOC);
    ADD_FAILURE() << name << ": writes outside the bytes the vectors list" << culprits;
}

std::string test_name(const ::testing::TestParamInfo<const char*>& info) {
    std::string s = info.param;
    for (char& c : s)
        if (!isalnum((unsigned char)c)) c = '_';
    return s;
}

INSTANTIATE_TEST_SUITE_P(M68000, Vectors, ::testing::ValuesIn(vector_names), test_name);

}  // namespace
