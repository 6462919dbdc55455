// Fuzzes the printer-stream reader of --print-preview: any bytes must decode
// without crashing, and every page it returns fits its own size.
#include "fuzz_support.h"
#include "print/job_preview.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const DecodedJob job = decode_print_job(data, size);
    for (const PrintedPage& page : job.pages) {
        FUZZ_CHECK(page.width > 0 && !page.rows.empty());
        FUZZ_CHECK(page.dpi_x > 0 && page.dpi_y > 0);
        for (const auto& row : page.rows) FUZZ_CHECK(row.size() <= (page.width + 7) / 8);
    }
    // An error names the offset where the fault starts.
    FUZZ_CHECK(job.error.empty() || job.error.rfind("offset ", 0) == 0);
    return 0;
}
