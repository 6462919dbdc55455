// The printer port's jobs: a FIFO or a command as the port, the time-out of
// a port that takes nothing, and a fault that lasts to the end of its job.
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

}  // namespace
