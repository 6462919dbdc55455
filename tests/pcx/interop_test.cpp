// Interoperability with other PCX readers and writers: ImageMagick, Pillow
// and netpbm. Files we write must decode in each of them to gray = 255 -
// stored density; files they write must load here with the densities their
// own decoding of the file gives. Tests skip when a tool is missing.
#include <cstdio>
#include <random>

#include "pcx_files.h"

namespace pcxtest {
namespace {

std::string shell_quote(const std::string& s) { return "'" + s + "'"; }

// Runs a shell command and returns its standard output; ok is false when it
// failed.
std::string run(const std::string& command, bool& ok) {
    std::string out;
    std::FILE* p = ::popen(("(" + command + ") 2>/dev/null").c_str(), "r");
    if (!p) {
        ok = false;
        return out;
    }
    char chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, p)) > 0) out.append(chunk, n);
    ok = ::pclose(p) == 0;
    return out;
}

bool have(const std::string& command) {
    bool ok = true;
    run(command + " >/dev/null", ok);
    return ok;
}

// The first Python that has Pillow (a user installation may shadow the
// system's python3).
const std::string& pillow_python() {
    static const std::string python = [] {
        for (const char* p : {"python3", "/usr/bin/python3"})
            if (have(std::string(p) + " -c 'import PIL'")) return std::string(p);
        return std::string();
    }();
    return python;
}

struct Tool {
    const char* name;
    bool (*available)();
    // Command printing the file's pixels as 8-bit RGB triples, row by row.
    std::string (*rgb_command)(const std::string& file);
    // The tool's PNM output has a header to skip.
    bool pnm;
};

const Tool TOOLS[] = {
    {"ImageMagick", [] { return have("convert -version"); },
     [](const std::string& f) { return "convert " + shell_quote(f) + " -depth 8 rgb:-"; }, false},
    {"Pillow", [] { return !pillow_python().empty(); },
     [](const std::string& f) {
         return pillow_python() +
                " -c 'import sys; from PIL import Image; "
                "sys.stdout.buffer.write(Image.open(sys.argv[1]).convert(\"RGB\").tobytes())' " +
                shell_quote(f);
     },
     false},
    {"netpbm", [] { return have("command -v pcxtoppm"); },
     [](const std::string& f) { return "pcxtoppm " + shell_quote(f); }, true},
};

// The pixels of a binary PPM: skips "P6 w h 255" and one white space.
std::string ppm_pixels(const std::string& ppm) {
    size_t at = 0;
    for (int field = 0; field < 4; ++field) {
        while (at < ppm.size() && isspace(static_cast<unsigned char>(ppm[at]))) ++at;
        while (at < ppm.size() && !isspace(static_cast<unsigned char>(ppm[at]))) ++at;
    }
    return at < ppm.size() ? ppm.substr(at + 1) : std::string();
}

// The density this system stores for a pixel of the given colour.
uint8_t density_of(uint8_t r, uint8_t g, uint8_t b) {
    if (r == g && g == b) return uint8_t(255 - r);
    const double sum = double(float(0.3 * r)) + double(float(0.59 * g)) + double(float(0.11 * b));
    return uint8_t(255 - int(sum));
}

// The densities a tool's decoding of the file stands for, row by row.
bool decoded_densities(const Tool& tool, const std::string& file, int w, int d,
                       std::vector<uint8_t>& densities) {
    bool ok = true;
    std::string out = run(tool.rgb_command(file), ok);
    if (tool.pnm) out = ppm_pixels(out);
    if (!ok || out.size() != size_t(w) * d * 3) {
        ADD_FAILURE() << tool.name << " decoded " << file << " to " << out.size() << " bytes";
        return false;
    }
    densities.resize(size_t(w) * d);
    for (size_t i = 0; i < densities.size(); ++i)
        densities[i] = density_of(uint8_t(out[3 * i]), uint8_t(out[3 * i + 1]), uint8_t(out[3 * i + 2]));
    return true;
}

std::vector<std::vector<uint8_t>> random_image(int w, int d, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<std::vector<uint8_t>> rows;
    for (int y = 0; y < d; ++y) {
        std::vector<uint8_t> row(static_cast<size_t>(w));
        for (int x = 0; x < w; ++x) row[x] = x > 0 && rng() % 3 == 0 ? row[x - 1] : uint8_t(rng());
        rows.push_back(row);
    }
    return rows;
}

using PcxInterop = PcxTest;

// Our files in their readers: the whole image at even and odd widths, one
// row, the widest image, and an area saved from inside an image.
TEST_F(PcxInterop, OurFilesDecodeInOtherReaders) {
    struct Case {
        const char* what;
        uint16_t image_width, image_depth, x, width, y, depth;
    } cases[] = {
        {"even", 640, 40, 0, 640, 0, 40},     {"odd", 301, 7, 0, 301, 0, 7},
        {"one row", 77, 1, 0, 77, 0, 1},      {"widest", 2048, 3, 0, 2048, 0, 3},
        {"area", 640, 60, 101, 51, 13, 20},
    };
    for (const Tool& tool : TOOLS) {
        if (!tool.available()) {
            std::printf("skipping %s: not installed\n", tool.name);
            continue;
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(tool.name) + ", " + c.what);
            open_store();
            const auto image = random_image(c.image_width, c.image_depth, c.width);
            put_image(image, c.image_width);
            const std::string file = path("OURS.PCX");
            ASSERT_EQ(pcx_write(file.c_str(), c.x, c.width, uint16_t(2 + c.y), c.depth), 0);
            std::vector<uint8_t> got;
            if (!decoded_densities(tool, file, c.width, c.depth, got)) continue;
            for (int y = 0; y < c.depth; ++y)
                for (int x = 0; x < c.width; ++x)
                    ASSERT_EQ(got[size_t(y) * c.width + x], image[c.y + y][c.x + x])
                        << "pixel " << x << "," << y;
        }
    }
}

// Files written by the tools, each compared with the same tool's decoding.
struct Foreign {
    const char* what;
    int tool;  // index into TOOLS
    int width, depth;
    // Shell command writing OUT (the PCX file) in the folder; may use
    // ROSE.PPM, a colour picture, and RAMP.PGM, a horizontal gray ramp.
    std::string (*command)();
};

std::string im(const std::string& args) { return "convert " + args; }
std::string pil(const std::string& code) {
    return pillow_python() + " -c 'from PIL import Image; " + code + "'";
}

const Foreign FOREIGN[] = {
    // ImageMagick writes a gray image as 24-bit unless told to keep a palette.
    {"IM gray ramp", 0, 301, 7,
     [] { return im("-size 7x301 gradient: -rotate 90 -depth 8 -type PaletteMatte PCX:OUT"); }},
    {"IM colour", 0, 70, 46, [] { return im("rose: -colors 256 PCX:OUT"); }},
    {"IM colour odd", 0, 69, 46, [] { return im("rose: -crop 69x46+0+0 +repage -colors 256 PCX:OUT"); }},
    {"IM one row", 0, 70, 1, [] { return im("rose: -crop 70x1+0+20 +repage -colors 256 PCX:OUT"); }},
    {"IM widest", 0, 2048, 3,
     [] { return im("rose: -resize 2048x3! -colors 256 PCX:OUT"); }},
    {"Pillow gray odd", 1, 301, 7, [] { return pil("Image.open(\"RAMP.PGM\").save(\"OUT\", \"PCX\")"); }},
    {"Pillow colour", 1, 70, 46,
     [] { return pil("Image.open(\"ROSE.PPM\").convert(\"P\").save(\"OUT\", \"PCX\")"); }},
    {"Pillow colour odd", 1, 69, 46,
     [] { return pil("Image.open(\"ROSE.PPM\").crop((0, 0, 69, 46)).convert(\"P\").save(\"OUT\", \"PCX\")"); }},
    {"Pillow one row", 1, 70, 1,
     [] { return pil("Image.open(\"ROSE.PPM\").crop((0, 9, 70, 10)).convert(\"P\").save(\"OUT\", \"PCX\")"); }},
    {"Pillow widest", 1, 2048, 2,
     [] { return pil("Image.open(\"ROSE.PPM\").resize((2048, 2)).convert(\"P\").save(\"OUT\", \"PCX\")"); }},
    {"netpbm gray odd", 2, 301, 7, [] { return std::string("ppmtopcx -8bit RAMP.PGM > OUT"); }},
    {"netpbm colour", 2, 70, 46, [] { return std::string("pnmquant 256 ROSE.PPM | ppmtopcx -8bit > OUT"); }},
    {"netpbm one row", 2, 70, 1,
     [] { return std::string("pamcut -top 5 -height 1 ROSE.PPM | pnmquant 256 | ppmtopcx -8bit > OUT"); }},
    {"netpbm widest", 2, 2048, 2,
     [] { return std::string("pamscale -xsize 2048 -ysize 2 ROSE.PPM | pnmquant 256 | ppmtopcx -8bit > OUT"); }},
    // The other kinds, as these tools write them by default.
    {"IM 24-bit", 0, 70, 46, [] { return im("rose: PCX:OUT"); }},
    {"IM 24-bit odd", 0, 37, 46, [] { return im("rose: -crop 37x46+0+0 +repage PCX:OUT"); }},
    {"IM monochrome", 0, 70, 46, [] { return im("rose: -monochrome PCX:OUT"); }},
    {"IM 24-bit gray", 0, 301, 7, [] { return im("RAMP.PGM PCX:OUT"); }},
    {"Pillow 1-bit", 1, 70, 46,
     [] { return pil("Image.open(\"ROSE.PPM\").convert(\"1\").save(\"OUT\", \"PCX\")"); }},
    {"Pillow 1-bit odd", 1, 37, 46,
     [] { return pil("Image.open(\"ROSE.PPM\").crop((0, 0, 37, 46)).convert(\"1\").save(\"OUT\", \"PCX\")"); }},
    {"Pillow 24-bit", 1, 70, 46, [] { return pil("Image.open(\"ROSE.PPM\").save(\"OUT\", \"PCX\")"); }},
    {"Pillow 24-bit odd", 1, 69, 46,
     [] { return pil("Image.open(\"ROSE.PPM\").crop((0, 0, 69, 46)).save(\"OUT\", \"PCX\")"); }},
    {"netpbm 24-bit", 2, 70, 46, [] { return std::string("ppmtopcx -24bit ROSE.PPM > OUT"); }},
    {"netpbm 16 colours", 2, 70, 46, [] { return std::string("pnmquant 16 ROSE.PPM | ppmtopcx > OUT"); }},
    {"netpbm 16 colours packed", 2, 69, 46,
     [] { return std::string("pamcut -width 69 ROSE.PPM | pnmquant 16 | ppmtopcx -packed > OUT"); }},
    {"netpbm 4 colours packed", 2, 37, 46,
     [] { return std::string("pamcut -width 37 ROSE.PPM | pnmquant 4 | ppmtopcx -packed > OUT"); }},
    // Black and white: a 1-bit file's header palette is not used (some
    // writers leave both entries black), so only a black and white one
    // compares.
    {"netpbm black and white", 2, 70, 46,
     [] { return std::string("ppmtopgm ROSE.PPM | pgmtopbm -threshold | ppmtopcx > OUT"); }},
    {"netpbm 8 colours planes", 2, 70, 46,
     [] { return std::string("pnmquant 8 ROSE.PPM | ppmtopcx -planes 3 > OUT"); }},
};

class PcxForeignFile : public PcxTest, public ::testing::WithParamInterface<Foreign> {};

TEST_P(PcxForeignFile, LoadsWithTheDensitiesTheToolDecodes) {
    const Foreign& c = GetParam();
    const Tool& tool = TOOLS[c.tool];
    if (!tool.available()) GTEST_SKIP() << tool.name << " is not installed";
    // The inputs come from ImageMagick's built-in picture; without it, skip.
    if (!TOOLS[0].available()) GTEST_SKIP() << "ImageMagick makes the input pictures";
    bool ok = true;
    const std::string cd = "cd " + shell_quote(folder.string()) + " && ";
    run(cd + im("rose: -depth 8 ppm:ROSE.PPM") + " && " +
            im("-size 7x301 gradient: -rotate 90 -depth 8 pgm:RAMP.PGM"),
        ok);
    ASSERT_TRUE(ok);
    std::string command = c.command();
    command.replace(command.find("OUT"), 3, "IN.PCX");
    run(cd + command, ok);
    ASSERT_TRUE(ok) << command;

    std::vector<uint8_t> expected;
    ASSERT_TRUE(decoded_densities(tool, path("IN.PCX"), c.width, c.depth, expected));
    ASSERT_EQ(load_file("IN.PCX"), 0);
    EXPECT_EQ(store_layout.image_width, c.width);
    EXPECT_EQ(store_layout.image_depth, c.depth);
    for (int y = 0; y < c.depth; ++y) {
        const auto row = stored_row(uint16_t(2 + y));
        for (int x = 0; x < c.width; ++x)
            ASSERT_EQ(row[x], expected[size_t(y) * c.width + x]) << "pixel " << x << "," << y;
        for (size_t x = c.width; x < row.size(); ++x) ASSERT_EQ(row[x], 0) << "padding " << x;
    }
}

INSTANTIATE_TEST_SUITE_P(Tools, PcxForeignFile, ::testing::ValuesIn(FOREIGN), [](const auto& param_info) {
    std::string n = param_info.param.what;
    for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

}  // namespace
}  // namespace pcxtest
