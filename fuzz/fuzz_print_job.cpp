// Fuzzes the printer-stream reader of --print-preview: any bytes must decode
// without crashing, every page handed on has the rows its size promised, and
// no page is larger than the reader allows.
#include "fuzz_support.h"
#include "print/job_preview.h"

namespace {

// Checks the pages as they come, keeping none of them.
struct CheckingSink : PageSink {
    PageInfo page;
    uint32_t rows = 0;
    uint64_t seen = 0;  // so that the rows are read, not only counted
    bool begin_page(const PageInfo& info) override {
        FUZZ_CHECK(info.width > 0 && info.depth > 0);
        FUZZ_CHECK(info.width <= MAX_PAGE_WIDTH && info.depth <= MAX_PAGE_ROWS);
        FUZZ_CHECK(info.dpi_x > 0 && info.dpi_y > 0);
        page = info;
        rows = 0;
        return true;
    }
    bool page_row(const uint8_t* dots) override {
        FUZZ_CHECK(++rows <= page.depth);
        for (uint32_t k = 0; k < (page.width + 7) / 8; ++k) seen += dots[k];
        return true;
    }
    bool end_page() override {
        FUZZ_CHECK(rows == page.depth);
        return true;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CheckingSink sink;
    const JobResult job = decode_print_job(data, size, sink);
    // An error names the offset where the fault starts.
    FUZZ_CHECK(job.error.empty() || job.error.rfind("offset ", 0) == 0);
    FUZZ_CHECK(!job.sink_failed && !job.too_long && !job.read_failed);
    return 0;
}
