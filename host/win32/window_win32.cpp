// The main window of the Windows build: the class "Vorlenk", its size and
// title, full screen, the window procedure, the message pump and the GDI
// drawing of a frame.
#include <windows.h>

#include "base/platform.h"
#include "core/core.h"
#include "host/host.h"
#include "host/present.h"
#include "host/window.h"
#include "render/render.h"

namespace {

constexpr char WINDOW_CLASS[] = "Vorlenk";
constexpr size_t TITLE_SIZE = 256;
constexpr DWORD FRAME_STYLE = WS_OVERLAPPEDWINDOW;  // caption, system menu, sizing frame, boxes

HWND window() { return static_cast<HWND>(main_window); }

// The windowed placement, taken just before entering full screen.
WINDOWPLACEMENT saved_placement;
static_assert(sizeof(WINDOWPLACEMENT) == 44);

LRESULT CALLBACK window_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    // Key messages never reach the default procedure: F10 opens no system
    // menu and Alt+F4 is F4.
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        window_key_pressed((u32)wparam, (lparam & (1 << 30)) != 0, GetKeyState(VK_MENU) < 0);
        return 0;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        window_key_released((u32)wparam);
        return 0;
    case WM_SYSCHAR:  // so Alt+Enter makes no sound
        return 0;
    case WM_KILLFOCUS:
        window_focus_lost();
        return 0;
    case WM_CLOSE:  // the next input poll ends the program; the window stays until then
        quit_requested = 1;
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_SETCURSOR:
        if (LOWORD(lparam) == HTCLIENT) {
            SetCursor(nullptr);  // no cursor over the picture
            return 1;
        }
        break;
    }
    return DefWindowProcA(w, message, wparam, lparam);
}

}  // namespace

int host_init() {
    platform_clock_init();
    if (headless) return 0;

    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA wc = {};
    wc.lpfnWndProc = window_proc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorA(nullptr, (LPCSTR)IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = WINDOW_CLASS;
    RegisterClassA(&wc);
    SetProcessDPIAware();  // sizes in physical pixels

    settings_read();

    const window_size client = window_client_size(GetSystemMetrics(SM_CYSCREEN));
    RECT r = {0, 0, client.width, client.height};
    AdjustWindowRect(&r, FRAME_STYLE, FALSE);
    HWND w = CreateWindowExA(0, WINDOW_CLASS, "Grundholt", FRAME_STYLE | WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                             r.right - r.left, r.bottom - r.top, nullptr, nullptr, instance, nullptr);
    if (!w) return -1;
    main_window = w;

    if (use_gpu) gpu_active = render_init(main_window) == 0;
    if (fullscreen_setting) toggle_fullscreen();
    update_window_title();
    return 0;
}

void update_window_title() {
    if (!main_window) return;
    char title[TITLE_SIZE];
    window_title_text(title, sizeof title);
    SetWindowTextA(window(), title);
}

void toggle_fullscreen() {
    HWND w = window();
    if (w) {
        LONG style = GetWindowLongA(w, GWL_STYLE);
        if (!is_fullscreen) {
            MONITORINFO mi = {};
            mi.cbSize = sizeof mi;
            static_assert(sizeof(MONITORINFO) == 40);
            saved_placement.length = sizeof saved_placement;
            if (GetWindowPlacement(w, &saved_placement) &&
                GetMonitorInfoA(MonitorFromWindow(w, MONITOR_DEFAULTTOPRIMARY), &mi)) {
                SetWindowLongA(w, GWL_STYLE, style & ~(LONG)FRAME_STYLE);
                // The monitor's whole rectangle, not its work area.
                SetWindowPos(w, HWND_TOP, mi.rcMonitor.left, mi.rcMonitor.top, mi.rcMonitor.right - mi.rcMonitor.left,
                             mi.rcMonitor.bottom - mi.rcMonitor.top, SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
                ShowCursor(FALSE);
            }
        } else {
            SetWindowLongA(w, GWL_STYLE, style | (LONG)FRAME_STYLE);
            SetWindowPlacement(w, &saved_placement);
            SetWindowPos(w, nullptr, 0, 0, 0, 0,
                         SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
            ShowCursor(TRUE);
        }
    }
    is_fullscreen = !is_fullscreen;
    settings_save();
}

void window_pump_messages() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

void gdi_present_frame(const u32* pixels, int width, int height) {
    HWND w = window();
    HDC dc = GetDC(w);
    if (!dc) return;
    RECT client;
    GetClientRect(w, &client);
    const int cw = client.right - client.left, ch = client.bottom - client.top;
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = -height;  // top row first
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    SetStretchBltMode(dc, COLORONCOLOR);  // rows and columns dropped or repeated, not blended
    const letterbox_rect r = letterbox_4_3(cw, ch);
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    if (r.y >= 1) {
        RECT above = {0, 0, cw, r.y}, below = {0, r.y + r.height, cw, ch};
        FillRect(dc, &above, black);
        FillRect(dc, &below, black);
    }
    if (r.x >= 1) {
        RECT left = {0, 0, r.x, ch}, right = {r.x + r.width, 0, cw, ch};
        FillRect(dc, &left, black);
        FillRect(dc, &right, black);
    }
    StretchDIBits(dc, r.x, r.y, r.width, r.height, 0, 0, width, height, pixels, &bi, DIB_RGB_COLORS, SRCCOPY);
    ReleaseDC(w, dc);
}
