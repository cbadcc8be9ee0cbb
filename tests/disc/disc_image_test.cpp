// The file system walk into the table, sector and file reads, look-ups.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "core/core.h"
#include "disc/disc.h"
#include "tests/disc/disc_fixture.h"
#include "tests/log_capture.h"

namespace {

// Each test gets its own scratch folder and log capture; members initialise in declaration order,
// so folder exists before path is built from it.
class DiscImage : public ::testing::Test {
protected:
    scratch_folder folder;
    log_capture log;
    std::string path = folder.at("disc.bin");
    // Closes the image after every test so the disc module's file table does not carry over into
    // the next test.
    void TearDown() override { disc_close_image(); }

    // Returns the built bytes so tests can compare raw sectors with what the reader returns.
    std::vector<uint8_t> open(mkdisc_image& image) {
        std::vector<uint8_t> bytes = write_image(image, path);
        EXPECT_EQ(disc_open_image(path.c_str()), 0);
        return bytes;
    }
    std::vector<std::string> table_names() {
        std::vector<std::string> names;
        for (int i = 0; i < disc_file_count(); i++) names.push_back(disc_file_by_index(i)->name);
        return names;
    }
};

// The i >> 11 term shifts the pattern every 2,048 bytes, so data read from the wrong sector is
// unlikely to match. For example, seed 1 and i 2048 give 1 + 14336 + 1 = 14338, stored as 2.
std::vector<uint8_t> pattern_bytes(size_t n, uint8_t seed) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; i++) v[i] = (uint8_t)(seed + i * 7 + (i >> 11));
    return v;
}

// order holds the builder's entry indices in the order the walk should list them: 'deep' comes
// before after_sub because the walk descends into SUB where its record appears.
TEST_F(DiscImage, WalksDepthFirstWithTheRecordsFields) {
    mkdisc_image image;
    std::vector<int> order;
    order.push_back(mkdisc_add_file(image, MKDISC_ROOT, "cdi_loader", pattern_bytes(3000, 1), MKDISC_ATTR_EXEC));
    int cmds = mkdisc_add_dir(image, MKDISC_ROOT, "CMDS");
    order.push_back(mkdisc_add_file(image, cmds, "cdi_grundholt", pattern_bytes(10, 2), 0x0555, 7));
    int sub = mkdisc_add_dir(image, cmds, "SUB");
    order.push_back(mkdisc_add_file(image, sub, "deep", pattern_bytes(0, 3), 0x0101, 255));
    order.push_back(mkdisc_add_file(image, cmds, "after_sub", pattern_bytes(2048, 4), 0x0001, 1));
    order.push_back(mkdisc_add_file(image, MKDISC_ROOT, "last", pattern_bytes(5, 5)));
    open(image);

    EXPECT_EQ(table_names(), (std::vector<std::string>{"cdi_loader", "cdi_grundholt", "deep", "after_sub", "last"}));
    ASSERT_EQ(disc_file_count(), 5);
    for (int i = 0; i < disc_file_count(); i++) {
        const disc_file* f = disc_file_by_index(i);
        const mkdisc_entry& e = image.entries[(size_t)order[(size_t)i]];
        EXPECT_EQ(f->lsn, e.lsn) << f->name;
        EXPECT_EQ(f->size, e.size) << f->name;
        EXPECT_EQ(f->fnum, e.fnum) << f->name;
        EXPECT_EQ(f->attributes, e.attributes) << f->name;
        char line[200];
        // The walk logs one line per file with the name padded to 14 columns and the numbers
        // right-aligned; this format must match the disc module's byte for byte.
        snprintf(line, sizeof line, "disc: %-14s lsn %6u size %9u fnum %u", f->name, e.lsn, e.size, e.fnum);
        EXPECT_TRUE(log.has(line)) << line;
    }
    EXPECT_EQ(log.count("disc: "), 5u);
}

TEST_F(DiscImage, RefusesWhatIsNoCdiDisc) {
    EXPECT_EQ(disc_open_image(folder.at("missing.bin").c_str()), -1);
    EXPECT_TRUE(log.lines().empty());

    // Shorter than 17 sectors: the label reads as zeros.
    mkdisc_image image = game_image();
    std::vector<uint8_t> bytes = mkdisc_build(image);
    // Keeps 16 whole sectors plus 1,000 bytes, so sector 16 (whose user data starts 24 bytes in)
    // is incomplete.
    bytes.resize(16 * MKDISC_SECTOR_SIZE + 1000);
    write_bytes(path, bytes);
    EXPECT_EQ(disc_open_image(path.c_str()), -1);

    // A standard id that differs only in letter case is refused as well; both refusals log the
    // same line, while the missing file logged nothing.
    image.standard_id = "CD-i ";
    write_image(image, path);
    EXPECT_EQ(disc_open_image(path.c_str()), -1);
    EXPECT_EQ(log.count("not a CD-i disc"), 2u);
    EXPECT_EQ(disc_file_count(), 0);
}

TEST_F(DiscImage, RootOfSizeZeroGivesAnEmptyTable) {
    mkdisc_image image = game_image();
    std::vector<uint8_t> bytes = mkdisc_build(image);
    // Offset 14 of the root sector's first record holds the big-endian directory size, the same
    // place make_record writes a size; zeroing it leaves the walk nothing to read.
    bytes_put_be32(user_data(bytes, image.entries[MKDISC_ROOT].lsn) + 14, 0);
    write_bytes(path, bytes);
    EXPECT_EQ(disc_open_image(path.c_str()), 0);
    EXPECT_EQ(disc_file_count(), 0);
    EXPECT_EQ(log.count("disc: "), 0u);
}

TEST_F(DiscImage, NamesAreCutTo31BytesAndFoundIgnoringCase) {
    mkdisc_image image = game_image();
    // Forty characters, so the stored name loses its last nine and only the 31-byte cut can be
    // found.
    std::string forty = "abcdefghijklmnopqrstuvwxyz0123456789ABCD";
    mkdisc_add_file(image, MKDISC_ROOT, forty, {1});
    mkdisc_add_dir(image, MKDISC_ROOT, "other");
    mkdisc_add_file(image, mkdisc_find(image, "other"), "CDI_LOADER", {2});
    open(image);

    ASSERT_EQ(disc_file_count(), 3);
    EXPECT_STREQ(disc_file_by_index(1)->name, forty.substr(0, 31).c_str());
    EXPECT_EQ(disc_find_file(forty.c_str()), nullptr);
    EXPECT_EQ(disc_find_file(forty.substr(0, 31).c_str()), disc_file_by_index(1));
    // Of two equal names the first in table order wins.
    EXPECT_EQ(disc_find_file("CDI_LOADER"), disc_file_by_index(0));
    // Case is ignored but the length must match exactly: a prefix or a trailing blank finds
    // nothing.
    EXPECT_EQ(disc_find_file("Cdi_Loader"), disc_file_by_index(0));
    EXPECT_EQ(disc_find_file("cdi_loade"), nullptr);
    EXPECT_EQ(disc_find_file("cdi_loader "), nullptr);
    EXPECT_EQ(disc_find_file(nullptr), nullptr);
}

TEST_F(DiscImage, LoadsWholeSectorsOfUserData) {
    mkdisc_image image;
    std::vector<uint8_t> big = pattern_bytes(5000, 9);
    mkdisc_add_file(image, MKDISC_ROOT, "one", {0xAB});
    mkdisc_add_file(image, MKDISC_ROOT, "empty", {});
    mkdisc_add_file(image, MKDISC_ROOT, "big", big);
    open(image);

    struct load_case {
        const char* name;
        uint32_t size;
        // block is the whole-sector length the loader fills: 5,000 bytes round up to 3 × 2048 =
        // 6,144, and bytes past the file's size must be zero.
        size_t block;
    } cases[] = {{"one", 1, 2048}, {"empty", 0, 0}, {"big", 5000, 3 * 2048}};
    for (const load_case& c : cases) {
        u8* data = nullptr;
        // A non-zero sentinel, so the test sees size being written, including 0 for the empty
        // file.
        u32 size = 12345;
        ASSERT_EQ(disc_load_file(disc_find_file(c.name), &data, &size), 0) << c.name;
        // Even the zero-length file comes back with a non-null buffer, which is released with
        // free() below.
        ASSERT_NE(data, nullptr) << c.name;
        EXPECT_EQ(size, c.size) << c.name;
        if (c.block) {
            std::vector<uint8_t> expected(c.block, 0);
            if (!strcmp(c.name, "one")) expected[0] = 0xAB;
            else memcpy(expected.data(), big.data(), big.size());
            EXPECT_EQ(memcmp(data, expected.data(), c.block), 0) << c.name;
        }
        free(data);
    }
}

TEST_F(DiscImage, ReadsRawSectorsAndZerosPastTheEnd) {
    mkdisc_image image = game_image();
    std::vector<uint8_t> bytes = open(image);
    u8 sector[DISC_SECTOR_SIZE];
    disc_read_sector(16, sector);
    EXPECT_EQ(memcmp(sector, bytes.data() + 16 * DISC_SECTOR_SIZE, DISC_SECTOR_SIZE), 0);
    // sector_count is the first lsn past the image; 0xFFFFFFFF checks that the offset does not
    // wrap into real data.
    for (u32 lsn : {image.sector_count, image.sector_count + 1, 0xFFFFFFFFu}) {
        // Pre-filling with 0x55 shows that the zeros are written by disc_read_sector rather than
        // left over.
        memset(sector, 0x55, sizeof sector);
        disc_read_sector(lsn, sector);
        EXPECT_EQ(std::vector<u8>(sector, sector + DISC_SECTOR_SIZE), std::vector<u8>(DISC_SECTOR_SIZE, 0)) << lsn;
    }
}

TEST_F(DiscImage, IndicesAreCheckedBothWays) {
    mkdisc_image image = game_image();
    mkdisc_add_file(image, MKDISC_ROOT, "second", {1});
    open(image);
    ASSERT_EQ(disc_file_count(), 2);
    for (int k = 0; k < 2; k++) EXPECT_EQ(disc_file_index(disc_file_by_index(k)), k);
    EXPECT_EQ(disc_file_index(nullptr), -1);
    // A disc_file outside the table must not be taken for an entry even though its type matches.
    disc_file outside{};
    EXPECT_EQ(disc_file_index(&outside), -1);
    // disc_files[2] lies inside the array but past disc_file_count, so a pointer range check alone
    // would not be enough.
    EXPECT_EQ(disc_file_index(&disc_files[2]), -1);  // beyond the count
    // -1 tests the lower bound; 2, DISC_MAX_FILES and 1 << 30 test the upper bound against the
    // count and the array.
    for (int bad : {-1, 2, DISC_MAX_FILES, 1 << 30}) EXPECT_EQ(disc_file_by_index(bad), nullptr) << bad;
}

TEST_F(DiscImage, KeepsTheFirst1024FilesAndWalksOn) {
    mkdisc_image image;
    // 1,024 files fill the table exactly; f1024 and the file inside sub are both refused, which
    // shows the walk still visits sub.
    for (int i = 0; i < 1024; i++) mkdisc_add_file(image, MKDISC_ROOT, numbered("f", i), {});
    mkdisc_add_file(image, MKDISC_ROOT, "f1024", {});
    int sub = mkdisc_add_dir(image, MKDISC_ROOT, "sub");
    mkdisc_add_file(image, sub, "in_sub", {});
    open(image);
    EXPECT_EQ(disc_file_count(), 1024);
    EXPECT_STREQ(disc_file_by_index(1023)->name, "f1023");
    EXPECT_TRUE(log.has("disc: too many files, 'f1024' ignored"));
    EXPECT_TRUE(log.has("disc: too many files, 'in_sub' ignored"));
    EXPECT_EQ(log.count("disc: too many"), 2u);
    // One 'disc:' line per entered file plus the two refusals.
    EXPECT_EQ(log.lines().size(), 1024u + 2u);
}

TEST_F(DiscImage, FileNumbersOfRealTimeSectorsAreTheFilesOwn) {
    mkdisc_image image;
    std::vector<mkdisc_sector> sectors(3);
    for (size_t k = 0; k < sectors.size(); k++) {
        sectors[k].channel = (uint8_t)k;
        sectors[k].submode = MKDISC_SM_REALTIME | MKDISC_SM_FORM2 | MKDISC_SM_AUDIO;
        sectors[k].data.assign(MKDISC_FORM2_SIZE, (uint8_t)(0x10 + k));
    }
    // The file number 9 comes from the file's record; the size counts 2,048 bytes per sector even
    // though each sector holds Form 2 data.
    mkdisc_add_sectors(image, MKDISC_ROOT, "stream.rtf", sectors, MKDISC_ATTR_FILE, 9);
    open(image);
    const disc_file* f = disc_find_file("stream.rtf");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->fnum, 9);
    EXPECT_EQ(f->size, 3u * 2048);
    u8 raw[DISC_SECTOR_SIZE];
    disc_read_sector(f->lsn + 2, raw);
    // Subheader bytes are file number, channel (the third sector was given channel 2), submode and
    // coding; the subheader is stored twice, at raw offsets 16 and 20.
    const u8 subheader[4] = {9, 2, MKDISC_SM_REALTIME | MKDISC_SM_FORM2 | MKDISC_SM_AUDIO, 0};
    EXPECT_EQ(memcmp(raw + 16, subheader, 4), 0);
    EXPECT_EQ(memcmp(raw + 20, subheader, 4), 0);
    // Last byte of the third sector's 2,324-byte Form 2 data area, filled with 0x10 + 2.
    EXPECT_EQ(raw[24 + 2323], 0x12);
}

}  // namespace
