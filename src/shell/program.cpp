// The whole run of the program: options, platform, start-up, the main loop,
// and the exit code.
#include "core/state.h"
#include "history/undo.h"
#include "ops/row_forms.h"
#include "ops/table_lookup.h"
#include "pcx/pcx_codec.h"
#include "platform/platform.h"
#include "print/job_preview.h"
#include "shell/convert.h"
#include "shell/shell.h"
#include "store/row_store.h"
#include "ui/messages.h"

// The forms the codec, the row kernels and the table look-ups run in, for
// --version (QUILLORA_FORMS caps them).
std::string forms_line() {
    return std::string("forms: codec ") + codec_form_name(codec_form()) + ", row kernels " +
           row_form_name(row_form()) + ", table look-ups " + row_form_name(lookup_form()) + "\n";
}

int run_program(int argc, char** argv) {
    platform::Options options;
    options.version_details = forms_line();
    int code = platform::parse_options(argc, argv, options);
    if (code >= 0) return code;
    // The limits the user chose; the defaults are the old machine's.
    image_limits.max_width = options.max_width;
    if (options.memory_kb > PROBE_LIMIT_KB) row_store.probe_limit_kb = options.memory_kb;
    // Saves of a run killed outright leave their temporaries behind.
    platform::remove_stale_temporaries(".");
    if (!options.print_preview_job.empty())
        return print_preview_command(options.print_preview_job, options.print_preview_out);
    if (!options.convert_in.empty()) return convert_command(options.convert_in, options.convert_out, options.convert_to);
    if (!platform::init(options)) return platform::init_error_code();
    code = 0;
    history_reset(size_t(options.undo_memory_mb) << 20);
    try {
        try {
            start_up();
            load_start_image(options.open_path);
            main_menu_loop();
        } catch (const FatalErrorStop&) {
            // A store move or start-up found a fatal error: the command in
            // progress has been unwound, and the run ends here.
            exit_after_fatal();
        }
    } catch (const platform::ProgramExit& exit) {
        code = exit.code;
    }
    // A window closed at the fatal-error screen still ends a failed run.
    if (shell.fatal_error_seen && code == 0) code = 1;
    // Runs that end without File > Exit (the window closed, a script used
    // up) still give the extended memory back.
    if (row_store.store_handle != platform::XMS_NO_HANDLE) {
        store_free(row_store.store_handle);
        row_store.store_handle = platform::XMS_NO_HANDLE;
    }
    // A screenshot that was asked for and could not be written fails the run.
    if (!platform::shutdown()) code = 1;
    return code;
}
