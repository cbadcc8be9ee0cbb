// The few host services the portable code needs. The Windows build makes the
// real calls (host/win32/); the Linux build has no window, no dialog and no
// message box, and answers those as an unavailable window or dialog would.
#pragma once

#include <cstddef>
#include <cstdio>

#include "base/path_bytes.h"
#include "base/types.h"

enum platform_icon {
    PLATFORM_ICON_ERROR,
    PLATFORM_ICON_INFORMATION,
    PLATFORM_ICON_WARNING,
};

// A modal box with an OK button and no owner window. Returns when the user
// closes it; the Linux build shows nothing and returns at once.
void platform_message_box(const char* text, const char* title, platform_icon icon);

// ---- host files: opening, listing, replacement, removal, kind; the open-file dialog ----
// Every host file the runtime names goes through these calls, which read a
// narrow path the same way: on Windows in the ANSI code page (UTF-8 where
// the program's manifest asks for it), as fopen and the A calls read it, on
// Linux as bytes. On Windows they take any path that fits the path buffers
// (base/path_bytes.h), also one longer than the MAX_PATH units the plain
// calls and fopen take, so that every file of a folder behaves alike. (The
// C++ library's filesystem paths read the same bytes as Latin-1 on Windows,
// and so name another file.)
//
// Whether the host's own file names ignore case, as Windows' do: "NVR_x"
// and "nvr_x" are then one file.
#ifdef _WIN32
constexpr bool PLATFORM_NAMES_IGNORE_CASE = true;
#else
constexpr bool PLATFORM_NAMES_IGNORE_CASE = false;
#endif
// fopen's answer for the path and mode ("rb", "wb", "r", "w"): the open
// file, or null.
FILE* platform_file_open(const char* path, const char* mode);
struct platform_find;
// Lists the entries of a folder (files and folders) whose names match a
// pattern: the folder, a separator and a name pattern of '*' and '?'
// ("data\\*.bin"), matched ignoring case. Gives the first name (without the
// folder) into name, or null when nothing matches or the folder does not
// exist. Names that do not fit name are passed over, and on Windows names
// with a character the narrow paths' code page lacks. On Windows a pattern
// can also match a file's short 8.3 name: callers check the names they get.
platform_find* platform_find_first(const char* pattern, char* name, size_t size);
// The next name: 1, or 0 when the listing is done.
int platform_find_next(platform_find* find, char* name, size_t size);
void platform_find_close(platform_find* find);
// Moves the file from over the file to, replacing it. 0, or -1 (nothing moved).
int platform_replace_file(const char* from, const char* to);
// Removes a file (not a folder). 0, or -1 (nothing removed: no such file,
// or it cannot be removed).
int platform_remove_file(const char* path);
enum platform_file_kind {
    PLATFORM_FILE_NONE,     // nothing there, or it cannot be asked about
    PLATFORM_FILE_REGULAR,  // a file of bytes
    PLATFORM_FILE_OTHER,    // a folder, a device or anything else
};
// What path names, following links; for a regular file its length in bytes
// into *size (0 for anything else; size may be null).
platform_file_kind platform_file_kind_of(const char* path, u64* size);
// 1 when both paths name one existing file or folder (on a host that
// ignores case, also when they differ only in capitals), else 0.
int platform_same_file(const char* a, const char* b);
// The open-file dialog with no owner window: the title, the filter pairs as
// one text of NUL-ended parts with an empty part last, the first filter
// selected. 0 with the picked path in path (size bytes, empty at the start),
// -1 when cancelled or unavailable (the Linux build has no dialog).
int platform_open_file_dialog(const char* title, const char* filters, char* path, size_t size);
// A warning box with Retry and Cancel and no owner window; 1 for Retry.
int platform_retry_box(const char* text, const char* title);

// ---- text of the system's ANSI code page ----
// Windows keeps, beside the code page of the narrow paths (UTF-8 under the
// programs' manifest, where GetACP answers 65001), the system's ANSI code
// page: the one it gives programs without the manifest, in which Windows
// tools write text files and earlier builds of these programs wrote
// grundholt.ini and named the NVR host files. These convert NUL-ended text
// of the system's ANSI code page into the narrow paths' code page, and
// back, into out (size bytes; never text itself). Where the two pages are
// one (the Linux build, whose names are bytes; Windows without the
// manifest), and for ASCII, the text stays as it is. 0, or -1 (out
// undefined) when the result does not fit, or the text does not convert
// exactly: a byte sequence or a character the other page lacks, or a
// result that would not convert back to the same bytes.
int platform_text_from_system(const char* text, char* out, size_t size);
int platform_text_to_system(const char* text, char* out, size_t size);
// The character that begins text (a NUL-ended text of the system's ANSI code
// page whose first byte is beyond ASCII) as a host file's name holds it:
// *length gets the bytes it takes (1, or 2 for a double-byte character;
// never beyond the NUL), out (size bytes) its text in the narrow paths' code
// page. 0, or -1 (*length still set) when a host file's name cannot hold it
// apart from the others: a byte sequence the page lacks, a character that
// the narrow paths' page lacks or that does not convert back to the same
// bytes, or one that the host's names take as another character in other
// letter case (Windows takes "\xC9" of code page 1252, E-acute, as e-acute,
// and keeps only the lower-case one of such a pair apart). The Linux
// build's names are bytes: each byte is a character that stands for itself.
int platform_name_char_from_system(const char* text, size_t* length, char* out, size_t size);
// The same between UTF-8 (the text of a file that says it is Unicode, by
// its byte order mark or by being UTF-16) and the narrow paths' code page:
// the text stays as it is where that page is UTF-8 (the Linux build, whose
// names are bytes; Windows under the manifest), and is converted exactly
// where it is another (Windows before it had the UTF-8 code page, where the
// manifest's setting is ignored). 0, or -1 as above.
int platform_text_from_utf8(const char* text, char* out, size_t size);
int platform_text_to_utf8(const char* text, char* out, size_t size);

// ---- program entry: the program's own file, folders ----
// The separator of the paths this build makes.
#ifdef _WIN32
constexpr char PLATFORM_PATH_SEPARATOR = '\\';
#else
constexpr char PLATFORM_PATH_SEPARATOR = '/';
#endif
// The full file name of the running program into out; its length, or 0
// when it cannot be found. A length of size or more means it did not fit.
size_t platform_program_file(char* out, size_t size);
// Creates a folder; an existing folder is fine. 0, or -1.
int platform_make_dir(const char* path);

// ---- files and the process ----
// Moves f to offset bytes from its start, in 64 bits (disc images pass
// 2 GiB); 0, or -1 (the position undefined).
int platform_file_seek(FILE* f, u64 offset);
// The length of f in bytes, read by seeking to its end (the position stays
// there); 0 when it cannot be read.
u64 platform_file_length(FILE* f);
// The code the process ends with for an exit status: Windows keeps 32 bits;
// Linux keeps 8, so that a status above 255 gives 255 and a failing status
// never reads as success.
int platform_exit_code(u32 status);

// ---- clock ----
// Records the time base of platform_seconds and asks the system for a 1 ms
// timer period, so that sleeps are precise to about a millisecond.
void platform_clock_init();
// Seconds of real time from an arbitrary start, steadily increasing.
double platform_seconds();
// Sleeps for at least ms milliseconds.
void platform_sleep_ms(unsigned ms);
