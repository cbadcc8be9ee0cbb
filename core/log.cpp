// The log (one plain line per message, to standard error and recomp.log,
// flushed per line) and the fatal report.
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "base/platform.h"
#include "core/core.h"

namespace {

// Longer messages are cut by vsnprintf to 1023 characters plus the terminator.
constexpr size_t LOG_LINE_SIZE = 1024;

void write_line(const char* text) {
    fprintf(stderr, "%s\n", text);
    // The file is written only while it is open. Flushing each line keeps it complete if the
    // program stops right afterwards.
    if (log_file) {
        fprintf(log_file, "%s\n", text);
        fflush(log_file);
    }
}

}  // namespace

// While run-ahead is active, messages above level 0 are dropped; level 0 is always written.
bool log_muted() { return running_ahead != 0; }

void log_msg(i32 level, const char* format, ...) {
    if (level > 0 && log_muted()) return;
    char line[LOG_LINE_SIZE];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    write_line(line);
}

int saves_path(char* out, size_t size, const char* name) {
    // Returns -1 and empties out when the joined path is cut off or formatting fails.
    int n = snprintf(out, size, "%s/%s", saves_dir, name);
    if (n < 0 || (size_t)n >= size) {
        if (size) out[0] = 0;
        return -1;
    }
    return 0;
}

int write_ramdump() {
    char path[PLATFORM_PATH_BYTES];
    if (!m68k_memory || saves_path(path, sizeof path, "ramdump.bin") != 0) return -1;
    FILE* f = platform_file_open(path, "wb");
    if (!f) return -1;
    // Success needs all 16 MiB to be written and the close to succeed.
    size_t written = fwrite(m68k_memory, 1, M68K_MEMORY_SIZE, f);
    int closed = fclose(f);
    return written == M68K_MEMORY_SIZE && closed == 0 ? 0 : -1;
}

void fatal_error(const char* format, ...) {
    char message[LOG_LINE_SIZE];
    va_list args;
    va_start(args, format);
    vsnprintf(message, sizeof message, format, args);
    va_end(args);

    log_msg(0, "FATAL: %s", message);
    // The registers and the stack are read only when 68000 memory exists.
    if (m68k_memory) {
        log_msg(0, "  pc=%06x d=%08x %08x %08x %08x %08x %08x %08x %08x", m68k.pc, m68k.d[0], m68k.d[1],
                m68k.d[2], m68k.d[3], m68k.d[4], m68k.d[5], m68k.d[6], m68k.d[7]);
        log_msg(0, "  a=%08x %08x %08x %08x %08x %08x %08x %08x", m68k.a[0], m68k.a[1], m68k.a[2],
                m68k.a[3], m68k.a[4], m68k.a[5], m68k.a[6], m68k.a[7]);
        // The code addresses on the 68000 stack form a backtrace.
        for (u32 i = 0; i < 64; i++) {
            // Scans 64 longs upward from A7. Only values inside the translated window are logged,
            // each with its routine name.
            u32 value = m68k_read32(m68k.a[7] + 4 * i);
            if (in_translated_window(value))
                log_msg(0, "  stack+%03x: %06x (%s)", 4 * i, value, routine_name_for_address(value));
        }
        write_ramdump();
    }
    // A headless run only logs. Otherwise the title and icon of the box depend on whether memory
    // exists.
    if (!headless) {
        if (m68k_memory)
            platform_message_box(message, "Grundholt - fatal error", PLATFORM_ICON_ERROR);
        else
            platform_message_box(message, "Grundholt", PLATFORM_ICON_INFORMATION);
    }
    // The process ends with exit status 1.
    std::exit(1);
}
