// Field presentation: every shown field is counted, dumped and checked
// against the field limit, shown through Direct3D or GDI, and paced to 60
// fields per second of real time.
#include "host/present.h"

#include <cstdio>
#include <cstdlib>

#include "base/bytes.h"
#include "base/log_once.h"
#include "base/platform.h"
#include "core/core.h"
#include "host/host.h"
#include "host/input.h"
#include "host/window.h"
#include "render/render.h"

// present_field increments this first, so the field being shown is already counted when it is
// dumped, screenshot or checked against the limit.
u64 presented_fields;
double next_field_time = -1.0;

namespace {

constexpr size_t FRAME_DUMP_PATH_SIZE = PLATFORM_PATH_BYTES;
constexpr int BMP_MAX_WIDTH = 4096;  // the row buffer
constexpr double FIELD_SECONDS = 1.0 / 60.0;
constexpr double MAX_LAG_SECONDS = 0.25;  // further behind, the schedule restarts
log_once dump_path_reported;

// The file is named by the field number in at least six digits, e.g. frame_000120.bmp, in the
// saves folder. A path that does not fit skips the dump and is logged only the first time.
void dump_frame(const u32* pixels, int width, int height) {
    char name[64];
    snprintf(name, sizeof name, "frame_%06llu.bmp", (unsigned long long)presented_fields);
    char path[FRAME_DUMP_PATH_SIZE];
    if (saves_path(path, sizeof path, name) != 0) {
        if (log_once_first(&dump_path_reported, 0))
            log_msg(1, "frame dumps skipped: the path of %s does not fit", name);
        return;
    }
    write_frame_bmp(path, pixels, width, height);
}

}  // namespace

double (*pace_clock)() = platform_seconds;
void (*pace_sleep_ms)(unsigned ms) = platform_sleep_ms;

void pace_field() {
    double now = pace_clock();
    // Up to 0.25 s behind, the old schedule is kept, so the next fields do not wait until it has
    // caught up. Further behind, or on the first call, the schedule starts from now.
    if (next_field_time < 0 || now - next_field_time > MAX_LAG_SECONDS) next_field_time = now;
    next_field_time += FIELD_SECONDS;
    now = pace_clock();
    while (now < next_field_time) {
        // At 10.0000 s with the field due at 10.0167 s, this sleeps 15 ms (15.67 truncated), then
        // spins the last stretch; with 2 ms or less left, it only spins.
        if (next_field_time - now > 0.002) pace_sleep_ms((unsigned)((next_field_time - now - 0.001) * 1000));
        now = pace_clock();
    }
}

int write_frame_bmp(const char* path, const u32* pixels, int width, int height) {
    // The width is bounded by the static row buffer of 4096 pixels.
    if (width < 0 || width > BMP_MAX_WIDTH || height < 0) return -1;
    FILE* f = platform_file_open(path, "wb");
    if (!f) return -1;
    const u32 bytes = (u32)width * (u32)height * 4;
    // The 54 bytes are the 14-byte file header and the 40-byte info header. 320x240 gives 307200
    // pixel bytes and a file size of 307254.
    u8 header[54] = {'B', 'M'};
    bytes_put_le32(header + 2, bytes + 54);
    bytes_put_le32(header + 10, 54);
    bytes_put_le32(header + 14, 40);
    bytes_put_le32(header + 18, (u32)width);
    bytes_put_le32(header + 22, (u32)-height);  // negative: top row first
    bytes_put_le16(header + 26, 1);
    bytes_put_le16(header + 28, 32);
    // The pixels as they lie: 0x00RRGGBB is blue, green, red, 0 in memory.
    static u8 row[4 * BMP_MAX_WIDTH];
    bool ok = fwrite(header, 1, sizeof header, f) == sizeof header;
    for (int y = 0; ok && y < height; y++) {
        const u32* src = pixels + (size_t)y * width;
        for (int x = 0; x < width; x++) bytes_put_le32(row + 4 * x, src[x]);
        ok = fwrite(row, 4, (size_t)width, f) == (size_t)width;
    }
    return fclose(f) == 0 && ok ? 0 : -1;
}

// For 1920x1080, h4 is 1440, too tall, so the result is 1440x1080 at x 240, y 0. For 800x800, the
// result is 800x600 at x 0, y 100.
letterbox_rect letterbox_4_3(int client_width, int client_height) {
    letterbox_rect r;
    const int h4 = client_width * 3 / 4;
    if (h4 > client_height) {
        r.height = client_height;
        r.width = client_height * 4 / 3;
    } else {
        r.width = client_width;
        r.height = h4;
    }
    r.x = (client_width - r.width) / 2;
    r.y = (client_height - r.height) / 2;
    return r;
}

void present_field(const u32* pixels, int width, int height) {
    presented_fields++;
    if (gpushot_field != 0 && (u32)presented_fields == (u32)gpushot_field && gpu_active)
        render_request_screenshot(gpushot_path);
    if (dump_every != 0 && presented_fields % (u32)dump_every == 0) dump_frame(pixels, width, height);
    // A negative limit never ends the run, the same as none.
    if (frames_limit > 0 && presented_fields >= (u64)frames_limit) {
        log_msg(1, "reached %d fields, exiting", frames_limit);
        // The limit's field has been counted and dumped but is never shown.
        write_ramdump();
        exit(0);
    }
    if (!headless && main_window) {
        if (gpu_active && render_present_frame(pixels, width, height) != 0) {
            log_msg(1, "GPU present failed; falling back to GDI");
            // After one failure, the rest of the run draws with GDI, starting with this field.
            gpu_active = 0;
            update_window_title();
        }
        if (!gpu_active) gdi_present_frame(pixels, width, height);
    }
    // Turbo and headless runs are never paced.
    if (!turbo && !headless) pace_field();
}
