// The shader program as the Windows build compiles it: each entry point
// compiles for its profile through render_compile_shader, which loads
// d3dcompiler_47 at run time as the presenter does (every filter is a
// branch of psmain; filter 5 runs psdedither first). The compiled code,
// read back through the same library's reflection (D3DReflect), has the
// signature and the resources the presenter relies on: the vertex shader
// makes the quad from the vertex number alone (no vertex buffer, no input
// layout) and hands on a position and one texture coordinate, which both
// pixel shaders take in that order before writing one colour; the constant
// buffer C of four float4 (rect, src, prm, uvx, 64 bytes) sits in b0 and the
// texture in t0. The program declares its samplers but reads texels with
// Load and does its filtering itself (what wine's compiler accepts), so no
// sampler is among the bindings the code uses.
//
//   render_shader_check    status 0 when every check passes
//
// No display is needed. The checks print one line each when they fail and
// a count at the end.
#include <windows.h>
#include <initguid.h>
#include <d3d11shader.h>
#include <d3dcompiler.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/core.h"
#include "render/render_d3d11.h"

// The compiler's log lines, printed; the program's log is not linked here.
void log_msg(i32 level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    printf("log %d: ", level);
    vprintf(format, args);
    printf("\n");
    va_end(args);
}

namespace {

int passed, failed;

void check(bool ok, const char* entry, const char* format, ...) {
    if (ok) {
        passed++;
        return;
    }
    failed++;
    printf("FAIL %s: ", entry);
    va_list args;
    va_start(args, format);
    vprintf(format, args);
    va_end(args);
    printf("\n");
}

struct parameter {
    const char* semantic;  // compared without regard to case, as HLSL does
    UINT index;
    D3D_NAME system_value;
    BYTE mask;  // the components it has
};
struct binding {
    const char* name;
    D3D_SHADER_INPUT_TYPE type;
    UINT bind_point;
};
struct entry_case {
    const char* entry;
    const char* target;
    std::vector<parameter> inputs, outputs;
    std::vector<binding> resources;  // among those the code uses
};

const parameter POSITION = {"SV_Position", 0, D3D_NAME_POSITION, 0xF};
const parameter TEXTURE_COORDINATE = {"TEXCOORD", 0, D3D_NAME_UNDEFINED, 0x3};
const parameter COLOUR = {"SV_Target", 0, D3D_NAME_TARGET, 0xF};
const std::vector<binding> PICTURE_RESOURCES = {{"C", D3D_SIT_CBUFFER, 0}, {"tex", D3D_SIT_TEXTURE, 0}};

const entry_case entry_cases[] = {
    {"vsmain",
     "vs_4_0",
     {{"SV_VertexID", 0, D3D_NAME_VERTEX_ID, 0x1}},
     {POSITION, TEXTURE_COORDINATE},
     {{"C", D3D_SIT_CBUFFER, 0}}},
    {"psmain", "ps_4_0", {POSITION, TEXTURE_COORDINATE}, {COLOUR}, PICTURE_RESOURCES},
    {"psdedither", "ps_4_0", {POSITION, TEXTURE_COORDINATE}, {COLOUR}, PICTURE_RESOURCES},
};

// The constant buffer as the presenter writes it: four float4.
const struct {
    const char* name;
    UINT offset;
} constant_layout[] = {{"rect", 0}, {"src", 16}, {"prm", 32}, {"uvx", 48}};
constexpr UINT CONSTANT_BUFFER_SIZE = 64;

// The shader description's version word: the kind in its high 16 bits (0
// pixel, 1 vertex shader), the profile's major and minor number below.
constexpr UINT PIXEL_SHADER_KIND = 0, VERTEX_SHADER_KIND = 1;
UINT version_kind(UINT version) { return version >> 16; }
UINT version_major(UINT version) { return version >> 4 & 0xF; }
UINT version_minor(UINT version) { return version & 0xF; }

using reflect_fn = HRESULT(WINAPI*)(const void*, SIZE_T, REFIID, void**);

reflect_fn load_reflect() {
    HMODULE dll = LoadLibraryA("d3dcompiler_47.dll");
    return dll ? reinterpret_cast<reflect_fn>(reinterpret_cast<void*>(GetProcAddress(dll, "D3DReflect"))) : nullptr;
}

void check_signature(const char* entry, const char* what, const std::vector<parameter>& expected,
                     const D3D11_SHADER_DESC& desc, ID3D11ShaderReflection* r, bool inputs,
                     std::vector<UINT>* registers) {
    const UINT count = inputs ? desc.InputParameters : desc.OutputParameters;
    check(count == expected.size(), entry, "%u %s, expected %zu", count, what, expected.size());
    for (UINT i = 0; i < count && i < expected.size(); i++) {
        D3D11_SIGNATURE_PARAMETER_DESC p = {};
        const HRESULT hr = inputs ? r->GetInputParameterDesc(i, &p) : r->GetOutputParameterDesc(i, &p);
        if (FAILED(hr) || !p.SemanticName) {
            check(false, entry, "%s %u cannot be read (%08lx)", what, i, (unsigned long)hr);
            continue;
        }
        const parameter& e = expected[i];
        check(_stricmp(p.SemanticName, e.semantic) == 0 && p.SemanticIndex == e.index &&
                  p.SystemValueType == e.system_value && p.Mask == e.mask,
              entry, "%s %u is %s%u (system value %d, components %x), expected %s%u (%d, %x)", what, i,
              p.SemanticName, p.SemanticIndex, (int)p.SystemValueType, p.Mask, e.semantic, e.index,
              (int)e.system_value, e.mask);
        if (registers) registers->push_back(p.Register);
    }
}

void check_constant_buffer(const char* entry, ID3D11ShaderReflection* r) {
    ID3D11ShaderReflectionConstantBuffer* cb = r->GetConstantBufferByName("C");
    D3D11_SHADER_BUFFER_DESC desc = {};
    if (!cb || FAILED(cb->GetDesc(&desc))) {
        check(false, entry, "no constant buffer C");
        return;
    }
    check(desc.Size == CONSTANT_BUFFER_SIZE, entry, "constant buffer C of %u bytes, expected %u", desc.Size,
          CONSTANT_BUFFER_SIZE);
    for (const auto& v : constant_layout) {
        ID3D11ShaderReflectionVariable* var = cb->GetVariableByName(v.name);
        D3D11_SHADER_VARIABLE_DESC vd = {};
        if (!var || FAILED(var->GetDesc(&vd))) {
            check(false, entry, "no %s in C", v.name);
            continue;
        }
        check(vd.StartOffset == v.offset && vd.Size == 16, entry, "%s at %u, %u bytes, expected at %u, 16 bytes",
              v.name, vd.StartOffset, vd.Size, v.offset);
    }
}

// Compiles and reflects one entry point; the registers of its outputs (the
// vertex shader's) or its inputs (a pixel shader's) for the linkage check.
void check_entry(reflect_fn reflect, const entry_case& c, std::vector<UINT>* linkage) {
    ID3DBlob* code = render_compile_shader(c.entry, c.target);
    check(code != nullptr, c.entry, "does not compile for %s", c.target);
    if (!code) return;
    ID3D11ShaderReflection* r = nullptr;
    const HRESULT hr = reflect(code->GetBufferPointer(), code->GetBufferSize(), IID_ID3D11ShaderReflection,
                               reinterpret_cast<void**>(&r));
    D3D11_SHADER_DESC desc = {};
    if (FAILED(hr) || !r || FAILED(r->GetDesc(&desc))) {
        check(false, c.entry, "the compiled code cannot be reflected (%08lx)", (unsigned long)hr);
        if (r) r->Release();
        code->Release();
        return;
    }
    const bool vertex = c.target[0] == 'v';
    const UINT kind = version_kind(desc.Version);
    check(kind == (vertex ? VERTEX_SHADER_KIND : PIXEL_SHADER_KIND), c.entry, "shader kind %u", kind);
    check(version_major(desc.Version) == 4 && version_minor(desc.Version) == 0, c.entry, "profile %u.%u, expected 4.0",
          version_major(desc.Version), version_minor(desc.Version));
    check_signature(c.entry, "inputs", c.inputs, desc, r, true, vertex ? nullptr : linkage);
    check_signature(c.entry, "outputs", c.outputs, desc, r, false, vertex ? linkage : nullptr);
    for (const binding& b : c.resources) {
        D3D11_SHADER_INPUT_BIND_DESC bd = {};
        if (FAILED(r->GetResourceBindingDescByName(b.name, &bd))) {
            check(false, c.entry, "no resource %s", b.name);
            continue;
        }
        check(bd.Type == b.type && bd.BindPoint == b.bind_point && bd.BindCount == 1, c.entry,
              "%s is of kind %d in slot %u (%u slots), expected kind %d in slot %u", b.name, (int)bd.Type,
              bd.BindPoint, bd.BindCount, (int)b.type, b.bind_point);
    }
    check_constant_buffer(c.entry, r);
    r->Release();
    code->Release();
}

}  // namespace

int main() {
    setvbuf(stdout, nullptr, _IONBF, 0);
    const reflect_fn reflect = load_reflect();
    if (!reflect) {
        printf("FAIL: d3dcompiler_47.dll or its D3DReflect cannot be loaded\n");
        return 1;
    }
    std::vector<UINT> linkage[3];
    for (size_t i = 0; i < sizeof entry_cases / sizeof entry_cases[0]; i++)
        check_entry(reflect, entry_cases[i], &linkage[i]);
    // The pixel shaders read position and texture coordinate from the
    // registers the vertex shader writes them to.
    for (int ps = 1; ps <= 2; ps++)
        check(linkage[ps] == linkage[0], entry_cases[ps].entry,
              "takes its inputs from other registers than vsmain writes");
    printf("%d passed, %d failed\n", passed, failed);
    return failed ? 1 : 0;
}
