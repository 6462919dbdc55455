#include "platform/platform.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr size_t WRITE_BUFFER_SIZE = 64 * 1024;

std::string folder_of(const std::string& name) {
    const size_t slash = name.rfind('/');
    return slash == std::string::npos ? std::string(".") : name.substr(0, slash);
}

// Whether a plain create of the name would succeed, and the mode the new
// file gets: that of the file it replaces, or what a plain create gives.
bool replaceable(const char* name, mode_t& mode) {
    struct stat st;
    if (::stat(name, &st) == 0) {
        if (S_ISDIR(st.st_mode) || ::access(name, W_OK) != 0) return false;
        mode = st.st_mode & 07777;
        return true;
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
    return true;
}

}  // namespace

bool begin_replacement(const char* target, ReplacementFile& replacement) {
    replacement = ReplacementFile{target, {}, nullptr};
    mode_t mode;
    if (!replaceable(target, mode)) return false;
    replacement.temp_path = folder_of(target) + "/.quillora-save-XXXXXX";
    const int fd = ::mkstemp(replacement.temp_path.data());
    if (fd < 0) return false;
    ::fchmod(fd, mode);  // mkstemp makes the file private
    replacement.file = ::fdopen(fd, "wb");
    if (!replacement.file) {
        ::close(fd);
        ::unlink(replacement.temp_path.c_str());
        return false;
    }
    std::setvbuf(replacement.file, nullptr, _IOFBF, WRITE_BUFFER_SIZE);
    return true;
}

bool commit_replacement(ReplacementFile& replacement) {
    std::FILE* file = replacement.file;
    replacement.file = nullptr;
    bool ok = std::fflush(file) == 0 && !std::ferror(file);
    ok = ok && ::fsync(::fileno(file)) == 0;  // on the disk before it replaces the old file
    ok = std::fclose(file) == 0 && ok;
    ok = ok && std::rename(replacement.temp_path.c_str(), replacement.target.c_str()) == 0;
    if (!ok) ::unlink(replacement.temp_path.c_str());
    return ok;
}

void abandon_replacement(ReplacementFile& replacement) {
    if (replacement.file) std::fclose(replacement.file);
    replacement.file = nullptr;
    ::unlink(replacement.temp_path.c_str());
}

}  // namespace platform
