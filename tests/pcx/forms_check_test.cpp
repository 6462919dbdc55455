// The native side of the web forms check (web/forms_check.cpp) in every
// form the processor has: each gives the portable form's hashes, which are
// the same on every processor, so the value the web page is compared with
// cannot depend on the machine the suite runs on.
#include <gtest/gtest.h>

#include "ops/row_forms.h"
#include "pcx/pcx_codec.h"
#include "web/forms_check.h"

namespace {

const char* form_name(int form) {
    static const char* const NAMES[] = {"portable", "avx2", "avx512"};
    return NAMES[form];
}

TEST(WebFormsCheck, DecodedSpansHashTheSameInEveryCodecForm) {
    const CodecForm saved = codec_form();
    use_codec_form(CodecForm::PORTABLE);
    const SpansCheck portable = decoded_spans_check();
    ASSERT_EQ(portable.fault, nullptr) << "portable: " << portable.fault;
    std::string skipped;
    for (CodecForm form : {CodecForm::AVX2, CodecForm::AVX512}) {
        const char* name = form_name(int(form));
        if (!codec_form_available(form)) {
            skipped += std::string(skipped.empty() ? "" : ", ") + name;
            continue;
        }
        use_codec_form(form);
        const SpansCheck got = decoded_spans_check();
        EXPECT_EQ(got.fault, nullptr) << name << ": " << got.fault;
        EXPECT_EQ(got.hash, portable.hash) << name;
    }
    use_codec_form(saved);
    if (!skipped.empty()) GTEST_SKIP() << "the processor lacks the codec forms " << skipped;
}

TEST(WebFormsCheck, WeightedRowsHashTheSameInEveryRowForm) {
    const RowForm saved = row_form();
    ASSERT_TRUE(use_row_form(RowForm::PORTABLE));
    const uint32_t portable = weighted_rows_hash();
    std::string skipped;
    for (RowForm form : {RowForm::AVX2, RowForm::AVX512}) {
        const char* name = form_name(int(form));
        if (!use_row_form(form)) {
            skipped += std::string(skipped.empty() ? "" : ", ") + name;
            continue;
        }
        EXPECT_EQ(weighted_rows_hash(), portable) << name;
    }
    use_row_form(saved);
    if (!skipped.empty()) GTEST_SKIP() << "the processor or build lacks the row forms " << skipped;
}

}  // namespace
