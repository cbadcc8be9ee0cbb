// The screenshot's bitmap file: the headers of a 32-bit top-down bitmap
// and the rows of a picture read back with a row pitch.
#include <cstdint>
#include <cstdio>

#include "base/bytes.h"
#include "base/platform.h"
#include "render/render_layout.h"

bool render_bmp_header(u8* out, u32 width, u32 height) {
    const uint64_t bytes = (uint64_t)width * height * 4;
    // The file size is a 32-bit field and the height is stored negated.
    if (width == 0 || height == 0 || width > INT32_MAX || height > INT32_MAX ||
        bytes + RENDER_BMP_HEADER_SIZE > UINT32_MAX)
        return false;
    for (size_t i = 0; i < RENDER_BMP_HEADER_SIZE; i++) out[i] = 0;
    out[0] = 'B';
    out[1] = 'M';
    bytes_put_le32(out + 2, (u32)(bytes + RENDER_BMP_HEADER_SIZE));
    bytes_put_le32(out + 10, (u32)RENDER_BMP_HEADER_SIZE);
    bytes_put_le32(out + 14, 40);
    bytes_put_le32(out + 18, width);
    bytes_put_le32(out + 22, (u32)-(int32_t)height);  // negative: top row first
    bytes_put_le16(out + 26, 1);
    bytes_put_le16(out + 28, 32);
    return true;
}

int render_bmp_write(const char* path, const u8* rows, u32 width, u32 height, size_t pitch) {
    u8 header[RENDER_BMP_HEADER_SIZE];
    if (!path || !rows || !render_bmp_header(header, width, height) || pitch < (size_t)width * 4) return -1;
    FILE* f = platform_file_open(path, "wb");
    if (!f) return -1;
    bool ok = fwrite(header, 1, sizeof header, f) == sizeof header;
    for (u32 y = 0; ok && y < height; y++) ok = fwrite(rows + (size_t)y * pitch, 4, width, f) == width;
    if (fclose(f) != 0) ok = false;
    return ok ? 0 : -2;
}
