// Print jobs piped to commands as a user runs them: a command that never
// reads does not outlive the run, and a job that failed does not spoil the
// next one.
#include <cstdlib>
#include <fstream>
#include <string>

#include "e2e/bw_support.h"

namespace {

using e2e::Folder;

const std::string PRINT_HALFTONE = "menu File Print Halftone_1\n" + bw::YES;
const bw::Picture IMAGE = bw::picture(50, 20, [](int x, int y) { return (x * 11 + y * 7) & 255; });

bool running(const Folder& f, const std::string& pid_file) {
    long pid = 0;
    std::ifstream in(f / pid_file);
    if (!(in >> pid) || pid <= 0) return false;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(stat, text)) return false;
    const size_t paren = text.rfind(')');
    return paren != std::string::npos && paren + 2 < text.size() && text[paren + 2] != 'Z';
}

bool printer_message(const Folder& f, const std::string& shot) {
    e2e::Shot s;
    return e2e::read_shot(f / shot, s) && e2e::text_at(s, 3, 5, "ERROR - Printer Not Ready");
}

TEST(PrinterCommand, ACommandThatNeverReadsEndsWithTheJob) {
    Folder f;
    f.write("A.PCX", bw::pcx_file(IMAGE));
    // Long enough for the command to have started and written its ids.
    ::setenv("QUILLORA_PRINTER_TIMEOUT_MS", "1500", 1);
    const e2e::Result r =
        e2e::run(f, bw::LOAD + PRINT_HALFTONE + "wait\nshot message.png\nkey Enter\n" + bw::EXIT,
                 {"--printer", "|echo $$ > PID; sleep 1000 & echo $! > BG; exec sleep 1000"});
    ::unsetenv("QUILLORA_PRINTER_TIMEOUT_MS");
    EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
    EXPECT_TRUE(printer_message(f, "message.png"));
    ASSERT_TRUE(f.exists("PID"));
    EXPECT_FALSE(running(f, "PID"));
    EXPECT_FALSE(running(f, "BG"));
}

// The first job's command fails before reading; the second job of the same
// run, through the same command, arrives whole.
TEST(PrinterCommand, AFailedJobIsFollowedByAGoodOne) {
    Folder f;
    f.write("A.PCX", bw::pcx_file(IMAGE));
    e2e::Result r = e2e::run(f, bw::LOAD + PRINT_HALFTONE + "wait\n" + bw::EXIT,
                             {"--printer", "REF.PRN"});
    ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
    const std::string once = f.read("REF.PRN");
    ASSERT_GT(once.size(), 100u);
    r = e2e::run(f,
                 bw::LOAD + PRINT_HALFTONE + "wait\nshot failed.png\nkey Enter\n" +
                     PRINT_HALFTONE + "wait\nshot good.png\n" + bw::EXIT,
                 {"--printer", "|if [ -e SEEN ]; then cat > OUT.PRN; else touch SEEN; exit 3; fi"});
    ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
    EXPECT_TRUE(printer_message(f, "failed.png"));
    EXPECT_FALSE(printer_message(f, "good.png"));
    EXPECT_EQ(f.read("OUT.PRN"), once);
}

}  // namespace
