// Disc search services of the Linux build: the folder listing made with
// readdir and a '*'/'?' name match that ignores case, rename for replacing a
// file, and no dialog or box (the Linux build has no window system).
#include <dirent.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/platform.h"

struct platform_find {
    DIR* dir;
    char pattern[256];  // the name pattern, without the folder
};

namespace {

char lower(char c) { return ('A' <= c && c <= 'Z') ? (char)(c + 32) : c; }

// Wildcard match in one pass with one remembered star, so no pattern takes
// more than length(name) x length(pattern) steps.
bool matches(const char* pattern, const char* name) {
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*name) {
        if (*pattern == '*') {
            star = pattern++;
            resume = name;
        } else if (*pattern == '?' || (*pattern && lower(*pattern) == lower(*name))) {
            pattern++;
            name++;
        } else if (star) {
            pattern = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    while (*pattern == '*') pattern++;
    return *pattern == 0;
}

bool next_match(platform_find* find, char* name, size_t size) {
    while (dirent* e = readdir(find->dir)) {
        if (!strcmp(e->d_name, ".") || !strcmp(e->d_name, "..")) continue;
        if (!matches(find->pattern, e->d_name)) continue;
        size_t n = strlen(e->d_name);
        if (n >= size) continue;
        memcpy(name, e->d_name, n + 1);
        return true;
    }
    return false;
}

}  // namespace

platform_find* platform_find_first(const char* pattern, char* name, size_t size) {
    if (!pattern || !name || !size) return nullptr;
    const char* cut = strrchr(pattern, '/');
    const char* name_pattern = cut ? cut + 1 : pattern;
    if (strlen(name_pattern) >= sizeof platform_find::pattern) return nullptr;
    std::string folder = cut ? std::string(pattern, (size_t)(cut - pattern)) : std::string(".");
    DIR* dir = opendir(cut == pattern ? "/" : folder.c_str());
    if (!dir) return nullptr;
    platform_find* find = new platform_find{dir, {}};
    strcpy(find->pattern, name_pattern);
    if (next_match(find, name, size)) return find;
    platform_find_close(find);
    return nullptr;
}

int platform_find_next(platform_find* find, char* name, size_t size) {
    return find && name && size && next_match(find, name, size) ? 1 : 0;
}

void platform_find_close(platform_find* find) {
    if (!find) return;
    closedir(find->dir);
    delete find;
}

int platform_replace_file(const char* from, const char* to) { return rename(from, to) == 0 ? 0 : -1; }

int platform_open_file_dialog(const char*, const char*, char* path, size_t size) {
    if (path && size) path[0] = 0;
    return -1;
}

int platform_retry_box(const char*, const char*) { return 0; }
