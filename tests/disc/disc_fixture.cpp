/*
 * Supports the disc tests with a fresh temporary folder per fixture, a minimal game image, and
 * whole-file writers and readers. scratch_folder names each folder from the process id and a
 * counter shared across the process, so parallel test processes and repeated fixtures don't
 * collide. write_image builds bytes with mkdisc_build and passes them to write_bytes, which
 * creates the parent folders first. user_data maps a sector number to the byte 24 bytes into that
 * raw sector, where its user data begins.
 */
#include "tests/disc/disc_fixture.h"

#include <atomic>
#include <filesystem>
#include <stdexcept>

#include "core/core.h"
#include "disc/disc.h"
#include "tests/host_files.h"

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {
// Shared by every scratch_folder constructor in the process; atomic so fixtures built at the same
// time draw distinct numbers.
std::atomic<int> folder_counter{0};
#ifdef _WIN32
int getpid_portable() { return _getpid(); }
#else
int getpid_portable() { return (int)getpid(); }
#endif
}  // namespace

scratch_folder::scratch_folder() {
    fs::path base = fs::temp_directory_path();
    // create_directory returns false with no error when the name already exists, for example one
    // left by an earlier run with the same pid, so the loop tries the next counter value; a real
    // error throws instead of spinning.
    for (;;) {
        fs::path p = base / ("gh_disc_" + std::to_string((unsigned long)getpid_portable()) + "_" +
                             std::to_string(folder_counter++));
        std::error_code ec;
        if (fs::create_directory(p, ec)) {
            path = p.string();
            return;
        }
        if (ec) throw std::runtime_error("cannot make a scratch folder in " + base.string());
    }
}

// Errors go into the error_code so the destructor cannot throw; anything that fails to be removed
// stays in the temp directory.
scratch_folder::~scratch_folder() {
    std::error_code ec;
    fs::remove_all(path, ec);
}

std::string scratch_folder::at(const std::string& name) const { return path + PLATFORM_PATH_SEPARATOR + name; }

mkdisc_image game_image(const std::string& application_id) {
    mkdisc_image image;
    image.application_id = application_id;
    // The default application id names this same file, which makes a disc that disc_image_is_game
    // accepts in the search tests.
    mkdisc_add_file(image, MKDISC_ROOT, "cdi_loader", std::vector<uint8_t>(100, 0x4E), MKDISC_ATTR_EXEC);
    return image;
}

void make_folder(const std::string& path) {
    std::error_code ec;
    // Errors are ignored: a folder that cannot be made shows up later as fopen failing in
    // write_bytes.
    fs::create_directories(path, ec);
}

void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    make_folder(fs::path(path).parent_path().string());
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) throw std::runtime_error("cannot write " + path);
    if (!bytes.empty()) fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

std::vector<uint8_t> write_image(mkdisc_image& image, const std::string& path) {
    std::vector<uint8_t> bytes = mkdisc_build(image);
    write_bytes(path, bytes);
    return bytes;
}

void write_text(const std::string& path, const std::string& text) {
    write_bytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

std::string read_text(const std::string& path) {
    bool read;
    const std::string text = host_file_text(path, &read);
    // An unreadable file yields the marker "<missing>", so tests can tell it apart from an empty
    // file.
    return read ? text : "<missing>";
}

uint8_t* user_data(std::vector<uint8_t>& image, uint32_t lsn) {
    // The size_t cast keeps large sector numbers from overflowing 32 bits. With 2,352-byte raw
    // sectors, lsn 16 gives 16 × 2352 + 24 = 37,656; callers must pass a sector inside the vector.
    return image.data() + (size_t)lsn * MKDISC_SECTOR_SIZE + 24;
}

std::string numbered(const char* prefix, int n) {
    char text[64];
    snprintf(text, sizeof text, "%s%d", prefix, n);
    return text;
}
