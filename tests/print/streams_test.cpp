// The Epson and LaserJet byte streams, and the printer settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "print/printer.h"
#include "print/streams.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes bytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

// A band of 8 rows of stride bytes, value(x, y) each.
template <class F>
Bytes band(int stride, F value) {
    // Rows lie one after another, so pixel (x, y) is at y * stride + x, the layout both encoders
    // are handed.
    Bytes b(size_t(stride) * 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < stride; ++x) b[size_t(y) * stride + x] = uint8_t(value(x, y));
    return b;
}

// The buffer starts at MAX_BAND_BYTES because the encoder writes first and reports its length only
// afterwards; the resize then cuts the vector to the bytes really produced, so size checks in the
// tests measure the stream itself. Wider bands take their buffer size from band_bytes_for instead.
Bytes epson(const Bytes& b, int stride, int mode, const DotRule& rule) {
    Bytes out(MAX_BAND_BYTES);
    out.resize(encode_epson_band(b.data(), uint16_t(stride), mode, rule, out.data()));
    return out;
}

Bytes hp(const Bytes& b, int stride, const DotRule& rule) {
    Bytes out(MAX_BAND_BYTES);
    out.resize(encode_hp_band(b.data(), uint16_t(stride), rule, out.data()));
    return out;
}

Bytes hp_wide(const Bytes& b, int stride);

// The rule for bands that already hold only 0 and 255: in these tests 255 gives a dot and 0 gives
// none.
DotRule black() {
    DotRule r;
    black_dots(r);
    return r;
}

DotRule threshold(uint8_t t) {
    DotRule r;
    threshold_dots(t, r);
    return r;
}

// Like hp, but the buffer is sized from the stride and the stride is passed in 32 bits, so rows
// past 65535 columns can be encoded.
Bytes hp_wide(const Bytes& b, int stride) {
    Bytes out(band_bytes_for(uint32_t(stride)));
    out.resize(encode_hp_band(b.data(), uint32_t(stride), black(), out.data()));
    return out;
}

// The column count goes out low byte first: 592 is 0x0250, hence 0x50, 0x02. Each column is one
// byte with the top row in bit 7, so the diagonal gives 0x80, 0x40 and on down to 0x01, and row 7
// of column 591 gives 0x01. The total is 5 command bytes, 592 columns and 5 closing bytes.
TEST(EpsonStream, BandAtStride592IsModeCountColumnsAndLineFeed) {
    // Row y black in column y only (a diagonal), column 591 black in row 7.
    const Bytes b = band(592, [](int x, int y) { return x == y || (x == 591 && y == 7) ? 255 : 0; });
    const Bytes out = epson(b, 592, 0, black());
    ASSERT_EQ(out.size(), 5u + 592u + 5u);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 5), (Bytes{0x1B, 0x2A, 0x05, 0x50, 0x02}));
    for (int x = 0; x < 8; ++x) EXPECT_EQ(out[size_t(5 + x)], 0x80 >> x) << x;
    for (int x = 8; x < 591; ++x) ASSERT_EQ(out[size_t(5 + x)], 0) << x;
    EXPECT_EQ(out[5 + 591], 0x01);
    EXPECT_EQ(Bytes(out.end() - 5, out.end()), (Bytes{0x0D, 0x0D, 0x1B, 0x4A, 0x18}));
    EXPECT_EQ(print_start_sequence(PRINTER_EPSON, 75), "\x1B@");
    EXPECT_EQ(print_end_sequence(PRINTER_EPSON), "\f");
}

// A row longer than a bit-image command can count goes out as commands of
// 65535 columns and the rest, on one line, every column in its place.
TEST(EpsonStream, ARowPastSixteenBitsIsSentInSeveralCommandsOnOneLine) {
    // The strides sit around the 65535 limit: 65534 fits one command, 65536 splits into 65535 + 1,
    // and 131072 into 65535 + 65535 + 2.
    for (const int stride : {65534, 65536, 2 * 65535 + 2}) {
        SCOPED_TRACE(stride);
        // The pattern repeats every 9 columns, and remainder 8 matches no row, so every ninth
        // column is blank. As 65535 % 9 is 6, the second command must start in mid-pattern with
        // 0x02; a column lost or repeated at the seam would shift everything after it.
        const Bytes b = band(stride, [](int x, int y) { return x % 9 == y ? 255 : 0; });
        Bytes out(band_bytes_for(uint32_t(stride)));
        out.resize(encode_epson_band(b.data(), uint32_t(stride), 0, black(), out.data()));
        size_t at = 0;
        int x = 0;
        while (x < stride) {
            const int n = std::min(stride - x, 65535);
            ASSERT_EQ(Bytes(out.begin() + long(at), out.begin() + long(at) + 5),
                      (Bytes{0x1B, 0x2A, 0x05, uint8_t(n & 0xFF), uint8_t(n >> 8)}));
            at += 5;
            for (int k = 0; k < n; ++k, ++x)
                ASSERT_EQ(out[at + size_t(k)], x % 9 < 8 ? 0x80 >> (x % 9) : 0) << x;
            at += size_t(n);
        }
        // The closing bytes may come only once, after the last command; a line feed between
        // commands would break the row over two lines.
        EXPECT_EQ(Bytes(out.begin() + long(at), out.end()), (Bytes{0x0D, 0x0D, 0x1B, 0x4A, 0x18}));
        const Bytes h = hp_wide(b, stride);
        // Each LaserJet row costs ESC, *, b and W, the digits of the byte count, and the data. For
        // 65536 columns that is 8 * (4 + 4 + 8192) = 65600 bytes.
        EXPECT_EQ(h.size(), size_t(8) * (std::to_string((stride + 7) / 8).size() + 4 + size_t((stride + 7) / 8)));
    }
}

TEST(EpsonStream, EachDensityHasItsCommand) {
    const Bytes b = band(16, [](int, int) { return 0; });
    // Indexed by the mode number, so it needs an entry for every value below EPSON_MODES, in the
    // encoder's order.
    const uint8_t modes[] = {0x05, 0x04, 0x06, 0x02, 0x03};
    for (int m = 0; m < EPSON_MODES; ++m) {
        const Bytes out = epson(b, 16, m, black());
        EXPECT_EQ(Bytes(out.begin(), out.begin() + 5), (Bytes{0x1B, 0x2A, modes[m], 16, 0})) << m;
    }
}

TEST(HpStream, At300DpiWithStride592EachRowIsSeventyFourBytes) {
    EXPECT_EQ(print_start_sequence(PRINTER_HP, 300), "\x1B*t300R\x1B*r0A");
    EXPECT_EQ(print_start_sequence(PRINTER_HP, 75), "\x1B*t75R\x1B*r0A");
    EXPECT_EQ(print_end_sequence(PRINTER_HP), "\x1B*rB\f");
    // Row y has its one dot at column 8 * y + 1, which is the second bit from the left of byte y:
    // 0x40. Each row therefore marks a different byte, and swapped rows or reversed bits would
    // show.
    const Bytes b = band(592, [](int x, int y) { return x == 8 * y + 1 ? 255 : 0; });
    const Bytes out = hp(b, 592, black());
    const Bytes head = bytes("\x1B*b74W");
    ASSERT_EQ(out.size(), 8 * (head.size() + 74));
    for (int y = 0; y < 8; ++y) {
        const auto row = out.begin() + long(y * (head.size() + 74));
        EXPECT_EQ(Bytes(row, row + long(head.size())), head);
        for (int k = 0; k < 74; ++k)
            ASSERT_EQ(row[long(head.size()) + k], k == y ? 0x40 : 0) << y << "," << k;
    }
}

// A stride that is not a multiple of 8 sends one more byte, padded white, so
// the last columns print.
TEST(HpStream, LastColumnsOfAnOddStrideAreSentPaddedWhite) {
    // 602 columns need 76 bytes. Byte 74 holds columns 592 to 599, all white; byte 75 holds 600
    // and 601 in its top two bits, 0xC0, and six padding bits.
    const Bytes b = band(602, [](int x, int) { return x >= 600 ? 255 : 0; });
    const Bytes out = hp(b, 602, black());
    const Bytes head = bytes("\x1B*b76W");
    ASSERT_EQ(out.size(), 8 * (head.size() + 76));
    EXPECT_EQ(Bytes(out.begin(), out.begin() + long(head.size())), head);
    EXPECT_EQ(out[head.size() + 74], 0);
    EXPECT_EQ(out[head.size() + 75], 0xC0);
}

TEST(Threshold, PrintsAboveTheThresholdOnBothPrinters) {
    // Column 0 holds 200, column 1 holds 201, in every row.
    const Bytes b = band(16, [](int x, int) { return x == 0 ? 200 : x == 1 ? 201 : 0; });
    // The comparison is strict: 200 at threshold 200 stays white, while 201 prints in all eight
    // rows, giving 0xFF for its Epson column and bit 0x40 in every LaserJet row.
    const Bytes e = epson(b, 16, 0, threshold(200));
    EXPECT_EQ(e[5], 0x00);
    EXPECT_EQ(e[6], 0xFF);
    const Bytes h = hp(b, 16, threshold(200));
    // Each row: "ESC * b 2 W" (5 bytes), then 2 bytes.
    for (int y = 0; y < 8; ++y) EXPECT_EQ(h[size_t(y) * 7 + 5], 0x40) << y;
}

// Converted bands print their black pixels whatever the threshold.
TEST(Threshold, DoesNotApplyToConvertedBands) {
    const Bytes b = band(16, [](int x, int) { return x == 0 ? 255 : 0; });
    EXPECT_EQ(epson(b, 16, 0, black())[5], 0xFF);
    // No byte is above 255, so this threshold blanks even full black; converted bands therefore
    // need the black_dots rule.
    EXPECT_EQ(epson(b, 16, 0, threshold(255))[5], 0x00);  // a Threshold print at 255
}

// ---- settings --------------------------------------------------------------

class Settings : public ::testing::Test {
protected:
    // The settings are one global object, so each test must start from the defaults or it would
    // see the choices of the test before it.
    void SetUp() override { printer_settings = PrinterSettings{}; }
};

// Menu items count from 1 while epson_mode_index counts from 0, so item 5 gives index 4.
// printer_dpi follows the chosen printer, and the value remembered for each one returns when it is
// chosen again: 240 for the Epson, then 300 for the LaserJet.
TEST_F(Settings, EachPrinterKeepsItsResolutionWhileTheOtherIsChosen) {
    choose_resolution(5);  // Epson 240
    EXPECT_EQ(printer_settings.printer_dpi, 240);
    EXPECT_EQ(printer_settings.epson_mode_index, 4);
    choose_printer(2);
    EXPECT_STREQ(printer_settings.printer_name, "HP_LaserJet");
    EXPECT_EQ(printer_settings.printer_dpi, 75);
    choose_resolution(4);
    EXPECT_EQ(printer_settings.hp_dpi, 300);
    choose_printer(1);
    EXPECT_STREQ(printer_settings.printer_name, "Epson      ");
    EXPECT_EQ(printer_settings.printer_dpi, 240);
    choose_resolution(1);
    EXPECT_EQ(printer_settings.epson_mode_index, 0);
    EXPECT_EQ(printer_settings.printer_dpi, 72);
    choose_printer(2);
    EXPECT_EQ(printer_settings.printer_dpi, 300);
}

TEST_F(Settings, BackAndOutOfRangeItemsChangeNothing) {
    for (int item : {27, 0, 6}) {
        // The printer menu has two items, so 3 is its first number past the end; 6 plays that part
        // for the five Epson resolutions.
        choose_printer(item == 6 ? 3 : item);
        choose_resolution(item);
        EXPECT_EQ(printer_settings.printer_type, 1);
        EXPECT_EQ(printer_settings.printer_dpi, 72);
        EXPECT_EQ(printer_settings.epson_mode_index, 0);
    }
    choose_printer(2);
    choose_resolution(5);  // the LaserJet menu has four items
    EXPECT_EQ(printer_settings.hp_dpi, 75);
}

}  // namespace
