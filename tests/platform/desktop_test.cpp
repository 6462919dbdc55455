// The screen in a window of any size, the wheel keys, case-blind lookup of
// working-folder files and the preparation of a working folder.
#include "platform/desktop.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using platform::Viewport;

struct FitCase {
    int width, height;
    Viewport want;
};

TEST(FitScreen, LargestWholeScaleCentredOrShrunkToFit) {
    const FitCase cases[] = {
        {640, 480, {0, 0, 640, 480}},
        {1280, 960, {0, 0, 1280, 960}},
        {1400, 1000, {60, 20, 1280, 960}},    // whole scale 2, the rest black
        {1920, 1080, {320, 60, 1280, 960}},   // height decides
        {3000, 500, {1180, 10, 640, 480}},    // scale 1 in a wide strip
        {320, 480, {0, 120, 320, 240}},       // narrower than the screen: shrunk
        {640, 240, {160, 0, 320, 240}},       // lower than the screen: shrunk
        {0, 0, {0, 0, 1, 1}},                 // degenerate sizes do not divide by 0
    };
    for (const FitCase& c : cases) {
        const Viewport v = platform::fit_screen(c.width, c.height);
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        EXPECT_EQ(v.x, c.want.x);
        EXPECT_EQ(v.y, c.want.y);
        EXPECT_EQ(v.width, c.want.width);
        EXPECT_EQ(v.height, c.want.height);
    }
}

// At every whole scale, each screen pixel's centre maps back to that pixel:
// a click lands on the pixel under the pointer.
TEST(FitScreen, PointerMappingIsExactBothWays) {
    for (auto [w, h] : {std::pair{640, 480}, {1000, 700}, {1400, 1000}, {1920, 1080}, {2560, 1440}}) {
        const Viewport v = platform::fit_screen(w, h);
        for (int x = 0; x < 640; x += 7)
            for (int y = 0; y < 480; y += 5) {
                int wx, wy, sx, sy;
                platform::screen_to_window(v, x, y, wx, wy);
                platform::window_to_screen(v, wx, wy, sx, sy);
                ASSERT_EQ(sx, x) << w << "x" << h;
                ASSERT_EQ(sy, y) << w << "x" << h;
            }
    }
    // The black border maps to the nearest edge of the screen.
    const Viewport v = platform::fit_screen(1400, 1000);
    int x, y;
    platform::window_to_screen(v, 5, 5, x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    platform::window_to_screen(v, 1399, 999, x, y);
    EXPECT_EQ(x, 639);
    EXPECT_EQ(y, 479);
    platform::window_to_screen(v, 60 + 2 * 24, 20 + 2 * 8, x, y);  // the word File
    EXPECT_EQ(x, 24);
    EXPECT_EQ(y, 8);
}

TEST(WheelKey, NotchesBecomeTheScrollKeys) {
    const struct {
        int vertical, horizontal;
        bool shift;
        uint16_t key;
    } cases[] = {
        {1, 0, false, 0x4900},  {-1, 0, false, 0x5100},  // PgUp, PgDn
        {1, 0, true, 0x0F00},   {-1, 0, true, 0x0F09},   // Shift-Tab, Tab
        {0, 1, false, 0x0F09},  {0, -1, false, 0x0F00},  // sideways: right, left
        {0, 0, false, 0},       {0, 0, true, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::wheel_key(c.vertical, c.horizontal, c.shift), c.key)
            << c.vertical << " " << c.horizontal << " " << c.shift;
}

// An installed program looks beside itself only; the one in its build
// folder also in the build's samples and the source's data/.
TEST(DataFolders, InstalledOrInTheBuildFolder) {
    const std::vector<std::string> installed = platform::data_folders("/opt/q/bin/quillora");
    ASSERT_EQ(installed.size(), 1u);
    EXPECT_EQ(installed[0], "/opt/q/share/quillora");
    const std::vector<std::string> built = platform::data_folders(QUILLORA_BINARY);
    ASSERT_EQ(built.size(), 3u);
    EXPECT_EQ(fs::path(built[1]).filename(), "samples");
    EXPECT_EQ(fs::path(built[2]), fs::path(QUILLORA_SOURCE_DIR) / "data");
}

// A scratch folder that is the current folder while the test runs.
class InFolder : public ::testing::Test {
protected:
    fs::path folder, before;
    void SetUp() override {
        before = fs::current_path();
        folder = fs::absolute(fs::path("desktop_runs") /
                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        fs::current_path(folder);
    }
    void TearDown() override { fs::current_path(before); }
    static void write(const fs::path& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }
    static std::string read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(InFolder, NamedFilesAreFoundInAnyCaseAndNeverOpened) {
    write("default.map", "x");
    write("DEFAULT.AVG", "x");
    write("Dither.Prt", "x");
    write("dither.prt", "x");
    fs::create_directory("DEFAULT.THR");
    ASSERT_EQ(::mkfifo("default.fil", 0600), 0);
    const struct {
        const char* name;
        platform::NamedFile kind;
        const char* actual;
    } cases[] = {
        {"DEFAULT.MAP", platform::NamedFile::ORDINARY, "default.map"},
        {"DEFAULT.AVG", platform::NamedFile::ORDINARY, "DEFAULT.AVG"},
        {"DITHER.PRT", platform::NamedFile::ORDINARY, "Dither.Prt"},  // first in byte order
        {"DEFAULT.THR", platform::NamedFile::NOT_ORDINARY, "DEFAULT.THR"},
        {"DEFAULT.FIL", platform::NamedFile::NOT_ORDINARY, "default.fil"},  // a pipe: no wait
        {"MISSING.MAP", platform::NamedFile::MISSING, "MISSING.MAP"},
    };
    for (const auto& c : cases) {
        std::string actual;
        EXPECT_EQ(platform::find_named_file(c.name, actual), c.kind) << c.name;
        EXPECT_EQ(actual, c.actual) << c.name;
    }
}

TEST_F(InFolder, InitCopiesWhatIsMissingAndKeepsWhatIsThere) {
    fs::create_directories("installed");
    fs::create_directories("source");
    for (const char* name : platform::DEFAULT_FILE_NAMES) write(fs::path("installed") / name, name);
    for (const char* name : platform::SAMPLE_FILE_NAMES) write(fs::path("source") / name, name);
    write(fs::path("installed") / "WEDGE.PCX", "installed wedge");  // the first folder wins
    fs::create_directories("work");
    write("work/DEFAULT.MAP", "mine");

    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    EXPECT_EQ(platform::init_folder("work", {"installed", "source"}, out, err), 0);
    EXPECT_EQ(read("work/DEFAULT.MAP"), "mine");
    EXPECT_EQ(read("work/DEFAULT.FIL"), "DEFAULT.FIL");
    EXPECT_EQ(read("work/WEDGE.PCX"), "installed wedge");
    EXPECT_EQ(read("work/TALL.PCX"), "TALL.PCX");
    std::rewind(out);
    char line[256];
    std::string said;
    while (std::fgets(line, sizeof line, out)) said += line;
    EXPECT_NE(said.find("kept   work/DEFAULT.MAP (already there)"), std::string::npos) << said;
    EXPECT_NE(said.find("copied work/DITHER.PRT"), std::string::npos) << said;
    std::fclose(out);
    std::fclose(err);

    // A second run copies nothing and succeeds; a missing source fails.
    std::FILE* null = std::fopen("/dev/null", "w");
    EXPECT_EQ(platform::init_folder("work", {"installed", "source"}, null, null), 0);
    EXPECT_EQ(platform::init_folder("other", {"installed"}, null, null), 1);
    EXPECT_TRUE(fs::exists("other/DEFAULT.MAP"));
    EXPECT_FALSE(fs::exists("other/TALL.PCX"));
    // A file where the folder should be is refused.
    write("plain", "x");
    EXPECT_EQ(platform::init_folder("plain", {"installed"}, null, null), 1);
    std::fclose(null);
}

}  // namespace
