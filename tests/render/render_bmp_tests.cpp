// The screenshot file: the bitmap headers, rows read back with a row pitch
// wider than the picture, and the sizes and paths it refuses.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "render/render_layout.h"
#include "tests/host_files.h"

namespace {

// testing::TempDir ends with a path separator, so the file name is appended directly.
std::string temp_path(const char* name) { return testing::TempDir() + name; }

TEST(RenderBmp, HeaderOfATopDownBitmap) {
    u8 h[RENDER_BMP_HEADER_SIZE];
    ASSERT_TRUE(render_bmp_header(h, 768, 480));
    EXPECT_EQ(h[0], 'B');
    EXPECT_EQ(h[1], 'M');
    // The file size field is 768 × 480 pixels × 4 bytes = 1,474,560, plus 54 header bytes (14 of
    // file header, 40 of info header), giving 1,474,614.
    EXPECT_EQ(bytes_get_le32(h + 2), 768u * 480 * 4 + 54);
    EXPECT_EQ(bytes_get_le32(h + 6), 0u);
    EXPECT_EQ(bytes_get_le32(h + 10), 54u);
    EXPECT_EQ(bytes_get_le32(h + 14), 40u);
    EXPECT_EQ(bytes_get_le32(h + 18), 768u);
    EXPECT_EQ((int32_t)bytes_get_le32(h + 22), -480);  // top row first
    EXPECT_EQ(bytes_get_le16(h + 26), 1u);
    EXPECT_EQ(bytes_get_le16(h + 28), 32u);
    for (size_t i = 30; i < RENDER_BMP_HEADER_SIZE; i++) EXPECT_EQ(h[i], 0) << "byte " << i;
}

TEST(RenderBmp, RowsWithoutTheirPitchGap) {
    // Three rows of two pixels, 16 bytes apart: the gap bytes are 0xEE.
    const u32 w = 2, h = 3, pitch = 16;
    // Filling the whole buffer with 0xEE first marks the gap bytes 8 to 15 of each row, so any of
    // them copied into the file shows up as a wrong byte.
    std::vector<u8> rows(pitch * h, 0xEE);
    for (u32 y = 0; y < h; y++)
        for (u32 i = 0; i < w * 4; i++) rows[y * pitch + i] = (u8)(y * 16 + i);
    const std::string path = temp_path("render_bmp_rows.bmp");
    ASSERT_EQ(render_bmp_write(path.c_str(), rows.data(), w, h, pitch), 0);
    const std::vector<u8> file = host_file_read(path);
    // The file keeps only w × 4 = 8 bytes per row: 54 + 2 × 3 × 4 = 78 bytes, with the pitch gap
    // dropped.
    ASSERT_EQ(file.size(), 54u + w * h * 4);
    EXPECT_EQ(bytes_get_le32(&file[2]), (u32)file.size());
    for (u32 y = 0; y < h; y++)
        for (u32 i = 0; i < w * 4; i++) EXPECT_EQ(file[54 + y * w * 4 + i], (u8)(y * 16 + i)) << y << "," << i;
    remove(path.c_str());
}

TEST(RenderBmp, RefusesSizesThatDoNotFitAndWritesNothing) {
    std::vector<u8> rows(64, 0);
    // Each size is refused. 17 × 4 = 68 bytes is longer than the pitch of 64. 40000 × 30000 × 4 =
    // 4.8e9 exceeds a 32-bit file size. A height of 0x80000000 cannot be stored negated in the
    // signed height field.
    const struct {
        const char* what;
        u32 w, h;
        size_t pitch;
    } cases[] = {
        {"no width", 0, 1, 64},
        {"no height", 1, 0, 64},
        {"pitch shorter than a row", 17, 1, 64},
        {"file size past 32 bits", 40000, 30000, 160000},
        {"height past the signed field", 1, 0x80000000u, 4},
    };
    const std::string path = temp_path("render_bmp_refused.bmp");
    for (const auto& c : cases) {
        // Removing the file before each case means the emptiness check below sees only what this
        // call left.
        remove(path.c_str());
        EXPECT_EQ(render_bmp_write(path.c_str(), rows.data(), c.w, c.h, c.pitch), -1) << c.what;
        EXPECT_TRUE(host_file_read(path).empty()) << c.what;
    }
    u8 h[RENDER_BMP_HEADER_SIZE];
    EXPECT_FALSE(render_bmp_header(h, 40000, 30000));
}

TEST(RenderBmp, AFileThatCannotBeCreatedIsMinusOne) {
    const u8 rows[4] = {1, 2, 3, 4};
    const std::string path = temp_path("no_such_folder_for_render/shot.bmp");
    EXPECT_EQ(render_bmp_write(path.c_str(), rows, 1, 1, 4), -1);
}

}  // namespace
