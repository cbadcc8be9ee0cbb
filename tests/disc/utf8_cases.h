// Byte strings that are UTF-8 and ones that are not, as Windows checks them
// (MultiByteToWideChar with CP_UTF8 and MB_ERR_INVALID_CHARS): the table of
// disc_is_utf8's native test, and the one the Windows disc search check
// (disc_search_windows.cpp) holds against Windows' own answer under wine.
#pragma once

#include <string>

struct utf8_case {
    const char* what;
    std::string bytes;
    bool utf8;
};

inline const utf8_case UTF8_CASES[] = {
    {"empty", "", true},
    {"ASCII", "Grundholt disc=x.bin", true},
    {"two bytes: e-acute", "k\xC3\xA9pt", true},
    {"three bytes: an en dash", "Spiel \xE2\x80\x93 Grundholt", true},
    {"three bytes: the byte order mark", "\xEF\xBB\xBF", true},
    {"four bytes", "\xF0\x9F\x8E\xAE", true},
    {"the last code point U+10FFFF", "\xF4\x8F\xBF\xBF", true},
    {"the last before the surrogates U+D7FF", "\xED\x9F\xBF", true},
    {"code page 1252: an en dash", "Spiel \x96 Grundholt", false},
    {"code page 1252: e-acute", "k\xE9pt", false},
    {"cut short at the end", "x\xE2\x80", false},
    {"cut short by ASCII", "\xC3x", false},
    {"a continuation byte alone", "\x80", false},
    {"overlong in two bytes", "\xC0\xAF", false},
    {"overlong in three bytes", "\xE0\x80\xAF", false},
    {"overlong in four bytes", "\xF0\x80\x80\xAF", false},
    {"a surrogate", "\xED\xA0\x80", false},
    {"beyond U+10FFFF", "\xF4\x90\x80\x80", false},
    {"no lead byte F5 and above", "\xF5\x80\x80\x80", false},
    {"FF", "\xFF", false},
};
