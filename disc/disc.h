// The disc: the game's image of raw CD sectors, the CD-i file system read
// from it into a flat file table, raw sector and whole-file reads, and the
// search for the image (disc test, .cue sheets, folder search, the disc=
// entry of grundholt.ini, the file dialog).
#pragma once

#include <cstddef>
#include <cstdio>

#include "base/platform.h"
#include "core/m68k.h"

// ---- image layout ----
constexpr u32 DISC_SECTOR_SIZE = 2352;  // one raw sector
constexpr u32 DISC_USER_OFFSET = 24;    // sync 12, header 4, subheader 8
constexpr u32 DISC_USER_SIZE = 2048;    // form-1 user data
constexpr u32 DISC_LABEL_LSN = 16;      // the disc label
constexpr int DISC_MAX_FILES = 1024;

// ---- the file table ----
// One file of the disc. Directories are walked, never entered, so bit 15 of
// attributes is always clear.
struct disc_file {
    char name[32];   // at most 31 bytes of the record's name, NUL-terminated
    u32 lsn;         // first logical sector
    u32 size;        // size in bytes
    u8 fnum;         // CD-i file number of real-time sectors, 0 when none
    u16 attributes;  // the record's attribute word
};

// Filled once by disc_open_image, in the order of a depth-first walk; an
// entry's index and address stay valid for the whole run.
extern disc_file disc_files[DISC_MAX_FILES];
// The open image (raw bytes), kept open for the whole run; null before.
extern FILE* disc_image;

// Opens the image, checks the disc label for "CD-I ", walks the file system
// into the table and logs one line per entry. 0 on success, -1 when the file
// cannot be opened (no log line) or is no CD-i disc.
int disc_open_image(const char* path);
// Walks one directory and, depth first, its subdirectories, appending their
// files to the table. Used by disc_open_image.
void disc_scan_directory(u32 lsn, u32 size);
// Reads the whole raw sector (all 2,352 bytes) into buffer; a sector that
// cannot be read whole (beyond the image's end) reads as zeros.
void disc_read_sector(u32 lsn, u8* buffer);
// Reads the file's user data, ceil(size / 2,048) sectors of 2,048 bytes, into
// a new block from malloc that the caller frees; *size gets the file's size
// (not rounded). Sectors beyond the image's end read as zeros. A file of size
// 0 gives a non-null block of no data. Answers 0, or -1 (with a log line and
// *data null) when the file claims more sectors than the whole image has or
// the block cannot be allocated.
int disc_load_file(const disc_file* entry, u8** data, u32* size);
// The first entry, in table order, whose name equals name ignoring ASCII
// case; null when none.
const disc_file* disc_find_file(const char* name);
// The entry at index; null when index is outside 0 .. disc_file_count()-1
// (saved states hand in indices).
const disc_file* disc_file_by_index(int index);
// The entry's index in the table; -1 for null or an address outside it.
int disc_file_index(const disc_file* entry);
int disc_file_count();
// Closes the image and empties the table, so that another image can be
// opened (tests; the program opens one image for its whole run).
void disc_close_image();

// ---- finding the disc image ----
// Set by the program entry before any search runs.
constexpr size_t PROGRAM_DIR_SIZE = PLATFORM_PATH_BYTES;
extern char program_dir[PROGRAM_DIR_SIZE];  // the program's folder, no trailing separator
extern i32 choose_disc;                     // --choose-disc: the dialog comes first

// The separator this build puts into the paths it makes is
// PLATFORM_PATH_SEPARATOR (base/platform.h).

// Every operation that makes a path writes it into out (the program passes
// 1,024 bytes) and answers 0 on success; a path that does not fit out, or any
// buffer on the way, is "not found", never cut.

// 1 when the file is the game's disc: "CD-I " in the label of sector 16 and
// the application identifier cdi_loader (leading blanks and '/' skipped,
// trailing blanks removed, letter case ignored); else 0.
int disc_image_is_game(const char* path);
// A path ending in ".cue" (any case, longer than four characters) becomes the
// data file of the sheet's first FILE line, in the sheet's folder; any other
// path stays as it is. 0 when the result is the game's disc, else -1.
int resolve_disc_path(const char* path, char* out, size_t out_size);
// The first *.bin (any case) in the folder's listing that is the game's disc.
int find_disc_in_folder(const char* folder, char* out, size_t out_size);
// The last disc= entry of grundholt.ini in the program's folder, made
// absolute against that folder; -1 when there is none.
int shared_ini_read_disc(char* out, size_t out_size);
// Rewrites grundholt.ini with the other lines kept and disc=path last. The
// new file replaces the old one only once it is written whole.
void shared_ini_write_disc(const char* path);
// Asks the player for the image (never under headless; never in the Linux
// build, which has no dialog); a good pick is remembered in grundholt.ini.
int choose_disc_dialog(char* out, size_t out_size);

// The whole search of the start-up, in its order: the argument (when not
// null) alone decides; else the dialog when choose_disc is set, the ini
// entry, the folder search from program_dir and then from ".", each folder
// and its four parents with their rom and data subfolders first, and the
// dialog. 0 with the image's path in out, or -1: the caller gives the
// not-found report (disc_not_found_report).
int disc_search(const char* argument, char* out, size_t out_size);
// The fatal report for a disc that was not found.
[[noreturn]] void disc_not_found_report();
