// The image goes through the row store exactly as a load does, so that a
// converted file holds the densities the editor would show, and leaves it
// through the PCX writer or a gray PNG or PGM writer.
#include "shell/convert.h"

#include <cstdio>
#include <strings.h>

#include "commands/file.h"
#include "core/state.h"
#include "pcx/image_files.h"
#include "pcx/image_writers.h"
#include "pcx/pcx_reader.h"
#include "pcx/pcx_writer.h"
#include "platform/desktop.h"
#include "platform/platform.h"
#include "shell/shell.h"
#include "view/view_layout.h"
#include "store/layout.h"
#include "store/row_store.h"
#include "ui/messages.h"

namespace {

enum class Output { NONE, PCX, PNG, PGM };

Output output_kind(const std::string& name) {
    auto ends_with = [&](const char* suffix) {
        const size_t n = std::char_traits<char>::length(suffix);
        return name.size() > n && strcasecmp(name.c_str() + name.size() - n, suffix) == 0;
    };
    return ends_with(".pcx") ? Output::PCX : ends_with(".png") ? Output::PNG : ends_with(".pgm") ? Output::PGM
                                                                                                 : Output::NONE;
}

int failed(const std::string& path, const char* reason) {
    std::fprintf(stderr, "quillora: %s: %s\n", path.c_str(), reason);
    return 1;
}

// The headless machine, the work buffers and an empty store, as start-up
// leaves them but without the title, the default files or a window.
bool open_batch_store() {
    platform::Options options;
    options.headless = true;
    if (!platform::init(options)) return false;
    check_display_adapter();
    allocate_work_buffers();
    set_defaults();
    open_row_store();
    if (shell.fatal_error_seen) return false;
    clear_rows_from(0);
    apply_layout();
    update_scroll_limits();
    return true;
}

int convert(const std::string& in, const std::string& out, Output kind) {
    std::string actual;
    const std::string exact = in.find('/') == std::string::npos ? "./" + in : in;
    if (platform::find_named_file(exact, actual) != platform::NamedFile::ORDINARY)
        return failed(in, "no such file, or not a plain file");
    if (!open_batch_store()) return failed(in, "no memory for the image");
    report_pcx_on_screen();
    if (load_image_file(buffers.row_buffer_a, in.c_str(), 0, LOAD_NEW) != 0) return 1;
    apply_layout();
    const StoreLayout& s = store_layout;
    bool written = false;
    switch (kind) {
        case Output::PCX: {
            const uint16_t code = pcx_write(out.c_str(), 0, s.image_width, s.top_row, s.image_depth);
            if (code == ERR_DISK_SPACE) report_error(ERR_DISK_SPACE);
            written = code == 0;
            break;
        }
        case Output::PNG: written = write_gray_png(out.c_str(), s.image_width, s.top_row, s.image_depth); break;
        case Output::PGM: written = write_gray_pgm(out.c_str(), s.image_width, s.top_row, s.image_depth); break;
        case Output::NONE: break;
    }
    return written ? 0 : failed(out, "could not be written");
}

}  // namespace

int convert_command(const std::string& in, const std::string& out) {
    const Output kind = output_kind(out);
    if (kind == Output::NONE) return failed(out, "the name must end in .pcx, .png or .pgm");
    int code = 1;
    try {
        code = convert(in, out, kind);
    } catch (const platform::ProgramExit&) {
        // A message that waited for a key (a full disk) ends the headless run.
        code = failed(out, "could not be written");
    } catch (const FatalErrorStop&) {
        code = failed(in, "no memory for the image");
    }
    if (row_store.store_handle != platform::XMS_NO_HANDLE) {
        store_free(row_store.store_handle);
        row_store.store_handle = platform::XMS_NO_HANDLE;
    }
    platform::shutdown();
    return code;
}
