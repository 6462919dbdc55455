// The forms of the row kernels: the same loop compiled for the baseline
// processor, for AVX2 and for AVX-512 (x86-64-v4). The fastest form the
// processor has (up to the cap QUILLORA_FORMS sets) is chosen at start-up;
// tests choose each in turn and check it against the portable one.
#pragma once

#include <cstdint>

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define QUILLORA_ROW_FORMS 1
#else
#define QUILLORA_ROW_FORMS 0
#endif

enum class RowForm : uint8_t { PORTABLE, AVX2, AVX512 };

// Whether this build and processor can run the form (PORTABLE always).
bool row_form_available(RowForm form);
// The form the kernels run now: at start-up the fastest the processor has,
// at most QUILLORA_FORMS (platform/forms.h).
RowForm row_form();
// "portable", "avx2", "avx512".
const char* row_form_name(RowForm form);
// Chooses the form; false, and no change, for a form that is not available.
bool use_row_form(RowForm form);

// Marks the body of a row kernel: always inlined, so that each form's entry
// below compiles the loop afresh for its own instruction set.
#define ROW_KERNEL_BODY [[gnu::always_inline]] inline

namespace row_forms_detail {

#if QUILLORA_ROW_FORMS
template <auto Body, class... A>
__attribute__((target("arch=x86-64-v4"))) auto avx512(A... a) {
    return Body(a...);
}
template <auto Body, class... A>
__attribute__((target("avx2"))) auto avx2(A... a) {
    return Body(a...);
}
#endif

}  // namespace row_forms_detail

// Runs the kernel body Body in the chosen form.
template <auto Body, class... A>
inline auto run_row_form(A... a) {
#if QUILLORA_ROW_FORMS
    switch (row_form()) {
        case RowForm::AVX512: return row_forms_detail::avx512<Body>(a...);
        case RowForm::AVX2: return row_forms_detail::avx2<Body>(a...);
        case RowForm::PORTABLE: break;
    }
#endif
    return Body(a...);
}
