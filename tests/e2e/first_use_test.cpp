// What a new user meets first: every image in File > Load, a reason on
// standard error for every failed save and print, the close question, undo
// in preview mode, the title after saving under a new name.
#include <sys/stat.h>

#include <string>

#include "support/e2e.h"
#include "support/gray_pcx.h"

namespace {

using e2e::Folder;
using e2e::Picture;
using e2e::picture;

const std::string SAVE_ENTIRE = "menu File Save Image Entire_Image\nanswer yes\n";

Picture saved(const Folder& f, const std::string& name) {
    Picture p;
    EXPECT_TRUE(e2e::read_pcx(f.read(name), p)) << name;
    return p;
}

std::string gray_pgm(const Picture& p) {
    std::string s = "P5\n" + std::to_string(p.width) + " " + std::to_string(p.depth) + "\n255\n";
    s.append(p.gray.begin(), p.gray.end());
    return s;
}

const Picture P = picture(37, 21, [](int x, int y) { return (x * 5 + y * 11) & 255; });
const Picture Q = picture(20, 12, [](int x, int y) { return 200 - x - y; });

// ---- File > Load ----------------------------------------------------------

// Images of other kinds are listed after the PCX names and open from the list.
TEST(LoadList, OpensAnImageOfAnyKindItReads) {
    Folder f;
    f.write("scan.pgm", gray_pgm(P));
    f.write("OLD.PCX", e2e::gray_pcx_file(Q));
    const std::string script = std::string(e2e::PAST_TITLE) + "menu File Load Image New\nchoose scan.pgm\nwait\n" +
                               SAVE_ENTIRE + "type COPY\nkey Enter\nwait\nexit\n";
    const e2e::Result r = e2e::run(f, script);
    EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
    EXPECT_EQ(saved(f, "COPY.PCX"), P);
}

TEST(LoadList, AFolderWithNoImageSaysSoAsBefore) {
    Folder f;
    f.write("NOTES.TXT", "x");
    const e2e::Result r = e2e::run(f, std::string(e2e::PAST_TITLE) +
                                          "menu File Load Image New\nexpect ERROR - No Files with *.PCX Extension\n"
                                          "key Esc\nexit\n");
    EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
}

// The desktop entry offers the program for every kind it opens.
TEST(LoadList, TheDesktopEntryNamesEveryKind) {
    std::ifstream in(QUILLORA_SOURCE_DIR "/data/quillora.desktop");
    std::string line, types;
    while (std::getline(in, line))
        if (line.rfind("MimeType=", 0) == 0) types = ";" + line.substr(9);
    for (const char* type : {"image/x-pcx", "image/png", "image/x-portable-graymap",
                             "image/x-portable-pixmap", "image/x-portable-bitmap"})
        EXPECT_NE(types.find(std::string(";") + type + ";"), std::string::npos) << type;
}

}  // namespace
