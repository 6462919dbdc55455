// The safe save: a temporary beside the target, renamed over it when complete.
// A target that is a symbolic link is resolved first: the file it names is
// replaced in its own folder and the link stays a link.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"
#include "platform/save_guard.h"

namespace platform {

namespace {

SyncFunction sync_function = ::fsync;

std::string folder_of(const std::string& name) {
    const size_t slash = name.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? std::string("/") : name.substr(0, slash);
}

// What a target that is not a regular file is, for the reason of the failure.
const char* kind_of(mode_t mode) {
    if (S_ISDIR(mode)) return "is a folder";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device";
    if (S_ISFIFO(mode)) return "is a pipe";
    return "is not a plain file";
}

// Records the reason of a failed step: errno's (EIO when a step was failed
// for a test, which sets none), left in errno too for a caller that reads
// it; false, for the caller to return.
bool failed(ReplacementFile& replacement, int error) {
    if (!error) error = EIO;
    if (replacement.failure.empty()) replacement.failure = std::strerror(error);
    errno = error;
    return false;
}

bool failed_as(ReplacementFile& replacement, const char* reason) {
    if (replacement.failure.empty()) replacement.failure = reason;
    return false;
}

// What the replaced file had that its replacement keeps, and its other names.
struct OldFile {
    bool exists = false;
    mode_t mode = 0;
    uid_t owner = 0;
    gid_t group = 0;
    nlink_t links = 1;
};

// The file a save replaces: the name itself, or the file a symbolic link
// names. False when that is not a regular file (a folder, a FIFO, a device),
// a link leads nowhere, or the file may not be written; old.mode is that of
// the file replaced, or what a plain create gives.
// The reason of a refusal goes into the replacement's failure.
bool resolve_target(const char* name, ReplacementFile& replacement, OldFile& old) {
    std::string& resolved = replacement.target;
    struct stat st;
    if (::lstat(name, &st) != 0) {
        if (errno != ENOENT) return failed(replacement, errno);
        const mode_t mask = ::umask(0);
        ::umask(mask);
        old = OldFile{};
        old.mode = 0666 & ~mask;
        if (save_step_fails(SaveStep::ALLOCATION)) return failed(replacement, ENOMEM);
        resolved = name;
        return true;
    }
    if (S_ISLNK(st.st_mode)) {
        if (save_step_fails(SaveStep::ALLOCATION)) return failed(replacement, ENOMEM);
        char* real = ::realpath(name, nullptr);  // fails for a link to nothing or a loop
        if (!real) return failed(replacement, errno);
        resolved = real;
        std::free(real);
        if (::stat(resolved.c_str(), &st) != 0) return failed(replacement, errno);
    } else {
        if (save_step_fails(SaveStep::ALLOCATION)) return failed(replacement, ENOMEM);
        resolved = name;
    }
    if (!S_ISREG(st.st_mode)) return failed_as(replacement, kind_of(st.st_mode));
    if (::access(resolved.c_str(), W_OK) != 0) return failed(replacement, errno);
    old.exists = true;
    old.mode = st.st_mode & 07777;
    old.owner = st.st_uid;
    old.group = st.st_gid;
    old.links = st.st_nlink;
    return true;
}

// The temporary takes the old file's owner and group where the system lets
// it (root: both; the owner: a group of its own), then its mode: a change of
// owner clears the set-id bits, so the mode comes after.
void take_old_attributes(int fd, const OldFile& old) {
    if (old.exists) {
        struct stat now;
        if (::fstat(fd, &now) == 0 && (now.st_uid != old.owner || now.st_gid != old.group) &&
            ::fchown(fd, old.owner, old.group) != 0)
            (void)::fchown(fd, uid_t(-1), old.group);
    }
    ::fchmod(fd, old.mode);  // mkstemp makes the file private
}

// Temporaries are named ".quillora-save-PID-XXXXXX" after the process that
// made it, which holds a lock on it until it is renamed or removed.
constexpr char TEMP_PREFIX[] = ".quillora-save-";
constexpr size_t TEMP_PREFIX_SIZE = sizeof TEMP_PREFIX - 1;
constexpr size_t TEMP_UNIQUE_SIZE = 6;  // the XXXXXX of mkstemp

// The process id in a temporary's name; 0 when the name is no temporary's.
pid_t temporary_creator(const char* name) {
    if (std::strncmp(name, TEMP_PREFIX, TEMP_PREFIX_SIZE) != 0) return 0;
    const char* p = name + TEMP_PREFIX_SIZE;
    const char* digits = p;
    long long pid = 0;
    while (*p >= '0' && *p <= '9' && p - digits < 10) pid = pid * 10 + (*p++ - '0');
    if (p == digits || *p != '-' || std::strlen(p + 1) != TEMP_UNIQUE_SIZE) return 0;
    return pid > 0 && pid <= INT_MAX ? pid_t(pid) : 0;
}

// A temporary nobody is writing: its creator is gone (or is this process,
// which writes none while it looks), and no one holds its lock, which also
// covers a creator whose process id this process cannot see.
bool temporary_is_stale(int folder, const char* name, pid_t creator) {
    if (creator != ::getpid() && !(::kill(creator, 0) != 0 && errno == ESRCH)) return false;
    int fd = ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) fd = ::openat(folder, name, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    const bool stale = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                       (st.st_uid == ::geteuid() || ::geteuid() == 0) &&
                       ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return stale;
}

// The temporary is gone (renamed or removed): the handler must forget it.
void forget_temporary(ReplacementFile& replacement) {
    detail::release_temporary(replacement.guard);
    replacement.guard = -1;
    replacement.temp_path.clear();
}

// Bytes of a temporary after which the system is asked to start writing them
// to the disk: the sync before the rename then waits only for the last of
// them, while a large save's writes to the disk overlap its encoding.
constexpr uint64_t WRITE_BACK_STEP = 1u << 20;
constexpr size_t STREAM_BUFFER = 1u << 20;

void start_write_back(ReplacementFile& replacement) {
    if (replacement.written - replacement.written_back < WRITE_BACK_STEP) return;
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    // Only a start: errors show in the sync, which every save still makes.
    ::sync_file_range(replacement.fd, off64_t(replacement.written_back),
                      off64_t(replacement.written - replacement.written_back),
                      SYNC_FILE_RANGE_WRITE);
#endif
    replacement.written_back = replacement.written;
}

// The stream of a temporary writes through these, so that each write the
// stream makes can be failed by a test.
ssize_t write_temporary(void* cookie, const char* data, size_t size) {
    ReplacementFile& replacement = *static_cast<ReplacementFile*>(cookie);
    const int fd = replacement.fd;
    size_t done = 0;
    while (done < size) {
        if (save_step_fails(SaveStep::WRITE)) {
            errno = EIO;
            replacement.write_error = EIO;
            return 0;
        }
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // The stream records the error; the reason is kept for the message.
            if (n == 0) errno = EIO;
            if (!replacement.write_error) replacement.write_error = errno;
            return 0;
        }
        done += size_t(n);
    }
    replacement.written += done;
    start_write_back(replacement);
    return ssize_t(done);
}

int seek_temporary(void* cookie, off64_t* offset, int whence) {
    const off64_t at = ::lseek64(static_cast<ReplacementFile*>(cookie)->fd, *offset, whence);
    if (at < 0) return -1;
    *offset = at;
    return 0;
}

int close_temporary(void* cookie) {
    ReplacementFile& replacement = *static_cast<ReplacementFile*>(cookie);
    const int result = ::close(replacement.fd);
    replacement.fd = -1;
    return result;
}

std::FILE* open_temporary_stream(ReplacementFile& replacement) {
    if (save_step_fails(SaveStep::ALLOCATION)) return nullptr;
    cookie_io_functions_t io{};
    io.write = write_temporary;
    io.seek = seek_temporary;
    io.close = close_temporary;
    std::FILE* file = ::fopencookie(&replacement, "wb", io);
    // Large writes: a save's encoded rows come in pieces of a few kilobytes,
    // and the system takes a megabyte in one write at a fraction of the cost.
    if (file) {
        replacement.buffer.resize(STREAM_BUFFER);
        std::setvbuf(file, replacement.buffer.data(), _IOFBF, STREAM_BUFFER);
    }
    return file;
}

}  // namespace

ReplacementFile::~ReplacementFile() { abandon_replacement(*this); }

void remove_stale_temporaries(const std::string& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    const int fd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const pid_t creator = temporary_creator(entry->d_name);
        if (creator && temporary_is_stale(fd, entry->d_name, creator))
            ::unlinkat(fd, entry->d_name, 0);
    }
    ::closedir(dir);
}

void set_sync_function(SyncFunction sync) { sync_function = sync ? sync : ::fsync; }

bool begin_replacement(const char* target, ReplacementFile& replacement) {
    abandon_replacement(replacement);
    replacement.failure.clear();
    replacement.write_error = 0;
    OldFile old;
    if (!resolve_target(target, replacement, old)) return false;
    if (save_step_fails(SaveStep::ALLOCATION)) return failed(replacement, ENOMEM);
    const std::string folder = folder_of(replacement.target);
    // What a run ended by SIGKILL (or a power cut) left there goes first.
    remove_stale_temporaries(folder);
    replacement.temp_path = folder + "/" + TEMP_PREFIX + std::to_string(::getpid()) + "-XXXXXX";
    {
        // No signal may end the run between the creation and the
        // registration of the temporary.
        detail::SignalsHeld held;
        replacement.fd = ::mkostemp(replacement.temp_path.data(), O_CLOEXEC);
        if (replacement.fd < 0) {
            replacement.temp_path.clear();
            return failed(replacement, errno);
        }
        replacement.guard = detail::guard_temporary(replacement.temp_path.c_str());
    }
    (void)::flock(replacement.fd, LOCK_EX | LOCK_NB);
    take_old_attributes(replacement.fd, old);
    replacement.name = target;
    replacement.other_names = old.exists && old.links > 1 ? uint64_t(old.links - 1) : 0;
    replacement.written = 0;
    replacement.written_back = 0;
    replacement.file = open_temporary_stream(replacement);
    if (!replacement.file) {
        failed(replacement, ENOMEM);
        ::close(replacement.fd);
        replacement.fd = -1;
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
    if (!ok) failed(replacement, replacement.write_error ? replacement.write_error : errno);
    // On the disk before it replaces the old file.
    if (ok && save_step_fails(SaveStep::SYNC)) ok = failed(replacement, EIO);
    if (ok) errno = 0;
    if (ok && sync_function(replacement.fd) != 0) ok = failed(replacement, errno);
    int error = errno;  // of the failure, if any: the clean-up below keeps it
    if (std::fclose(file) != 0 && ok) ok = failed(replacement, error = errno);
    if (ok && save_step_fails(SaveStep::RENAME)) ok = failed(replacement, error = EIO);
    if (ok && std::rename(replacement.temp_path.c_str(), replacement.target.c_str()) != 0)
        ok = failed(replacement, error = errno);
    if (!ok) ::unlink(replacement.temp_path.c_str());
    forget_temporary(replacement);
    if (!ok) errno = error ? error : EIO;
    // The rename gave the name a new file; the old one lives on under its
    // other hard links.
    if (ok && replacement.other_names)
        std::fprintf(stderr, "quillora: %s: saved as a new file; its %llu other %s the old image\n",
                     replacement.name.c_str(), static_cast<unsigned long long>(replacement.other_names),
                     replacement.other_names == 1 ? "name keeps" : "names keep");
    return ok;
}

void abandon_replacement(ReplacementFile& replacement) {
    // A caller abandons a save whose write failed: that is its reason.
    if (replacement.write_error) failed(replacement, replacement.write_error);
    if (replacement.file) std::fclose(replacement.file);
    replacement.file = nullptr;
    if (!replacement.temp_path.empty()) ::unlink(replacement.temp_path.c_str());
    forget_temporary(replacement);
}

void say_save_failed(const std::string& path, const char* reason) {
    std::fprintf(stderr, "quillora: %s: %s\n", path.c_str(), reason && *reason ? reason : std::strerror(EIO));
}

void say_save_failed(const std::string& path, const ReplacementFile& replacement) {
    say_save_failed(path, replacement.failure.c_str());
}

}  // namespace platform
