// The capture of tests/log_capture.h over the core's log: the log file goes
// to a temporary file of the capture's own, read back whole on each call.
#include "tests/log_capture.h"

#include "core/core.h"

log_capture::log_capture() : file(tmpfile()), saved(log_file) { log_file = file; }

log_capture::~log_capture() {
    log_file = saved;
    if (file) fclose(file);
}

std::vector<std::string> log_capture::lines() const {
    std::vector<std::string> out;
    if (!file) return out;
    fflush(file);
    long end = ftell(file);
    rewind(file);
    std::string s(end > 0 ? (size_t)end : 0, '\0');
    if (!s.empty() && fread(&s[0], 1, s.size(), file) != s.size()) s.clear();
    fseek(file, 0, SEEK_END);
    size_t from = 0;
    while (from < s.size()) {
        size_t nl = s.find('\n', from);
        if (nl == std::string::npos) nl = s.size();
        out.push_back(s.substr(from, nl - from));
        from = nl + 1;
    }
    return out;
}
