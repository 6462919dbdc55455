// The safe save: a temporary beside the target, renamed over it when complete.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/platform.h"
#include "platform/save_guard.h"

namespace platform {

namespace {

SyncFunction sync_function = ::fsync;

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

// The temporary is gone (renamed or removed): the handler must forget it.
void forget_temporary(ReplacementFile& replacement) {
    detail::release_temporary(replacement.guard);
    replacement.guard = -1;
    replacement.temp_path.clear();
}

}  // namespace

ReplacementFile::~ReplacementFile() { abandon_replacement(*this); }

void set_sync_function(SyncFunction sync) { sync_function = sync ? sync : ::fsync; }

bool begin_replacement(const char* target, ReplacementFile& replacement) {
    abandon_replacement(replacement);
    replacement.target = target;
    mode_t mode;
    if (!replaceable(target, mode)) return false;
    replacement.temp_path = folder_of(target) + "/.quillora-save-XXXXXX";
    int fd;
    {
        // No signal may end the run between the creation and the
        // registration of the temporary.
        detail::SignalsHeld held;
        fd = ::mkstemp(replacement.temp_path.data());
        if (fd < 0) {
            replacement.temp_path.clear();
            return false;
        }
        replacement.guard = detail::guard_temporary(replacement.temp_path.c_str());
    }
    ::fchmod(fd, mode);  // mkstemp makes the file private
    replacement.file = ::fdopen(fd, "wb");
    if (!replacement.file) {
        ::close(fd);
        ::unlink(replacement.temp_path.c_str());
        forget_temporary(replacement);
        return false;
    }
    return true;
}

bool commit_replacement(ReplacementFile& replacement) {
    std::FILE* file = replacement.file;
    if (!file) return false;
    replacement.file = nullptr;
    bool ok = std::fflush(file) == 0 && !std::ferror(file);
    ok = ok && sync_function(::fileno(file)) == 0;  // on the disk before it replaces the old file
    ok = std::fclose(file) == 0 && ok;
    ok = ok && std::rename(replacement.temp_path.c_str(), replacement.target.c_str()) == 0;
    if (!ok) ::unlink(replacement.temp_path.c_str());
    forget_temporary(replacement);
    return ok;
}

void abandon_replacement(ReplacementFile& replacement) {
    if (replacement.file) std::fclose(replacement.file);
    replacement.file = nullptr;
    if (!replacement.temp_path.empty()) ::unlink(replacement.temp_path.c_str());
    forget_temporary(replacement);
}

}  // namespace platform
