// The command line: the image to open, preparing a working folder, and the
// options that choose the backend and serve testing.
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#ifdef __EMSCRIPTEN__
#include <emscripten/heap.h>
#endif

#include "platform/desktop.h"
#include "platform/platform_state.h"

namespace platform {

namespace {

namespace fs = std::filesystem;

// The ranges and defaults here are typed by hand: a change to a limit in parse_options or to a
// default in Options needs the same change in this text.
const char* USAGE =
    "usage: quillora [options] [FILE.PCX]\n"
    "       quillora --init [FOLDER]\n"
    "       quillora --convert IN OUT [--to pgm|png|pcx]\n"
    "  FILE.PCX              load this image (any path) after the title screen\n"
    "  --init [FOLDER]       copy the five default files and the sample images into\n"
    "                        FOLDER (default: the current folder), keeping files there\n"
    "  --headless            no window: an in-memory screen, input from --script only\n"
    "  --script FILE         take input events from FILE (see docs/scripting.md)\n"
    "  --screenshot FILE.png  write the screen to FILE.png when the run ends\n"
    "  --scale N             window scale factor 1..16 (default: the largest that fits)\n"
    "  --no-mouse            start without a mouse\n"
    "  --no-xms              start without extended memory\n"
    "  --memory KB           extended memory available, 1..4194303 KB (default 32767)\n"
    "  --max-width N         open images up to N pixels wide, 1..65535 (default 2048)\n"
    "  --large               both limits at the most this machine holds: 65535 pixels\n"
    "                        wide and the memory it has free (an explicit --memory wins)\n"
    "  --undo-memory MB      memory kept for undo and redo, 0..65536 MB (default 512;\n"
    "                        0 turns undo off)\n"
    "  --printer PATH        file or device that receives printer output (default LPT1.PRN)\n"
    "  --printer '|COMMAND'  pipe each print job to COMMAND (run by /bin/sh)\n"
    "  --print-preview JOB.PRN OUT.png\n"
    "                        write each page of a printer stream as a 1-bit PNG and end\n"
    "  --convert IN OUT      write the image IN (PCX, PNG, PBM, PGM or PPM) as an 8-bit\n"
    "                        gray OUT.pcx, OUT.png or OUT.pgm and end; any size the\n"
    "                        formats hold; - is standard input or output\n"
    "  --to pgm|png|pcx      the kind --convert writes, whatever OUT's name (needed\n"
    "                        for OUT -)\n"
    "  --disk-full           testing aid: report no free space on the current drive\n"
    "  -h, --help            show this text\n"
    "  --version             show the version\n"
    "The program works in the current folder, which must hold DEFAULT.MAP,\n"
    "DEFAULT.AVG, DEFAULT.THR, DITHER.PRT and DEFAULT.FIL (quillora --init).\n"
    "Keys: arrows and Enter choose menu items, Esc goes back; Ctrl+Z undoes and\n"
    "Ctrl+Y redoes a change to the image; F1 shows every key; F11 or Alt+Enter\n"
    "toggles full screen. The README and quillora(1) say the rest.\n";

// The program's own path, for finding the data installed beside it.
std::string program_path(const char* argv0) {
    std::error_code ec;
    // The link names the running binary even when the shell found it through PATH; argv[0] would
    // then be a bare name, which fs::absolute joins to the current folder. That is why it is only
    // the fallback, for systems without /proc.
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) return self.string();
    return fs::absolute(argv0 ? argv0 : "quillora", ec).string();
}

// Writes value only on success, so a caller's default survives a refusal. Null and empty text are
// refused first, because strtol would turn empty text into 0 without an error.
bool parse_number(const char* text, long minimum, long maximum, long& value) {
    if (!text || !*text) return false;
    // strtol sets errno on overflow but never clears it, so an error left by an earlier call would
    // refuse a good number.
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    // end must stand on the terminating zero: "12x" stops at the x and is refused, although strtol
    // returned 12.
    if (errno || *end || v < minimum || v > maximum) return false;
    value = v;
    return true;
}

// One line that says what was wrong and where to look; not the whole usage.
int bad(const char* message, const char* what) {
    // Always returns 2, the exit code for a bad command line, so that a caller can report and
    // leave in one return statement.
    std::fprintf(stderr, "quillora: %s%s\nTry 'quillora --help' for more information.\n", message, what);
    return 2;
}

// The bytes the system can still give without swapping: MemAvailable of
// /proc/meminfo, else the free physical pages. 0 when neither is known.
uint64_t available_bytes() {
#ifdef __EMSCRIPTEN__
    // The page's memory grows to its maximum (2 GB); what the program's code,
    // stack and allocations hold already below the heap's top is not free.
    const uintptr_t top = reinterpret_cast<uintptr_t>(sbrk(0));
    const uint64_t most = emscripten_get_heap_max();
    // The values are unsigned: without the test, a top above the maximum would wrap to a huge
    // amount of free memory.
    return most > top ? most - top : 0;
#else
    if (std::FILE* f = std::fopen("/proc/meminfo", "r")) {
        char line[128];
        unsigned long long kb = 0;
        bool found = false;
        // found is tested before the next read, so the loop stops at the matching line. sscanf
        // gives 1 only when the label matched and a number followed it.
        while (!found && std::fgets(line, sizeof line, f))
            found = std::sscanf(line, "MemAvailable: %llu kB", &kb) == 1;
        std::fclose(f);
        if (found) return uint64_t(kb) * 1024;
    }
    const long pages = sysconf(_SC_AVPHYS_PAGES), size = sysconf(_SC_PAGESIZE);
    // sysconf returns -1 for a value it does not know; both are tested while still signed, since
    // the casts would make -1 enormous.
    return pages > 0 && size > 0 ? uint64_t(pages) * uint64_t(size) : 0;
#endif
}

// A value missing or out of its range; the range is in the message.
int bad_value(const char* option, const char* text, const char* range) {
    // For --scale 17 this gives "--scale: '17' (1..16)"; with no word after the option, "--scale:
    // none (1..16)".
    const std::string said = std::string(option) + (text ? std::string(": '") + text + "'" : ": none") + " (" +
                             range + ")";
    return bad("bad value for ", said.c_str());
}

// The number after option, between minimum and maximum; or the exit code 2
// after the message.
bool number_after(const char* option, const char* text, long minimum, long maximum, long& value, int& code) {
    // On failure value stays as it was and code receives what parse_options must return.
    if (parse_number(text, minimum, maximum, value)) return true;
    code = bad_value(option, text, (std::to_string(minimum) + ".." + std::to_string(maximum)).c_str());
    return false;
}

}  // namespace

uint32_t large_memory_kb(uint32_t undo_memory_mb) {
    // Widened before the shift: 65536 MB is 2^36 bytes, more than 32 bits hold. The default 512 MB
    // of undo keeps back 512 + 64 = 576 MiB.
    const uint64_t kept = (uint64_t(undo_memory_mb) << 20) + (uint64_t(64) << 20);
    const uint64_t available = available_bytes();
    // Compared before subtracting, as the unsigned difference would wrap. With 8192 MiB available
    // and 576 kept, 7616 MiB remain, which is 7798784 KB. An unknown amount (0) gives 0 here and
    // so the default below.
    const uint64_t kb = available > kept ? (available - kept) >> 10 : 0;
    if (kb < DEFAULT_MEMORY_KB) return DEFAULT_MEMORY_KB;
    return kb > UINT32_MAX ? UINT32_MAX : uint32_t(kb);
}

int parse_options(int argc, char** argv, Options& options) {
    bool init = false, options_ended = false;
    std::string init_folder_path;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        // Takes the next word and moves i past it, so the loop does not see it again. At the end
        // of the line it gives null and leaves i alone. The word may start with a dash: in
        // "--scale --headless" the second word is the value, which the number check then refuses.
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        long n = 0;
        int code = 2;
        // A lone "-" counts as an argument, not an option. An empty word has no dash, so it ends
        // the test before arg[1] is read.
        if (options_ended || arg[0] != '-' || !arg[1]) {
            // The one image to open (or, after --init, the folder).
            std::string& target = init ? init_folder_path : options.open_path;
            // Only one such argument is taken: "a.pcx b.pcx" ends with 2 and names b.pcx.
            if (!target.empty()) return bad("unexpected argument ", arg);
            target = arg;
        } else if (!std::strcmp(arg, "--")) {
            // From here on every word is an argument, which lets a file name begin with a dash.
            options_ended = true;
        } else if (!std::strcmp(arg, "--init")) {
            // A folder is recognised only after --init. A name that came before it was already
            // stored as the image to open, so "work --init" is refused.
            if (!options.open_path.empty())
                return bad("unexpected argument ", options.open_path.c_str());
            init = true;
        } else if (!std::strcmp(arg, "--help") || !std::strcmp(arg, "-h")) {
            // Returns at once: later words are not looked at, but a bad option before this one has
            // already ended the parse with 2.
            std::fputs(USAGE, stdout);
            return 0;
        } else if (!std::strcmp(arg, "--version")) {
            std::printf("quillora %s\n", QUILLORA_VERSION);
            // The caller must fill version_details before calling parse_options, as it is printed
            // during the parse.
            std::fputs(options.version_details.c_str(), stdout);
            return 0;
        } else if (!std::strcmp(arg, "--headless")) {
            options.headless = true;
        } else if (!std::strcmp(arg, "--no-mouse")) {
            options.no_mouse = true;
        } else if (!std::strcmp(arg, "--no-xms")) {
            options.no_xms = true;
        } else if (!std::strcmp(arg, "--disk-full")) {
            // The three options that take a plain path share one branch: the chain picks the field
            // to fill, and null, for any other word, passes on to the tests below.
            options.disk_full = true;
        } else if (std::string* target = !std::strcmp(arg, "--script")       ? &options.script_path
                                         : !std::strcmp(arg, "--screenshot") ? &options.screenshot_path
                                         : !std::strcmp(arg, "--printer")    ? &options.printer_path
                                                                             : nullptr) {
            const char* v = value();
            if (!v || !*v) return bad("missing value after ", arg);
            *target = v;
        } else if (!std::strcmp(arg, "--print-preview")) {
            // Two statements, so that the job is surely taken before the output. If the first is
            // missing, the second call gives null as well.
            const char* job = value();
            const char* out = value();
            if (!job || !*job || !out || !*out) return bad("two files needed after ", arg);
            options.print_preview_job = job;
            options.print_preview_out = out;
        } else if (!std::strcmp(arg, "--convert")) {
            const char* in = value();
            const char* out = value();
            // A "-" passes as either name, because value() does not treat dashes specially.
            if (!in || !*in || !out || !*out) return bad("two files needed after ", arg);
            options.convert_in = in;
            options.convert_out = out;
        } else if (!std::strcmp(arg, "--to")) {
            const char* v = value();
            std::string kind = v ? v : "";
            // tolower is undefined for negative values, which a plain char can hold for bytes
            // above 127. "PNG" becomes "png" and is stored so.
            for (char& ch : kind) ch = char(std::tolower(static_cast<unsigned char>(ch)));
            // The message gets v, not kind: it shows the word as typed, or "none" when it was
            // missing.
            if (kind != "pgm" && kind != "png" && kind != "pcx") return bad_value(arg, v, "pgm, png or pcx");
            options.convert_to = kind;
        } else if (!std::strcmp(arg, "--scale")) {
            if (!number_after(arg, value(), 1, 16, n, code)) return code;
            options.scale = int(n);
        } else if (!std::strcmp(arg, "--memory")) {
            if (!number_after(arg, value(), 1, 4194303, n, code)) return code;
            options.memory_kb = uint32_t(n);
            // The number alone cannot tell: "--memory 32767" equals the default, yet must still
            // win over --large.
            options.memory_given = true;
        } else if (!std::strcmp(arg, "--max-width")) {
            if (!number_after(arg, value(), 1, LARGEST_MAX_WIDTH, n, code)) return code;
            options.max_width = uint32_t(n);
        } else if (!std::strcmp(arg, "--large")) {
            options.large = true;
        } else if (!std::strcmp(arg, "--undo-memory")) {
            if (!number_after(arg, value(), 0, 65536, n, code)) return code;
            options.undo_memory_mb = uint32_t(n);
        } else {
            return bad("unknown option ", arg);
        }
    }
    // Done after the loop, so the order of options does not matter: "--large --undo-memory 0"
    // sizes the store with an undo budget of 0. --max-width is overridden wherever it stands.
    if (options.large) {
        options.max_width = LARGEST_MAX_WIDTH;
        if (!options.memory_given) options.memory_kb = large_memory_kb(options.undo_memory_mb);
    }
    // Also left until the end, since --to may come before --convert.
    if (!options.convert_to.empty() && options.convert_in.empty()) return bad("--to goes with --convert", "");
    // Nothing is copied until the whole line has parsed, so a bad option after --init leaves the
    // folder untouched.
    if (init) {
        // A new string rather than "." assigned in place, which makes GCC 12
        // warn about an overlap that cannot happen.
        const std::string folder = init_folder_path.empty() ? std::string(".") : init_folder_path;
        const std::string self = program_path(argc > 0 ? argv[0] : nullptr);
        return init_folder(folder, data_folders(self), stdout, stderr);
    }
    // Distinct from 0, 1 and 2, the codes that end the run.
    return -1;
}

}  // namespace platform
