// The log lines a test causes: while a capture lives, every line log_msg
// writes is kept for the test to read. Each log keeps them its own way and
// defines the constructor, the destructor and lines(): the core's
// (tests/log_capture.cpp sends the log file to a file of the capture's own
// and gives it back at the end) and the stand-in of the programs that test
// one piece without the machine (tests/log_stand_in.cpp). One capture at a
// time.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

struct log_capture {
    log_capture();
    ~log_capture();
    log_capture(const log_capture&) = delete;
    log_capture& operator=(const log_capture&) = delete;

    // The lines logged since the capture began, oldest first, without
    // their line ends.
    std::vector<std::string> lines() const;
    // The same lines, each ended by '\n', as the log file holds them.
    std::string text() const {
        std::string all;
        for (const std::string& l : lines()) all += l + '\n';
        return all;
    }
    // The lines that begin with prefix.
    size_t count(const std::string& prefix) const {
        size_t n = 0;
        for (const std::string& l : lines()) n += l.rfind(prefix, 0) == 0;
        return n;
    }
    // Whether a line is exactly line.
    bool has(const std::string& line) const {
        for (const std::string& l : lines())
            if (l == line) return true;
        return false;
    }

    // The core's log only: the capture's file, and the log file before it.
    FILE* file = nullptr;
    FILE* saved = nullptr;
};

// The stand-in's log only: log_muted (base/log.h) answers this, where the
// core's answers whether the fields run ahead.
extern bool log_stand_in_muted;
