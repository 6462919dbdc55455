// Shared by the PCX tests: a headless platform with a small row store, a
// scratch folder, and the PCX files of tests/support built byte by byte
// independently of the program's own writer.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/state.h"
#include "pcx/image_files.h"
#include "pcx/pcx_reader.h"
#include "pcx/pcx_writer.h"
#include "platform/platform.h"
#include "view/view_layout.h"
#include "store/layout.h"
#include "store/row_store.h"
#include "support/pcx_file.h"
#include "ui/screen.h"

namespace pcxtest {

namespace fs = std::filesystem;

inline uint8_t row_a[2048], row_b[2048];

// A fresh headless platform with memory_kb of extended memory, the store
// opened and laid out as after start-up (no image).
inline void open_store(uint32_t memory_kb = 1024) {
    platform::Options o;
    o.headless = true;
    o.memory_kb = memory_kb;
    ASSERT_TRUE(platform::init(o));
    shell = ShellState{};
    row_store = RowStore{};
    store_layout = StoreLayout{};
    view = ViewLayout{};
    image_view = ImageView{};
    buffers.row_buffer_a = row_a;
    buffers.row_buffer_b = row_b;
    for (int k = 0; k < 256; ++k)
        for (int c = 0; c < 3; ++c) buffers.pcx_gray_palette[3 * k + c] = uint8_t(k);
    open_row_store();
    // Give the block back before the platform's state is destroyed at exit,
    // so that the leak checker sees nothing outstanding.
    static const bool freed_at_exit = [] {
        return std::atexit([] { store_free(row_store.store_handle); }) == 0;
    }();
    (void)freed_at_exit;
    clear_rows_from(0);
    apply_layout();
    update_scroll_limits();
}

inline std::vector<uint8_t> stored_row(uint32_t row) {
    std::vector<uint8_t> v(store_layout.row_stride);
    store_read_row(v.data(), uint32_t(v.size()), row, 0);
    return v;
}

// Every stored row, for comparing the whole store before and after.
inline std::vector<uint8_t> whole_store() {
    std::vector<uint8_t> all;
    for (uint16_t r = 0; r < store_layout.store_rows; ++r) {
        auto v = stored_row(r);
        all.insert(all.end(), v.begin(), v.end());
    }
    return all;
}

// Stores an image of the given densities as if it had been loaded.
inline void put_image(const std::vector<std::vector<uint8_t>>& rows, uint16_t width) {
    store_layout.image_width = width;
    store_layout.image_depth = uint16_t(rows.size());
    store_layout.row_stride = uint16_t(std::max<int>(592, (width + 1) & ~1));
    compute_capacity();
    clear_rows_from(0);
    for (size_t r = 0; r < rows.size(); ++r) {
        std::vector<uint8_t> v(store_layout.row_stride, 0);
        std::memcpy(v.data(), rows[r].data(), std::min<size_t>(rows[r].size(), v.size()));
        store_write_row(v.data(), uint32_t(v.size()), uint16_t(store_layout.top_row + r), 0);
    }
    apply_layout();
    update_scroll_limits();
}

using fixture::encode_plainly;
using fixture::file_bytes;
using fixture::FileSpec;
using fixture::gray_image;
using fixture::gray_ramp;
using fixture::header_bytes;

inline std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void write_file(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

// A scratch folder per test, below the working directory.
inline fs::path scratch_folder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& c : name)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
    fs::path p = fs::absolute(fs::path("pcx_runs") / name);
    fs::remove_all(p);
    fs::create_directories(p);
    return p;
}

struct PcxTest : ::testing::Test {
    fs::path folder;
    void SetUp() override {
        folder = scratch_folder();
        open_store();
    }
    std::string path(const std::string& name) const { return (folder / name).string(); }
    uint16_t load(const FileSpec& f, int mode = LOAD_NEW, const std::string& name = "IN.PCX") {
        write_file(folder / name, file_bytes(f));
        return load_file(name, mode);
    }
    uint16_t load_file(const std::string& name, int mode = LOAD_NEW) {
        uint32_t first = mode == LOAD_NEW ? 0 : store_layout.image_depth;
        uint16_t code = load_image_file(buffers.row_buffer_a, path(name).c_str(), first, mode);
        // As the load command does after a load that kept rows.
        if (code == 0 || code == 11) {
            apply_layout();
            clear_rows_from(uint16_t(store_layout.image_depth + store_layout.top_row));
            update_scroll_limits();
        }
        return code;
    }
};

}  // namespace pcxtest
