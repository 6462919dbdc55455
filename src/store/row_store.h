// The one extended-memory block that holds the image row by row, and the
// small row functions over it.
#pragma once

#include <cstdint>

// The probe stops here unless the run asks for more (probe_limit_kb).
constexpr uint32_t PROBE_LIMIT_KB = 32767;

struct RowStore {
    uint16_t store_handle = 0xFFFF;
    // The most the start-up probe asks for: PROBE_LIMIT_KB, or the memory
    // the run was given when that is more.
    uint32_t probe_limit_kb = PROBE_LIMIT_KB;
    uint32_t extended_kb = 0;
};
extern RowStore row_store;


// Driver layer.
uint16_t store_detect_driver();  // version, or 0xFFFF without a driver
uint16_t store_allocate(uint32_t kb);
bool store_free(uint16_t handle);

// Detect, probe and allocate (start-up).
void open_row_store();
// Failures are fatal (7 / 8); both end at the checkpoint when
// fatal_error_seen is set.
void store_write_row(const uint8_t* buffer, uint32_t length, uint32_t row, uint32_t column);
void store_read_row(uint8_t* buffer, uint32_t length, uint32_t row, uint32_t column);

void clear_rows_from(uint32_t first);
// Readies the memory of count rows from row first for the rows a load is
// about to write (rows past the store are left out); what they hold stays.
void store_prepare_rows(uint32_t first, uint32_t count);
// The memory of count whole rows from row first, for an operation whose
// threads move those rows at once; nullptr when the rows do not lie in the
// store (the operation then moves them one at a time).
uint8_t* store_map_rows(uint32_t first, uint32_t count);
void zero_bytes(uint8_t* buffer, uint32_t offset, uint32_t count);
void copy_rows(uint8_t* buffer, uint32_t first, uint32_t offset, uint32_t count);

enum CombineMode : int { COMBINE_COPY = 1, COMBINE_AND = 2, COMBINE_XOR = 3, COMBINE_OR = 4 };
void combine_bytes(const uint8_t* source, uint8_t* destination, uint32_t source_offset,
                   uint32_t destination_offset, uint32_t count, int operation);
