// UTF-16 LE text as Notepad saves it ("Unicode"), for the fixtures of the
// .cue sheet and grundholt.ini readers: the units of a UTF-16 literal,
// low byte first, after the mark FF FE.
#pragma once

#include <string>
#include <string_view>

inline std::string utf16le_units(std::u16string_view text) {
    std::string bytes;
    for (char16_t unit : text) {
        bytes += (char)(unit & 0xFF);
        bytes += (char)(unit >> 8);
    }
    return bytes;
}

inline std::string utf16le_file(std::u16string_view text) { return "\xFF\xFE" + utf16le_units(text); }
