// The directory search and the free-space query, both on the current
// directory.
#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cctype>
#include <limits>

#include "platform/platform_state.h"

namespace platform {

using detail::state;

namespace {

// A name in the 8.3 form: 1..8 characters, one dot, 1..3 characters.
bool is_short_name(const std::string& name) {
    // WEDGE.PCX has its dot at 5 and 9 - 5 - 1 = 3 characters after it, so it passes. A name
    // without a dot fails, as do "." and "..".
    size_t dot = name.find('.');
    if (dot == std::string::npos || name.find('.', dot + 1) != std::string::npos) return false;
    size_t ext = name.size() - dot - 1;
    return dot >= 1 && dot <= 8 && ext >= 1 && ext <= 3;
}

// '*' matches any run of characters and '?' any one, without regard to case.
bool wildcard_match(const char* p, const char* s) {
    for (; *p; ++p, ++s) {
        if (*p == '*') {
            // Tries the rest of the pattern at each remaining position, including the empty end,
            // so '*' can also match nothing.
            for (const char* t = s;; ++t) {
                if (wildcard_match(p + 1, t)) return true;
                if (!*t) return false;
            }
        }
        if (!*s) return false;
        if (*p != '?' && std::toupper(static_cast<unsigned char>(*p)) !=
                             std::toupper(static_cast<unsigned char>(*s)))
            return false;
    }
    // The pattern must use up the whole name: "A.B" does not match "A.BC".
    return *s == 0;
}

bool is_ordinary_file(const char* name) {
    struct stat st;
    return ::stat(name, &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

void set_simulated_disk_full(bool full) { state.disk_full = full; }

// Names come in the folder's own order, unsorted; a folder that cannot be opened gives an empty
// list.
std::vector<std::string> find_files(const std::string& pattern) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(".");
    if (!dir) return names;
    while (const dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        // The text tests come first, so stat runs only for names that match.
        if (!is_short_name(name) || !wildcard_match(pattern.c_str(), name.c_str())) continue;
        if (is_ordinary_file(name.c_str())) names.push_back(name);
    }
    ::closedir(dir);
    return names;
}

uint32_t free_clusters() {
    if (state.disk_full) return 0;
    struct statvfs fs;
    if (::statvfs(".", &fs) != 0) return 0;
    // Held at the maximum because the cast would wrap: 2^32 free blocks would otherwise read as 0,
    // a full drive.
    if (fs.f_bavail > std::numeric_limits<uint32_t>::max()) return std::numeric_limits<uint32_t>::max();
    return uint32_t(fs.f_bavail);
}

}  // namespace platform
