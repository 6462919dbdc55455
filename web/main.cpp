// The web page's program: the same start as the native one, with the print
// job decoder handed to the page's backend so that every job is shown.
#include <sys/stat.h>

#include "platform/web.h"
#include "print/job_preview.h"
#include "shell/shell.h"

int main(int argc, char** argv) {
    // Emscripten starts with a umask of 0777, which gives every file the
    // program creates no permissions at all: take the usual one.
    ::umask(022);
    platform::set_job_picture_maker(print_preview_command);
    return run_program(argc, argv);
}
