// Directory records as the walk reads them, and images that are broken on
// purpose: each gets its answer or a log line, never a crash or endless walk.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "core/core.h"
#include "disc/disc.h"
#include "tests/disc/disc_fixture.h"
#include "tests/log_capture.h"

namespace {

std::string name_bytes(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; i++) s += (char)('a' + i % 26);
    return s;
}

// A record with its name length n and its fields at their places, whatever
// its length byte says; the bytes run on to u + 10 at least.
std::vector<uint8_t> make_record(uint32_t n, uint32_t length, uint16_t attributes, uint8_t fnum,
                                 uint32_t lsn, uint32_t size) {
    uint32_t u = 33 + n + ((33 + n) & 1);
    std::vector<uint8_t> r(std::max(length, u + 10), 0);
    r[0] = (uint8_t)length;
    bytes_put_be32(&r[6], lsn);
    bytes_put_be32(&r[14], size);
    r[32] = (uint8_t)n;
    std::string name = name_bytes(n);
    memcpy(&r[33], name.data(), n);
    r[u + 4] = (uint8_t)(attributes >> 8);
    r[u + 5] = (uint8_t)attributes;
    r[u + 8] = fnum;
    return r;
}

struct record_case {
    const char* what;
    uint32_t offset;  // where the record starts in the root's first sector
    uint32_t n;
    uint32_t length;
    uint32_t expected_name_length;
    bool attributes_read;
    bool fnum_read;
};

class DirectoryRecord : public ::testing::TestWithParam<record_case> {
protected:
    scratch_folder folder;
    log_capture log;
    void TearDown() override { disc_close_image(); }
};

TEST_P(DirectoryRecord, FieldsAreReadWithinTheRecordLength) {
    const record_case& c = GetParam();
    mkdisc_image image;
    std::vector<uint8_t> bytes = mkdisc_build(image);
    uint8_t* raw = user_data(bytes, image.entries[MKDISC_ROOT].lsn) - 24;
    memset(raw + 24 + 88, 0, MKDISC_SECTOR_SIZE - 24 - 88);
    // (Records that end before 2,048 are followed by zeros, so the walk
    // stops after them.) Empty subdirectories fill the sector from the parent's record (which
    // ends at 88) up to the record under test.
    uint32_t at = 88;
    while (at < c.offset) {
        uint32_t gap = c.offset - at;
        uint32_t length = gap > 254 ? std::min(254u, gap - 44) : gap;
        std::vector<uint8_t> filler = make_record(1, length, 0x8000, 0, 0, 0);
        filler[33] = 'x';
        memcpy(raw + 24 + at, filler.data(), length);
        at += length;
    }
    std::vector<uint8_t> r = make_record(c.n, c.length, 0x0123, 0x42, 1000, 77);
    memcpy(raw + 24 + c.offset, r.data(), std::min<size_t>(r.size(), MKDISC_SECTOR_SIZE - 24 - c.offset));
    std::string path = folder.at("disc.bin");
    write_bytes(path, bytes);

    ASSERT_EQ(disc_open_image(path.c_str()), 0);
    ASSERT_EQ(disc_file_count(), 1) << c.what;
    const disc_file* f = disc_file_by_index(0);
    EXPECT_EQ(std::string(f->name), name_bytes(c.expected_name_length)) << c.what;
    EXPECT_EQ(f->lsn, 1000u) << c.what;
    EXPECT_EQ(f->size, 77u) << c.what;
    EXPECT_EQ(f->attributes, c.attributes_read ? 0x0123 : 0) << c.what;
    EXPECT_EQ(f->fnum, c.fnum_read ? 0x42 : 0) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Rules, DirectoryRecord,
    ::testing::Values(
        // n even: u = 34 + n; attributes need u + 6 bytes, the file number u + 9.
        record_case{"n=4 L=40: neither", 88, 4, 40, 4, false, false},
        record_case{"n=4 L=44: attributes only", 88, 4, 44, 4, true, false},
        record_case{"n=4 L=46: attributes only", 2048 - 46, 4, 46, 4, true, false},
        record_case{"n=4 L=47: both", 88, 4, 47, 4, true, true},
        record_case{"n=4 L=48: both", 88, 4, 48, 4, true, true},
        // n odd: u = 33 + n.
        record_case{"n=3 L=41: neither", 2048 - 41, 3, 41, 3, false, false},
        record_case{"n=3 L=42: attributes only", 88, 3, 42, 3, true, false},
        record_case{"n=3 L=45: both", 88, 3, 45, 3, true, true},
        // A record that runs past the 2,048 bytes of user data takes the rest
        // from the raw sector's following bytes.
        record_case{"fields after the user data", 2020, 4, 48, 4, true, true},
        record_case{"name after the user data", 2040, 20, 64, 20, true, true},
        // The name is read with its own length whatever the record says.
        record_case{"255-byte name in a short record", 2000, 255, 254, 31, false, false},
        record_case{"name longer than the record", 2048 - 34, 40, 34, 31, false, false}));

class DiscBadImage : public ::testing::Test {
protected:
    scratch_folder folder;
    log_capture log;
    std::string path = folder.at("disc.bin");
    void TearDown() override { disc_close_image(); }
    std::vector<std::string> names() {
        std::vector<std::string> out;
        for (int i = 0; i < disc_file_count(); i++) out.push_back(disc_file_by_index(i)->name);
        return out;
    }
    bool logged(const std::string& part) {
        for (const std::string& l : log.lines())
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
};

TEST_F(DiscBadImage, LabelOrPathTablePointingOutsideTheImage) {
    mkdisc_image image = game_image();
    std::vector<uint8_t> bytes = mkdisc_build(image);
    bytes_put_be32(user_data(bytes, 16) + 148, 0xFFFFFF);
    write_bytes(path, bytes);
    EXPECT_EQ(disc_open_image(path.c_str()), 0);
    EXPECT_EQ(disc_file_count(), 0);
    EXPECT_TRUE(logged("path table at lsn 16777215 lies beyond the end of the image"));

    bytes = mkdisc_build(image);
    bytes_put_be32(user_data(bytes, image.path_table_lsn) + 2, 0xFFFFFFF0);
    write_bytes(path, bytes);
    EXPECT_EQ(disc_open_image(path.c_str()), 0);
    EXPECT_EQ(disc_file_count(), 0);
    EXPECT_TRUE(logged("root directory at lsn 4294967280 lies beyond the end of the image"));
}

TEST_F(DiscBadImage, DirectoriesReferringToThemselvesOrAnAncestorAreWalkedOnce) {
    mkdisc_image image;
    mkdisc_add_file(image, MKDISC_ROOT, "a", {1});
    int loop = mkdisc_add_dir(image, MKDISC_ROOT, "loop");
    mkdisc_add_file(image, loop, "b", {2});
    for (int target : {loop, MKDISC_ROOT}) {
        mkdisc_entry link;
        link.name = target == loop ? "again" : "up";
        link.parent = loop;
        link.attributes = MKDISC_ATTR_DIRECTORY | MKDISC_ATTR_EXEC;
        link.points_to = target;
        image.entries.push_back(link);
    }
    write_image(image, path);
    EXPECT_EQ(disc_open_image(path.c_str()), 0);
    EXPECT_EQ(names(), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(logged("directory 'again' at lsn"));
    EXPECT_TRUE(logged("directory 'up' at lsn"));
}

TEST_F(DiscBadImage, NestingDeeperThan32IsNotWalked) {
    mkdisc_image image;
    int dir = MKDISC_ROOT;
    for (int depth = 1; depth <= 40; depth++) {
        dir = mkdisc_add_dir(image, dir, numbered("d", depth));
        mkdisc_add_file(image, dir, numbered("f", depth), {});
    }
    write_image(image, path);
    EXPECT_EQ(disc_open_image(path.c_str()), 0);
    ASSERT_EQ(disc_file_count(), 32);
    EXPECT_STREQ(disc_file_by_index(31)->name, "f32");
    EXPECT_TRUE(logged("directory 'd33' at lsn"));
}

TEST_F(DiscBadImage, SizesNear4GiB) {
    mkdisc_image image;
    int huge = mkdisc_add_dir(image, MKDISC_ROOT, "huge");
    image.entries[(size_t)huge].size_field = 0xFFFFF800;
    // The walk reads on into the files' sectors; zeros there end it.
    mkdisc_add_file(image, huge, "inside", std::vector<uint8_t>(100, 0));
    int big = mkdisc_add_file(image, MKDISC_ROOT, "big", std::vector<uint8_t>(10, 0));
    image.entries[(size_t)big].size_field = 0xFFFFFFFF;
    write_image(image, path);

    EXPECT_EQ(disc_open_image(path.c_str()), 0);
    EXPECT_EQ(names(), (std::vector<std::string>{"inside", "big"}));
    EXPECT_TRUE(logged("directory 'huge' at lsn"));
    u8* data = (u8*)1;
    u32 size = 1;
    EXPECT_EQ(disc_load_file(disc_find_file("big"), &data, &size), -1);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_TRUE(logged("'big' claims 4294967295 bytes"));
    ASSERT_EQ(disc_load_file(disc_find_file("inside"), &data, &size), 0);
    EXPECT_EQ(size, 100u);
    free(data);
}

TEST_F(DiscBadImage, TruncatedImageReadsMissingSectorsAsZeros) {
    mkdisc_image image;
    mkdisc_add_file(image, MKDISC_ROOT, "tail", std::vector<uint8_t>(5000, 0x77));
    std::vector<uint8_t> bytes = mkdisc_build(image);
    bytes.resize(bytes.size() - 100);
    write_bytes(path, bytes);
    ASSERT_EQ(disc_open_image(path.c_str()), 0);
    u8* data = nullptr;
    u32 size = 0;
    ASSERT_EQ(disc_load_file(disc_find_file("tail"), &data, &size), 0);
    EXPECT_EQ(size, 5000u);
    EXPECT_EQ(data[4095], 0x77);
    EXPECT_EQ(std::vector<u8>(data + 4096, data + 6144), std::vector<u8>(2048, 0));
    free(data);
}

TEST_F(DiscBadImage, DirectoryInMissingSectorsIsEmpty) {
    mkdisc_image image = game_image();
    mkdisc_add_record(image, MKDISC_ROOT, "gone", 0x7FFFFFFF, 4096, MKDISC_ATTR_DIRECTORY);
    mkdisc_add_file(image, MKDISC_ROOT, "after", {});
    write_image(image, path);
    EXPECT_EQ(disc_open_image(path.c_str()), 0);
    EXPECT_EQ(names(), (std::vector<std::string>{"cdi_loader", "after"}));
    EXPECT_TRUE(logged("directory 'gone' at lsn 2147483647 (4096 bytes) runs past the end of the image"));
}

TEST_F(DiscBadImage, AFloodOfBrokenRecordsFillsNeitherTableNorLog) {
    // A "directory" over three sectors of 0x02 bytes: 3,072 records of two
    // bytes, each a file named "\2\2" without attributes.
    mkdisc_image image;
    int filler = mkdisc_add_file(image, MKDISC_ROOT, "filler", std::vector<uint8_t>(3 * 2048, 0x02));
    mkdisc_entry flood;
    flood.name = "flood";
    flood.parent = MKDISC_ROOT;
    flood.attributes = MKDISC_ATTR_DIRECTORY;
    flood.points_to = filler;
    image.entries.push_back(flood);
    write_image(image, path);

    EXPECT_EQ(disc_open_image(path.c_str()), 0);
    EXPECT_EQ(disc_file_count(), 1024);
    // 1 + 3,072 files: 1,024 entered, 2,049 refused, of which the first
    // 1,024 are logged and the rest counted in one line.
    EXPECT_EQ(log.count("disc: too many files, "), 1024u);
    EXPECT_TRUE(log.has("disc: 1025 more complaints about the file system not logged"));
    EXPECT_EQ(log.lines().size(), 1024u + 1024u + 1u);
}

}  // namespace
