// Fuzzes the user-filter file reader: any text must read without crashing,
// and every coefficient read lies in -99..99.
#include "curves/curves.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::open_small_store(64);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = fuzz::scratch_path("filter");
    fuzz::write_scratch(path, data, size);
    int16_t filter[9 + 4];
    for (int16_t& v : filter) v = 0x5A5A;
    const uint16_t result = read_filter_file(filter, 9, path.c_str());
    FUZZ_CHECK(result == 0 || result == 16);
    if (result == 0)
        for (int i = 0; i < 9; ++i) FUZZ_CHECK(filter[i] >= -99 && filter[i] <= 99);
    for (int i = 9; i < 13; ++i) FUZZ_CHECK(filter[i] == 0x5A5A);
    return 0;
}
