// The web page's program: the same start as the native one, with the print
// job decoder handed to the page's backend so that every job is shown.
#include "platform/web.h"
#include "print/job_preview.h"
#include "shell/shell.h"

int main(int argc, char** argv) {
    platform::set_job_picture_maker(print_preview_command);
    return run_program(argc, argv);
}
