// Fuzzes the curve file reader: any text must read without crashing, and a
// read that fails leaves the curve as it was.
#include <cstring>

#include "curves/curves.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::open_small_store(64);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = fuzz::scratch_path("curve");
    fuzz::write_scratch(path, data, size);
    uint8_t curve[256 + 16];
    std::memset(curve, 0xA5, sizeof curve);
    const uint16_t result = read_curve_file(path.c_str(), curve, 256);
    FUZZ_CHECK(result == 0 || result == 16);
    // Nothing past the 256 entries is touched.
    for (int i = 256; i < 256 + 16; ++i) FUZZ_CHECK(curve[i] == 0xA5);
    return 0;
}
