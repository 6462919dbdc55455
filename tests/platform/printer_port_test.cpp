// The printer port's jobs: a FIFO or a command as the port, the time-out of
// a port that takes nothing, and a fault that lasts to the end of its job;
// Esc while the port is waited for, and commands that never end.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace {

using namespace platform;
namespace fs = std::filesystem;

constexpr uint8_t READY = PRINTER_NOT_BUSY | PRINTER_SELECTED;

class PrinterPort : public ::testing::Test {
protected:
    fs::path old_dir, dir;
    void SetUp() override {
        old_dir = fs::current_path();
        dir = fs::temp_directory_path() / ("quillora_port_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::current_path(dir);
        ::setenv("QUILLORA_PRINTER_TIMEOUT_MS", "100", 1);
    }
    void TearDown() override {
        shutdown();
        ::unsetenv("QUILLORA_PRINTER_TIMEOUT_MS");
        fs::current_path(old_dir);
        fs::remove_all(dir);
    }
    static void open_port(const std::string& path) {
        Options o;
        o.headless = true;
        o.printer_path = path;
        ASSERT_TRUE(init(o));
    }
    static std::string read(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(PrinterPort, EachJobIsAppendedAndClosedAtItsEnd) {
    open_port("OUT.PRN");
    EXPECT_EQ(printer_status(), READY);
    const uint8_t job[] = {0x1B, '@', 0x0C};
    EXPECT_EQ(printer_write(job, 3), READY);
    EXPECT_EQ(printer_end_job(), READY);
    EXPECT_EQ(read("OUT.PRN"), "\x1B@\f");
    EXPECT_EQ(printer_print('A'), READY);
    EXPECT_EQ(printer_end_job(), READY);
    EXPECT_EQ(read("OUT.PRN"), "\x1B@\fA");
}

TEST_F(PrinterPort, AFifoNobodyReadsIsNotReady) {
    ASSERT_EQ(::mkfifo("FIFO", 0600), 0);
    open_port("FIFO");
    EXPECT_NE(printer_status() & PRINTER_IO_ERROR, 0);
    EXPECT_NE(printer_print('A') & PRINTER_IO_ERROR, 0);
    EXPECT_NE(printer_end_job() & PRINTER_IO_ERROR, 0);
}

// The reader holds the FIFO open and reads nothing: once it is full the next
// write times out, every later byte of the job is refused, and the next job
// starts afresh.
TEST_F(PrinterPort, AWriteThatMakesNoProgressTimesOutAndFailsTheJob) {
    ASSERT_EQ(::mkfifo("FIFO", 0600), 0);
    const int reader = ::open("FIFO", O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    open_port("FIFO");
    ASSERT_EQ(printer_status(), READY);
    const std::vector<uint8_t> block(256 * 1024, 0x55);
    EXPECT_NE(printer_write(block.data(), block.size()) & PRINTER_TIME_OUT, 0);
    EXPECT_NE(printer_print('A') & PRINTER_TIME_OUT, 0);
    EXPECT_NE(printer_end_job() & PRINTER_TIME_OUT, 0);
    // Drain what the FIFO holds: the next job goes through.
    std::vector<uint8_t> sink(1 << 20);
    while (::read(reader, sink.data(), sink.size()) > 0) {
    }
    EXPECT_EQ(printer_print('B'), READY);
    EXPECT_EQ(printer_end_job(), READY);
    ::close(reader);
}

TEST_F(PrinterPort, ACommandTakesTheJobOnItsInputAndItsExitCodeCounts) {
    open_port("|cat > PIPED.PRN");
    EXPECT_EQ(printer_status(), READY);
    EXPECT_FALSE(fs::exists("PIPED.PRN")) << "the command starts with the job's first byte";
    const uint8_t job[] = {'A', 'B', 0, 'C'};
    EXPECT_EQ(printer_write(job, 4), READY);
    EXPECT_EQ(printer_end_job(), READY);
    EXPECT_EQ(read("PIPED.PRN"), std::string("AB\0C", 4));

    open_port("|cat >/dev/null; exit 4");
    EXPECT_EQ(printer_print('A'), READY);
    EXPECT_NE(printer_end_job() & PRINTER_IO_ERROR, 0);
}

// Whether a process still runs (a zombie no parent reaped has ended).
bool running(const std::string& pid_file) {
    std::ifstream in(pid_file);
    long pid = 0;
    if (!(in >> pid) || pid <= 0) return false;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(stat, text)) return false;
    const size_t paren = text.rfind(')');
    return paren != std::string::npos && paren + 2 < text.size() && text[paren + 2] != 'Z';
}

// Waits until the command wrote its process ids: it runs.
void wait_for_file(const std::string& name) {
    for (int i = 0; i < 1000 && !(fs::exists(name) && fs::file_size(name) > 0); ++i) ::usleep(5000);
}

// A port that takes nothing: Esc, waiting when the write begins, ends the
// wait at once, long before the time-out, and leaves the job without a fault
// (the band loop then stops at the Esc, which is still waiting for it).
TEST_F(PrinterPort, EscWhileAWriteWaitsEndsTheJobWithoutAFault) {
    ::setenv("QUILLORA_PRINTER_TIMEOUT_MS", "8000", 1);
    ASSERT_EQ(::mkfifo("FIFO", 0600), 0);
    const int reader = ::open("FIFO", O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    for (const std::string port : {"|echo $$ > PID; exec sleep 1000", "FIFO"}) {
        SCOPED_TRACE(port);
        std::remove("PID");
        open_port(port);
        std::string error;
        ASSERT_TRUE(add_script_text("key Esc", error)) << error;
        const std::vector<uint8_t> block(512 * 1024, 0x55);
        EXPECT_EQ(printer_write(block.data(), block.size()), READY);
        ASSERT_TRUE(key_waiting());
        EXPECT_EQ(key_read() & 0xFF, 27);
        EXPECT_EQ(printer_print('A'), READY);  // the rest of the job is dropped
        EXPECT_EQ(printer_end_job(), READY);
        if (port[0] == '|') {
            EXPECT_FALSE(running("PID"));
        }
    }
    ::close(reader);
}

// A command that never reads and never ends: the job fails after one
// time-out, and the command and what it started end with it. One that ends
// by itself leaves nothing behind either.
TEST_F(PrinterPort, ACommandAndItsChildrenEndWithTheJob) {
    struct Case {
        std::string command;
        uint8_t status;
    };
    for (const Case& c : {Case{"|sleep 1000 & echo $! > BG; echo $$ > PID; exec sleep 1000",
                               uint8_t(PRINTER_TIME_OUT)},
                          Case{"|sleep 1000 & echo $! > BG; echo $$ > PID; cat > /dev/null", READY}}) {
        SCOPED_TRACE(c.command);
        std::remove("PID");
        std::remove("BG");
        open_port(c.command);
        EXPECT_EQ(printer_print('A'), READY);
        wait_for_file("PID");
        ASSERT_TRUE(running("PID"));
        EXPECT_EQ(printer_end_job(), c.status);
        EXPECT_FALSE(running("PID"));
        EXPECT_FALSE(running("BG"));
    }
}

// The run ends in the middle of a job: the command does not outlive it.
TEST_F(PrinterPort, NoCommandOutlivesTheRun) {
    open_port("|echo $$ > PID; exec sleep 1000");
    EXPECT_EQ(printer_print('A'), READY);
    wait_for_file("PID");
    ASSERT_TRUE(running("PID"));
    shutdown();
    EXPECT_FALSE(running("PID"));
}

}  // namespace
