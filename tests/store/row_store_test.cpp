// The row store: probing the block, row moves, and the row functions.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/state.h"
#include "platform/platform.h"
#include "shell/shell.h"
#include "store/layout.h"
#include "store/row_store.h"
#include "ui/messages.h"

namespace {

// Static because buffers.row_buffer_a still points here after open_store returns.
uint8_t test_row_a[2048];

// A fresh platform with the given memory, the store opened over it.
void open_store(uint32_t memory_kb, bool with_driver = true,
                uint32_t probe_limit_kb = PROBE_LIMIT_KB) {
    // The order matters. The globals outlive each test, so they are reset before the store opens,
    // and the probe limit is set after RowStore{} because that reset would overwrite it.
    // open_row_store comes last, since it works from all of this.
    platform::Options o;
    o.headless = true;
    o.memory_kb = memory_kb;
    o.no_xms = !with_driver;
    ASSERT_TRUE(platform::init(o));
    shell = ShellState{};
    row_store = RowStore{};
    row_store.probe_limit_kb = probe_limit_kb;
    store_layout = StoreLayout{};
    buffers.row_buffer_a = test_row_a;
    open_row_store();
}

// Reads a whole row at the current row_stride, so the store must be open and its layout set.
std::vector<uint8_t> read_row(uint32_t row) {
    std::vector<uint8_t> v(store_layout.row_stride);
    store_read_row(v.data(), uint32_t(v.size()), row, 0);
    return v;
}

// Byte i is seed + 7 * i modulo 256, for example 1, 8, 15 for seed 1. The pattern repeats only
// after 256 bytes, so a row stored a few bytes off is noticed, and two different seeds differ at
// every column.
void write_row(uint32_t row, uint8_t seed) {
    std::vector<uint8_t> v(store_layout.row_stride);
    for (size_t i = 0; i < v.size(); ++i) v[i] = uint8_t(seed + i * 7);
    store_write_row(v.data(), uint32_t(v.size()), row, 0);
}

bool row_is(uint32_t row, uint8_t value) {
    for (uint8_t b : read_row(row))
        if (b != value) return false;
    return true;
}

// Where the store opens, expected_kb is the smaller of the memory given and the probe limit: 40000
// KB gives 32767 under the usual limit and 40000 under the raised one. With 1 KB the block is
// still measured as 1, yet opening is a fatal error.
struct ProbeCase {
    uint32_t memory_kb;
    uint32_t expected_kb;
    bool fatal;
    // A run given more memory than the usual limit probes up to it.
    uint32_t probe_limit_kb = PROBE_LIMIT_KB;
};

class ProbeTest : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(ProbeTest, FindsTheLargestBlockUpToTheLimit) {
    const ProbeCase& c = GetParam();
    open_store(c.memory_kb, true, c.probe_limit_kb);
    EXPECT_EQ(row_store.extended_kb, c.expected_kb);
    EXPECT_EQ(shell.fatal_error_seen != 0, c.fatal);
    if (!c.fatal) {
        EXPECT_NE(row_store.store_handle, platform::XMS_NO_HANDLE);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, ProbeTest,
                         ::testing::Values(ProbeCase{2, 2, false}, ProbeCase{5, 5, false},
                                           ProbeCase{1024, 1024, false},
                                           ProbeCase{40000, 32767, false},
                                           ProbeCase{1, 1, true},
                                           // Past 32767 KB: the memory given, however
                                           // it lies between the probe's steps.
                                           ProbeCase{32768, 32768, false, 4194303},
                                           ProbeCase{40000, 40000, false, 4194303},
                                           ProbeCase{200001, 200001, false, 4194303},
                                           ProbeCase{4194303, 4194303, false, 4194303},
                                           ProbeCase{300000, 200000, false, 200000}),
                         [](const auto& param_info) {
                             const ProbeCase& c = param_info.param;
                             // Test names must be unique within the suite. 40000 KB is tried under
                             // two limits, so a limit other than the usual one is added to the
                             // name: 40000KB and 40000KB_to_4194303.
                             std::string name = std::to_string(c.memory_kb) + "KB";
                             if (c.probe_limit_kb != PROBE_LIMIT_KB)
                                 name += "_to_" + std::to_string(c.probe_limit_kb);
                             return name;
                         });

// Runs a store call that must end the run the way a fatal error does, and
// returns what went to the text screen.
template <class Call>
std::string expect_run_ends(Call call) {
    // Enter is queued before the call, so a message that waits for a key finds one.
    std::string error;
    EXPECT_TRUE(platform::add_script_text("key Enter\n", error)) << error;
    testing::internal::CaptureStderr();
    // Stays -1 if the call returns without ending the run, which fails the check for code 1 below.
    int code = -1;
    // Two levels are needed: exit_after_fatal throws ProgramExit from inside the inner handler,
    // and a handler beside it on the same try would not catch that. The outer one also catches a
    // ProgramExit thrown directly by the call.
    try {
        // As at the top of a run: the abandoned command ends the run.
        try {
            call();
        } catch (const FatalErrorStop&) {
            exit_after_fatal();
        }
    } catch (const platform::ProgramExit& e) {
        code = e.code;
    }
    // Fetching the text also ends the capture, so it comes before the check, whose failure message
    // prints it.
    std::string text = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 1) << text;
    return text;
}

// Opening the store only raises the flag and returns; it is the first row move afterwards that
// ends the run.
TEST(RowStoreFatal, TooLittleMemoryEndsTheRunAtTheNextRowMove) {
    open_store(1);
    ASSERT_TRUE(shell.fatal_error_seen);
    uint8_t row[592] = {};
    expect_run_ends([&] { store_write_row(row, sizeof row, 0, 0); });
}

TEST(RowStoreFatal, NoDriverLeavesAnEmptyStoreAndAFatalError) {
    open_store(1024, false);
    EXPECT_TRUE(shell.fatal_error_seen);
    EXPECT_EQ(row_store.extended_kb, 0);
    EXPECT_EQ(store_layout.store_rows, 0);
    clear_rows_from(0);  // no rows: nothing to write, and no crash
    uint8_t row[592] = {};
    // FatalErrorStop is caught right here, so the exit step that expect_run_ends goes through is
    // not involved.
    EXPECT_THROW(store_write_row(row, sizeof row, 0, 0), FatalErrorStop);
}

class RowStoreTest : public ::testing::Test {
protected:
    // 65536 / 592 is 110 whole rows with 416 bytes left over, so valid rows are 0 to 109.
    void SetUp() override { open_store(64); }  // 64 KB: 110 rows of 592
    void TearDown() override { store_free(row_store.store_handle); }
};

// Both neighbouring rows are written before either is read, so a second write that spilled into
// the first row would show.
TEST_F(RowStoreTest, RowsRoundTripWithoutOverlap) {
    ASSERT_EQ(store_layout.store_rows, 110);
    write_row(40, 1);
    write_row(41, 99);
    std::vector<uint8_t> a = read_row(40), b = read_row(41);
    for (size_t i = 0; i < a.size(); ++i) {
        ASSERT_EQ(a[i], uint8_t(1 + i * 7)) << i;
        ASSERT_EQ(b[i], uint8_t(99 + i * 7)) << i;
    }
    // A move at a column lands at that byte of the row.
    uint8_t pair[2] = {5, 6};
    // Two bytes to row 41 at column 10; the rest of that row and all of row 40 must stay as they
    // were.
    store_write_row(pair, 2, 41, 10);
    EXPECT_EQ(read_row(41)[10], 5);
    EXPECT_EQ(read_row(41)[11], 6);
    EXPECT_EQ(read_row(40), a);
}

// Row store_rows, here 110, is the first one outside. The lambdas read it when called, so they see
// the store reopened for their case. The copy aims row 2 at 2 + 65535 = 65537, which would be row
// 1 in 16 bits; its source row is valid, so the failure reported is the write.
TEST_F(RowStoreTest, MovesOutsideTheBlockAreFatalAndTouchNothing) {
    uint8_t row[592] = {};
    const char* WRITE_FAILED = "ERROR - Error Writing to Extended Memory";
    const char* READ_FAILED = "ERROR - Error Reading from Extended Memory";
    struct Case {
        const char* what;
        void (*call)(uint8_t*);
        const char* message;
    } cases[] = {
        {"write past the last row",
         [](uint8_t* b) { store_write_row(b, 592, store_layout.store_rows, 0); }, WRITE_FAILED},
        {"read past the last row",
         [](uint8_t* b) { store_read_row(b, 592, store_layout.store_rows, 0); }, READ_FAILED},
        // A target row past 65535 must fail, not wrap round onto row 1.
        {"copy beyond row 65535", [](uint8_t* b) { copy_rows(b, 2, 0xFFFF, 1); }, WRITE_FAILED},
    };
    for (const Case& c : cases) {
        // Each case ends in a fatal error, so the next one needs a fresh platform and a cleared
        // error flag.
        open_store(64);
        std::string text = expect_run_ends([&] { c.call(row); });
        EXPECT_NE(text.find(c.message), std::string::npos) << c.what << ": " << text;
    }
}

// Row numbers travel in 32 bits: a row past 65535 reaches the store's own
// check and is refused there, never wrapped onto a row of the image.
TEST_F(RowStoreTest, RowsPast65535AreRefusedNotWrapped) {
    // 65538 is 0x10002, whose low 16 bits are 2, so row 2 is where a wrapped move would land. The
    // copy reaches the same number as 3 + 65535.
    struct Case {
        const char* what;
        void (*call)(uint8_t*);
        const char* message;
    } cases[] = {
        {"write row 65538", [](uint8_t* b) { store_write_row(b, 592, 0x10002u, 0); },
         "ERROR - Error Writing to Extended Memory"},
        {"read row 65538", [](uint8_t* b) { store_read_row(b, 592, 0x10002u, 0); },
         "ERROR - Error Reading from Extended Memory"},
        {"copy row 3 to 65538", [](uint8_t* b) { copy_rows(b, 3, 0xFFFF, 1); },
         "ERROR - Error Writing to Extended Memory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open_store(64);
        write_row(2, 5);
        write_row(3, 77);
        const std::vector<uint8_t> row2 = read_row(2);
        // A fill that row 2 does not hold, so a read that wrapped onto row 2 would change the
        // buffer.
        std::vector<uint8_t> buffer(592, 0xAB);
        testing::internal::CaptureStderr();
        EXPECT_THROW(c.call(buffer.data()), FatalErrorStop);
        const std::string text = testing::internal::GetCapturedStderr();
        EXPECT_NE(text.find(c.message), std::string::npos) << text;
        // The refused move leaves the error flag raised; it is lowered so that the check of row 2
        // starts without it.
        shell.fatal_error_seen = 0;
        EXPECT_EQ(read_row(2), row2) << "the wrapped row was changed";
        // The copy is left out because it may rightly load row 3 into the buffer before its target
        // is refused.
        if (c.call != cases[2].call) {
            EXPECT_EQ(buffer, std::vector<uint8_t>(592, 0xAB)) << "the wrapped row was read";
        }
    }
}

TEST_F(RowStoreTest, ClearRowsFromStopsAtTheEndOfTheStore) {
    uint16_t last = uint16_t(store_layout.store_rows - 1);
    write_row(last, 9);
    std::vector<uint8_t> kept = read_row(last);
    // Starting at 110, one past the last row, or at 65535 must clear nothing; starting at 109 must
    // clear just that row and leave 108 alone.
    clear_rows_from(store_layout.store_rows);
    clear_rows_from(0xFFFF);
    EXPECT_EQ(read_row(last), kept);
    write_row(uint16_t(last - 1), 4);
    clear_rows_from(last);
    EXPECT_TRUE(row_is(last, 0));
    EXPECT_FALSE(row_is(uint16_t(last - 1), 0));
}

// The arguments after the buffer are the first row, the offset to the target and the number of
// rows. Each source row has its own seed, so a row copied to the wrong place is noticed.
TEST_F(RowStoreTest, CopyRowsMovesWholeRowsByTheOffset) {
    uint32_t half = store_layout.store_rows / 2;
    for (uint32_t r = 0; r < half; ++r) write_row(r, uint8_t(r));
    clear_rows_from(half);
    uint8_t buffer[592];
    // A count of 0 copies nothing, so the upper half must still be zero.
    copy_rows(buffer, 0, half, 0);
    for (uint32_t r = half; r < store_layout.store_rows; ++r) ASSERT_TRUE(row_is(r, 0)) << r;
    copy_rows(buffer, 0, half, half);
    for (uint32_t r = 0; r < half; ++r) ASSERT_EQ(read_row(r + half), read_row(r)) << r;
}

TEST(ZeroBytes, ClearsOnlyTheRange) {
    uint8_t b[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Start 2 and count 3 clear indexes 2, 3 and 4.
    zero_bytes(b, 2, 3);
    const uint8_t want[8] = {1, 2, 0, 0, 0, 6, 7, 8};
    EXPECT_EQ(std::memcmp(b, want, 8), 0);
}

TEST(CombineBytes, EachOperationOnTheOffsetRange) {
    const uint8_t source[6] = {0xFF, 0xFF, 0xF0, 0x0F, 0xAA, 0xFF};
    struct Case {
        int operation;
        uint8_t want[3];
    } cases[] = {
        {COMBINE_COPY, {0xF0, 0x0F, 0xAA}},
        {COMBINE_AND, {0x30, 0x0C, 0x22}},
        {COMBINE_XOR, {0xC3, 0x33, 0x88}},
        {COMBINE_OR, {0xF3, 0x3F, 0xAA}},
        {5, {0x33, 0x3C, 0x22}},
        {0, {0x33, 0x3C, 0x22}},
    };
    for (const Case& c : cases) {
        uint8_t d[5] = {0x77, 0x33, 0x3C, 0x22, 0x77};
        // Source offset 2, target offset 1, three bytes: F0 0F AA is combined into 33 3C 22. AND,
        // for example, gives F0 & 33 = 30, 0F & 3C = 0C and AA & 22 = 22. Operations 5 and 0 leave
        // the target unchanged, and the 0x77 at either end shows a write outside the range.
        combine_bytes(source, d, 2, 1, 3, c.operation);
        EXPECT_EQ(d[0], 0x77) << c.operation;
        EXPECT_EQ(d[4], 0x77) << c.operation;
        for (int i = 0; i < 3; ++i) EXPECT_EQ(d[i + 1], c.want[i]) << c.operation << " " << i;
    }
    uint8_t d[3] = {1, 2, 3};
    // Applying XOR twice with the same source restores the target: 1 becomes 0xFE, then 1 again.
    combine_bytes(source, d, 0, 0, 3, COMBINE_XOR);
    combine_bytes(source, d, 0, 0, 3, COMBINE_XOR);
    EXPECT_EQ(d[0], 1);
    EXPECT_EQ(d[1], 2);
    EXPECT_EQ(d[2], 3);
}

}  // namespace
