// A print job from its opening to its closing sequence, the bands in either
// printer's stream, and the bytes to the printer port.
#pragma once

#include <cstddef>
#include <cstdint>

#include "print/printer.h"

// Sends the band in band_buffer_b (8 rows of row_stride bytes) in the
// current printer's stream; false once the port has failed.
bool print_band(const uint8_t* band);
bool send_print_start();
bool send_print_end();
bool send_printer_string(const char* text);
// One byte, or many: each false (and nothing more is sent in this job) once
// a write failed or did not complete in time.
bool send_printer_byte(uint8_t byte);
bool send_printer_bytes(const uint8_t* bytes, size_t count);
// The port's status masked to its error bits (time-out, I/O error, out of
// paper); 0 means ready.
uint8_t printer_status_error();

// A new job: the port may be used again after an earlier job failed.
void begin_print_job();
// Prints the image with the method (a DitherMethod) in the current
// printer's stream and ends the job on the port; false when the printer
// failed at any point. Esc between bands still ends the job properly.
bool print_job(int method);

// Sets which band values print as dots for a job with this method (Threshold
// compares with print_threshold; every other method prints black pixels).
void prepare_band_dots(int method);
