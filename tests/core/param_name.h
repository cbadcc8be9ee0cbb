// Test names from the descriptions of table cases: letters and digits kept,
// a minus sign before a number spelled "minus", every other run of
// characters one underscore, so that a case keeps its name when the table
// around it changes.
#pragma once

#include <cctype>
#include <string>

inline std::string param_name(const char* description) {
    std::string name;
    for (const char* p = description; *p; p++) {
        bool starts_word = p == description || !std::isalnum((unsigned char)p[-1]);
        if (std::isalnum((unsigned char)*p)) {
            name += *p;
        } else if (*p == '-' && starts_word && std::isdigit((unsigned char)p[1])) {
            if (!name.empty() && name.back() != '_') name += '_';
            name += "minus_";
        } else if (!name.empty() && name.back() != '_') {
            name += '_';
        }
    }
    while (!name.empty() && name.back() == '_') name.pop_back();
    return name;
}
