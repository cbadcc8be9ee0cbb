// The Direct3D presenter on a real display, under wine and Xvfb: a window
// of its own, synthetic frames presented through render_present_frame in
// each aspect mode and filter, and the screenshots that
// render_request_screenshot asks for read back from their files.
//
//   render_probe [keep]     runs every case of the table; status 0 when all
//                           pass (keep: each case's last screenshot is kept
//                           as render_probe_NN.bmp, NN the case's number)
//   render_probe compile    compiles the shader program's three entry points
//                           (no display needed); status 0 when all compile
//
// Rendering here is software rasterisation: geometry is compared exactly,
// filtered pixels with small tolerances. A renderer that does not start
// (the window drawn with GDI) fails every case.
#include <windows.h>

#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "core/core.h"
#include "host/host.h"
#include "render/render.h"
#include "render/render_d3d11.h"
#include "tests/host_files.h"

// The display settings the renderer reads and the log it writes to; the
// program's option reader and log are not linked here. The log's last line
// is kept for the checks.
i32 aspect_mode;
i32 filter_mode;
static char last_log_line[1024];
void log_msg(i32 level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    vsnprintf(last_log_line, sizeof last_log_line, format, args);
    va_end(args);
    printf("log %d: %s\n", level, last_log_line);
}

namespace {

constexpr int FW = 768, FH = 240;  // the frame
constexpr char SHOT[] = "render_probe_shot.bmp";
constexpr int WARM_FRAMES = 2;  // presented before the one that is read back

HWND probe_window;

void pump() {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
}

bool set_client(int w, int h) {
    RECT r = {0, 0, w, h};
    AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
    SetWindowPos(probe_window, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
    pump();
    RECT c;
    GetClientRect(probe_window, &c);
    return c.right - c.left == w && c.bottom - c.top == h;
}

// ---- pictures ----
struct rgb {
    int r, g, b;
};
u32 pack(rgb c) { return (u32)c.r << 16 | (u32)c.g << 8 | (u32)c.b; }

struct shot {
    int width = 0, height = 0;
    u32 file_size = 0, offset = 0, header_size = 0, planes = 0, bits = 0;
    int32_t stored_height = 0;
    std::vector<u8> bytes;  // the pixel bytes as in the file
    rgb at(int x, int y) const {
        const u8* p = &bytes[((size_t)y * width + x) * 4];
        return {p[2], p[1], p[0]};
    }
    int alpha(int x, int y) const { return bytes[((size_t)y * width + x) * 4 + 3]; }
};

// The screenshot file as it lies: its header fields and pixel bytes.
bool read_shot(const char* path, shot* s, std::string* why) {
    bool read;
    const std::vector<u8> d = host_file_read(path, &read);
    if (!read) {
        *why = "no screenshot file";
        return false;
    }
    if (d.size() < 54 || d[0] != 'B' || d[1] != 'M') {
        *why = "not a bitmap file";
        return false;
    }
    s->file_size = bytes_get_le32(&d[2]);
    s->offset = bytes_get_le32(&d[10]);
    s->header_size = bytes_get_le32(&d[14]);
    s->width = (int)bytes_get_le32(&d[18]);
    s->stored_height = (int32_t)bytes_get_le32(&d[22]);
    s->planes = d[26] | d[27] << 8;
    s->bits = d[28] | d[29] << 8;
    s->height = s->stored_height < 0 ? -s->stored_height : s->stored_height;
    if (s->offset != 54 || s->width <= 0 || d.size() != 54 + (size_t)s->width * s->height * 4) {
        *why = "the file's size does not match its header";
        return false;
    }
    s->bytes.assign(d.begin() + 54, d.end());
    return true;
}

// ---- frames ----
enum frame_kind { FRAME_CORNERS, FRAME_WHITE, FRAME_TEXELS, FRAME_FLAT, FRAME_CHECKER, FRAME_GREY, FRAME_DIAMOND };
const rgb FLAT = {200, 100, 50};
const rgb CHECK_A = {200, 40, 40}, CHECK_B = {40, 40, 200};
const rgb GREY = {128, 128, 128};
const rgb CORNER[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};  // TL, TR, BL, BR
constexpr int CORNER_SIZE = 16;

// A white diamond on black, of doubled pixels: inside when the distance
// below is negative, more than DIAMOND_MARGIN texels from its edge when it
// is beyond that margin either way.
constexpr int DIAMOND_MARGIN = 3;
int diamond_distance(int x, int y) { return abs(x / 2 - FW / 4) + abs(y - FH / 2) - 80; }

rgb texel_colour(int x, int y) {
    const u32 h = (u32)(x * 73856093u) ^ (u32)(y * 19349663u);
    return {(int)(h & 0xFF), (int)(h >> 8 & 0xFF), (int)(h >> 16 & 0xFF)};
}

std::vector<u32> make_frame(frame_kind k) {
    std::vector<u32> f((size_t)FW * FH);
    for (int y = 0; y < FH; y++)
        for (int x = 0; x < FW; x++) {
            rgb c = GREY;
            switch (k) {
            case FRAME_CORNERS: {
                const bool left = x < CORNER_SIZE, right = x >= FW - CORNER_SIZE;
                const bool top = y < CORNER_SIZE, bottom = y >= FH - CORNER_SIZE;
                if (top && left) c = CORNER[0];
                else if (top && right) c = CORNER[1];
                else if (bottom && left) c = CORNER[2];
                else if (bottom && right) c = CORNER[3];
                break;
            }
            case FRAME_WHITE: c = {255, 255, 255}; break;
            case FRAME_TEXELS: c = texel_colour(x, y); break;
            case FRAME_FLAT: c = FLAT; break;
            case FRAME_CHECKER: c = (x + y) % 2 ? CHECK_B : CHECK_A; break;
            case FRAME_GREY: break;
            case FRAME_DIAMOND: c = diamond_distance(x, y) < 0 ? rgb{255, 255, 255} : rgb{0, 0, 0}; break;
            }
            f[(size_t)y * FW + x] = pack(c);
        }
    return f;
}

// ---- the cases ----
enum check_kind {
    CHECK_CORNERS,   // header, size, orientation and byte order
    CHECK_BARS,      // black exactly outside columns a..b-1 and rows c..d-1, the frame's white inside
    CHECK_TEXELS,    // every pixel the texel under it, within a
    CHECK_BLURRED,   // side bars of columns < a and >= b at about half the frame's colour
    CHECK_FLAT,      // every pixel the frame's colour, within a
    CHECK_AVERAGE,   // inside, the average of the checkerboard's colours, within a
    CHECK_CRT_MASK,  // green and blue a/1000 of red in columns 0 mod 3 (and so on), within b/1000
    CHECK_SHAPE,     // pixels whose texel lies well inside or outside the diamond are white or black, within a
    CHECK_RESIZE,    // a second shot after a resize to a x b
    CHECK_MINIMISED, // no shot while minimised; the request waits for the next drawn frame
};

struct probe_case {
    const char* what;
    int cw, ch, aspect, filter;
    frame_kind frame;
    check_kind check;
    int a, b, c, d;
};

const probe_case cases[] = {
    {"corners: header, size, orientation, byte order", 1536, 480, 2, 3, FRAME_CORNERS, CHECK_CORNERS, 0, 0, 0, 0},
    {"4:3 1000x600: bars of 100 left and right", 1000, 600, 1, 3, FRAME_WHITE, CHECK_BARS, 100, 900, 0, 600},
    {"4:3 800x800: bars of 100 above and below", 800, 800, 1, 3, FRAME_WHITE, CHECK_BARS, 0, 800, 100, 700},
    {"4:3 700x500: bars of 17 at fractional edges", 700, 500, 1, 3, FRAME_WHITE, CHECK_BARS, 17, 683, 0, 500},
    {"4:3 + blurred sides 1024x1024: black above and below", 1024, 1024, 0, 3, FRAME_WHITE, CHECK_BARS, 0, 1024, 128,
     896},
    {"4:3 + blurred sides 1441x1080: one black column", 1441, 1080, 0, 3, FRAME_WHITE, CHECK_BARS, 0, 1440, 0, 1080},
    {"stretch 1000x600: no bars", 1000, 600, 2, 3, FRAME_WHITE, CHECK_BARS, 0, 1000, 0, 600},
    {"zoom 1000x600: no bars", 1000, 600, 3, 3, FRAME_WHITE, CHECK_BARS, 0, 1000, 0, 600},
    {"nearest at 2x4: the texels", 1536, 960, 2, 3, FRAME_TEXELS, CHECK_TEXELS, 0, 0, 0, 0},
    {"sharp at 2x4: the texels", 1536, 960, 2, 0, FRAME_TEXELS, CHECK_TEXELS, 1, 0, 0, 0},
    {"sharp at 3x3: the texels", 2304, 720, 2, 0, FRAME_TEXELS, CHECK_TEXELS, 1, 0, 0, 0},
    {"blurred sides 1000x600: half brightness", 1000, 600, 0, 0, FRAME_FLAT, CHECK_BLURRED, 100, 900, 0, 0},
    {"blurred sides 1920x1080: half brightness", 1920, 1080, 0, 0, FRAME_FLAT, CHECK_BLURRED, 240, 1680, 0, 0},
    {"smooth on a flat frame", 1000, 750, 1, 1, FRAME_FLAT, CHECK_FLAT, 1, 0, 0, 0},
    {"Cartoon HD on a flat frame", 1000, 750, 1, 4, FRAME_FLAT, CHECK_FLAT, 1, 0, 0, 0},
    {"Cartoon HD+ on a flat frame", 1000, 750, 1, 5, FRAME_FLAT, CHECK_FLAT, 1, 0, 0, 0},
    {"Cartoon HD+ averages a checkerboard", 1536, 480, 2, 5, FRAME_CHECKER, CHECK_AVERAGE, 2, 0, 0, 0},
    {"smooth keeps a diamond away from its edges", 1536, 480, 2, 1, FRAME_DIAMOND, CHECK_SHAPE, 1, 0, 0, 0},
    {"Cartoon HD keeps a diamond away from its edges", 1536, 480, 2, 4, FRAME_DIAMOND, CHECK_SHAPE, 1, 0, 0, 0},
    {"Cartoon HD+ keeps a diamond away from its edges", 1536, 480, 2, 5, FRAME_DIAMOND, CHECK_SHAPE, 1, 0, 0, 0},
    {"CRT below scale 2.5: no mask", 800, 600, 1, 2, FRAME_GREY, CHECK_FLAT, 1, 0, 0, 0},
    {"CRT at scale 6.5: mask at full strength", 1600, 1560, 2, 2, FRAME_GREY, CHECK_CRT_MASK, 850, 15, 0, 0},
    {"CRT at scale 4.5: mask at half strength", 1600, 1080, 2, 2, FRAME_GREY, CHECK_CRT_MASK, 925, 15, 0, 0},
    {"resize between two shots", 1000, 600, 1, 3, FRAME_WHITE, CHECK_RESIZE, 640, 480, 0, 0},
    {"minimised: the shot waits", 800, 600, 1, 3, FRAME_WHITE, CHECK_MINIMISED, 0, 0, 0, 0},
};

int failures;
void fail(const probe_case& c, const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    printf("FAIL: %s: %s\n", c.what, text);
    failures++;
}

bool close_to(rgb a, rgb b, int tolerance) {
    return abs(a.r - b.r) <= tolerance && abs(a.g - b.g) <= tolerance && abs(a.b - b.b) <= tolerance;
}

// Presents the frame a few times and once more with a screenshot request;
// the shot read back into s.
bool present_and_shoot(const probe_case& c, const std::vector<u32>& frame, shot* s) {
    for (int i = 0; i < WARM_FRAMES; i++) {
        if (render_present_frame(frame.data(), FW, FH) != 0) {
            fail(c, "render_present_frame failed");
            return false;
        }
        pump();
    }
    remove(SHOT);
    if (render_request_screenshot(SHOT) != 0) {
        fail(c, "render_request_screenshot refused");
        return false;
    }
    if (render_present_frame(frame.data(), FW, FH) != 0) {
        fail(c, "render_present_frame failed");
        return false;
    }
    std::string why;
    if (!read_shot(SHOT, s, &why)) {
        fail(c, "%s", why.c_str());
        return false;
    }
    if (s->width != c.cw || s->height != c.ch) {
        fail(c, "screenshot %dx%d, the client is %dx%d", s->width, s->height, c.cw, c.ch);
        return false;
    }
    return true;
}

void check_corners(const probe_case& c, const shot& s) {
    if (s.file_size != 54 + (u32)s.width * s.height * 4 || s.header_size != 40 || s.planes != 1 || s.bits != 32 ||
        s.stored_height != -s.height)
        fail(c, "header: file size %u, info size %u, planes %u, bits %u, height %d", s.file_size, s.header_size,
             s.planes, s.bits, s.stored_height);
    // Each corner block 16 texels square is 32 x 32 pixels at 2 x 2.
    const struct {
        int x, y;
        rgb colour;
        const char* where;
    } points[] = {
        {0, 0, CORNER[0], "top left"},
        {s.width - 1, 0, CORNER[1], "top right"},
        {0, s.height - 1, CORNER[2], "bottom left"},
        {s.width - 1, s.height - 1, CORNER[3], "bottom right"},
        {31, 31, CORNER[0], "inside the top-left block"},
        {s.width / 2, s.height / 2, GREY, "middle"},
    };
    for (const auto& p : points) {
        const rgb got = s.at(p.x, p.y);
        if (!close_to(got, p.colour, 0))
            fail(c, "%s (%d,%d) is %d,%d,%d, expected %d,%d,%d", p.where, p.x, p.y, got.r, got.g, got.b, p.colour.r,
                 p.colour.g, p.colour.b);
    }
    // Bytes blue, green, red, alpha 255.
    const u8* first = &s.bytes[0];
    if (first[0] != 0 || first[1] != 0 || first[2] != 255 || first[3] != 255)
        fail(c, "first pixel bytes %02x %02x %02x %02x, expected 00 00 ff ff", first[0], first[1], first[2], first[3]);
}

void check_bars(const probe_case& c, const shot& s) {
    long wrong = 0;
    for (int y = 0; y < s.height; y++)
        for (int x = 0; x < s.width; x++) {
            const bool inside = x >= c.a && x < c.b && y >= c.c && y < c.d;
            const rgb want = inside ? rgb{255, 255, 255} : rgb{0, 0, 0};
            const rgb got = s.at(x, y);
            if (!close_to(got, want, 0) && wrong++ < 3)
                fail(c, "(%d,%d) is %d,%d,%d, expected %s", x, y, got.r, got.g, got.b, inside ? "white" : "black");
        }
    if (wrong > 3) fail(c, "%ld pixels wrong in all", wrong);
}

void check_texels(const probe_case& c, const shot& s) {
    long wrong = 0;
    const int sx = s.width / FW, sy = s.height / FH;
    for (int y = 0; y < s.height; y++)
        for (int x = 0; x < s.width; x++) {
            const rgb want = texel_colour(x / sx, y / sy), got = s.at(x, y);
            if (!close_to(got, want, c.a) && wrong++ < 3)
                fail(c, "(%d,%d) is %d,%d,%d, texel %d,%d is %d,%d,%d", x, y, got.r, got.g, got.b, x / sx, y / sy,
                     want.r, want.g, want.b);
        }
    if (wrong > 3) fail(c, "%ld pixels wrong in all", wrong);
}

void check_blurred(const probe_case& c, const shot& s) {
    const rgb half = {FLAT.r / 2, FLAT.g / 2, FLAT.b / 2};
    for (int y = 0; y < s.height; y += 7)
        for (int x = 0; x < s.width; x += 5) {
            const bool bar = x < c.a || x >= c.b;
            const rgb want = bar ? half : FLAT, got = s.at(x, y);
            if (!close_to(got, want, bar ? 2 : 0)) {
                fail(c, "(%d,%d) is %d,%d,%d, expected %d,%d,%d", x, y, got.r, got.g, got.b, want.r, want.g, want.b);
                return;
            }
        }
}

void check_flat(const probe_case& c, const shot& s, rgb colour) {
    for (int y = 0; y < s.height; y++)
        for (int x = 0; x < s.width; x++) {
            const rgb got = s.at(x, y);
            if (!close_to(got, colour, c.a)) {
                fail(c, "(%d,%d) is %d,%d,%d, expected %d,%d,%d", x, y, got.r, got.g, got.b, colour.r, colour.g,
                     colour.b);
                return;
            }
        }
}

void check_average(const probe_case& c, const shot& s) {
    const rgb mean = {(CHECK_A.r + CHECK_B.r) / 2, (CHECK_A.g + CHECK_B.g) / 2, (CHECK_A.b + CHECK_B.b) / 2};
    // Away from the frame's edges, where the pattern is cut.
    const int margin_x = 8 * s.width / FW, margin_y = 8 * s.height / FH;
    for (int y = margin_y; y < s.height - margin_y; y++)
        for (int x = margin_x; x < s.width - margin_x; x++) {
            const rgb got = s.at(x, y);
            if (!close_to(got, mean, c.a)) {
                fail(c, "(%d,%d) is %d,%d,%d, expected %d,%d,%d", x, y, got.r, got.g, got.b, mean.r, mean.g, mean.b);
                return;
            }
        }
}

void check_shape(const probe_case& c, const shot& s) {
    long checked = 0;
    for (int y = 0; y < s.height; y++)
        for (int x = 0; x < s.width; x++) {
            const int d = diamond_distance(x * FW / s.width, y * FH / s.height);
            if (abs(d) <= DIAMOND_MARGIN) continue;
            const rgb want = d < 0 ? rgb{255, 255, 255} : rgb{0, 0, 0}, got = s.at(x, y);
            checked++;
            if (!close_to(got, want, c.a)) {
                fail(c, "(%d,%d) is %d,%d,%d, expected %s", x, y, got.r, got.g, got.b, d < 0 ? "white" : "black");
                return;
            }
        }
    if (checked < s.width * s.height / 2) fail(c, "only %ld pixels checked", checked);
}

void check_crt_mask(const probe_case& c, const shot& s) {
    const double want = c.a / 1000.0, tolerance = c.b / 1000.0;
    int checked = 0;
    for (int y = 0; y < s.height; y += 3)
        for (int x = 0; x + 2 < s.width; x += 3 * 37) {
            // Columns x, x+1, x+2 weight red, green and blue in turn.
            const rgb p[3] = {s.at(x, y), s.at(x + 1, y), s.at(x + 2, y)};
            const int dominant[3] = {p[0].r, p[1].g, p[2].b};
            const int others[3][2] = {{p[0].g, p[0].b}, {p[1].r, p[1].b}, {p[2].r, p[2].g}};
            for (int k = 0; k < 3; k++) {
                if (dominant[k] < 80) continue;  // too dark for the ratio to show
                for (int o : others[k]) {
                    const double ratio = (double)o / dominant[k];
                    checked++;
                    if (fabs(ratio - want) > tolerance) {
                        fail(c, "column %d row %d: %d against %d, ratio %.3f, expected %.3f", x + k, y, o, dominant[k],
                             ratio, want);
                        return;
                    }
                }
            }
        }
    if (checked < 100) fail(c, "only %d pixels bright enough to check", checked);
}

void run_case(const probe_case& c) {
    if (!set_client(c.cw, c.ch)) {
        fail(c, "the client cannot be made %dx%d", c.cw, c.ch);
        return;
    }
    aspect_mode = c.aspect;
    filter_mode = c.filter;
    const std::vector<u32> frame = make_frame(c.frame);
    shot s;
    if (c.check == CHECK_MINIMISED) {
        ShowWindow(probe_window, SW_MINIMIZE);
        pump();
        remove(SHOT);
        if (!IsIconic(probe_window)) {
            fail(c, "the window did not minimise");
        } else if (render_request_screenshot(SHOT) != 0 || render_present_frame(frame.data(), FW, FH) != 0) {
            fail(c, "a minimised window's present is not 0");
        } else {
            FILE* f = fopen(SHOT, "rb");
            if (f) {
                fclose(f);
                fail(c, "a screenshot was written while minimised");
            }
        }
        ShowWindow(probe_window, SW_RESTORE);
        pump();
        if (!set_client(c.cw, c.ch)) fail(c, "the client is not back to %dx%d", c.cw, c.ch);
        if (render_present_frame(frame.data(), FW, FH) != 0) {
            fail(c, "render_present_frame failed after the restore");
            return;
        }
        std::string why;
        if (!read_shot(SHOT, &s, &why)) fail(c, "after the restore: %s", why.c_str());
        else if (s.width != c.cw || s.height != c.ch) fail(c, "after the restore: %dx%d", s.width, s.height);
        return;
    }
    if (!present_and_shoot(c, frame, &s)) return;
    switch (c.check) {
    case CHECK_CORNERS: check_corners(c, s); break;
    case CHECK_BARS: check_bars(c, s); break;
    case CHECK_TEXELS: check_texels(c, s); break;
    case CHECK_BLURRED: check_blurred(c, s); break;
    case CHECK_FLAT: check_flat(c, s, c.frame == FRAME_GREY ? GREY : FLAT); break;
    case CHECK_AVERAGE: check_average(c, s); break;
    case CHECK_CRT_MASK: check_crt_mask(c, s); break;
    case CHECK_SHAPE: check_shape(c, s); break;
    case CHECK_RESIZE: {
        const probe_case second = {c.what, c.a, c.b, c.aspect, c.filter, c.frame, c.check, 0, 0, 0, 0};
        if (!set_client(c.a, c.b)) {
            fail(c, "the client cannot be made %dx%d", c.a, c.b);
            return;
        }
        shot t;
        if (!present_and_shoot(second, frame, &t)) return;
        // 640x480 is 4:3: the picture fills it.
        check_flat({c.what, 0, 0, 0, 0, FRAME_WHITE, CHECK_FLAT, 0, 0, 0, 0}, t, {255, 255, 255});
        break;
    }
    case CHECK_MINIMISED: break;
    }
}

int compile_entries() {
    const char* entries[3][2] = {{"vsmain", "vs_4_0"}, {"psmain", "ps_4_0"}, {"psdedither", "ps_4_0"}};
    int bad = 0;
    for (const auto& e : entries) {
        ID3DBlob* code = render_compile_shader(e[0], e[1]);
        printf("%s %s: %s\n", e[0], e[1], code ? "compiled" : "FAILED");
        if (code) code->Release();
        else bad++;
    }
    // A broken source gives none, with the compiler's message logged.
    const char broken[] = "float4 psmain() : SV_Target { return frac(1.0) ? 1 : 0 }";
    last_log_line[0] = 0;
    if (ID3DBlob* code = render_compile_source(broken, sizeof broken - 1, "psmain", "ps_4_0")) {
        code->Release();
        printf("a broken source compiled\n");
        bad++;
    } else if (strncmp(last_log_line, "shader compile failed (psmain): ", 32) != 0 || strlen(last_log_line) <= 32) {
        printf("a broken source was not logged with the compiler's message\n");
        bad++;
    }
    return bad ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && !strcmp(argv[1], "compile")) return compile_entries();
    const bool keep = argc == 2 && !strcmp(argv[1], "keep");
    if (argc != 1 && !keep) {
        fprintf(stderr, "usage: render_probe [compile | keep]\n");
        return 2;
    }
    setvbuf(stdout, nullptr, _IONBF, 0);
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = "RenderProbe";
    RegisterClassA(&wc);
    SetProcessDPIAware();
    RECT r = {0, 0, cases[0].cw, cases[0].ch};
    AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
    probe_window = CreateWindowExA(0, wc.lpszClassName, "render probe", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                   r.right - r.left, r.bottom - r.top, nullptr, nullptr, wc.hInstance, nullptr);
    if (!probe_window) {
        printf("FAIL: no window\n");
        return 1;
    }
    pump();
    if (render_init(probe_window) != 0) {
        printf("FAIL: the renderer did not start: the window would be drawn with GDI\n");
        return 1;
    }
    int number = 0;
    for (const probe_case& c : cases) {
        const int before = failures;
        run_case(c);
        if (failures == before) printf("ok: %s\n", c.what);
        char kept[32];
        snprintf(kept, sizeof kept, "render_probe_%02d.bmp", ++number);
        if (keep) MoveFileExA(SHOT, kept, MOVEFILE_REPLACE_EXISTING);
    }
    remove(SHOT);
    // A presentation that fails (a lost device) answers -1, and the
    // renderer is gone: the caller draws with GDI from then on.
    render_swap_present = [](IDXGISwapChain*, UINT, UINT) -> HRESULT { return DXGI_ERROR_DEVICE_REMOVED; };
    const std::vector<u32> frame = make_frame(FRAME_WHITE);
    const int status = render_present_frame(frame.data(), FW, FH);
    if (status != -1) {
        printf("FAIL: a failed presentation answers %d\n", status);
        failures++;
    } else if (render_request_screenshot(SHOT) != -1 || render_present_frame(frame.data(), FW, FH) != -1) {
        printf("FAIL: the renderer still runs after a failed presentation\n");
        failures++;
    } else {
        printf("ok: a failed presentation answers -1 and ends the renderer\n");
    }
    printf("%d failures\n", failures);
    return failures ? 1 : 0;
}
