// Fuzzes the reader of every image format: load_image_file (PCX of every
// kind, PNG, netpbm) into a small row store (load_fuzz.h says how the
// input steers it and what is checked).
#include "load_fuzz.h"
#include "pcx/image_files.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::open_small_store(fuzz::LOAD_MEMORY_KB);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzz::load_one(data, size, load_image_file);
}
