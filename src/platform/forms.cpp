/*
 * Turns the QUILLORA_FORMS setting into a cap, read from the environment once per process, and
 * back into its word, through one table.
 */
#include "platform/forms.h"

#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

// In the order of FormCap, whose values index it.
constexpr const char* NAMES[] = {"portable", "avx2", "avx512"};

}  // namespace

FormCap form_cap_from(const char* setting) {
    if (setting)
        for (uint8_t k = 0; k < 3; ++k)
            if (!std::strcmp(setting, NAMES[k])) return FormCap(k);
    return FormCap::AVX512;
}

FormCap form_cap() {
    static const FormCap cap = form_cap_from(std::getenv("QUILLORA_FORMS"));
    return cap;
}

const char* form_cap_name(FormCap cap) { return NAMES[uint8_t(cap) < 3 ? uint8_t(cap) : 2]; }

}  // namespace platform
