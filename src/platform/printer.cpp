// The printer port: a file (appended to), a device, a FIFO, or a command that
// takes the job on its standard input. Writes never block: the descriptor is
// non-blocking and every wait for the port is a poll with a time-out, so a
// printer that never becomes ready fails the job instead of hanging the run.
// While the port is waited for, Esc is watched for, and a command runs in a
// process group of its own that is ended with its job.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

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
// Esc is looked for this often while the port is waited for.
constexpr int ESC_POLL_MS = 50;
// How long a command's group has to end after SIGTERM before SIGKILL.
constexpr int GRACE_MS = 1000;
constexpr uint16_t KEY_ESC_CODE = 27;

// Set while the buffer is being written, so that the input polls made
// meanwhile do not start another write.
bool draining = false;
// Esc came while the port was waited for: the rest of the job is dropped.
bool cancelled = false;
// Why the job failed, from its first failure on; kept after the port closes
// until the next job fails or the reason is said.
std::string fault_reason;
std::string last_reason;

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

void pause_ms(int ms) {
    const timespec pause{0, long(ms) * 1000 * 1000};
    ::nanosleep(&pause, nullptr);
}

// Polls the input once; true when an Esc is waiting. The key stays in the
// buffer, so that the band loop that made the write stops there as it does
// for an Esc between bands.
bool esc_waiting() {
    detail::poll_keys_while_waiting();
    for (uint16_t key : state.keys)
        if ((key & 0xFF) == KEY_ESC_CODE) return true;
    return false;
}

// Waits for the descriptor to take bytes, the time-out at most, watching for
// Esc; returns poll's answer (0 after the time-out or an Esc).
int wait_writable(bool watch_esc) {
    const int limit = timeout_ms();
    pollfd p{state.printer_fd, POLLOUT, 0};
    for (int waited = 0; waited < limit;) {
        const int slice = watch_esc ? std::min(ESC_POLL_MS, limit - waited) : limit - waited;
        const int ready = ::poll(&p, 1, slice);
        if (ready < 0 && errno == EINTR) continue;
        if (ready != 0) return ready < 0 || (p.revents & (POLLERR | POLLNVAL)) ? -1 : ready;
        waited += slice;
        if (watch_esc && esc_waiting()) {
            cancelled = true;
            return 0;
        }
    }
    return 0;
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
        // Its own process group, so that the command and whatever it starts
        // can be ended together; SIGPIPE as a command expects it.
        ::setpgid(0, 0);
        ::signal(SIGPIPE, SIG_DFL);
        ::dup2(fds[0], 0);
        ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::setpgid(pid, pid);  // as the child does: whichever runs first
    ::close(fds[0]);
    ::fcntl(fds[1], F_SETFL, ::fcntl(fds[1], F_GETFL) | O_NONBLOCK);
    state.printer_fd = fds[1];
    state.printer_child = pid;
    return true;
}

bool open_port(bool for_bytes) {
    if (state.printer_fd >= 0) return true;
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

// The first failure of a job gives its reason.
void fail(uint8_t bits, const std::string& reason) {
    if (!state.printer_fault) fault_reason = reason;
    state.printer_fault |= bits;
}

void fail_with_errno(uint8_t bits, int error) { fail(bits, std::strerror(error ? error : EIO)); }

std::string seconds_text(int ms) {
    const int whole = ms / 1000, tenths = ms % 1000 / 100;
    return tenths ? std::to_string(whole) + "." + std::to_string(tenths) : std::to_string(whole);
}

// Writes everything buffered, waiting for the port at most the time-out at a
// time; an Esc while it waits drops the rest of the job.
bool drain(bool watch_esc) {
    std::vector<uint8_t>& buffer = state.printer_buffer;
    if (buffer.empty() || cancelled) {
        buffer.clear();
        return !state.printer_fault;
    }
    if (state.printer_fault) return false;
    if (state.printer_fd < 0) {
        fail_with_errno(PRINTER_IO_ERROR, EBADF);
        return false;
    }
    draining = true;
    size_t done = 0;
    while (done < buffer.size()) {
        const ssize_t n = ::write(state.printer_fd, buffer.data() + done, buffer.size() - done);
        if (n > 0) {
            done += size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            fail_with_errno(errno == ENOSPC ? PRINTER_OUT_OF_PAPER | PRINTER_IO_ERROR : PRINTER_IO_ERROR,
                            errno);
            break;
        }
        const int ready = wait_writable(watch_esc);
        if (cancelled) break;
        if (ready == 0) {
            fail(PRINTER_TIME_OUT, "the printer took nothing for " + seconds_text(timeout_ms()) + " seconds");
            break;
        }
        if (ready < 0) {
            fail_with_errno(PRINTER_IO_ERROR, errno ? errno : EIO);
            break;
        }
    }
    draining = false;
    buffer.clear();
    return !state.printer_fault;
}

uint8_t status_now() { return state.printer_fault ? state.printer_fault : READY; }

// Ends what is left of the command's process group: SIGTERM, then SIGKILL
// to whatever has not ended after the grace; reaps the command itself.
void end_group(pid_t pid, bool reaped) {
    ::kill(-pid, SIGTERM);
    for (int waited = 0; waited < GRACE_MS; waited += 10) {
        if (!reaped && ::waitpid(pid, nullptr, WNOHANG) == pid) reaped = true;
        if (reaped && ::kill(-pid, 0) != 0) return;  // nothing left in the group
        pause_ms(10);
    }
    ::kill(-pid, SIGKILL);
    if (!reaped) ::waitpid(pid, nullptr, 0);
}

// Waits for the command to end, the time-out at most (none after Esc or
// once the port failed); a command still running then fails the job. Its
// process group is ended either way, so that nothing it started outlives it.
void finish_command(bool watch_esc) {
    const pid_t pid = state.printer_child;
    state.printer_child = -1;
    if (pid < 0) return;
    const int limit = cancelled || state.printer_fault ? 0 : timeout_ms();
    int status = 0;
    bool ended = false;
    for (int waited = 0;; waited += 10) {
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid || r < 0) {
            ended = r == pid;
            break;
        }
        if (waited >= limit) break;
        if (watch_esc && waited % ESC_POLL_MS == 0 && waited > 0 && esc_waiting()) {
            cancelled = true;
            break;
        }
        pause_ms(10);
    }
    end_group(pid, ended);
    if (cancelled) return;
    if (!ended)
        fail(PRINTER_TIME_OUT, "the printer command had not ended " + seconds_text(limit) +
                                   " seconds after its job and was stopped");
    else if (WIFSIGNALED(status))
        fail(PRINTER_IO_ERROR, std::string("the printer command was ended by signal ") +
                                   std::to_string(WTERMSIG(status)));
    else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        fail(PRINTER_IO_ERROR, "the printer command failed with exit status " +
                                   std::to_string(WEXITSTATUS(status)));
}

// Closes the port at the end of a job; a job ended by Esc fails nothing.
uint8_t close_port(bool watch_esc) {
    drain(watch_esc);
    if (state.printer_fd >= 0) ::close(state.printer_fd);
    state.printer_fd = -1;
    draining = true;  // the polls of the wait for the command write nothing
    finish_command(watch_esc);
    draining = false;
    const uint8_t status = cancelled ? READY : status_now();
    if (cancelled) {
        // The Esc that stopped the job was for it: the next menu must not
        // take it too.
        auto& keys = state.keys;
        const auto esc = std::find_if(keys.begin(), keys.end(),
                                      [](uint16_t k) { return (k & 0xFF) == KEY_ESC_CODE; });
        if (esc != keys.end()) keys.erase(esc);
    }
    state.printer_buffer.clear();
    if (state.printer_fault) last_reason = fault_reason;
    state.printer_fault = 0;
    fault_reason.clear();
    cancelled = false;
    return status;
}

}  // namespace

namespace detail {

// At the end of the run or a change of port: no input is polled any more.
void printer_close() { close_port(false); }

void printer_flush() {
    if (state.printer_fd >= 0 && !draining) drain(true);
}

}  // namespace detail

uint8_t printer_status() {
    if (!state.printer_fault && !open_port(false)) fail_with_errno(PRINTER_IO_ERROR, errno);
    return status_now();
}

uint8_t printer_write(const uint8_t* bytes, size_t count) {
    if (state.printer_fault) return status_now();
    if (cancelled) return READY;
    if (!open_port(true)) {
        fail_with_errno(PRINTER_IO_ERROR, errno);
        return status_now();
    }
    std::vector<uint8_t>& buffer = state.printer_buffer;
    buffer.insert(buffer.end(), bytes, bytes + count);
    if (buffer.size() >= BUFFER_LIMIT && !draining) drain(true);
    return cancelled ? READY : status_now();
}

uint8_t printer_print(uint8_t byte) { return printer_write(&byte, 1); }

void say_printer_failed() {
    const std::string& reason = state.printer_fault ? fault_reason : last_reason;
    std::fprintf(stderr, "quillora: %s: %s\n", state.options.printer_path.c_str(),
                 reason.empty() ? std::strerror(EIO) : reason.c_str());
}

void set_printer_path(const std::string& path) {
    detail::printer_close();
    state.options.printer_path = path;
}

uint8_t printer_end_job() {
    const uint8_t status = close_port(true);
#ifdef __EMSCRIPTEN__
    detail::web_job_ended();  // the page shows the job's pages
#endif
    return status;
}

}  // namespace platform
