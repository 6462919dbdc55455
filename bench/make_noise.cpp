// Writes one of the benchmarks' images as an 8-bit PCX file and as a binary
// PGM with the same pixels, for the tools compare.sh measures us against:
//   make_noise [--noise | --realistic | --dithered] WIDTH DEPTH FILE.PCX FILE.pgm
// (bench/noise.cpp makes the rows; the noise is the default). The PCX is
// encoded here, not by the writer under test, so a fault in the writer
// cannot change what the readers are timed on.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench_image.h"

namespace {

void put_word(unsigned char* at, unsigned v) {
    at[0] = static_cast<unsigned char>(v & 0xFF);
    at[1] = static_cast<unsigned char>(v >> 8);
}

// Runs of 2 to 63 equal bytes as a count byte and the value; a single byte
// below C0h as itself, any other as a run of one.
void encode(const unsigned char* row, unsigned width, std::vector<unsigned char>& out) {
    for (unsigned x = 0; x < width;) {
        unsigned n = 1;
        while (x + n < width && n < 63 && row[x + n] == row[x]) ++n;
        if (n > 1 || row[x] >= 0xC0) out.push_back(static_cast<unsigned char>(0xC0 | n));
        out.push_back(row[x]);
        x += n;
    }
}

}  // namespace

int main(int argc, char** argv) {
    bench::ImageKind kind = bench::ImageKind::NOISE;
    if (argc > 1 && argv[1][0] == '-' && argv[1][1] == '-') {
        if (std::strcmp(argv[1], "--realistic") == 0)
            kind = bench::ImageKind::REALISTIC;
        else if (std::strcmp(argv[1], "--dithered") == 0)
            kind = bench::ImageKind::DITHERED;
        else if (std::strcmp(argv[1], "--noise") != 0)
            argc = 0;
        --argc;
        ++argv;
    }
    if (argc != 5) {
        std::fprintf(stderr,
                     "usage: make_noise [--noise | --realistic | --dithered] WIDTH DEPTH FILE.PCX FILE.pgm\n");
        return 2;
    }
    const long width = std::atol(argv[1]), depth = std::atol(argv[2]);
    if (width < 1 || width > 65535 || depth < 1 || depth > 65535) return 2;
    std::FILE* pcx = std::fopen(argv[3], "wb");
    std::FILE* pgm = std::fopen(argv[4], "wb");
    if (!pcx || !pgm) return 1;

    unsigned char header[128] = {10, 5, 1, 8};
    put_word(header + 8, unsigned(width - 1));
    put_word(header + 10, unsigned(depth - 1));
    put_word(header + 12, 640);
    put_word(header + 14, 480);
    header[65] = 1;
    put_word(header + 66, unsigned(width));
    put_word(header + 68, 1);
    std::fwrite(header, 1, sizeof header, pcx);
    std::fprintf(pgm, "P5\n%ld %ld\n255\n", width, depth);

    std::vector<unsigned char> row(size_t(width) + 8), out;
    for (long y = 0; y < depth; ++y) {
        bench::image_gray_row(kind, row.data(), uint16_t(width), uint32_t(y));
        out.clear();
        encode(row.data(), unsigned(width), out);
        std::fwrite(out.data(), 1, out.size(), pcx);
        std::fwrite(row.data(), 1, size_t(width), pgm);
    }
    std::fputc(12, pcx);
    for (int k = 0; k < 768; ++k) std::fputc(k / 3, pcx);
    const bool ok = !std::ferror(pcx) && !std::ferror(pgm);
    return std::fclose(pcx) == 0 && std::fclose(pgm) == 0 && ok ? 0 : 1;
}
