// The screen's place in a window of any size, the wheel as keys, case-blind
// lookup of a file in the working folder, and `quillora --init`.
#include "platform/desktop.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/keys.h"
#include "platform/platform.h"

namespace platform {

namespace fs = std::filesystem;

// init_folder copies these before the samples and looks each one up in the source folders by
// exactly this spelling.
const char* const DEFAULT_FILE_NAMES[5] = {"DEFAULT.MAP", "DEFAULT.AVG", "DEFAULT.THR",
                                           "DITHER.PRT", "DEFAULT.FIL"};
const char* const SAMPLE_FILE_NAMES[4] = {"WEDGE.PCX", "CHART.PCX", "HALFTONE.PCX", "TALL.PCX"};

Viewport fit_screen(int width, int height) {
    // A window size of zero or less counts as 1, so the drawn screen is at least one pixel each
    // way.
    width = std::max(width, 1);
    height = std::max(height, 1);
    Viewport v;
    if (width >= SCREEN_WIDTH && height >= SCREEN_HEIGHT) {
        // The tighter direction sets the scale: a 1500 x 1000 window allows 2 both ways, giving
        // 1280 x 960 with its corner at (110, 20).
        const int scale = std::min(width / SCREEN_WIDTH, height / SCREEN_HEIGHT);
        v.width = SCREEN_WIDTH * scale;
        v.height = SCREEN_HEIGHT * scale;
    } else if (int64_t(width) * SCREEN_HEIGHT <= int64_t(height) * SCREEN_WIDTH) {
        // Cross-multiplying compares the two shapes without rounding, and 64 bits keep the
        // products from overflowing. A 320 x 400 window gives 153600 <= 256000, so the width is
        // the limit and the screen becomes 320 x 240.
        v.width = width;
        v.height = std::max(1, int(int64_t(width) * SCREEN_HEIGHT / SCREEN_WIDTH));
    } else {
        v.height = height;
        v.width = std::max(1, int(int64_t(height) * SCREEN_WIDTH / SCREEN_HEIGHT));
    }
    v.x = (width - v.width) / 2;
    v.y = (height - v.height) / 2;
    return v;
}

namespace {

// Maps one coordinate to 0..pixels-1. Points before the origin give 0, points past the end are
// held at the last pixel, and an empty size returns before the division. With origin 110 and size
// 1280, window pixel 1389 gives 1279 * 640 / 1280 = 639.
int window_to_axis(int w, int origin, int size, int pixels) {
    const int64_t offset = int64_t(w) - origin;
    if (offset < 0 || size <= 0) return 0;
    return int(std::min<int64_t>(offset * pixels / size, pixels - 1));
}

}  // namespace

void window_to_screen(const Viewport& v, int wx, int wy, int& x, int& y) {
    x = window_to_axis(wx, v.x, v.width, SCREEN_WIDTH);
    y = window_to_axis(wy, v.y, v.height, SCREEN_HEIGHT);
}

// Doubling the coordinate and adding 1 reaches the half-pixel centre in whole numbers. At scale 2,
// x = 5 lands 11 pixels from the left edge, and window_to_screen turns that back into 5. In a
// shrunk window several screen pixels share one window pixel, so the way back is not exact there.
void screen_to_window(const Viewport& v, int x, int y, int& wx, int& wy) {
    wx = v.x + int((2 * int64_t(x) + 1) * v.width / (2 * SCREEN_WIDTH));
    wy = v.y + int((2 * int64_t(y) + 1) * v.height / (2 * SCREEN_HEIGHT));
}

// A vertical turn wins when both directions are set, and Shift does not alter a sideways one. Only
// the sign counts, so a larger value still gives one key.
uint16_t wheel_key(int vertical, int horizontal, bool shift) {
    if (vertical > 0) return shift ? KEY_SHIFT_TAB : KEY_PGUP;
    if (vertical < 0) return shift ? KEY_TAB : KEY_PGDN;
    if (horizontal > 0) return KEY_TAB;
    if (horizontal < 0) return KEY_SHIFT_TAB;
    return 0;
}

namespace {

// stat follows symbolic links, so a link to a plain file is ORDINARY and one whose target is gone
// is MISSING, as is anything else stat fails on.
NamedFile kind_of(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return NamedFile::MISSING;
    return S_ISREG(st.st_mode) ? NamedFile::ORDINARY : NamedFile::NOT_ORDINARY;
}

}  // namespace

NamedFile find_named_file(const std::string& name, std::string& actual) {
    actual = name;
    // A name with a slash is tried only as spelled, because the scan below covers just the current
    // folder.
    if (name.empty() || name.find('/') != std::string::npos) return kind_of(name);
    NamedFile kind = kind_of(name);
    if (kind != NamedFile::MISSING) return kind;
    // Of several names that differ only in case, the first in byte order is
    // taken, so the choice does not depend on the order of the folder.
    std::string best;
    if (DIR* dir = ::opendir(".")) {
        while (const dirent* entry = ::readdir(dir)) {
            if (strcasecmp(entry->d_name, name.c_str()) != 0) continue;
            // Upper case sorts first in bytes, so WEDGE.PCX is taken over Wedge.pcx. The name is
            // copied because a later readdir may overwrite the entry.
            if (best.empty() || std::strcmp(entry->d_name, best.c_str()) < 0) best = entry->d_name;
        }
        ::closedir(dir);
    }
    if (best.empty()) return NamedFile::MISSING;
    actual = best;
    return kind_of(best);
}

std::string current_folder() {
    std::error_code ec;
    fs::path here = fs::current_path(ec);
    return ec ? std::string(".") : here.string();
}

std::vector<std::string> data_folders(const std::string& program_path) {
    std::vector<std::string> folders;
    const fs::path bin = fs::path(program_path).parent_path();
#ifdef QUILLORA_INSTALLED_DATA
    // Resolves ".." in the text alone, without looking at the disk; an absolute
    // QUILLORA_INSTALLED_DATA would replace bin altogether.
    folders.push_back((bin / QUILLORA_INSTALLED_DATA).lexically_normal().string());
#else
    folders.push_back((bin.parent_path() / "share" / "quillora").string());
#endif
#if defined(QUILLORA_BUILD_DIR) && defined(QUILLORA_BUILD_SAMPLES_DIR) && defined(QUILLORA_SOURCE_DATA_DIR)
    // Only the program in its own build folder looks in the build and the
    // source folders; an installed one has everything beside it.
    std::error_code ec;
    // Compares the folders themselves rather than their spelling, so a path through a link still
    // matches. With ec passed, a folder that does not exist gives false instead of an exception.
    if (fs::equivalent(bin, QUILLORA_BUILD_DIR, ec)) {
        folders.push_back(QUILLORA_BUILD_SAMPLES_DIR);
        folders.push_back(QUILLORA_SOURCE_DATA_DIR);
    }
#endif
    return folders;
}

namespace {

// The first of the folders that holds name as a plain file; empty if none.
std::string find_source(const std::vector<std::string>& sources, const char* name) {
    // The order of sources is the priority: the first folder with a plain file of that name wins.
    for (const std::string& folder : sources) {
        const std::string path = (fs::path(folder) / name).string();
        if (kind_of(path) == NamedFile::ORDINARY) return path;
    }
    return {};
}

// Copies source to target; refuses to replace anything that appeared there
// meanwhile, and removes a partial copy.
bool copy_new_file(const std::string& source, const fs::path& target, std::string& why) {
    std::error_code ec;
    if (fs::copy_file(source, target, fs::copy_options::none, ec)) return true;
    // The message has to be taken before remove, which overwrites ec. On file_exists the target is
    // someone else's file and must stay.
    why = ec.message();
    if (ec != std::errc::file_exists) fs::remove(target, ec);
    return false;
}

}  // namespace

int init_folder(const std::string& folder, const std::vector<std::string>& sources, std::FILE* out,
                std::FILE* err) {
    std::error_code ec;
    const fs::path target = folder.empty() ? fs::path(".") : fs::path(folder);
    fs::create_directories(target, ec);
    // This test decides, not the result of create_directories, so a folder that was already there
    // is accepted.
    if (!fs::is_directory(target, ec)) {
        std::fprintf(err, "quillora: cannot use %s as a working folder: %s\n", target.c_str(),
                     ec ? ec.message().c_str() : "not a folder");
        return 1;
    }
    std::vector<const char*> names(std::begin(DEFAULT_FILE_NAMES), std::end(DEFAULT_FILE_NAMES));
    names.insert(names.end(), std::begin(SAMPLE_FILE_NAMES), std::end(SAMPLE_FILE_NAMES));
    int failures = 0;
    for (const char* name : names) {
        const fs::path path = target / name;
        struct stat st;
        // lstat does not follow links, so even a link that leads nowhere counts as present and is
        // left alone.
        if (::lstat(path.c_str(), &st) == 0) {
            std::fprintf(out, "kept   %s (already there)\n", path.c_str());
            continue;
        }
        const std::string source = find_source(sources, name);
        if (source.empty()) {
            std::string where;
            for (const std::string& s : sources) where += (where.empty() ? "" : ", ") + s;
            std::fprintf(err, "quillora: %s not found in %s\n", name, where.c_str());
            // A missing or failed file does not stop the loop; the others are still copied, and
            // the exit code becomes 1 at the end.
            ++failures;
            continue;
        }
        std::string why;
        if (copy_new_file(source, path, why)) {
            std::fprintf(out, "copied %s\n", path.c_str());
        } else {
            std::fprintf(err, "quillora: cannot copy %s to %s: %s\n", source.c_str(), path.c_str(),
                         why.c_str());
            ++failures;
        }
    }
    return failures ? 1 : 0;
}

}  // namespace platform
