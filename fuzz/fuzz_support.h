// Shared by the fuzz targets: a headless platform with a small row store,
// and a scratch file that each input is written to before a reader opens it.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/state.h"
#include "platform/platform.h"
#include "view/view_layout.h"
#include "store/layout.h"
#include "store/row_store.h"

namespace fuzz {

inline uint8_t row_a[2048], row_b[2048];

inline void open_small_store(uint32_t memory_kb) {
    platform::Options o;
    o.headless = true;
    o.memory_kb = memory_kb;
    if (!platform::init(o)) std::abort();
    buffers.row_buffer_a = row_a;
    buffers.row_buffer_b = row_b;
    for (int k = 0; k < 256; ++k)
        for (int c = 0; c < 3; ++c) buffers.pcx_gray_palette[3 * k + c] = uint8_t(k);
    open_row_store();
    // Give the block back before the platform's state is destroyed at exit,
    // so that the leak checker sees nothing outstanding.
    std::atexit([] { store_free(row_store.store_handle); });
    clear_rows_from(0);
    apply_layout();
    update_scroll_limits();
}

// One file per process, so that parallel fuzzing jobs do not collide;
// removed at exit.
inline std::string scratch_file;

inline const std::string& scratch_path(const char* kind) {
    if (scratch_file.empty()) {
        // A memory file system makes the write and read of each input
        // several times faster than a disk.
        const char* dir = std::getenv("TMPDIR");
        std::string folder = dir && *dir                         ? dir
                             : ::access("/dev/shm", W_OK) == 0 ? "/dev/shm"
                                                               : "/tmp";
        scratch_file = folder + "/quillora-fuzz-" + kind + "-" + std::to_string(::getpid());
        std::atexit([] { std::remove(scratch_file.c_str()); });
    }
    return scratch_file;
}

inline void write_scratch(const std::string& path, const uint8_t* data, size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (size && std::fwrite(data, 1, size, f) != size) std::abort();
    if (std::fclose(f) != 0) std::abort();
}

// An invariant broken: stop so that libFuzzer records the input.
#define FUZZ_CHECK(condition)                                                        \
    do {                                                                             \
        if (!(condition)) {                                                          \
            std::fprintf(stderr, "invariant broken: %s (%s:%d)\n", #condition,      \
                         __FILE__, __LINE__);                                        \
            std::abort();                                                            \
        }                                                                            \
    } while (0)

}  // namespace fuzz
