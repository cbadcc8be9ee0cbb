// Checks a run of the FMV test disc against ffmpeg's decoding of the same
// program stream:
//   fmv_disc_check <ref.yuv> <width> <height> <ref.pcm> <sound.wav> <frame.bmp>...
// ref.yuv holds the pictures as planar 4:2:0, ref.pcm the sound as 16-bit
// stereo at 44,100 Hz. Each dumped frame (768 x 240) must show, in the
// picture window at plane column 200 and line 40 (two plane pixels per
// picture pixel), one of the reference pictures after the drivers' RGB
// conversion and the display's expansion of the video range, within a
// tolerance; the pictures shown must follow the stream's order, at least
// three of them, and the FMV background must be black outside the window.
// The capture must hold the reference sound at some delay. Prints the
// figures; exit status 1 on a failed check.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "tests/host_files.h"

namespace {

constexpr int FRAME_W = 768, FRAME_H = 240, WIN_X = 200, WIN_LINE = 40;
constexpr double MIN_PICTURE_PSNR = 30.0, MIN_SOUND_SNR = 30.0;

int clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }
int expand(int v) { return clamp((clamp(v, 0, 255) - 16) * 255 / 219, 0, 255); }

// The drivers' conversion of one sample triple, then the display's
// expansion: 0x00RRGGBB as the frame shows it.
unsigned shown_rgb(int y, int cb, int cr) {
    const int r = clamp(y + (((cr - 128) * 351) >> 8), 16, 235);
    const int g = clamp(y - ((cb * 86 + cr * 179 - 33920) >> 8), 16, 235);
    const int b = clamp(y + (((cb - 128) * 444) >> 8), 16, 235);
    return (unsigned)expand(r) << 16 | (unsigned)expand(g) << 8 | (unsigned)expand(b);
}

struct frame {
    std::string name;
    std::vector<unsigned> px;  // 0x00RRGGBB, top row first
};

bool read_bmp(const char* path, frame& out) {
    const std::vector<unsigned char> b = host_file_read(path);
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return false;
    const unsigned offset = bytes_get_le32(&b[10]);
    const int w = (int)bytes_get_le32(&b[18]), h = (int)bytes_get_le32(&b[22]);
    const int bpp = b[28] | b[29] << 8;
    if (w != FRAME_W || (h != FRAME_H && h != -FRAME_H) || bpp != 32 ||
        offset + (size_t)FRAME_W * FRAME_H * 4 > b.size())
        return false;
    out.name = path;
    out.px.resize((size_t)FRAME_W * FRAME_H);
    for (int y = 0; y < FRAME_H; y++) {
        const int row = h < 0 ? y : FRAME_H - 1 - y;
        for (int x = 0; x < FRAME_W; x++)
            out.px[(size_t)y * FRAME_W + x] = bytes_get_le32(&b[offset + ((size_t)row * FRAME_W + x) * 4]) & 0xFFFFFF;
    }
    return true;
}

double psnr_of(double squared_error, double samples) {
    const double mse = squared_error / samples;
    return mse <= 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 7) {
        fprintf(stderr, "usage: fmv_disc_check <ref.yuv> <width> <height> <ref.pcm> <sound.wav> <frame.bmp>...\n");
        return 2;
    }
    const int w = atoi(argv[2]), h = atoi(argv[3]);
    const std::vector<unsigned char> yuv = host_file_read(argv[1]);
    const size_t picture_bytes = (size_t)w * h * 3 / 2;
    if (w <= 0 || h <= 0 || WIN_X + 2 * w > FRAME_W || WIN_LINE + h > FRAME_H || yuv.size() < picture_bytes) {
        fprintf(stderr, "fmv_disc_check: no reference pictures of %dx%d in %s\n", w, h, argv[1]);
        return 1;
    }
    const size_t pictures = yuv.size() / picture_bytes;
    std::vector<std::vector<unsigned>> ref(pictures, std::vector<unsigned>((size_t)w * h));
    for (size_t k = 0; k < pictures; k++) {
        const unsigned char* Y = &yuv[k * picture_bytes];
        const unsigned char* U = Y + (size_t)w * h;
        const unsigned char* V = U + (size_t)(w / 2) * (h / 2);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                ref[k][(size_t)y * w + x] =
                    shown_rgb(Y[y * w + x], U[(y / 2) * (w / 2) + x / 2], V[(y / 2) * (w / 2) + x / 2]);
    }

    int failures = 0, matched = 0;
    long last_picture = -1;
    double lowest = 99.0;
    for (int i = 6; i < argc; i++) {
        frame f;
        if (!read_bmp(argv[i], f)) {
            fprintf(stderr, "fmv_disc_check: %s is no 768 x 240 frame dump\n", argv[i]);
            return 1;
        }
        // The FMV background outside the window: 0x101010, expanded to black.
        const unsigned corners[] = {f.px[0], f.px[FRAME_W - 1], f.px[(size_t)(FRAME_H - 1) * FRAME_W],
                                    f.px[(size_t)WIN_LINE * FRAME_W + WIN_X - 1]};
        for (unsigned c : corners)
            if (c != 0) {
                fprintf(stderr, "%s: background %06x outside the window, expected 000000\n", argv[i], c);
                failures++;
                break;
            }
        double best = -1;
        long best_k = -1;
        for (size_t k = 0; k < pictures; k++) {
            double err = 0;
            for (int y = 0; y < h; y++) {
                const unsigned* row = &f.px[(size_t)(WIN_LINE + y) * FRAME_W + WIN_X];
                for (int x = 0; x < 2 * w; x++) {
                    const unsigned a = row[x], b = ref[k][(size_t)y * w + x / 2];
                    for (int s = 0; s < 24; s += 8) {
                        const double d = (double)((a >> s) & 0xFF) - (double)((b >> s) & 0xFF);
                        err += d * d;
                    }
                }
            }
            const double p = psnr_of(err, 3.0 * 2 * w * h);
            if (p > best) {
                best = p;
                best_k = (long)k;
            }
        }
        if (best >= MIN_PICTURE_PSNR) {
            printf("%s: picture %ld of %zu, PSNR %.2f dB\n", argv[i], best_k, pictures, best);
            if (best_k < last_picture) {
                fprintf(stderr, "%s: picture %ld shown after picture %ld\n", argv[i], best_k, last_picture);
                failures++;
            }
            if (best_k != last_picture) matched++;
            last_picture = best_k;
            if (best < lowest) lowest = best;
        } else {
            printf("%s: no picture (best %ld at %.2f dB)\n", argv[i], best_k, best);
        }
    }
    if (matched < 3) {
        fprintf(stderr, "fmv_disc_check: %d distinct pictures shown, expected at least 3\n", matched);
        failures++;
    }
    printf("pictures: %d distinct shown, lowest PSNR %.2f dB\n", matched, lowest);

    // The sound: the capture's data chunk against the reference at the
    // delay where they agree best.
    const std::vector<unsigned char> wav = host_file_read(argv[5]), pcm = host_file_read(argv[4]);
    size_t data = 12, data_size = 0;
    while (data + 8 <= wav.size()) {
        const unsigned n = bytes_get_le32(&wav[data + 4]);
        if (!memcmp(&wav[data], "data", 4)) {
            data_size = n;
            data += 8;
            break;
        }
        data += 8 + n + (n & 1);
    }
    if (!data_size || data + data_size > wav.size() || pcm.size() < 4) {
        fprintf(stderr, "fmv_disc_check: no sound in %s or %s\n", argv[5], argv[4]);
        return 1;
    }
    auto sample = [](const unsigned char* p, size_t i) { return (double)(short)(p[2 * i] | p[2 * i + 1] << 8); };
    const unsigned char* cap = &wav[data];
    const size_t cap_n = data_size / 2, ref_n = pcm.size() / 2;
    auto onset = [&](const unsigned char* p, size_t n) {
        size_t i = 0;
        while (i < n && std::fabs(sample(p, i)) < 200) i++;
        return (long)i;
    };
    const long ref_on = onset(pcm.data(), ref_n), cap_on = onset(cap, cap_n);
    if ((size_t)cap_on >= cap_n || (size_t)ref_on >= ref_n) {
        fprintf(stderr, "fmv_disc_check: the capture is silent\n");
        return 1;
    }
    long best_lag = 0;
    double best_dot = -1e300;
    const long window = 16384;
    const long guess = (cap_on - ref_on) & ~1L;  // whole stereo frames
    for (long lag = guess - 4000; lag <= guess + 4000; lag += 2) {
        if (lag < 0) continue;
        double dot = 0;
        for (long i = ref_on; i < ref_on + window && (size_t)i < ref_n && (size_t)(i + lag) < cap_n; i++)
            dot += sample(pcm.data(), (size_t)i) * sample(cap, (size_t)(i + lag));
        if (dot > best_dot) {
            best_dot = dot;
            best_lag = lag;
        }
    }
    double signal = 0, noise = 0;
    size_t overlap = 0;
    for (size_t i = 0; i < ref_n && i + (size_t)best_lag < cap_n; i++, overlap++) {
        const double r = sample(pcm.data(), i), c = sample(cap, i + (size_t)best_lag);
        signal += r * r;
        noise += (c - r) * (c - r);
    }
    const double snr = noise <= 0 ? 99.0 : 10.0 * std::log10(signal / noise);
    printf("sound: delay %ld frames, %zu of %zu reference frames captured, SNR %.2f dB\n", best_lag / 2, overlap / 2,
           ref_n / 2, snr);
    if (snr < MIN_SOUND_SNR || overlap < ref_n * 9 / 10) {
        fprintf(stderr, "fmv_disc_check: the capture does not hold the stream's sound\n");
        failures++;
    }
    return failures ? 1 : 0;
}
