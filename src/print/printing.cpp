// A print job and the printer streams on the port.
#include "print/printing.h"

#include <cstring>
#include <vector>

#include "platform/platform.h"
#include "print/bands.h"
#include "print/printer.h"
#include "print/streams.h"
#include "store/layout.h"

namespace {

constexpr uint8_t STATUS_ERROR_BITS = 0x29;

// Set by the first failed send; every later send of the job is refused, so
// a half-sent counted sequence is never followed by more bytes.
bool port_failed = false;
DotRule band_dots;
std::vector<uint8_t> band_bytes;

bool check(uint8_t status) {
    if (status & STATUS_ERROR_BITS) port_failed = true;
    return !port_failed;
}

}  // namespace

uint8_t printer_status_error() { return platform::printer_status() & STATUS_ERROR_BITS; }

bool send_printer_byte(uint8_t byte) {
    if (port_failed) return false;
    return check(platform::printer_print(byte));
}

bool send_printer_bytes(const uint8_t* bytes, size_t count) {
    if (port_failed) return false;
    return check(platform::printer_write(bytes, count));
}

bool send_printer_string(const char* text) {
    return send_printer_bytes(reinterpret_cast<const uint8_t*>(text), std::strlen(text));
}

bool send_print_start() {
    return send_printer_string(
        print_start_sequence(printer_settings.printer_type, printer_settings.hp_dpi).c_str());
}

bool send_print_end() {
    return send_printer_string(print_end_sequence(printer_settings.printer_type).c_str());
}

void prepare_band_dots(int method) {
    if (method == METHOD_THRESHOLD)
        threshold_dots(printer_settings.print_threshold, band_dots);
    else
        black_dots(band_dots);
}

bool print_band(const uint8_t* band) {
    const uint32_t stride = store_layout.row_stride;
    // Grown once for the widest row printed; never per band after that.
    if (band_bytes.size() < band_bytes_for(stride)) band_bytes.resize(band_bytes_for(stride));
    uint8_t* out = band_bytes.data();
    const size_t n = printer_settings.printer_type == PRINTER_HP
                         ? encode_hp_band(band, stride, band_dots, out)
                         : encode_epson_band(band, stride, printer_settings.epson_mode_index,
                                             band_dots, out);
    return send_printer_bytes(out, n);
}

void begin_print_job() { port_failed = false; }

bool print_job(int method) {
    prepare_band_dots(method);
    bool ok = send_print_start();
    // Esc between bands still ends the job properly; a port fault ends it
    // at once, without the closing sequence the printer could not take.
    if (ok) ok = run_bands(method, BAND_TO_PRINTER) != BANDS_PRINTER_FAULT;
    if (ok) ok = send_print_end();
    return !(platform::printer_end_job() & STATUS_ERROR_BITS) && ok;
}
