// The command line. The program itself takes no arguments; these options
// choose the backend and serve testing.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/platform_state.h"

namespace platform {

namespace {

const char* USAGE =
    "usage: quillora [options]\n"
    "  --headless            no window: an in-memory screen, input from --script only\n"
    "  --script FILE         take input events from FILE (see docs/scripting.md)\n"
    "  --screenshot FILE.png write the screen to FILE.png when the run ends\n"
    "  --scale N             window scale factor 1..16 (default: the largest that fits)\n"
    "  --no-mouse            start without a mouse\n"
    "  --no-xms              start without extended memory\n"
    "  --memory KB           extended memory available, 1..4194303 KB (default 32767)\n"
    "  --printer PATH        file or device that receives printer output (default LPT1.PRN)\n"
    "  --disk-full           testing aid: report no free space on the current drive\n"
    "  --help                show this text\n"
    "  --version             show the version\n";

bool parse_number(const char* text, long minimum, long maximum, long& value) {
    if (!text || !*text) return false;
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (errno || *end || v < minimum || v > maximum) return false;
    value = v;
    return true;
}

int bad(const char* message, const char* what) {
    std::fprintf(stderr, "quillora: %s%s\n%s", message, what, USAGE);
    return 2;
}

}  // namespace

int parse_options(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        long n = 0;
        if (!std::strcmp(arg, "--help")) {
            std::fputs(USAGE, stdout);
            return 0;
        } else if (!std::strcmp(arg, "--version")) {
            std::printf("quillora %s\n", QUILLORA_VERSION);
            return 0;
        } else if (!std::strcmp(arg, "--headless")) {
            options.headless = true;
        } else if (!std::strcmp(arg, "--no-mouse")) {
            options.no_mouse = true;
        } else if (!std::strcmp(arg, "--no-xms")) {
            options.no_xms = true;
        } else if (!std::strcmp(arg, "--disk-full")) {
            options.disk_full = true;
        } else if (std::string* target = !std::strcmp(arg, "--script")       ? &options.script_path
                                         : !std::strcmp(arg, "--screenshot") ? &options.screenshot_path
                                         : !std::strcmp(arg, "--printer")    ? &options.printer_path
                                                                             : nullptr) {
            const char* v = value();
            if (!v || !*v) return bad("missing value after ", arg);
            *target = v;
        } else if (!std::strcmp(arg, "--scale")) {
            if (!parse_number(value(), 1, 16, n)) return bad("bad value for ", arg);
            options.scale = int(n);
        } else if (!std::strcmp(arg, "--memory")) {
            if (!parse_number(value(), 1, 4194303, n)) return bad("bad value for ", arg);
            options.memory_kb = uint32_t(n);
        } else {
            return bad("unknown option ", arg);
        }
    }
    return -1;
}

}  // namespace platform
