// The widest instruction forms a run may use: QUILLORA_FORMS=portable,
// avx2 or avx512 caps the PCX codec, the row kernels and the table
// look-ups, each of which then runs the widest form it has up to the cap
// (avx512: the widest of each). Unset or any other value: no cap.
#pragma once

#include <cstdint>

namespace platform {

// Ordered: each form needs every one below it.
enum class FormCap : uint8_t { PORTABLE, AVX2, AVX512 };

// What a setting (null when unset) gives.
FormCap form_cap_from(const char* setting);
// QUILLORA_FORMS, read once.
FormCap form_cap();
// "portable", "avx2", "avx512": the setting's words.
const char* form_cap_name(FormCap cap);

}  // namespace platform
