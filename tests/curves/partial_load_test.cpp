// A curve or filter file whose reading fails part-way changes nothing: the
// values are taken only once the whole file was read.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "curves/curves.h"
#include "platform/platform.h"

namespace {

// A stream that gives text a few bytes at a time and then either ends or
// fails as a disk read error would.
struct FailingSource {
    std::string text;
    size_t at = 0;
    bool fails;
};

ssize_t read_some(void* cookie, char* out, size_t size) {
    auto* source = static_cast<FailingSource*>(cookie);
    if (source->at == source->text.size()) {
        if (!source->fails) return 0;
        errno = EIO;
        return -1;
    }
    size_t n = source->text.size() - source->at;
    if (n > 7) n = 7;
    if (n > size) n = size;
    std::memcpy(out, source->text.data() + source->at, n);
    source->at += n;
    return static_cast<ssize_t>(n);
}

FILE* open_source(FailingSource& source) {
    cookie_io_functions_t io{};
    io.read = read_some;
    return fopencookie(&source, "rb", io);
}

class PartialLoad : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Options o;
        o.headless = true;
        ASSERT_TRUE(platform::init(o));
    }
};

struct Case {
    const char* what;
    std::string text;  // what the stream gives before it ends or fails
};

const Case CASES[] = {
    {"fails after a few numbers", "10 20 30 40 "},
    {"fails inside a number", "10 20 3"},
    {"fails before any number", ""},
    {"fails after many numbers", std::string(600, '1') + " 7 8 9 "},
};

TEST_F(PartialLoad, ACurveThatFailsPartWayIsKeptWhole) {
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.what);
        uint8_t curve[256];
        std::memset(curve, 0x5A, sizeof curve);
        FailingSource source{c.text, 0, true};
        FILE* file = open_source(source);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(read_curve_from(file, curve, 256), 16);
        std::fclose(file);
        for (int i = 0; i < 256; ++i) ASSERT_EQ(curve[i], 0x5A) << i;
    }
}

TEST_F(PartialLoad, AFilterThatFailsPartWayIsKeptWhole) {
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.what);
        int16_t filter[9] = {4, 4, 4, 4, 4, 4, 4, 4, 4};
        FailingSource source{c.text, 0, true};
        FILE* file = open_source(source);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(read_filter_from(file, filter, 9), 16);
        std::fclose(file);
        for (int i = 0; i < 9; ++i) ASSERT_EQ(filter[i], 4) << i;
    }
}

// The same texts, ending without an error, load as the file describes: the
// last number repeats, a file without numbers gives zeros.
TEST_F(PartialLoad, TheSameTextsEndingNormallyLoad) {
    FailingSource curve_source{"10 20 30 40 ", 0, false};
    FILE* file = open_source(curve_source);
    uint8_t curve[256];
    std::memset(curve, 0x5A, sizeof curve);
    EXPECT_EQ(read_curve_from(file, curve, 256), 0);
    std::fclose(file);
    EXPECT_EQ(curve[0], 0x10);
    EXPECT_EQ(curve[3], 0x40);
    EXPECT_EQ(curve[255], 0x40);

    FailingSource filter_source{"", 0, false};
    file = open_source(filter_source);
    int16_t filter[9] = {4, 4, 4, 4, 4, 4, 4, 4, 4};
    EXPECT_EQ(read_filter_from(file, filter, 9), 0);
    std::fclose(file);
    for (int16_t v : filter) EXPECT_EQ(v, 0);
}

}  // namespace
