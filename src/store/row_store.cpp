// The row store: one block of extended memory holding the image row by row.
// Every image access in the system is a whole-row move through this file.
#include "store/row_store.h"

#include <cstring>

#include "core/errors.h"
#include "core/state.h"
#include "platform/platform.h"
#include "store/layout.h"

RowStore row_store;

namespace {

// The version a present driver reports (3.00).
constexpr uint16_t DRIVER_VERSION = 0x0300;
constexpr uint16_t NO_DRIVER = 0xFFFF;

bool driver_found = false;

// Byte offset of a row and column, in 64 bits: a row past the end of the
// block stays past it (and is refused there) instead of wrapping back onto
// the image, however large the store.
uint64_t store_offset(uint32_t row, uint32_t column) {
    return uint64_t(row) * store_layout.row_stride + column;
}

void write_at(const uint8_t* buffer, uint32_t length, uint32_t row, uint32_t column) {
    const uint64_t offset = store_offset(row, column);
    bool ok = platform::xms_write(row_store.store_handle, offset, buffer, length);
    if (!ok) fatal_error(FATAL_XMS_WRITE);
    fatal_checkpoint();
}

void read_at(uint8_t* buffer, uint32_t length, uint32_t row, uint32_t column) {
    const uint64_t offset = store_offset(row, column);
    bool ok = platform::xms_read(row_store.store_handle, offset, buffer, length);
    if (!ok) fatal_error(FATAL_XMS_READ);
    fatal_checkpoint();
}

bool granted(uint32_t kb) {
    const uint16_t handle = store_allocate(kb);
    if (handle == platform::XMS_NO_HANDLE) return false;
    store_free(handle);
    return true;
}

// The first size from `from` (granted or not yet asked) to limit + 1 that is
// refused, limit + 1 when every one is granted.
uint32_t first_refused(uint32_t from, uint32_t limit) {
    uint32_t low = from - 1;  // granted
    uint64_t step = 1;
    uint64_t high = from;
    while (high <= limit && granted(uint32_t(high))) {
        low = uint32_t(high);
        step *= 2;
        high = low + step;
    }
    if (high > limit) {
        if (granted(limit)) return limit + 1;
        high = limit;
    }
    // low is granted and high refused.
    while (high - low > 1) {
        const uint32_t mid = uint32_t(low + (high - low) / 2);
        if (granted(mid)) low = mid;
        else high = mid;
    }
    return uint32_t(high);
}

}  // namespace

uint16_t store_detect_driver() {
    driver_found = platform::xms_present();
    return driver_found ? DRIVER_VERSION : NO_DRIVER;
}

uint16_t store_allocate(uint32_t kb) {
    if (!driver_found) return platform::XMS_NO_HANDLE;
    return platform::xms_allocate(kb);
}

bool store_free(uint16_t handle) {
    if (!driver_found) return false;
    return platform::xms_free(handle);
}

void open_row_store() {
    if (store_detect_driver() == NO_DRIVER) {
        // Without a driver there is nothing to probe: the store stays empty
        // (no rows) and the run ends at the next checkpoint.
        fatal_error(FATAL_NO_XMS);
        row_store.extended_kb = 0;
        row_store.store_handle = platform::XMS_NO_HANDLE;
        compute_capacity();
        return;
    }
    // The largest block granted is found by asking for 1, 2, 3 ... KB until
    // the first refusal, freeing each block before the next request.
    uint32_t k = 1;
    for (; k <= PROBE_LIMIT_KB; ++k) {
        if (!granted(k)) break;
    }
    // A run given more memory goes on past the usual limit by doubling
    // steps and then halving ones: the same answer as counting on, since a
    // block refused is never smaller than one granted.
    if (k > PROBE_LIMIT_KB && row_store.probe_limit_kb > PROBE_LIMIT_KB)
        k = first_refused(k, row_store.probe_limit_kb);
    if (k < 3) fatal_error(FATAL_XMS_SHORT);
    row_store.extended_kb = k - 1;
    compute_capacity();
    row_store.store_handle = store_allocate(row_store.extended_kb);
    if (row_store.store_handle == platform::XMS_NO_HANDLE) fatal_error(FATAL_XMS_SHORT);
}

void store_write_row(const uint8_t* buffer, uint32_t length, uint32_t row, uint32_t column) {
    write_at(buffer, length, row, column);
}

void store_read_row(uint8_t* buffer, uint32_t length, uint32_t row, uint32_t column) {
    read_at(buffer, length, row, column);
}

void clear_rows_from(uint32_t first) {
    const uint64_t stride = store_layout.row_stride;
    if (first >= store_layout.store_rows) return;
    // One move for all the rows: memory never written is zero already and
    // is left untouched, so clearing a fresh store costs nothing.
    const uint64_t rows = store_layout.store_rows - first;
    if (!platform::xms_clear(row_store.store_handle, store_offset(first, 0), rows * stride))
        fatal_error(FATAL_XMS_WRITE);
    fatal_checkpoint();
}

void store_prepare_rows(uint32_t first, uint32_t count) {
    const uint32_t rows = store_layout.store_rows;
    if (first >= rows || count == 0) return;
    if (count > rows - first) count = rows - first;
    // Only readying: a refusal here leaves the rows to their writes.
    platform::xms_prepare(row_store.store_handle, store_offset(first, 0),
                          uint64_t(count) * store_layout.row_stride);
}

uint8_t* store_map_rows(uint32_t first, uint32_t count) {
    const uint32_t rows = store_layout.store_rows;
    if (first >= rows || count == 0 || count > rows - first) return nullptr;
    return platform::xms_map(row_store.store_handle, store_offset(first, 0),
                             uint64_t(count) * store_layout.row_stride);
}

void zero_bytes(uint8_t* buffer, uint32_t offset, uint32_t count) {
    if (count) std::memset(buffer + offset, 0, count);
}

void copy_rows(uint8_t* buffer, uint32_t first, uint32_t offset, uint32_t count) {
    const uint32_t stride = store_layout.row_stride;
    const uint32_t end = first + count;
    for (uint32_t r = first; r < end; ++r) {
        read_at(buffer, stride, r, 0);
        write_at(buffer, stride, r + offset, 0);
    }
}

void combine_bytes(const uint8_t* source, uint8_t* destination, uint32_t source_offset,
                   uint32_t destination_offset, uint32_t count, int operation) {
    const uint8_t* s = source + source_offset;
    uint8_t* d = destination + destination_offset;
    switch (operation) {
        case COMBINE_COPY:
            std::memmove(d, s, count);
            break;
        case COMBINE_AND:
            for (uint32_t i = 0; i < count; ++i) d[i] &= s[i];
            break;
        case COMBINE_XOR:
            for (uint32_t i = 0; i < count; ++i) d[i] ^= s[i];
            break;
        case COMBINE_OR:
            for (uint32_t i = 0; i < count; ++i) d[i] |= s[i];
            break;
        default:
            break;
    }
}
