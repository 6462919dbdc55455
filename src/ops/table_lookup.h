// 256-entry byte tables looked up for every pixel of a row, whole vectors
// at a time: with AVX-512 VBMI by byte
// permutes of the tables, with AVX2 by nibble shuffles, else one pixel at a
// time. The form follows the row kernels' (ops/row_forms.h).
#pragma once

#include <cstdint>

#include "ops/row_forms.h"

// out[i] = 255 where low[index[i]] < high[value[i]], else 0, for i below
// count.
void compare_lookups(const uint8_t* index, const uint8_t* value, uint8_t* out, int count,
                     const uint8_t* low, const uint8_t* high);

// out[i] = 255 where index[i] < bound[value[i]], or where index[i] is 255
// and top is set; else 0. One look-up in place of compare_lookups' two where
// the low table never falls (see its callers).
void compare_bounds(const uint8_t* index, const uint8_t* value, uint8_t* out, int count,
                    const uint8_t* bound, bool top);

// p[i] = table[p[i]] for i below count.
void map_bytes(uint8_t* p, int count, const uint8_t* table);

// The form the look-ups run in now: the row kernels' form, but AVX2 in
// place of AVX-512 on a processor without VBMI.
RowForm lookup_form();
