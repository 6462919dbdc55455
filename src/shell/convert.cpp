// The image streams from its reader to the writer a row at a time and never
// enters the row store, so that an image of any size the formats can hold
// converts in a few megabytes of memory (an interlaced PNG, which has no
// finished row before its last pass, is held whole). The readers are the
// editor's, so a converted file holds the densities the editor would show.
#include "shell/convert.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <strings.h>
#include <vector>

#include "core/errors.h"
#include "core/state.h"
#include "pcx/image_files.h"
#include "pcx/image_rows.h"
#include "pcx/image_writers.h"
#include "pcx/pcx_reader.h"
#include "platform/desktop.h"
#include "platform/platform.h"
#include "shell/shell.h"

namespace {

// The widest image taken from a PNG or netpbm file. A row is held in a few
// forms at once (up to some 20 bytes a pixel), and a hostile header must not
// make the program take gigabytes for it; PCX lines end at 65535 anyway.
constexpr uint32_t MAX_CONVERT_WIDTH = 1000000;
constexpr uint32_t MAX_PCX_SIZE = 0xFFFF;

struct Ending {
    const char* text;
    GrayFormat format;
};
constexpr Ending ENDINGS[] = {{".pcx", GrayFormat::PCX}, {".png", GrayFormat::PNG}, {".pgm", GrayFormat::PGM}};

// The ending of the name's last part that names a format, or nullptr.
const Ending* ending_of(const std::string& name) {
    for (const Ending& e : ENDINGS) {
        const size_t n = std::strlen(e.text);
        if (name.size() >= n && strcasecmp(name.c_str() + name.size() - n, e.text) == 0) return &e;
    }
    return nullptr;
}

bool has_stem(const std::string& name, const Ending& e) {
    const size_t slash = name.rfind('/');
    const size_t base = slash == std::string::npos ? 0 : slash + 1;
    return name.size() - base > std::strlen(e.text);
}

int failed(const std::string& path, const char* reason) {
    std::fprintf(stderr, "quillora: %s: %s\n", path.c_str(), reason);
    return 1;
}

bool refused(const std::string& path, const std::string& reason) {
    failed(path, reason.c_str());
    return false;
}

// The format OUT is written in, from --to or the name's ending; false after
// the line that says why not.
bool choose_format(const std::string& out, const std::string& to, GrayFormat& format) {
    const Ending* ending = out == "-" ? nullptr : ending_of(out);
    if (ending && !has_stem(out, *ending))
        return refused(out, "no name before " + out.substr(out.size() - std::strlen(ending->text)));
    if (!to.empty()) {
        for (const Ending& e : ENDINGS)
            if (to == e.text + 1) format = e.format;
        if (ending && ending->format != format)
            return refused(out, "the name ends in " + out.substr(out.size() - std::strlen(ending->text)) +
                                    " but --to says " + to);
        return true;
    }
    if (out == "-") return refused("standard output", "needs --to pgm, png or pcx");
    if (!ending) return refused(out, "the name must end in .pcx, .png or .pgm");
    format = ending->format;
    return true;
}

// The program's own reason where the system gives none: what the name is.
std::string reason_for(const std::string& path, int error) {
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return "is a folder";
        if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "is a device";
        if (!S_ISREG(st.st_mode)) return "is not a plain file";
    }
    return error ? std::strerror(error) : "could not be written";
}

// One conversion: the output and the reader's row. The rows reach it
// through the row sink.
struct Conversion {
    std::string out;  // as given; "-" for standard output
    std::string out_label;
    GrayFormat format = GrayFormat::PGM;
    platform::ReplacementFile temp;
    std::FILE* file = nullptr;
    std::vector<uint8_t> row;
    bool reported = false;  // a line on standard error said why OUT failed
};

uint16_t write_failed(Conversion& c, int error) {
    if (!c.reported)
        failed(c.out_label, c.out == "-" ? std::strerror(error ? error : EIO) : reason_for(c.out, error).c_str());
    c.reported = true;
    return ERR_WRITING_FILE;
}

uint16_t sink_begin(void* context, uint32_t width, uint32_t depth, uint8_t** buffer) {
    Conversion& c = *static_cast<Conversion*>(context);
    if (width == 0 || depth == 0) {
        set_load_reason("the image has no pixels (%s 0)", width == 0 ? "width" : "depth");
        return ERR_READING_FILE;
    }
    if (c.format == GrayFormat::PCX && (width > MAX_PCX_SIZE || depth > MAX_PCX_SIZE)) {
        char said[160];
        std::snprintf(said, sizeof said,
                      "a PCX file holds at most 65535 x 65535 pixels, and the image is %u x %u; "
                      "write a .png or .pgm",
                      unsigned(width), unsigned(depth));
        failed(c.out_label, said);
        c.reported = true;
        return ERR_WRITING_FILE;
    }
    if (c.out == "-") {
        c.file = stdout;
    } else {
        errno = 0;
        if (!platform::begin_replacement(c.out.c_str(), c.temp)) return write_failed(c, errno);
        c.file = c.temp.file;
    }
    c.row.assign(width, 0);
    *buffer = c.row.data();
    errno = 0;
    if (!begin_gray_image(c.format, c.file, width, depth)) return write_failed(c, errno);
    return 0;
}

uint16_t sink_put(void* context, const uint8_t* row) {
    Conversion& c = *static_cast<Conversion*>(context);
    errno = 0;
    return put_gray_row(row) ? 0 : write_failed(c, errno);
}

// After the last row: the end of the image, and the file in place.
bool finish(Conversion& c) {
    errno = 0;
    if (!end_gray_image()) {
        write_failed(c, errno);
        return false;
    }
    errno = 0;
    const bool done = c.out == "-" ? std::fflush(stdout) == 0 && !std::ferror(stdout)
                                   : platform::commit_replacement(c.temp);
    if (!done) write_failed(c, errno);
    return done;
}

// The headless machine and the work buffers, as start-up leaves them but
// without the title, the default files, a window or a store: the PCX
// header's screen size and the gray palette come from there.
bool open_batch_machine() {
    platform::Options options;
    options.headless = true;
    if (!platform::init(options)) return false;
    check_display_adapter();
    allocate_work_buffers();
    set_defaults();
    return !shell.fatal_error_seen;
}

int convert(const std::string& in, Conversion& c) {
    const bool from_stdin = in == "-";
    const std::string in_label = from_stdin ? "standard input" : in;
    if (!from_stdin) {
        std::string actual;
        const std::string exact = in.find('/') == std::string::npos ? "./" + in : in;
        if (platform::find_named_file(exact, actual) != platform::NamedFile::ORDINARY)
            return failed(in, "no such file, or not a plain file");
    }
    if (!open_batch_machine()) return failed(in_label, "no memory for the image");
    RowSink sink;
    sink.max_width = MAX_CONVERT_WIDTH;
    sink.begin = sink_begin;
    sink.put = sink_put;
    sink.context = &c;
    set_row_sink(&sink);
    const uint16_t code = from_stdin ? load_image_stream(stdin, in_label.c_str(), buffers.row_buffer_a, 0, LOAD_NEW)
                                     : load_image_file(buffers.row_buffer_a, in.c_str(), 0, LOAD_NEW);
    set_row_sink(nullptr);
    if (code == 0 && finish(c)) return 0;
    // The reader or the writer has said why; an existing OUT stays as it was.
    abandon_gray_image();
    platform::abandon_replacement(c.temp);
    return 1;
}

}  // namespace

int convert_command(const std::string& in, const std::string& out, const std::string& to) {
    Conversion c;
    c.out = out;
    c.out_label = out == "-" ? "standard output" : out;
    if (!choose_format(out, to, c.format)) return 1;
    int code = 1;
    try {
        code = convert(in, c);
    } catch (const platform::ProgramExit&) {
        code = failed(c.out_label, "could not be written");
    } catch (const FatalErrorStop&) {
        code = failed(in, "no memory for the image");
    } catch (const std::bad_alloc&) {
        // A row of a very wide image, held in the forms a reader needs.
        code = failed(in, "no memory for the image");
    }
    set_row_sink(nullptr);
    abandon_gray_image();
    platform::shutdown();
    return code;
}
