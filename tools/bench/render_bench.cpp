// The Direct3D presenter's bench (Windows build, run under wine on an X
// display by run_render_bench.sh): a window with a 1920 x 1080 client (or
// --size WxH), and for each picture filter in the blurred-sides mode and
// the plain 4:3 mode, N fields (default 60, after 5 unmeasured) presented
// through render_present_frame. A frame of doubled pixels that moves every
// field, as the game's are. It prints the time per presented field of each.
//
//   render_bench [--fields N] [--warmup N] [--size WxH]
// Status 0, or 2 when no window or renderer could be had.
#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/core.h"
#include "host/host.h"
#include "render/render.h"

// The display settings the renderer reads and its log; the program's option
// reader and log are not linked into the bench.
i32 aspect_mode;
i32 filter_mode;
void log_msg(i32, const char* format, ...) {
    va_list args;
    va_start(args, format);
    vfprintf(stderr, format, args);
    va_end(args);
    fputc('\n', stderr);
}

namespace {

constexpr int WIDTH = 768, HEIGHT = 240;
u32 frame[WIDTH * HEIGHT];

double now_seconds() {
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER v;
    QueryPerformanceCounter(&v);
    return (double)v.QuadPart / (double)frequency.QuadPart;
}

// Diagonal colour bands of doubled pixels, two pixels further each field.
void paint(int field) {
    for (int y = 0; y < HEIGHT; y++)
        for (int x = 0; x < WIDTH; x += 2) {
            const int band = ((x / 2 + y + field) / 24) % 8;
            const u32 c = (band & 1 ? 0xE02000u : 0x102040u) + (band & 2 ? 0x00C000u : 0) + (band & 4 ? 0x0000A0u : 0);
            frame[y * WIDTH + x] = frame[y * WIDTH + x + 1] = c;
        }
}

void pump() {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
}

}  // namespace

int main(int argc, char** argv) {
    int fields = 60, warmup = 5, cw = 1920, ch = 1080;
    for (int i = 1; i < argc; i++) {
        if (!strcmp(argv[i], "--fields") && i + 1 < argc) fields = atoi(argv[++i]);
        else if (!strcmp(argv[i], "--warmup") && i + 1 < argc) warmup = atoi(argv[++i]);
        else if (!strcmp(argv[i], "--size") && i + 1 < argc) sscanf(argv[++i], "%dx%d", &cw, &ch);
    }
    if (fields < 1) fields = 1;
    if (warmup < 0) warmup = 0;

    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "RenderBench";
    RegisterClassA(&wc);
    SetProcessDPIAware();
    RECT r = {0, 0, cw, ch};
    AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
    HWND w = CreateWindowExA(0, wc.lpszClassName, "render bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                             r.right - r.left, r.bottom - r.top, nullptr, nullptr, wc.hInstance, nullptr);
    if (!w) {
        fprintf(stderr, "render_bench: no window\n");
        return 2;
    }
    pump();
    RECT client;
    GetClientRect(w, &client);
    if (render_init(w) != 0) {
        fprintf(stderr, "render_bench: the renderer did not start\n");
        return 2;
    }
    printf("client %ldx%ld, %d fields per row after %d unmeasured\n", client.right, client.bottom, fields, warmup);
    printf("%-12s %-22s %12s\n", "filter", "aspect mode", "ms/field");
    for (int aspect : {0, 1}) {
        for (int filter = 0; filter < host_build.filter_count; filter++) {
            aspect_mode = aspect;
            filter_mode = filter;
            for (int i = 0; i < warmup; i++) {
                paint(i);
                render_present_frame(frame, WIDTH, HEIGHT);
                pump();
            }
            const double start = now_seconds();
            for (int i = 0; i < fields; i++) {
                paint(warmup + i);
                if (render_present_frame(frame, WIDTH, HEIGHT) != 0) {
                    fprintf(stderr, "render_bench: a presentation failed\n");
                    return 2;
                }
                pump();
            }
            const double ms = (now_seconds() - start) * 1000.0 / fields;
            printf("%-12s %-22s %12.2f\n", filter_name(filter), aspect_mode_name(aspect), ms);
        }
    }
    return 0;
}
