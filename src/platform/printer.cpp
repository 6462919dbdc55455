// The printer port: a file (appended to), a device, a FIFO, or a command that
// takes the job on its standard input. Writes never block: the descriptor is
// non-blocking and every wait for the port is a poll with a time-out, so a
// printer that never becomes ready fails the job instead of hanging the run.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/platform_state.h"
#ifdef __EMSCRIPTEN__
#include "platform/web.h"
#endif

namespace platform {

using detail::state;

namespace {

constexpr uint8_t READY = PRINTER_NOT_BUSY | PRINTER_SELECTED;
constexpr size_t BUFFER_LIMIT = 64 * 1024;
constexpr int DEFAULT_TIMEOUT_MS = 10000;

// Commands that had not ended when their job was closed; reaped later so
// that none is left a zombie for long.
std::vector<pid_t> unfinished_children;

int timeout_ms() {
    const char* text = std::getenv("QUILLORA_PRINTER_TIMEOUT_MS");
    if (!text || !*text) return DEFAULT_TIMEOUT_MS;
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (*end || v < 1 || v > 600000) return DEFAULT_TIMEOUT_MS;
    return int(v);
}

bool is_command() {
    const std::string& path = state.options.printer_path;
    return !path.empty() && path[0] == '|';
}

void reap_unfinished() {
    for (size_t i = 0; i < unfinished_children.size();) {
        if (::waitpid(unfinished_children[i], nullptr, WNOHANG) != 0)
            unfinished_children.erase(unfinished_children.begin() + long(i));
        else
            ++i;
    }
}

bool start_command() {
    // The command line is the user's own, typed on the program's command
    // line; running it through the shell is the feature.
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    // A command that ends early makes writes fail with EPIPE, not a signal.
    ::signal(SIGPIPE, SIG_IGN);
    const std::string command = state.options.printer_path.substr(1);
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return false;
    }
    if (pid == 0) {
        ::dup2(fds[0], 0);
        ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[0]);
    ::fcntl(fds[1], F_SETFL, ::fcntl(fds[1], F_GETFL) | O_NONBLOCK);
    state.printer_fd = fds[1];
    state.printer_child = pid;
    return true;
}

bool open_port(bool for_bytes) {
    if (state.printer_fd >= 0) return true;
    reap_unfinished();
    if (is_command()) {
        // A status read before the job only says the command can be tried;
        // it starts with the job's first byte.
        return !for_bytes || start_command();
    }
    // Non-blocking: a FIFO nobody reads refuses at once, a device that is
    // not there or not ready never holds the open.
    state.printer_fd = ::open(state.options.printer_path.c_str(),
                              O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                              0666);
    return state.printer_fd >= 0;
}

void fail(uint8_t bits) { state.printer_fault |= bits; }

// Writes everything buffered, waiting for the port at most the time-out at a
// time.
bool drain() {
    std::vector<uint8_t>& buffer = state.printer_buffer;
    if (buffer.empty()) return true;
    if (state.printer_fault) return false;
    if (state.printer_fd < 0) {
        fail(PRINTER_IO_ERROR);
        return false;
    }
    const int limit = timeout_ms();
    size_t done = 0;
    while (done < buffer.size()) {
        const ssize_t n = ::write(state.printer_fd, buffer.data() + done, buffer.size() - done);
        if (n > 0) {
            done += size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            fail(errno == ENOSPC ? PRINTER_OUT_OF_PAPER | PRINTER_IO_ERROR : PRINTER_IO_ERROR);
            break;
        }
        pollfd p{state.printer_fd, POLLOUT, 0};
        int ready;
        do {
            ready = ::poll(&p, 1, limit);
        } while (ready < 0 && errno == EINTR);
        if (ready == 0) {
            fail(PRINTER_TIME_OUT);
            break;
        }
        if (ready < 0 || (p.revents & (POLLERR | POLLNVAL))) {
            fail(PRINTER_IO_ERROR);
            break;
        }
    }
    buffer.clear();
    return !state.printer_fault;
}

uint8_t status_now() { return state.printer_fault ? state.printer_fault : READY; }

// Waits for the command to end, at most the time-out; a command still
// running then is left to finish by itself.
void finish_command() {
    const pid_t pid = state.printer_child;
    state.printer_child = -1;
    if (pid < 0) return;
    const int limit = timeout_ms();
    int status = 0;
    for (int waited = 0;; waited += 10) {
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) break;
        if (r < 0) return;
        if (waited >= limit) {
            unfinished_children.push_back(pid);
            return;
        }
        const timespec pause{0, 10 * 1000 * 1000};
        ::nanosleep(&pause, nullptr);
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) fail(PRINTER_IO_ERROR);
}

}  // namespace

namespace detail {

void printer_close() {
    drain();
    if (state.printer_fd >= 0) ::close(state.printer_fd);
    state.printer_fd = -1;
    finish_command();
    state.printer_buffer.clear();
    state.printer_fault = 0;
}

void printer_flush() {
    if (state.printer_fd >= 0) drain();
}

}  // namespace detail

uint8_t printer_status() {
    if (!state.printer_fault && !open_port(false)) fail(PRINTER_IO_ERROR);
    return status_now();
}

uint8_t printer_write(const uint8_t* bytes, size_t count) {
    if (state.printer_fault) return status_now();
    if (!open_port(true)) {
        fail(PRINTER_IO_ERROR);
        return status_now();
    }
    std::vector<uint8_t>& buffer = state.printer_buffer;
    buffer.insert(buffer.end(), bytes, bytes + count);
    if (buffer.size() >= BUFFER_LIMIT) drain();
    return status_now();
}

uint8_t printer_print(uint8_t byte) { return printer_write(&byte, 1); }

void set_printer_path(const std::string& path) {
    detail::printer_close();
    state.options.printer_path = path;
}

uint8_t printer_end_job() {
    drain();
    if (state.printer_fd >= 0) ::close(state.printer_fd);
    state.printer_fd = -1;
    finish_command();
    const uint8_t status = status_now();
    state.printer_buffer.clear();
    state.printer_fault = 0;
#ifdef __EMSCRIPTEN__
    detail::web_job_ended();  // the page shows the job's pages
#endif
    return status;
}

}  // namespace platform
