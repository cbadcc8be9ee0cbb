// The shader program's text: every entry point parses and type-checks as
// HLSL with glslangValidator (so a change that Windows' compiler would
// refuse shows here, natively), and none of it uses what wine's compiler
// refuses or miscompiles, which would leave a wine user on GDI. The
// Windows build's own compiler, with its reflection of what each entry point
// takes and binds, runs in tests/windows/render_shader_check.cpp.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "render/render_shader.h"

namespace {

TEST(RenderShader, EntryPointsCompileAsHlsl) {
    const std::string path = testing::TempDir() + "render_shader_test.hlsl";
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(fwrite(render_shader_source, 1, render_shader_source_length, f), render_shader_source_length);
    fclose(f);
    const struct {
        const char *entry, *stage;
    } entries[] = {{"vsmain", "vert"}, {"psmain", "frag"}, {"psdedither", "frag"}};
    for (const auto& e : entries) {
        const std::string out = testing::TempDir() + "render_shader_test_" + e.entry + ".txt";
        const std::string command = std::string(GLSLANG_VALIDATOR) + " -D -V -e " + e.entry + " -S " + e.stage +
                                    " -o /dev/null " + path + " >" + out + " 2>&1";
        const int status = std::system(command.c_str());
        std::string text;
        if (FILE* o = fopen(out.c_str(), "rb")) {
            char chunk[1024];
            size_t n;
            while ((n = fread(chunk, 1, sizeof chunk, o)) > 0) text.append(chunk, n);
            fclose(o);
        }
        EXPECT_EQ(status, 0) << e.entry << ":\n" << text;
        remove(out.c_str());
    }
    remove(path.c_str());
}

TEST(RenderShader, NothingWineRefusesOrMiscompiles) {
    const struct {
        const char* text;
        const char* why;
    } refused[] = {
        {"?", "the conditional operator is refused"},
        {"switch", "switch is refused"},
        {"break", "break is refused"},
        {"frac(", "frac is refused: x - floor(x)"},
        {"exp(", "exp is refused: pow(E_NUM, x)"},
        {"exp2(", "exp2 is refused: pow(2.0, x)"},
        {"smoothstep(", "smoothstep is refused: HSTEP"},
        {"sqrt(", "sqrt is refused"},
        {"step(", "step is refused"},
        {"all(", "all is refused: compare per component"},
        {"any(", "any is refused: compare per component"},
        {"discard", "discard is refused"},
        {"SampleLevel", "SampleLevel is refused in ps_4_0: Load"},
        {"SampleGrad", "SampleGrad is refused"},
        {"SampleBias", "SampleBias is refused"},
        {"GetDimensions", "GetDimensions is refused"},
        {"for (", "loops lose the values their bodies read"},
        {"while (", "loops lose the values their bodies read"},
    };
    // The code without its comments, which name what is left out.
    std::string source;
    for (const char* p = render_shader_source; *p;) {
        if (p[0] == '/' && p[1] == '/') {
            while (*p && *p != '\n') p++;
        } else {
            source += *p++;
        }
    }
    for (const auto& r : refused)
        EXPECT_EQ(source.find(r.text), std::string::npos) << "\"" << r.text << "\": " << r.why;
    // One return per entry point, at its end: an early one is dropped.
    size_t returns = 0;
    for (size_t at = source.find("return"); at != std::string::npos; at = source.find("return", at + 1)) returns++;
    EXPECT_EQ(returns, 3u);
}

}  // namespace
