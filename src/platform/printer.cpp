// The printer port: bytes go to a file (appended) or a device, opened on
// first use. A path that cannot be opened for writing reads as an I/O error.
#include "platform/platform_state.h"

namespace platform {

using detail::state;

namespace detail {

void printer_close() {
    if (state.printer) std::fclose(state.printer);
    state.printer = nullptr;
    state.printer_failed = false;
}

void printer_flush() {
    if (state.printer && std::fflush(state.printer) != 0) state.printer_failed = true;
}

}  // namespace detail

namespace {

constexpr uint8_t READY = PRINTER_NOT_BUSY | PRINTER_SELECTED;

bool printer_open() {
    if (state.printer) return true;
    state.printer = std::fopen(state.options.printer_path.c_str(), "ab");
    return state.printer != nullptr;
}

}  // namespace

uint8_t printer_status() {
    if (state.printer_failed || !printer_open()) return PRINTER_IO_ERROR;
    return READY;
}

uint8_t printer_print(uint8_t byte) {
    if (state.printer_failed || !printer_open()) return PRINTER_IO_ERROR;
    if (std::fputc(byte, state.printer) == EOF) {
        state.printer_failed = true;
        return PRINTER_IO_ERROR;
    }
    return READY;
}

}  // namespace platform
