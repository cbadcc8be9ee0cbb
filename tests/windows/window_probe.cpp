// The window tests' helper: a console program that runs under wine beside a
// running grundholt_hd or grundholt, finds its window (class "Vorlenk") and
// reads or drives it from outside, as the user and the desktop would.
//
//   window_probe [--timeout S] find            waits until the window is there
//   window_probe [--timeout S] title TEXT      waits until the title is TEXT
//   window_probe [--timeout S] client W H      waits until the client area is W x H
//   window_probe rect                          prints the window rectangle: left top right bottom
//   window_probe [--timeout S] wait-rect L T R B
//   window_probe [--timeout S] wait-rect screen
//                                              waits until the window rectangle is that
//                                              (screen: 0 0 and the screen's size)
//   window_probe screen                        prints the screen's width and height
//   window_probe max-client                    prints the largest client a new overlapped
//                                              window can have: the maximum tracking size
//                                              less the frame
//   window_probe key VK [repeat|sys]...        posts a key press: the down message (with bit
//                                              30 set for repeat; WM_SYSKEYDOWN for sys),
//                                              then the up message
//   window_probe alt-enter                     makes the window the foreground window and
//                                              sends it Alt+Enter as keyboard input
//   window_probe close                         posts WM_CLOSE
//   window_probe [--timeout S] picture BMP [BAND_LINE]...
//                                              waits until the client area shows the frame
//                                              BMP as the GDI drawing must put it (below)
//
// Every command but screen and max-client first waits for the window. A
// wait that runs out reports what it saw last and ends with status 1; bad
// arguments or no window end with status 2.
//
// The picture check reads the client area back, through the window's DC and
// from the screen's, and requires of both three things:
// - the bars around the largest centred 4:3 rectangle are black;
// - inside it the picture equals the frame drawn by StretchDIBits with
//   COLORONCOLOR at that rectangle into a memory bitmap of the client's size;
// - independently of that scaler, every client pixel whose share of the
//   frame lies within pixels of one colour shows that colour. The frame's
//   lines are cut into bands at the BAND_LINEs; pixels whose lines touch a
//   band's first or last line are left out, and each band must have at
//   least MIN_POINTS_PER_BAND such pixels.
// When the check fails, the last capture is written to
// window_capture.bmp in the current folder.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "tests/host_files.h"

namespace {

constexpr char WINDOW_CLASS[] = "Vorlenk";
constexpr DWORD POLL_MS = 50;
constexpr int MIN_POINTS_PER_BAND = 40;
constexpr uint32_t RGB_MASK = 0xFFFFFF;  // the byte above the colour is not part of it

double timeout_seconds = 30.0;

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

// Polls check() until it answers true or the timeout runs out.
template <typename Check>
bool wait_for(Check check) {
    const double deadline = now_seconds() + timeout_seconds;
    for (;;) {
        if (check()) return true;
        if (now_seconds() > deadline) return false;
        Sleep(POLL_MS);
    }
}

HWND find_window() {
    HWND w = nullptr;
    wait_for([&] {
        w = FindWindowA(WINDOW_CLASS, nullptr);
        return w != nullptr;
    });
    return w;
}

std::string title_of(HWND w) {
    // Another process's window: GetWindowText reads the stored text without
    // sending it a message.
    char text[512] = "";
    GetWindowTextA(w, text, sizeof text);
    return text;
}

SIZE client_size(HWND w) {
    RECT r = {};
    GetClientRect(w, &r);
    return {r.right - r.left, r.bottom - r.top};
}

RECT window_rect(HWND w) {
    RECT r = {};
    GetWindowRect(w, &r);
    return r;
}

bool same_rect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

void print_rect(const char* what, const RECT& r) {
    printf("%s%ld %ld %ld %ld\n", what, r.left, r.top, r.right, r.bottom);
}

// ---- frames and captures ----

struct image {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // top row first
    uint32_t at(int x, int y) const { return pixels[(size_t)y * width + x] & RGB_MASK; }
};

// A 32-bit uncompressed bitmap file, top-down or bottom-up.
bool read_bmp(const char* path, image* out) {
    const std::vector<u8> data = host_file_read(path);
    if (data.size() < 54 || data[0] != 'B' || data[1] != 'M') return false;
    const uint32_t offset = bytes_get_le32(&data[10]);
    const int width = (int)bytes_get_le32(&data[18]);
    const int height = (int)bytes_get_le32(&data[22]);
    const int bits = data[28] | data[29] << 8;
    const int rows = height < 0 ? -height : height;
    if (bits != 32 || width <= 0 || rows == 0 || bytes_get_le32(&data[30]) != BI_RGB) return false;
    if (data.size() < offset + (size_t)width * rows * 4) return false;
    out->width = width;
    out->height = rows;
    out->pixels.resize((size_t)width * rows);
    for (int y = 0; y < rows; y++) {
        const int file_row = height < 0 ? y : rows - 1 - y;
        for (int x = 0; x < width; x++)
            out->pixels[(size_t)y * width + x] = bytes_get_le32(&data[offset + ((size_t)file_row * width + x) * 4]);
    }
    return true;
}

bool write_bmp(const char* path, const image& img) {
    FILE* f = fopen(path, "wb");
    if (!f) return false;
    unsigned char header[54] = {'B', 'M'};
    auto put32 = [&](int at, uint32_t v) {
        for (int i = 0; i < 4; i++) header[at + i] = (unsigned char)(v >> (8 * i));
    };
    put32(2, 54 + (uint32_t)img.pixels.size() * 4);
    put32(10, 54);
    put32(14, 40);
    put32(18, (uint32_t)img.width);
    put32(22, (uint32_t)-img.height);
    header[26] = 1;
    header[28] = 32;
    bool ok = fwrite(header, 1, sizeof header, f) == sizeof header &&
              fwrite(img.pixels.data(), 4, img.pixels.size(), f) == img.pixels.size();
    return fclose(f) == 0 && ok;
}

BITMAPINFO top_down_info(int width, int height) {
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = -height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    return bi;
}

// A memory DC with a zeroed (black) 32-bit DIB section selected; the pixels
// are read after the drawing into it.
struct memory_bitmap {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    uint32_t* bits = nullptr;
    int width, height;
    memory_bitmap(HDC like, int w, int h) : width(w), height(h) {
        BITMAPINFO bi = top_down_info(w, h);
        void* p = nullptr;
        bitmap = CreateDIBSection(like, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
        dc = CreateCompatibleDC(like);
        if (bitmap && dc) {
            bits = static_cast<uint32_t*>(p);
            memset(bits, 0, (size_t)w * h * 4);
            old = SelectObject(dc, bitmap);
        }
    }
    ~memory_bitmap() {
        if (old) SelectObject(dc, old);
        if (dc) DeleteDC(dc);
        if (bitmap) DeleteObject(bitmap);
    }
    image read() const {
        GdiFlush();
        image img;
        img.width = width;
        img.height = height;
        img.pixels.assign(bits, bits + (size_t)width * height);
        return img;
    }
};

// The client area as it is on the display now: read through the window's
// own DC, or from the screen at the client's place (the window must not be
// covered or lie partly off the screen).
enum capture_source { FROM_WINDOW, FROM_SCREEN };
bool capture_client(HWND w, capture_source source, image* out) {
    const SIZE size = client_size(w);
    if (size.cx <= 0 || size.cy <= 0) return false;
    POINT origin = {0, 0};
    if (source == FROM_SCREEN && !ClientToScreen(w, &origin)) return false;
    HWND dc_window = source == FROM_WINDOW ? w : nullptr;
    HDC dc = GetDC(dc_window);
    if (!dc) return false;
    bool ok;
    {
        memory_bitmap m(dc, size.cx, size.cy);
        ok = m.bits && BitBlt(m.dc, 0, 0, size.cx, size.cy, dc, origin.x, origin.y, SRCCOPY);
        if (ok) *out = m.read();
    }
    ReleaseDC(dc_window, dc);
    return ok;
}

// The largest centred 4:3 rectangle in a client of width x height.
struct box {
    int x, y, width, height;
    bool contains(int px, int py) const { return px >= x && px < x + width && py >= y && py < y + height; }
};
box letterbox(int width, int height) {
    box b;
    if (width * 3 / 4 > height) {
        b.height = height;
        b.width = height * 4 / 3;
    } else {
        b.width = width;
        b.height = width * 3 / 4;
    }
    b.x = (width - b.width) / 2;
    b.y = (height - b.height) / 2;
    return b;
}

// The frame as the drawing must show it: StretchDIBits with COLORONCOLOR
// into a black bitmap of the client's size.
image reference_drawing(const image& frame, int width, int height, const box& b) {
    HDC screen = GetDC(nullptr);
    image img;
    {
        memory_bitmap m(screen, width, height);
        if (m.bits) {
            const BITMAPINFO bi = top_down_info(frame.width, frame.height);
            SetStretchBltMode(m.dc, COLORONCOLOR);
            StretchDIBits(m.dc, b.x, b.y, b.width, b.height, 0, 0, frame.width, frame.height, frame.pixels.data(), &bi,
                          DIB_RGB_COLORS, SRCCOPY);
            img = m.read();
        }
    }
    ReleaseDC(nullptr, screen);
    return img;
}

// The frame's pixels that destination pixel i of n covers when source
// pixels are stretched over n: first and last.
void covered(int i, int n, int source, int* first, int* last) {
    *first = (int)((int64_t)i * source / n);
    *last = (int)(((int64_t)(i + 1) * source - 1) / n);
}

struct picture_report {
    bool ok = false;
    std::string text;
};

picture_report check_picture(const image& capture, const image& frame, const std::vector<int>& band_lines) {
    picture_report rep;
    char line[256];
    const box b = letterbox(capture.width, capture.height);
    snprintf(line, sizeof line, "client %dx%d, picture %dx%d at %d,%d\n", capture.width, capture.height, b.width,
             b.height, b.x, b.y);
    rep.text = line;

    long bar_wrong = 0;
    int bar_x = 0, bar_y = 0;
    for (int y = 0; y < capture.height; y++)
        for (int x = 0; x < capture.width; x++)
            if (!b.contains(x, y) && capture.at(x, y) != 0 && bar_wrong++ == 0) bar_x = x, bar_y = y;
    if (bar_wrong) {
        snprintf(line, sizeof line, "bars: %ld pixels not black, the first at %d,%d: %06x\n", bar_wrong, bar_x, bar_y,
                 capture.at(bar_x, bar_y));
        rep.text += line;
    }

    const image ref = reference_drawing(frame, capture.width, capture.height, b);
    long drawn_wrong = 0;
    if (ref.pixels.empty()) {
        rep.text += "the reference drawing could not be made\n";
        drawn_wrong = 1;
    } else {
        for (int y = b.y; y < b.y + b.height; y++)
            for (int x = b.x; x < b.x + b.width; x++)
                if (capture.at(x, y) != ref.at(x, y) && drawn_wrong++ == 0) {
                    snprintf(line, sizeof line,
                             "picture: the first pixel unlike the reference drawing at %d,%d: %06x, drawn %06x\n", x, y,
                             capture.at(x, y), ref.at(x, y));
                    rep.text += line;
                }
        if (drawn_wrong) {
            snprintf(line, sizeof line, "picture: %ld pixels unlike the reference drawing\n", drawn_wrong);
            rep.text += line;
        }
    }

    // The bands: band k holds the frame lines from its start to the next's.
    std::vector<int> starts = band_lines;
    if (starts.empty() || starts[0] != 0) starts.insert(starts.begin(), 0);
    auto band_of = [&](int source_line) {
        int k = 0;
        while (k + 1 < (int)starts.size() && source_line >= starts[k + 1]) k++;
        return k;
    };
    std::vector<long> checked(starts.size(), 0), wrong(starts.size(), 0);
    for (int dy = 0; dy < b.height; dy++) {
        int sy0, sy1;
        covered(dy, b.height, frame.height, &sy0, &sy1);
        if (sy0 < 1 || sy1 + 1 >= frame.height) continue;
        const int band = band_of(sy0 - 1);
        if (band_of(sy1 + 1) != band) continue;  // at a band's edge
        for (int dx = 0; dx < b.width; dx++) {
            int sx0, sx1;
            covered(dx, b.width, frame.width, &sx0, &sx1);
            const uint32_t colour = frame.at(sx0, sy0);
            bool one_colour = true;
            for (int sy = sy0; sy <= sy1 && one_colour; sy++)
                for (int sx = sx0; sx <= sx1; sx++)
                    if (frame.at(sx, sy) != colour) {
                        one_colour = false;
                        break;
                    }
            if (!one_colour) continue;
            checked[band]++;
            const uint32_t got = capture.at(b.x + dx, b.y + dy);
            if (got != colour && wrong[band]++ == 0) {
                snprintf(line, sizeof line, "band %d: client %d,%d shows %06x, frame %d..%d,%d..%d is %06x\n", band,
                         b.x + dx, b.y + dy, got, sx0, sx1, sy0, sy1, colour);
                rep.text += line;
            }
        }
    }
    bool bands_ok = true;
    for (size_t k = 0; k < starts.size(); k++) {
        const int end = k + 1 < starts.size() ? starts[k + 1] : frame.height;
        snprintf(line, sizeof line, "band %zu (lines %d-%d): %ld points of one colour checked, %ld wrong\n", k,
                 starts[k], end - 1, checked[k], wrong[k]);
        rep.text += line;
        if (wrong[k] || checked[k] < MIN_POINTS_PER_BAND) bands_ok = false;
    }
    rep.ok = bar_wrong == 0 && drawn_wrong == 0 && bands_ok;
    return rep;
}

int usage() {
    fprintf(stderr,
            "usage: window_probe [--timeout S] find | title TEXT | client W H | rect | wait-rect L T R B | wait-rect screen |"
            " screen | max-client | key VK [repeat|sys]... | alt-enter | close | picture BMP [BAND_LINE]...\n");
    return 2;
}

void post_key(HWND w, UINT vk, bool repeat, bool sys) {
    const LPARAM scan = (LPARAM)MapVirtualKeyA(vk, MAPVK_VK_TO_VSC) << 16;
    const LPARAM down = 1 | scan | (repeat ? (LPARAM)1 << 30 : 0);
    const LPARAM up = 1 | scan | (LPARAM)1 << 30 | (LPARAM)1 << 31;
    PostMessageA(w, sys ? WM_SYSKEYDOWN : WM_KEYDOWN, vk, down);
    PostMessageA(w, sys ? WM_SYSKEYUP : WM_KEYUP, vk, up);
}

}  // namespace

int main(int argc, char** argv) {
    int a = 1;
    if (a + 1 < argc && !strcmp(argv[a], "--timeout")) {
        timeout_seconds = atof(argv[a + 1]);
        a += 2;
    }
    if (a >= argc) return usage();
    const std::string command = argv[a++];
    const int rest = argc - a;
    char** args = argv + a;

    if (command == "screen" && rest == 0) {
        printf("%d %d\n", GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
        return 0;
    }
    if (command == "max-client" && rest == 0) {
        RECT frame = {0, 0, 0, 0};
        AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
        printf("%ld %ld\n", GetSystemMetrics(SM_CXMAXTRACK) - (frame.right - frame.left),
               GetSystemMetrics(SM_CYMAXTRACK) - (frame.bottom - frame.top));
        return 0;
    }

    HWND w = find_window();
    if (!w) {
        fprintf(stderr, "no window of class %s within %.0f s\n", WINDOW_CLASS, timeout_seconds);
        return 2;
    }

    if (command == "find" && rest == 0) return 0;
    if (command == "title" && rest == 1) {
        std::string seen;
        if (wait_for([&] { return (seen = title_of(w)) == args[0]; })) return 0;
        printf("title \"%s\", expected \"%s\"\n", seen.c_str(), args[0]);
        return 1;
    }
    if (command == "client" && rest == 2) {
        const LONG cw = atol(args[0]), ch = atol(args[1]);
        SIZE seen = {};
        if (wait_for([&] {
                seen = client_size(w);
                return seen.cx == cw && seen.cy == ch;
            }))
            return 0;
        printf("client %ldx%ld, expected %ldx%ld\n", seen.cx, seen.cy, cw, ch);
        return 1;
    }
    if (command == "rect" && rest == 0) {
        print_rect("", window_rect(w));
        return 0;
    }
    if (command == "wait-rect" && (rest == 4 || (rest == 1 && !strcmp(args[0], "screen")))) {
        RECT want;
        if (rest == 4) want = {atol(args[0]), atol(args[1]), atol(args[2]), atol(args[3])};
        else want = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        RECT seen = {};
        if (wait_for([&] { return same_rect(seen = window_rect(w), want); })) return 0;
        print_rect("window rectangle ", seen);
        print_rect("expected ", want);
        return 1;
    }
    if (command == "key" && rest >= 1) {
        const UINT vk = (UINT)strtoul(args[0], nullptr, 0);
        bool repeat = false, sys = false;
        for (int i = 1; i < rest; i++) {
            if (!strcmp(args[i], "repeat")) repeat = true;
            else if (!strcmp(args[i], "sys")) sys = true;
            else return usage();
        }
        post_key(w, vk, repeat, sys);
        return 0;
    }
    if (command == "alt-enter" && rest == 0) {
        // Keyboard input, not posted messages: the program reads Alt's
        // state with GetKeyState, which only input changes.
        SetForegroundWindow(w);
        const WORD keys[4] = {VK_MENU, VK_RETURN, VK_RETURN, VK_MENU};
        INPUT in[4] = {};
        for (int i = 0; i < 4; i++) {
            in[i].type = INPUT_KEYBOARD;
            in[i].ki.wVk = keys[i];
            in[i].ki.wScan = (WORD)MapVirtualKeyA(keys[i], MAPVK_VK_TO_VSC);
            in[i].ki.dwFlags = i >= 2 ? KEYEVENTF_KEYUP : 0;
        }
        if (GetForegroundWindow() != w) {
            printf("the window did not become the foreground window\n");
            return 1;
        }
        if (SendInput(4, in, sizeof(INPUT)) != 4) {
            printf("SendInput failed: %lu\n", GetLastError());
            return 1;
        }
        return 0;
    }
    if (command == "close" && rest == 0) {
        PostMessageA(w, WM_CLOSE, 0, 0);
        return 0;
    }
    if (command == "picture" && rest >= 1) {
        image frame;
        if (!read_bmp(args[0], &frame)) {
            fprintf(stderr, "cannot read the frame %s\n", args[0]);
            return 2;
        }
        std::vector<int> bands;
        for (int i = 1; i < rest; i++) bands.push_back(atoi(args[i]));
        // The window's DC and the screen must both show it.
        image capture;
        picture_report rep;
        const char* from = "window";
        rep.text = "no capture\n";
        if (wait_for([&] {
                for (capture_source source : {FROM_WINDOW, FROM_SCREEN}) {
                    from = source == FROM_WINDOW ? "window" : "screen";
                    if (!capture_client(w, source, &capture)) {
                        rep.text = std::string("no capture from the ") + from + "\n";
                        return false;
                    }
                    rep = check_picture(capture, frame, bands);
                    if (!rep.ok) return false;
                }
                return true;
            })) {
            fputs(rep.text.c_str(), stdout);
            return 0;
        }
        printf("read from the %s's DC:\n%s", from, rep.text.c_str());
        if (!capture.pixels.empty() && write_bmp("window_capture.bmp", capture))
            printf("the capture is in window_capture.bmp\n");
        return 1;
    }
    return usage();
}
