// Fuzzes the PCX reader: the whole of pcx_read into a small row store
// (load_fuzz.h says how the input steers it and what is checked), once with
// one thread and once with several, which must agree.
#include "load_fuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::open_small_store(fuzz::LOAD_MEMORY_KB);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzz::load_one(data, size, pcx_read, true);
}
