// The Direct3D 11 presenter of the Windows build: the device and swap chain
// on the main window, the frame's textures, the draw passes of the picture
// filters and the blurred sides, and the screenshot read back from the back
// buffer. Every field's frame is uploaded once, its mip chain generated,
// and drawn with one or two passes (three for the de-dithered cartoon).
#include <windows.h>
#include <d3d11.h>
#include <dxgi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/path_bytes.h"
#include "base/settings.h"
#include "core/core.h"
#include "render/render.h"
#include "render/render_d3d11.h"
#include "render/render_layout.h"

namespace {

constexpr size_t SCREENSHOT_PATH_SIZE = PLATFORM_PATH_BYTES;
constexpr int CARTOON_FILTER = 4;       // filters 4 and 5 draw through the cartoon scaler
constexpr int DEDITHER_FILTER = 5;      // filter 5 de-dithers first
constexpr float BLUR_BRIGHTNESS = 0.5f;  // of the blurred sides
constexpr UINT WINDOW_ASSOCIATION = DXGI_MWA_NO_WINDOW_CHANGES | DXGI_MWA_NO_ALT_ENTER;

// The shader program's constant buffer C (b0), as both stages read it.
struct render_constants {
    float rect[4];  // the quad: left x, top y, right x, bottom y (NDC, y upwards)
    float src[4];   // texture width and height (texels), quad width and height on the target (pixels)
    float prm[4];   // filter number, blur mip level, brightness, blur switch
    float uvx[4];   // u and v at the top-left vertex, u and v spans across the quad
};
static_assert(sizeof(render_constants) == 64);

struct render_texture {
    ID3D11Texture2D* texture;
    ID3D11ShaderResourceView* view;
    ID3D11RenderTargetView* target;  // or none
    i32 width, height;
    i32 mip_levels;  // the levels the created texture has
};

HWND render_window;
ID3D11Device* render_device;
ID3D11DeviceContext* render_context;
IDXGISwapChain* render_swap_chain;
ID3D11RenderTargetView* backbuffer_view;
u32 backbuffer_w, backbuffer_h;
ID3D11VertexShader* shader_vs;
ID3D11PixelShader* shader_main;
ID3D11PixelShader* shader_dedither;
ID3D11Buffer* constant_buffer;
ID3D11SamplerState* sampler_linear;  // s0: trilinear
ID3D11SamplerState* sampler_point;   // s1: point
render_texture tex_source;    // the frame with its mip chain
render_texture tex_cartoon;   // the frame or its half-width copy, for filters 4 and 5
render_texture tex_dedither;  // the de-dithered tex_cartoon, for filter 5
u32 cartoon_half_buffer[RENDER_FRAME_WIDTH * RENDER_FRAME_HEIGHT / 2];
char screenshot_path[SCREENSHOT_PATH_SIZE];

template <typename T>
void release(T*& p) {
    if (p) p->Release();
    p = nullptr;
}

void texture_release(render_texture* t) {
    release(t->target);
    release(t->view);
    release(t->texture);
    *t = {};
}

// Everything goes: after a failed start or presentation the window is
// GDI's for good, and a request for a screenshot answers that there is no
// renderer.
void render_release_all() {
    if (render_context) render_context->ClearState();
    texture_release(&tex_dedither);
    texture_release(&tex_cartoon);
    texture_release(&tex_source);
    release(sampler_point);
    release(sampler_linear);
    release(constant_buffer);
    release(shader_dedither);
    release(shader_main);
    release(shader_vs);
    release(backbuffer_view);
    release(render_swap_chain);
    release(render_context);
    release(render_device);
    screenshot_path[0] = 0;
}

void client_size(u32* w, u32* h) {
    RECT r = {};
    GetClientRect(render_window, &r);
    const LONG cw = r.right - r.left, ch = r.bottom - r.top;
    *w = cw > 1 ? (u32)cw : 1;
    *h = ch > 1 ? (u32)ch : 1;
}

int render_create_backbuffer_view() {
    ID3D11Texture2D* buffer = nullptr;
    if (FAILED(render_swap_chain->GetBuffer(0, __uuidof(ID3D11Texture2D), reinterpret_cast<void**>(&buffer))))
        return -1;
    const HRESULT hr = render_device->CreateRenderTargetView(buffer, nullptr, &backbuffer_view);
    buffer->Release();
    return SUCCEEDED(hr) ? 0 : -1;
}

// Tells DXGI to leave the window's messages and Alt+Enter alone: the window
// procedure does full screen itself. A failure is passed over.
void render_disown_window() {
    IDXGIDevice* dxgi_device = nullptr;
    IDXGIAdapter* adapter = nullptr;
    IDXGIFactory* factory = nullptr;
    if (SUCCEEDED(render_device->QueryInterface(__uuidof(IDXGIDevice), reinterpret_cast<void**>(&dxgi_device))) &&
        SUCCEEDED(dxgi_device->GetAdapter(&adapter)) &&
        SUCCEEDED(adapter->GetParent(__uuidof(IDXGIFactory), reinterpret_cast<void**>(&factory))))
        factory->MakeWindowAssociation(render_window, WINDOW_ASSOCIATION);
    release(factory);
    release(adapter);
    release(dxgi_device);
}

int render_create_shaders() {
    ID3DBlob* vs = render_compile_shader("vsmain", "vs_4_0");
    ID3DBlob* ps = render_compile_shader("psmain", "ps_4_0");
    ID3DBlob* pd = render_compile_shader("psdedither", "ps_4_0");
    bool ok = vs && ps && pd;
    ok = ok && SUCCEEDED(render_device->CreateVertexShader(vs->GetBufferPointer(), vs->GetBufferSize(), nullptr, &shader_vs));
    ok = ok && SUCCEEDED(render_device->CreatePixelShader(ps->GetBufferPointer(), ps->GetBufferSize(), nullptr, &shader_main));
    ok = ok && SUCCEEDED(render_device->CreatePixelShader(pd->GetBufferPointer(), pd->GetBufferSize(), nullptr, &shader_dedither));
    release(vs);
    release(ps);
    release(pd);
    return ok ? 0 : -1;
}

int render_create_states() {
    D3D11_BUFFER_DESC bd = {};
    bd.ByteWidth = sizeof(render_constants);
    bd.Usage = D3D11_USAGE_DEFAULT;
    bd.BindFlags = D3D11_BIND_CONSTANT_BUFFER;
    if (FAILED(render_device->CreateBuffer(&bd, nullptr, &constant_buffer))) return -1;

    D3D11_SAMPLER_DESC sd = {};
    sd.AddressU = sd.AddressV = sd.AddressW = D3D11_TEXTURE_ADDRESS_CLAMP;
    sd.MipLODBias = 0;
    sd.MaxAnisotropy = 1;
    sd.ComparisonFunc = D3D11_COMPARISON_NEVER;
    sd.MinLOD = 0;
    sd.MaxLOD = D3D11_FLOAT32_MAX;
    sd.Filter = D3D11_FILTER_MIN_MAG_MIP_LINEAR;
    if (FAILED(render_device->CreateSamplerState(&sd, &sampler_linear))) return -1;
    sd.Filter = D3D11_FILTER_MIN_MAG_MIP_POINT;
    if (FAILED(render_device->CreateSamplerState(&sd, &sampler_point))) return -1;
    return 0;
}

int render_texture_ensure(render_texture* t, int width, int height, bool with_mips, bool render_target) {
    if (t->texture && t->width == width && t->height == height) return 0;
    texture_release(t);
    D3D11_TEXTURE2D_DESC d = {};
    d.Width = (UINT)width;
    d.Height = (UINT)height;
    d.MipLevels = with_mips ? 0 : 1;  // 0: the full chain
    d.ArraySize = 1;
    d.Format = DXGI_FORMAT_B8G8R8A8_UNORM;
    d.SampleDesc.Count = 1;
    d.Usage = D3D11_USAGE_DEFAULT;
    // Mip generation renders into the texture.
    d.BindFlags = D3D11_BIND_SHADER_RESOURCE | (with_mips || render_target ? D3D11_BIND_RENDER_TARGET : 0);
    d.MiscFlags = with_mips ? D3D11_RESOURCE_MISC_GENERATE_MIPS : 0;
    bool ok = SUCCEEDED(render_device->CreateTexture2D(&d, nullptr, &t->texture)) &&
              SUCCEEDED(render_device->CreateShaderResourceView(t->texture, nullptr, &t->view)) &&
              (!render_target || SUCCEEDED(render_device->CreateRenderTargetView(t->texture, nullptr, &t->target)));
    if (!ok) {
        texture_release(t);  // without a size: the next call tries again
        return -1;
    }
    D3D11_TEXTURE2D_DESC made;
    t->texture->GetDesc(&made);
    t->width = width;
    t->height = height;
    t->mip_levels = (i32)made.MipLevels;
    return 0;
}

void render_set_viewport(float w, float h) {
    D3D11_VIEWPORT vp = {};
    vp.Width = w;
    vp.Height = h;
    vp.MaxDepth = 1.0f;
    render_context->RSSetViewports(1, &vp);
}

void render_unbind_texture() {
    ID3D11ShaderResourceView* none = nullptr;
    render_context->PSSetShaderResources(0, 1, &none);
}

// One quad drawn from the texture; the caller has set the shaders, the
// target and the viewport.
void render_draw_pass(const render_texture* t, int filter, float x0, float y0, float x1, float y1, const render_uv& uv,
                      float blur, float blur_mip, float brightness, float out_w, float out_h) {
    const render_constants c = {
        {x0, y0, x1, y1},
        {(float)t->width, (float)t->height, out_w, out_h},
        {(float)filter, blur_mip, brightness, blur},
        {uv.u, uv.v, uv.u_span, uv.v_span},
    };
    render_context->UpdateSubresource(constant_buffer, 0, nullptr, &c, 0, 0);
    render_context->PSSetShaderResources(0, 1, &t->view);
    // The vertex shader makes the quad from the vertex number.
    render_context->Draw(4, 0);
}

void render_write_screenshot() {
    ID3D11Texture2D* back = nullptr;
    // Not readable now: the request waits for the next frame.
    if (FAILED(render_swap_chain->GetBuffer(0, __uuidof(ID3D11Texture2D), reinterpret_cast<void**>(&back)))) return;
    D3D11_TEXTURE2D_DESC d;
    back->GetDesc(&d);
    d.Usage = D3D11_USAGE_STAGING;
    d.BindFlags = 0;
    d.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    d.MiscFlags = 0;
    ID3D11Texture2D* staging = nullptr;
    if (SUCCEEDED(render_device->CreateTexture2D(&d, nullptr, &staging))) {
        render_context->CopyResource(staging, back);
        D3D11_MAPPED_SUBRESOURCE m = {};
        if (SUCCEEDED(render_context->Map(staging, 0, D3D11_MAP_READ, 0, &m))) {
            const int written = render_bmp_write(screenshot_path, static_cast<const u8*>(m.pData), d.Width, d.Height,
                                                 m.RowPitch);
            // A file that cannot be created is dropped without a word.
            if (written == 0) log_msg(1, "screenshot %ux%u written to %s", d.Width, d.Height, screenshot_path);
            else if (written == -2) log_msg(1, "screenshot %s could not be written whole", screenshot_path);
            render_context->Unmap(staging, 0);
        }
        staging->Release();
    }
    back->Release();
    screenshot_path[0] = 0;
}

int render_present(const u32* pixels, int width, int height) {
    if (!render_device) return -1;
    if (!pixels || width < 1 || height < 1) return -1;
    u32 cw, ch;
    client_size(&cw, &ch);
    if (IsIconic(render_window)) return 0;  // nothing drawn; a screenshot waits

    if (cw != backbuffer_w || ch != backbuffer_h) {
        release(backbuffer_view);
        render_context->OMSetRenderTargets(0, nullptr, nullptr);
        if (FAILED(render_swap_chain->ResizeBuffers(0, cw, ch, DXGI_FORMAT_UNKNOWN, 0))) return -1;
        backbuffer_w = cw;
        backbuffer_h = ch;
        if (render_create_backbuffer_view() != 0) return -1;
    }

    if (render_texture_ensure(&tex_source, width, height, true, false) != 0) return -1;
    render_context->UpdateSubresource(tex_source.texture, 0, nullptr, pixels, (UINT)width * 4, 0);
    render_context->GenerateMips(tex_source.view);

    render_context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
    render_context->IASetInputLayout(nullptr);
    render_context->VSSetShader(shader_vs, nullptr, 0);
    render_context->VSSetConstantBuffers(0, 1, &constant_buffer);
    render_context->PSSetConstantBuffers(0, 1, &constant_buffer);
    ID3D11SamplerState* samplers[2] = {sampler_linear, sampler_point};
    render_context->PSSetSamplers(0, 2, samplers);

    const int f = render_filter_of(filter_mode);
    const render_texture* picture = &tex_source;
    const render_uv whole = {0.0f, 0.0f, 1.0f, 1.0f};
    if (f >= CARTOON_FILTER) {
        // A frame of doubled pixels goes to the scaler at half width, so it
        // sees the real picture pixels (and has half the work).
        const u32* cartoon = pixels;
        int cartoon_w = width;
        if ((size_t)width * (size_t)height / 2 <= sizeof cartoon_half_buffer / sizeof cartoon_half_buffer[0] &&
            render_frame_is_doubled(pixels, width, height)) {
            render_frame_halve(pixels, width, height, cartoon_half_buffer);
            cartoon = cartoon_half_buffer;
            cartoon_w = width / 2;
        }
        if (render_texture_ensure(&tex_cartoon, cartoon_w, height, false, false) != 0) return -1;
        render_context->UpdateSubresource(tex_cartoon.texture, 0, nullptr, cartoon, (UINT)cartoon_w * 4, 0);
        picture = &tex_cartoon;
        if (f == DEDITHER_FILTER) {
            if (render_texture_ensure(&tex_dedither, cartoon_w, height, false, true) != 0) return -1;
            render_unbind_texture();
            render_context->OMSetRenderTargets(1, &tex_dedither.target, nullptr);
            render_set_viewport((float)cartoon_w, (float)height);
            render_context->PSSetShader(shader_dedither, nullptr, 0);
            render_draw_pass(&tex_cartoon, 0, -1.0f, 1.0f, 1.0f, -1.0f, whole, 0.0f, 0.0f, 1.0f, (float)cartoon_w,
                             (float)height);
            render_unbind_texture();
            picture = &tex_dedither;
        }
    }

    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    render_context->ClearRenderTargetView(backbuffer_view, black);
    render_context->OMSetRenderTargets(1, &backbuffer_view, nullptr);
    render_set_viewport((float)cw, (float)ch);
    render_context->PSSetShader(shader_main, nullptr, 0);

    const render_layout l = render_layout_for(aspect_mode, (int)cw, (int)ch);
    if (l.blurred_sides) {
        // The bars show the picture zoomed to cover the window, blurred
        // from a small mip level at half brightness.
        render_draw_pass(&tex_source, 0, -1.0f, 1.0f, 1.0f, -1.0f, l.background, 1.0f,
                         (float)render_blur_mip(tex_source.mip_levels), BLUR_BRIGHTNESS, (float)cw, (float)ch);
    }
    render_draw_pass(picture, f, l.x0, l.y0, l.x1, l.y1, whole, 0.0f, 0.0f, 1.0f, (float)l.qw, (float)l.qh);

    // The back buffer is read before it is presented: afterwards its
    // contents are undefined.
    if (screenshot_path[0]) render_write_screenshot();
    // No wait for the vertical blank: the field pacing sets the rate. A
    // failure (a lost or removed device) is a failed presentation.
    if (FAILED(render_swap_present(render_swap_chain, 0, 0))) return -1;
    return 0;
}

HRESULT swap_chain_present(IDXGISwapChain* swap_chain, UINT sync_interval, UINT flags) {
    return swap_chain->Present(sync_interval, flags);
}

}  // namespace

HRESULT (*render_swap_present)(IDXGISwapChain*, UINT, UINT) = swap_chain_present;

int render_init(void* window) {
    if (render_device) return 0;
    render_window = static_cast<HWND>(window);
    client_size(&backbuffer_w, &backbuffer_h);

    DXGI_SWAP_CHAIN_DESC sd = {};
    sd.BufferDesc.Width = backbuffer_w;
    sd.BufferDesc.Height = backbuffer_h;
    sd.BufferDesc.Format = DXGI_FORMAT_B8G8R8A8_UNORM;
    sd.SampleDesc.Count = 1;
    sd.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
    sd.BufferCount = 2;
    sd.OutputWindow = render_window;
    sd.Windowed = TRUE;
    sd.SwapEffect = DXGI_SWAP_EFFECT_FLIP_DISCARD;
    const D3D_FEATURE_LEVEL levels[] = {D3D_FEATURE_LEVEL_11_0, D3D_FEATURE_LEVEL_10_1, D3D_FEATURE_LEVEL_10_0};
    const UINT level_count = sizeof levels / sizeof levels[0];
    HRESULT hr = D3D11CreateDeviceAndSwapChain(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, levels, level_count,
                                               D3D11_SDK_VERSION, &sd, &render_swap_chain, &render_device, nullptr,
                                               &render_context);
    if (FAILED(hr)) {
        // Older systems: one buffer, the discard model.
        sd.BufferCount = 1;
        sd.SwapEffect = DXGI_SWAP_EFFECT_DISCARD;
        hr = D3D11CreateDeviceAndSwapChain(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, levels, level_count,
                                           D3D11_SDK_VERSION, &sd, &render_swap_chain, &render_device, nullptr,
                                           &render_context);
    }
    if (FAILED(hr)) {
        log_msg(1, "Direct3D 11 unavailable (%08lx); using GDI", (unsigned long)hr);
        render_release_all();
        return -1;
    }
    render_disown_window();
    if (render_create_backbuffer_view() != 0 || render_create_shaders() != 0 || render_create_states() != 0) {
        render_release_all();
        return -1;
    }
    // The device goes before the process does: wine's drivers underneath
    // can crash when the process ends with a swap chain still alive.
    static bool release_at_exit;
    if (!release_at_exit) atexit(render_release_all);
    release_at_exit = true;
    log_msg(1, "renderer: Direct3D 11, %ux%u", backbuffer_w, backbuffer_h);
    return 0;
}

int render_present_frame(const u32* pixels, int width, int height) {
    if (render_present(pixels, width, height) == 0) return 0;
    render_release_all();
    return -1;
}

int render_request_screenshot(const char* path) {
    if (!render_device || !path) return -1;
    snprintf(screenshot_path, sizeof screenshot_path, "%s", path);
    return 0;
}
