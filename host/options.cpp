// The command-line options.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "cdaudio/sound_out.h"
#include "core/core.h"
#include "disc/disc.h"
#include "host/host.h"
#include "smooth/smooth.h"
#include "state/end_field.h"

// 0 turns frame dumps off; otherwise present_field writes a bitmap on every field whose number is
// a multiple of it.
i32 dump_every = 0;
i32 frames_limit = 0;
i32 aspect_mode = 0;
i32 aspect_from_cmdline = 0;
// Starts at the build's default; settings_read and --filter replace it, and the option wins over
// the file.
i32 filter_mode = host_build.default_filter;
i32 filter_from_cmdline = 0;
i32 window_size_w = 0;
i32 window_size_h = 0;
i32 gpushot_field = 0;
char gpushot_path[GPUSHOT_PATH_SIZE] = "";
i32 fullscreen_setting = 0;
// Stays 1 unless --gdi clears it.
i32 use_gpu = 1;
i32 turbo_option = 0;
i32 runahead_from_cmdline = 0;
i32 smooth_from_cmdline = 0;
i32 fuzz_seed = 0;

namespace {

// How an option takes the argument after it. VALUE_OR_IGNORED and VALUE_OR_DISC both consume the
// next argument, whatever it is. They differ only when the option stands last: the first is then
// dropped, and the second's own name becomes the disc argument.
enum option_value { NO_VALUE, VALUE_OR_IGNORED, VALUE_OR_DISC };

struct option_entry {
    const char* name;
    option_value value;
};

// In the order they are compared; a value option that stands last is either
// ignored or taken for the disc argument.
const option_entry options[] = {
    {"--headless", NO_VALUE},         {"--trace", NO_VALUE},          {"--trace3", NO_VALUE},
    {"--dump", VALUE_OR_DISC},        {"--frames", VALUE_OR_DISC},    {"--aspect", VALUE_OR_IGNORED},
    {"--filter", VALUE_OR_IGNORED},   {"--size", VALUE_OR_IGNORED},   {"--gpushot", VALUE_OR_IGNORED},
    {"--fullscreen", NO_VALUE},       {"--windowed", NO_VALUE},       {"--gdi", NO_VALUE},
    {"--choose-disc", NO_VALUE},      {"--turbo", NO_VALUE},          {"--statetest", NO_VALUE},
    {"--statehash", NO_VALUE},        {"--interp", NO_VALUE},         {"--runahead", VALUE_OR_DISC},
    {"--smooth", VALUE_OR_DISC},      {"--fuzz", VALUE_OR_DISC},      {"--wav", VALUE_OR_DISC},
    {"--script", VALUE_OR_DISC},
};

// Only names from the table reach here. value is null for NO_VALUE options, and the names not
// matched here are the display options, which parse_display_option handles.
void apply_option(const char* name, const char* value) {
    if (!strcmp(name, "--headless")) headless = 1;
    else if (!strcmp(name, "--trace")) log_level = 2;
    else if (!strcmp(name, "--trace3")) log_level = 3;
    else if (!strcmp(name, "--dump")) dump_every = parse_option_number(value);
    else if (!strcmp(name, "--frames")) frames_limit = parse_option_number(value);
    else if (!strcmp(name, "--choose-disc")) choose_disc = 1;
    else if (!strcmp(name, "--turbo")) turbo_option = 1;
    else if (!strcmp(name, "--statetest")) state_test_mode = 1;
    else if (!strcmp(name, "--statehash")) state_test_mode = 2;
    else if (!strcmp(name, "--interp")) use_interpreter = 1;
    else if (!strcmp(name, "--runahead")) {
        // The flag keeps settings_read from replacing this value with the file's.
        set_run_ahead(parse_option_number(value));
        runahead_from_cmdline = 1;
    } else if (!strcmp(name, "--smooth")) {
        smooth_set(parse_option_number(value));  // nothing in the standard build
        smooth_from_cmdline = 1;
    } else if (!strcmp(name, "--fuzz")) fuzz_seed = parse_option_number(value);
    else if (!strcmp(name, "--wav")) wav_open(value);
    else if (!strcmp(name, "--script")) script_parse(value);
    else parse_display_option(name, value);
}

}  // namespace

// Worked case: "  -12x" skips the blanks, takes the sign, reads 12 and stops at 'x', so *out is
// -12 and *text points at 'x'. Out of range, "99999999999" gives INT32_MAX and "-3000000000" gives
// INT32_MIN.
bool read_option_number(const char** text, i32* out) {
    const char* p = *text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v') p++;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    if (!isdigit((unsigned char)*p)) return false;
    i64 value = 0;
    for (; isdigit((unsigned char)*p); p++) {
        value = value * 10 + (*p - '0');
        // Capping at 2^31 keeps the i64 from overflowing on any run of digits, while a minus sign
        // can still reach exactly INT32_MIN.
        if (value > (i64)INT32_MAX + 1) value = (i64)INT32_MAX + 1;
    }
    value = negative ? -value : value;
    if (value > INT32_MAX) value = INT32_MAX;
    *out = (i32)value;
    *text = p;
    return true;
}

i32 parse_option_number(const char* text) {
    i32 value = 0;
    return read_option_number(&text, &value) ? value : 0;
}

void parse_display_option(const char* option, const char* value) {
    if (!strcmp(option, "--aspect")) {
        // The flag makes settings_read put this value back over the file's.
        aspect_mode = wrap_mode(parse_option_number(value), 4);
        aspect_from_cmdline = 1;
    } else if (!strcmp(option, "--filter")) {
        filter_mode = wrap_mode(parse_option_number(value), host_build.filter_count);
        filter_from_cmdline = 1;
    } else if (!strcmp(option, "--size")) {
        // WxH; a part that does not read keeps its value.
        const char* p = value;
        i32 w = 0, h = 0;
        // "640x480" sets both. "640" or "640y480" sets only the width, and a height that does not
        // read keeps the old one.
        if (!read_option_number(&p, &w)) return;
        window_size_w = w;
        if (*p++ != 'x') return;
        if (read_option_number(&p, &h)) window_size_h = h;
    } else if (!strcmp(option, "--gpushot")) {
        // N:path, the path ending at the first blank.
        const char* p = value;
        i32 field = 0;
        // "120:shots/a.bmp" sets field 120 and that path; with no ':' or an empty path, only the
        // field changes.
        if (!read_option_number(&p, &field)) return;
        gpushot_field = field;
        if (*p++ != ':') return;
        while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v') p++;
        size_t n = strcspn(p, " \t\n\r\f\v");
        if (n == 0) return;
        // A longer path is cut to fit, leaving room for the terminating zero.
        if (n > GPUSHOT_PATH_SIZE - 1) n = GPUSHOT_PATH_SIZE - 1;
        memcpy(gpushot_path, p, n);
        gpushot_path[n] = 0;
    } else if (!strcmp(option, "--fullscreen")) {
        fullscreen_setting = 1;
    } else if (!strcmp(option, "--windowed")) {
        fullscreen_setting = 0;
    } else if (!strcmp(option, "--gdi")) {
        use_gpu = 0;
    }
}

const char* parse_options(int argc, char** argv) {
    const char* disc_argument = nullptr;
    for (int i = 1; i < argc; i++) {
        const char* arg = argv[i];
        const option_entry* found = nullptr;
        for (const option_entry& o : options)
            if (!strcmp(arg, o.name)) {
                found = &o;
                break;
            }
        if (!found) {
            disc_argument = arg;
            continue;
        }
        if (found->value == NO_VALUE) {
            apply_option(arg, nullptr);
            continue;
        }
        if (i + 1 >= argc) {
            if (found->value == VALUE_OR_DISC) disc_argument = arg;
            continue;
        }
        // The value is consumed even when it looks like an option: "--frames --turbo" reads
        // --turbo as the number 0, and turbo is never set.
        apply_option(arg, argv[++i]);
    }
    return disc_argument;
}
