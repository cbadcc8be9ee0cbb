// The run-time shader compiler: D3DCompile of d3dcompiler_47.dll, loaded
// when the renderer first compiles, so that the program starts (with GDI)
// on a system without it.
#include <windows.h>
#include <d3dcompiler.h>

#include <cstdio>

#include "core/core.h"
#include "render/render_d3d11.h"

namespace {

constexpr char COMPILER_DLL[] = "d3dcompiler_47.dll";
constexpr char SOURCE_NAME[] = "present";
constexpr size_t MESSAGE_SIZE = 1024;  // of the compiler's message in the log

pD3DCompile compiler;
bool compiler_tried;

pD3DCompile load_compiler() {
    if (!compiler_tried) {
        compiler_tried = true;
        if (HMODULE dll = LoadLibraryA(COMPILER_DLL))
            compiler = reinterpret_cast<pD3DCompile>(reinterpret_cast<void*>(GetProcAddress(dll, "D3DCompile")));
    }
    return compiler;
}

}  // namespace

ID3DBlob* render_compile_source(const char* source, size_t length, const char* entry, const char* target) {
    pD3DCompile compile = load_compiler();
    if (!compile) {
        log_msg(1, "shader compile failed (%s): %s could not be loaded", entry, COMPILER_DLL);
        return nullptr;
    }
    ID3DBlob* code = nullptr;
    ID3DBlob* errors = nullptr;
    const HRESULT hr = compile(source, length, SOURCE_NAME, nullptr, nullptr, entry, target, 0, 0, &code, &errors);
    if (FAILED(hr) || !code) {
        // The compiler's message, bounded by its blob (it need not end in a
        // NUL), on one log line.
        char text[MESSAGE_SIZE] = "?";
        if (errors && errors->GetBufferSize() > 0) {
            const char* p = static_cast<const char*>(errors->GetBufferPointer());
            size_t n = 0;
            for (size_t i = 0; i < errors->GetBufferSize() && p[i] && n + 1 < sizeof text; i++)
                text[n++] = p[i] == '\r' || p[i] == '\n' ? ' ' : p[i];
            while (n > 0 && text[n - 1] == ' ') n--;
            text[n] = 0;
            if (n == 0) snprintf(text, sizeof text, "?");
        }
        log_msg(1, "shader compile failed (%s): %s", entry, text);
        if (errors) errors->Release();
        if (code) code->Release();
        return nullptr;
    }
    if (errors) errors->Release();  // warnings
    return code;
}

ID3DBlob* render_compile_shader(const char* entry, const char* target) {
    return render_compile_source(render_shader_source, render_shader_source_length, entry, target);
}
