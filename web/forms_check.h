// The hashes of the web forms check (web/forms_check.cpp), for its native
// test as well.
#pragma once

#include <cstdint>

// Sharpen, Blur and a user kernel's rows in the row kernels' current form.
uint32_t weighted_rows_hash();

// decode_span in the codec's current form over random code streams: the
// hash, or a fault (a text, and hash 0) where it broke its promise.
struct SpansCheck {
    uint32_t hash = 0;
    const char* fault = nullptr;
};
SpansCheck decoded_spans_check();
