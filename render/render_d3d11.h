// The Direct3D renderer's own declarations (Windows build): the shader
// program's compile step and the presentation that tests can replace.
#pragma once

#include <d3dcommon.h>
#include <dxgi.h>

#include <cstddef>

#include "render/render_shader.h"

// Compiles the shader program's entry point for the profile (for example
// "psmain", "ps_4_0") with d3dcompiler_47, loaded at the first call: the
// compiled code, which the caller releases, or null after the level-1 line
// "shader compile failed (%s): %s" with the entry and the compiler's
// message ("?" when it gave none).
ID3DBlob* render_compile_shader(const char* entry, const char* target);
// The same for any source text of length bytes (the tests' broken ones).
ID3DBlob* render_compile_source(const char* source, size_t length, const char* entry, const char* target);

// Presents the swap chain's picture: IDXGISwapChain::Present, unless a test
// puts a failing one in its place (a lost device cannot be had on demand).
extern HRESULT (*render_swap_present)(IDXGISwapChain* swap_chain, UINT sync_interval, UINT flags);
