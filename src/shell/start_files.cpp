// The files the program finds for itself at start: the five default files,
// whatever the case of their names, and an image named on the command line.
#include <cstdio>
#include <string>

#include "core/state.h"
#include "commands/file.h"
#include "curves/curves.h"
#include "history/undo.h"
#include "pcx/image_files.h"
#include "pcx/pcx_reader.h"
#include "platform/desktop.h"
#include "platform/platform.h"
#include "shell/shell.h"
#include "store/layout.h"
#include "ui/dialogs.h"
#include "ui/messages.h"
#include "ui/screen.h"
#include "view/view_layout.h"

namespace {

constexpr int DEFAULT_FIELDS = 5;

// What the lookup found for each default name field.
struct DefaultFile {
    const char* field = nullptr;
    platform::NamedFile kind = platform::NamedFile::MISSING;
};
DefaultFile default_kind[DEFAULT_FIELDS];

std::string trimmed(const char* field) {
    std::string name(field);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name;
}

// The last part of a path, as much of it as a 12-character name field holds.
void set_image_name(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    std::snprintf(image_file_name, sizeof image_file_name, "%-12.12s", base.c_str());
}

}  // namespace

void locate_default_files() {
    char* const fields[] = {curve_files.avg_name, curve_files.thr_name, curve_files.remap_name, curve_files.print_name,
                            curve_files.user_filter_name};
    bool missing = false;
    for (int i = 0; i < DEFAULT_FIELDS; ++i) {
        const std::string name = trimmed(fields[i]);
        std::string actual;
        default_kind[i].field = fields[i];
        default_kind[i].kind = platform::find_named_file(name, actual);
        // The file is then read, and later saved, under its own name.
        if (default_kind[i].kind == platform::NamedFile::ORDINARY && actual != name)
            std::snprintf(fields[i], 13, "%-12.12s", actual.c_str());
        missing = missing || default_kind[i].kind == platform::NamedFile::MISSING;
    }
    if (missing)
        std::fprintf(stderr, "quillora: default files missing from %s (quillora --init copies them there)\n",
                     platform::current_folder().c_str());
}

bool default_file_readable(char* field) {
    for (const DefaultFile& d : default_kind) {
        if (d.field != field || d.kind != platform::NamedFile::NOT_ORDINARY) continue;
        // A folder, a pipe or a device is no file to read; opening a pipe
        // would wait for a writer for ever.
        fatal_error(FATAL_FILE_NOT_FOUND, field);
        return false;
    }
    return true;  // a missing file is named by the reader, as any it cannot open
}

namespace {

// Loads path as New and names the image after it, as far as the steps of a
// load go; the caller has asked what it needs to.
void load_named_image(const std::string& path) {
    show_status(STATUS_LOADING);
    const StoreLayout before = store_layout;
    // A pipe or a device would block the read; it is a file that cannot be
    // read, like any other.
    std::string actual;
    const std::string exact = path.find('/') == std::string::npos ? "./" + path : path;
    uint16_t result = ERR_READING_FILE;
    begin_load_change(LOAD_NEW);
    report_pcx_on_screen();
    if (platform::find_named_file(exact, actual) == platform::NamedFile::ORDINARY)
        result = load_image_file(buffers.row_buffer_a, path.c_str(), 0, LOAD_NEW);
    else
        std::fprintf(stderr, "quillora: %s: no such file, or not a plain file\n", path.c_str());
    show_status(STATUS_BLANK);
    if (result != 0) report_error(result);
    const bool taken = lay_out_after_read(result, before, LOAD_NEW);
    if (taken) set_image_name(path);
    end_load_change(taken, before, LOAD_NEW);
}

}  // namespace

void load_start_image(const std::string& path) {
    if (path.empty()) return;
    load_named_image(path);
}

void load_dropped_file() {
    const std::string path = platform::take_dropped_file();
    if (path.empty()) return;
    clear_message_area();
    if (store_layout.image_present) {
        show_message(MESSAGE_LINE_4, MESSAGE_COLUMN, "Ok to Overwrite Current Image?");
        const bool yes = confirm();
        clear_message_area();
        if (!yes) return show_status(STATUS_BLANK);
    }
    load_named_image(path);
    show_status(STATUS_WORKING);
    if (store_layout.preview_mode) prepare_result_half();
    show_status(STATUS_BLANK);
}
