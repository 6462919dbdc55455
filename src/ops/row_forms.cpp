#include "ops/row_forms.h"

#include <algorithm>

#include "platform/forms.h"

namespace {

RowForm fastest_form() {
#if QUILLORA_ROW_FORMS
    __builtin_cpu_init();
    if (__builtin_cpu_supports("x86-64-v4")) return RowForm::AVX512;
    if (__builtin_cpu_supports("avx2")) return RowForm::AVX2;
#endif
    return RowForm::PORTABLE;
}

const RowForm fastest = fastest_form();
// QUILLORA_FORMS caps the form of the whole run; the cap's values follow
// the forms' order.
RowForm chosen = RowForm(std::min(uint8_t(fastest), uint8_t(platform::form_cap())));

}  // namespace

// The forms are ordered: a processor with one has every form below it.
bool row_form_available(RowForm form) { return uint8_t(form) <= uint8_t(fastest); }

RowForm row_form() { return chosen; }

bool use_row_form(RowForm form) {
    if (!row_form_available(form)) return false;
    chosen = form;
    return true;
}

const char* row_form_name(RowForm form) {
    return platform::form_cap_name(platform::FormCap(uint8_t(form)));
}
