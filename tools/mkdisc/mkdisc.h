// Builder of CD-i disc images for tests: raw 2,352-byte mode-2 sectors with
// sync, header and subheader (and EDC/ECC for form 1), a disc label with
// "CD-I " and an application identifier, a path table, directories with
// subdirectories, and files with attributes and file numbers. Writes the
// .bin and, on request, a .cue sheet.
//
//   mkdisc_image img;                       // application "cdi_loader"
//   int cmds = mkdisc_add_dir(img, MKDISC_ROOT, "CMDS");
//   mkdisc_add_file(img, cmds, "cdi_loader", bytes, 0x0555, 0);
//   mkdisc_write(img, "game.bin", "game.cue");
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int MKDISC_ROOT = 0;  // entry index of the root directory

// The longest name whose directory record (at most 254 bytes) still holds
// the attribute word and the file number after it.
constexpr size_t MKDISC_NAME_MAX = 211;

constexpr uint32_t MKDISC_SECTOR_SIZE = 2352;
constexpr uint32_t MKDISC_FORM1_SIZE = 2048;
constexpr uint32_t MKDISC_FORM2_SIZE = 2324;

// Subheader submode bits.
constexpr uint8_t MKDISC_SM_EOR = 0x01;   // end of record
constexpr uint8_t MKDISC_SM_VIDEO = 0x02;
constexpr uint8_t MKDISC_SM_AUDIO = 0x04;
constexpr uint8_t MKDISC_SM_DATA = 0x08;
constexpr uint8_t MKDISC_SM_TRIGGER = 0x10;
constexpr uint8_t MKDISC_SM_FORM2 = 0x20;
constexpr uint8_t MKDISC_SM_REALTIME = 0x40;
constexpr uint8_t MKDISC_SM_EOF = 0x80;   // end of file

// Coding bytes of MPEG real-time sectors (form 2, all 2,324 bytes used).
constexpr uint8_t MKDISC_CODING_MPEG_VIDEO = 0x0F;
constexpr uint8_t MKDISC_CODING_MPEG_AUDIO = 0x7F;

// Attribute words.
constexpr uint16_t MKDISC_ATTR_DIRECTORY = 0x8000;
constexpr uint16_t MKDISC_ATTR_FILE = 0x0111;   // readable by all
constexpr uint16_t MKDISC_ATTR_EXEC = 0x0555;   // readable and executable by all

// One sector of a file given sector by sector (real-time files): the
// subheader's channel, submode and coding bytes and the user data (up to
// 2,048 bytes in form 1, 2,324 in form 2 when submode has MKDISC_SM_FORM2;
// shorter data is padded with zeros). The file number is the file's unless
// fnum is 0-255 (an interleaved sector of another file).
struct mkdisc_sector {
    uint8_t channel = 0;
    uint8_t submode = MKDISC_SM_DATA;
    uint8_t coding = 0;
    std::vector<uint8_t> data;
    int fnum = -1;
};

// One directory record and what it describes.
struct mkdisc_entry {
    std::string name;
    int parent = -1;        // entry index of the directory it stands in
    bool directory = false;
    uint16_t attributes = 0;
    uint8_t fnum = 0;
    std::vector<uint8_t> data;           // a plain file: form-1 sectors of this data
    std::vector<mkdisc_sector> sectors;  // or a file given sector by sector
    // Overrides for images that must be wrong on purpose:
    int points_to = -1;           // >= 0: no contents, the record takes this entry's LSN and size
    int64_t lsn_field = -1;       // >= 0: the LSN written into the record
    int64_t size_field = -1;      // >= 0: the size written into the record
    int record_length = 0;        // > 0: the record length byte (the record is cut or padded)
    // Filled in by mkdisc_build:
    uint32_t lsn = 0;             // first sector of the contents
    uint32_t sector_count = 0;
    uint32_t size = 0;            // size in bytes as written into the record
};

struct mkdisc_image {
    std::string standard_id = "CD-I ";
    std::string application_id = "cdi_loader";  // padded with blanks to 128 bytes
    std::string volume_id = "GRUNDHOLT_TEST";
    // Entry 0 is the root directory; mkdisc_image() creates it.
    std::vector<mkdisc_entry> entries;
    // Filled in by mkdisc_build:
    uint32_t path_table_lsn = 0;
    uint32_t sector_count = 0;
    mkdisc_image();
};

// Adds a directory or a file inside directory parent; answers its entry index.
int mkdisc_add_dir(mkdisc_image& image, int parent, const std::string& name,
                   uint16_t attributes = MKDISC_ATTR_DIRECTORY | MKDISC_ATTR_EXEC);
int mkdisc_add_file(mkdisc_image& image, int parent, const std::string& name,
                    const std::vector<uint8_t>& data, uint16_t attributes = MKDISC_ATTR_FILE,
                    uint8_t fnum = 0);
int mkdisc_add_sectors(mkdisc_image& image, int parent, const std::string& name,
                       const std::vector<mkdisc_sector>& sectors,
                       uint16_t attributes = MKDISC_ATTR_FILE, uint8_t fnum = 0);
// An MPEG-1 program stream of 2,324-byte packs (ffmpeg's -f mpeg
// -packetsize 2324) as real-time sectors: one form-2 sector per pack, video
// sectors (submode video, coding MKDISC_CODING_MPEG_VIDEO) on video_channel
// for packs whose first elementary packet is video or that carry none,
// audio sectors (submode audio, coding MKDISC_CODING_MPEG_AUDIO) on
// audio_channel; the last sector ends the file. Empty when a pack does not
// begin with a start code.
std::vector<mkdisc_sector> mkdisc_mpeg_sectors(const std::vector<uint8_t>& stream, uint8_t video_channel,
                                               uint8_t audio_channel);
// Adds a bare record (a file, or a directory when attributes has bit 15)
// whose fields are given whole; nothing is laid out for it.
int mkdisc_add_record(mkdisc_image& image, int parent, const std::string& name, uint32_t lsn,
                      uint32_t size, uint16_t attributes, uint8_t fnum = 0);

// Lays the image out (filling in every entry's lsn, sector_count and size)
// and answers its raw sectors.
std::vector<uint8_t> mkdisc_build(mkdisc_image& image);
// Builds and writes the .bin; when cue_path is not empty, also a .cue sheet
// naming the .bin by its file name. 0, or -1 when a file cannot be written.
int mkdisc_write(mkdisc_image& image, const std::string& bin_path,
                 const std::string& cue_path = "");
// Writes a .cue sheet whose FILE line names bin_name.
int mkdisc_write_cue(const std::string& cue_path, const std::string& bin_name);
// Reads a host file whole, for the disc builders' inputs (modules, program
// streams); empty when it cannot be opened.
std::vector<uint8_t> mkdisc_read_file(const std::string& path);

// Formats one raw sector at lsn: sync, header (minute, second, frame in BCD
// from 00:02:00, mode 2), subheader twice, user data padded with zeros, and
// EDC (form 1 and 2) and ECC (form 1).
void mkdisc_format_sector(uint8_t* raw, uint32_t lsn, uint8_t fnum, const mkdisc_sector& sector);
// One directory record as the builder writes it (length even, attributes and
// file number after the name).
std::vector<uint8_t> mkdisc_dir_record(const std::string& name, uint32_t lsn, uint32_t size,
                                       uint16_t attributes, uint8_t fnum);
// Finds an entry by its path from the root ("CMDS/cdi_loader"); -1 when none.
int mkdisc_find(const mkdisc_image& image, const std::string& path);
