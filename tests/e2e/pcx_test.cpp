// Loading and saving images through the File menus: New and Append through
// the chooser, the overwrite question, saving a dragged area, and saves that
// fail without touching the old file.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "support/e2e.h"
#include "support/gray_pcx.h"

namespace {

using e2e::Folder;
using e2e::Picture;
using e2e::picture;
using e2e::Shot;
using e2e::text_at;

constexpr int WINDOW_X = 24, WINDOW_Y = 68;

// Menu clicks on the menu bar (y 8), from the main menu.
const std::string FILE_MENU = "click 24 8\n";
const std::string LOAD = FILE_MENU + "click 24 8\n";
const std::string LOAD_NEW = LOAD + "click 24 8\nclick 24 8\n";
const std::string LOAD_APPEND = LOAD + "click 24 8\nclick 80 8\n";
const std::string SAVE_IMAGE = FILE_MENU + "click 80 8\nclick 24 8\n";
const std::string YES = "click 28 8\n";
const std::string NO = "click 84 8\n";
const std::string STATUS = "click 350 8\n";

std::string pcx_file(const Picture& p) { return e2e::gray_pcx_file(p); }

// An image taller than the writers keep in flight at once (1024 rows) saved
// by File > Save and written by --convert as PCX and PGM: each reads back row
// for row, none cut short.
TEST(TallImage, SavedAndConvertedRowForRow) {
    const Picture tall = picture(301, 2600, [](int x, int y) { return (x * 5 + y * 11 + (y >> 8)) & 255; });
    Folder f;
    f.write("IN.PCX", pcx_file(tall));
    const e2e::Result r =
        e2e::run(f, std::string(e2e::PAST_TITLE) + "menu File Load Image New\nchoose IN.PCX\nwait\n"
                    "menu File Save Image Entire_Image\nanswer yes\ntype OUT\nkey Enter\nwait\nexit\n");
    ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
    const std::string command = "cd '" + f.path.string() + "' && '" QUILLORA_BINARY
                                "' --convert IN.PCX CONV.pcx && '" QUILLORA_BINARY
                                "' --convert IN.PCX CONV.pgm";
    ASSERT_EQ(std::system(command.c_str()), 0);
    for (const char* name : {"OUT.PCX", "CONV.pcx"}) {
        SCOPED_TRACE(name);
        Picture got;
        ASSERT_TRUE(e2e::read_pcx(f.read(name), got));
        ASSERT_EQ(got.width, tall.width);
        ASSERT_EQ(got.depth, tall.depth);
        for (int y = 0; y < tall.depth; ++y)
            for (int x = 0; x < tall.width; ++x) ASSERT_EQ(got.at(x, y), tall.at(x, y)) << x << "," << y;
    }
    const std::string header = "P5\n301 2600\n255\n";
    const std::string pgm = f.read("CONV.pgm");
    ASSERT_EQ(pgm.size(), header.size() + 301u * 2600u);
    ASSERT_EQ(pgm.substr(0, header.size()), header);
    for (int y = 0; y < tall.depth; ++y)
        for (int x = 0; x < tall.width; ++x)
            ASSERT_EQ(uint8_t(pgm[header.size() + size_t(y) * 301 + size_t(x)]), tall.at(x, y)) << x << "," << y;
}

// These runs keep the clicks a mouse user makes; each ends with File > Exit,
// so that exit code 0 says the script went as planned.
e2e::Result run_to_exit(const Folder& f, const std::string& script,
                        const std::vector<std::string>& extra = {}) {
    return e2e::run(f, script + "exit\n", extra);
}

// A file the program wrote, whose lines are exactly the width long.
bool read_saved_pcx(const std::string& s, Picture& p) {
    return e2e::read_pcx(s, p) && (uint8_t(s[66]) | uint8_t(s[67]) << 8) == p.width;
}

// The file's index in the chooser's list, which is sorted by name, and the
// click that picks it.
std::string pick(const Folder& f, const std::string& name) {
    std::vector<std::string> listed;
    for (const auto& e : std::filesystem::directory_iterator(f.path)) {
        std::string n = e.path().filename();
        if (e.is_regular_file() && n.size() > 4 && n.substr(n.size() - 4) == ".PCX")
            listed.push_back(n);
    }
    std::sort(listed.begin(), listed.end());
    const auto it = std::find(listed.begin(), listed.end(), name);
    const int k = int(it - listed.begin());
    return "click 60 " + std::to_string(80 + 16 * k + 6) + "\nkey Enter\n";
}

class PcxEndToEnd : public ::testing::Test {
protected:
    static Shot shot(const Folder& f, const std::string& name) {
        Shot s;
        EXPECT_TRUE(e2e::read_shot(f / name, s)) << name;
        return s;
    }

    // The window shows density >> 4 (density = 255 - gray) as the palette
    // index; rows of the picture start at window row first_row.
    static void expect_shown(const Shot& s, const Picture& p, int first_row = 0) {
        ASSERT_EQ(s.width, 640);
        for (int y = 0; y < p.depth && first_row + y < 384; ++y)
            for (int x = 0; x < p.width && x < 592; ++x)
                ASSERT_EQ(s.at(WINDOW_X + x, WINDOW_Y + first_row + y), (255 - p.at(x, y)) >> 4)
                    << "image pixel " << x << "," << y;
    }
};

const Picture A = picture(300, 150, [](int x, int y) { return (x + 2 * y) & 255; });
const Picture B = picture(200, 100, [](int x, int y) { return 255 - ((3 * x + y) & 255); });

TEST_F(PcxEndToEnd, LoadNewShowsTheImageAndNamesItsFile) {
    Folder f;
    f.write("A.PCX", pcx_file(A));
    e2e::Result r = run_to_exit(f, std::string(e2e::PAST_TITLE) + LOAD_NEW + pick(f, "A.PCX") +
                                    "shot loaded.png\n" + STATUS + "shot status.png\nkey Esc\n");
    EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
    expect_shown(shot(f, "loaded.png"), A);
    EXPECT_TRUE(text_at(shot(f, "status.png"), 6, 5, "Image File           : A.PCX"));
}

TEST_F(PcxEndToEnd, AppendPlacesTheSecondImageBelowTheFirst) {
    Folder f;
    f.write("A.PCX", pcx_file(A));
    f.write("B.PCX", pcx_file(B));
    e2e::Result r = run_to_exit(f, std::string(e2e::PAST_TITLE) + LOAD_NEW + pick(f, "A.PCX") +
                                    LOAD_APPEND + pick(f, "B.PCX") + "shot both.png\n");
    EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
    const Shot s = shot(f, "both.png");
    expect_shown(s, A);
    expect_shown(s, B, A.depth);
    // The narrower image leaves white (density 0) to its right.
    for (int y = A.depth; y < A.depth + B.depth; ++y)
        for (int x = B.width; x < A.width; ++x) ASSERT_EQ(s.at(WINDOW_X + x, WINDOW_Y + y), 0);
}

TEST_F(PcxEndToEnd, AnsweringNoToOverwriteKeepsTheImageAndItsName) {
    Folder f;
    f.write("A.PCX", pcx_file(A));
    f.write("B.PCX", pcx_file(B));
    e2e::Result r = run_to_exit(f, std::string(e2e::PAST_TITLE) + LOAD_NEW + pick(f, "A.PCX") +
                                    LOAD_NEW + pick(f, "B.PCX") + "shot question.png\n" + NO +
                                    "shot kept.png\n" + STATUS + "shot status.png\nkey Esc\n");
    EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
    EXPECT_TRUE(text_at(shot(f, "question.png"), 4, 5, "Ok to Overwrite Current Image?"));
    expect_shown(shot(f, "kept.png"), A);
    EXPECT_TRUE(text_at(shot(f, "status.png"), 6, 5, "Image File           : A.PCX"));
}

TEST_F(PcxEndToEnd, ASavedAreaHoldsExactlyTheDraggedPixels) {
    Folder f;
    f.write("A.PCX", pcx_file(A));
    // Window (100, 120) .. (150, 139): image columns 76..126, rows 52..71.
    e2e::Result r = run_to_exit(
        f, std::string(e2e::PAST_TITLE) + LOAD_NEW + pick(f, "A.PCX") + SAVE_IMAGE +
               "click 150 8\ndrag 100 120 150 139\nclick 150 139 right\n" + YES +
               "type AREA\nkey Enter\nidle 5\n");
    EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
    Picture saved;
    ASSERT_TRUE(read_saved_pcx(f.read("AREA.PCX"), saved));
    ASSERT_EQ(saved.width, 51);
    ASSERT_EQ(saved.depth, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 51; ++x) ASSERT_EQ(saved.at(x, y), A.at(76 + x, 52 + y)) << x << "," << y;
}

TEST_F(PcxEndToEnd, SavingTheEntireImageRoundTrips) {
    Folder f;
    f.write("A.PCX", pcx_file(A));
    e2e::Result r = run_to_exit(f, std::string(e2e::PAST_TITLE) + LOAD_NEW + pick(f, "A.PCX") +
                                    SAVE_IMAGE + "click 60 8\n" + YES + "type COPY\nkey Enter\nidle 5\n");
    EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
    Picture saved;
    ASSERT_TRUE(read_saved_pcx(f.read("COPY.PCX"), saved));
    EXPECT_EQ(saved.width, A.width);
    EXPECT_EQ(saved.depth, A.depth);
    EXPECT_EQ(saved.gray, A.gray);
}

// A file cut short is a read error. In preview mode, with a new image wider
// than the last, the store's capacity changes under the preview halves; the
// load must lay them out again rather than copy past the end of the store.
TEST_F(PcxEndToEnd, ATruncatedFileInPreviewModeIsAReadError) {
    Folder f;
    std::string cut = pcx_file(picture(2048, 100, [](int x, int) { return x; }));
    cut.erase(128 + 2 * 2048 * 10);  // ten rows remain
    cut += char(12) + std::string(768, '\0');
    f.write("CUT.PCX", cut);
    const std::string preview_on = "click 280 8\nclick 100 8\nclick 20 8\nidle 10\n";
    e2e::Result r = run_to_exit(f, std::string(e2e::PAST_TITLE) + preview_on + LOAD_NEW +
                                    pick(f, "CUT.PCX") + "shot error.png\nkey Esc\nshot after.png\n");
    EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
    EXPECT_TRUE(text_at(shot(f, "error.png"), 3, 5, "ERROR - Reading File"));
    EXPECT_EQ(r.stderr_text.find("ERROR"), std::string::npos) << "no fatal error";
    // One message only: after the key the message lines are clear again.
    const Shot after = shot(f, "after.png");
    for (int y = 16; y < 64; ++y)
        for (int x = 0; x < 640; ++x) ASSERT_EQ(after.at(x, y), 0) << x << "," << y;
}

// A truncated file read over a deep, narrow image gives the store a wider
// row and fewer rows; the view must then be measured on the new shape, or
// scrolling to the end would read past the store.
TEST_F(PcxEndToEnd, ATruncatedWideFileOverADeepImageScrollsSafely) {
    Folder f;
    f.write("DEEP.PCX", pcx_file(picture(592, 2000, [](int x, int y) { return (x + y) & 255; })));
    std::string cut = pcx_file(picture(2048, 100, [](int x, int) { return x; }));
    cut.erase(128 + 2 * 2048 * 10);  // ten rows remain
    cut += char(12) + std::string(768, '\0');
    f.write("WIDE.PCX", cut);
    e2e::Result r = run_to_exit(f,
                             std::string(e2e::PAST_TITLE) + LOAD_NEW + pick(f, "DEEP.PCX") +
                                 "idle 10\n" + LOAD_NEW + pick(f, "WIDE.PCX") + YES +
                                 "shot error.png\nkey Esc\nidle 10\nkey End\nkey PgDn\nkey Tab\n"
                                 "idle 5\nshot after.png\n",
                             {"--memory", "2048"});
    EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
    EXPECT_TRUE(text_at(shot(f, "error.png"), 3, 5, "ERROR - Reading File"));
    EXPECT_EQ(r.stderr_text.find("ERROR"), std::string::npos) << "no fatal error";
}

TEST_F(PcxEndToEnd, SavingWithoutAnImageIsRefused) {
    Folder f;
    e2e::Result r = run_to_exit(f, std::string(e2e::PAST_TITLE) + SAVE_IMAGE + "shot refused.png\n");
    EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
    EXPECT_TRUE(text_at(shot(f, "refused.png"), 3, 5, "ERROR - No Image Present"));
}

// A save that cannot be done shows its messages and leaves what was there.
TEST_F(PcxEndToEnd, FailedSavesReportAndKeepTheOldFile) {
    struct Case {
        const char* what;
        bool disk_full;
        std::vector<std::string> messages;
    } cases[] = {
        // A directory of the target's name cannot be replaced (a read-only
        // folder would not stop root).
        {"target is a directory", false, {"ERROR - Writing File"}},
        {"disk full", true, {"ERROR - Insufficient Disk Space", "ERROR - Writing File"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Folder f;
        f.write("A.PCX", pcx_file(A));
        const std::string old_bytes = "the older file";
        if (c.disk_full)
            f.write("OLD.PCX", old_bytes);
        else
            std::filesystem::create_directory(f / "OLD.PCX");
        std::string script = std::string(e2e::PAST_TITLE) + LOAD_NEW + pick(f, "A.PCX") +
                             SAVE_IMAGE + "click 60 8\n" + YES + "type OLD\nkey Enter\n";
        for (size_t k = 0; k < c.messages.size(); ++k)
            script += "shot message" + std::to_string(k) + ".png\nkey Esc\n";
        script += "shot after.png\n";
        e2e::Result r = run_to_exit(f, script, c.disk_full ? std::vector<std::string>{"--disk-full"}
                                                         : std::vector<std::string>{});
        EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
        for (size_t k = 0; k < c.messages.size(); ++k)
            EXPECT_TRUE(text_at(shot(f, "message" + std::to_string(k) + ".png"), 3, 5, c.messages[k]))
                << c.messages[k];
        if (c.disk_full)
            EXPECT_EQ(f.read("OLD.PCX"), old_bytes);
        else
            EXPECT_TRUE(std::filesystem::is_directory(f / "OLD.PCX"));
        // Nothing else was left in the folder.
        int files = 0;
        for (const auto& e : std::filesystem::directory_iterator(f.path))
            files += e.path().filename().string()[0] == '.';
        EXPECT_EQ(files, 0) << "a temporary file was left";
        expect_shown(shot(f, "after.png"), A);
    }
}

// A folder the program may read but not write. Root ignores permissions, so
// when the tests run as root the program runs as an unprivileged user, from
// a copy of itself in a folder that user can reach.
TEST_F(PcxEndToEnd, ASaveIntoAReadOnlyFolderKeepsTheOldFile) {
    const bool root = ::geteuid() == 0;
    if (root && std::system("command -v setpriv >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "setpriv is needed to drop root";
    char base_template[] = "/tmp/quillora_readonly_XXXXXX";
    ASSERT_NE(::mkdtemp(base_template), nullptr);
    const std::filesystem::path base = base_template, folder = base / "images",
                                shots = base / "shots";
    std::filesystem::create_directories(folder);
    std::filesystem::create_directories(shots);
    auto write = [](const std::filesystem::path& p, const std::string& bytes) {
        std::ofstream(p, std::ios::binary) << bytes;
    };
    for (const char* name : e2e::DEFAULT_FILES)
        std::filesystem::copy_file(std::filesystem::path(QUILLORA_SOURCE_DIR) / "data" / name,
                                   folder / name);
    write(folder / "A.PCX", pcx_file(A));
    const std::string old_bytes = "the older file";
    write(folder / "OLD.PCX", old_bytes);
    std::filesystem::copy_file(QUILLORA_BINARY, base / "quillora");
    const std::string script = std::string(e2e::PAST_TITLE) + LOAD_NEW + "click 60 86\nkey Enter\n" +
                               SAVE_IMAGE + "click 60 8\n" + YES + "type OLD\nkey Enter\n" +
                               "shot " + (shots / "message.png").string() + "\nkey Esc\nexit\n";
    write(base / "script.txt", script);
    ::chmod(base.c_str(), 0755);
    ::chmod(shots.c_str(), 0777);
    for (const auto& e : std::filesystem::directory_iterator(folder)) ::chmod(e.path().c_str(), 0644);
    ::chmod(folder.c_str(), 0555);
    std::string command = "cd '" + folder.string() + "' && " +
                          (root ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "") +
                          "'" + (base / "quillora").string() + "' --headless --script '" +
                          (base / "script.txt").string() + "' >/dev/null 2>&1 </dev/null";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    Shot message;
    ASSERT_TRUE(e2e::read_shot(shots / "message.png", message));
    EXPECT_TRUE(text_at(message, 3, 5, "ERROR - Writing File"));
    std::ifstream in(folder / "OLD.PCX", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), old_bytes);
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder)) ++entries;
    EXPECT_EQ(entries, 7) << "the folder gained a file";
    ::chmod(folder.c_str(), 0755);
    std::filesystem::remove_all(base);
}

}  // namespace
