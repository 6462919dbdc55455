// Saves through symbolic links, and saves whose every step fails in turn:
// each write, sync, rename and allocation of a save is made to fail once
// (QUILLORA_SAVE_FAULT), from the first until the save succeeds. After each
// failure the old file is as it was, no temporary is left, the message is
// shown and the program goes on.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/e2e.h"
#include "support/gray_pcx.h"

namespace {

namespace fs = std::filesystem;
using e2e::Folder;

const std::string FILE_MENU = "click 24 8\n";
const std::string LOAD_NEW = FILE_MENU + "click 24 8\nclick 24 8\nclick 24 8\n";
const std::string YES = "click 28 8\n";
const std::string EXIT = "key Right\nkey Enter\nkey Right\nkey Right\nkey Right\nkey Right\nkey Enter\n" + YES;
const std::string PICK_FIRST = "click 60 86\nkey Enter\n";

std::string save_image(const std::string& base) {
    return FILE_MENU + "click 80 8\nclick 24 8\nclick 60 8\n" + YES + "type " + base + "\nkey Enter\n";
}
std::string save_curve(const std::string& base) {
    return "key Right\nkey Enter\nkey Right\nkey Right\nkey Enter\nkey Right\nkey Right\nkey Enter\n"
           "key Right\nkey Enter\ntype " +
           base + "\nkey Enter\n";
}

const e2e::Picture IMAGE = e2e::picture(30, 12, [](int x, int y) { return (x * 9 + y * 5) & 255; });
const std::string OLD = "the older file";

bool writing_error_shown(const Folder& f, const std::string& shot) {
    e2e::Shot s;
    return e2e::read_shot(f / shot, s) && e2e::text_at(s, 3, 5, "ERROR - Writing File");
}

// Dot-files in a folder: the temporaries of saves.
int temporaries(const fs::path& folder) {
    int n = 0;
    for (const auto& e : fs::directory_iterator(folder)) n += e.path().filename().string()[0] == '.';
    return n;
}

bool saved_image_is(const std::string& bytes, const e2e::Picture& want) {
    e2e::Picture got;
    return e2e::read_pcx(bytes, got) && got == want;
}

// What one save does to the file NAME: the script that saves it (the image
// loaded first), and whether the bytes there are what it saves.
struct SaveKind {
    const char* name;
    std::string file;
    std::string start;  // from the title to the main menu, ready to save
    std::string (*save)(const std::string& base);
    bool (*saved)(const std::string& bytes);
    std::string script(const std::string& base) const { return start + save(base); }
};

bool image_saved(const std::string& bytes) { return saved_image_is(bytes, IMAGE); }
// The Remap_Gray curve at start is DEFAULT.MAP, written out again.
bool curve_saved(const std::string& bytes) { return bytes.size() > 700 && bytes != OLD; }

const SaveKind SAVES[] = {
    {"image", ".PCX", std::string(e2e::PAST_TITLE) + LOAD_NEW + PICK_FIRST, save_image, image_saved},
    {"curve", ".MAP", e2e::PAST_TITLE, save_curve, curve_saved},
};

TEST(SaveThroughLinks, TheFileALinkNamesIsReplacedAndTheLinkKept) {
    for (const SaveKind& s : SAVES) {
        SCOPED_TRACE(s.name);
        Folder f;
        f.write("A.PCX", e2e::gray_pcx_file(IMAGE));
        fs::create_directory(f / "other");
        f.write("other/REAL" + s.file, OLD);
        fs::create_symlink(fs::absolute(f / "other" / ("REAL" + s.file)), f / ("LINK" + s.file));
        fs::create_symlink("other/NONE" + s.file, f / ("LOST" + s.file));
        const e2e::Result r =
            e2e::run(f, s.script("LINK") + s.save("LOST") + "shot lost.png\nkey Esc\n" + EXIT);
        ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
        EXPECT_TRUE(fs::is_symlink(f / ("LINK" + s.file)));
        EXPECT_TRUE(s.saved(f.read("other/REAL" + s.file)));
        EXPECT_EQ(temporaries(f / "other"), 0);
        // A link to nothing is refused and stays as it was.
        EXPECT_TRUE(writing_error_shown(f, "lost.png"));
        EXPECT_TRUE(fs::is_symlink(f / ("LOST" + s.file)));
        EXPECT_FALSE(fs::exists(f / "other" / ("NONE" + s.file)));
        EXPECT_EQ(temporaries(f.path), 0);
    }
}

struct Step {
    const char* kind;
};
const Step STEPS[] = {{"write"}, {"sync"}, {"rename"}, {"alloc"}};
constexpr int MOST_STEPS = 60;  // far more than a small save takes

TEST(SaveFaults, EveryFailedStepKeepsTheOldFileAndTheProgramGoesOn) {
    for (const SaveKind& s : SAVES)
        for (const Step& step : STEPS) {
            bool succeeded = false;
            for (int k = 1; k <= MOST_STEPS && !succeeded; ++k) {
                SCOPED_TRACE(std::string(s.name) + " " + step.kind + ":" + std::to_string(k));
                Folder f;
                f.write("A.PCX", e2e::gray_pcx_file(IMAGE));
                f.write("OLD" + s.file, OLD);
                ::setenv("QUILLORA_SAVE_FAULT", (std::string(step.kind) + ":" + std::to_string(k)).c_str(), 1);
                const e2e::Result r = e2e::run(f, s.script("OLD") + "shot after.png\nkey Esc\n" + EXIT);
                ::unsetenv("QUILLORA_SAVE_FAULT");
                const std::string now = f.read("OLD" + s.file);
                EXPECT_EQ(temporaries(f.path), 0);
                if (now != OLD) {
                    EXPECT_TRUE(s.saved(now));
                    succeeded = true;
                    continue;
                }
                EXPECT_TRUE(writing_error_shown(f, "after.png"));
                EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
            }
            EXPECT_TRUE(succeeded) << s.name << " " << step.kind;
        }
}

// QUILLORA_SAVE_FAULT=KIND:K fails the K-th step of that kind only: a small
// image's save makes one write, one sync and one rename, so K = 1 fails it
// and K = 2 lets it through, whatever steps of other kinds it makes.
TEST(SaveFaults, TheFaultNamedFailsThatStepAndNoOther) {
    const struct {
        const char* fault;
        bool saved;
    } cases[] = {{"write:1", false}, {"write:2", true}, {"sync:1", false},
                 {"sync:2", true},   {"rename:1", false}, {"rename:2", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        Folder f;
        f.write("A.PCX", e2e::gray_pcx_file(IMAGE));
        f.write("OLD.PCX", OLD);
        ::setenv("QUILLORA_SAVE_FAULT", c.fault, 1);
        const e2e::Result r = e2e::run(f, SAVES[0].script("OLD") + "shot after.png\nkey Esc\n" + EXIT);
        ::unsetenv("QUILLORA_SAVE_FAULT");
        EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
        EXPECT_EQ(image_saved(f.read("OLD.PCX")), c.saved);
        EXPECT_EQ(writing_error_shown(f, "after.png"), !c.saved);
        EXPECT_EQ(temporaries(f.path), 0);
    }
}

TEST(SaveFaults, EveryFailedStepOfAPrintPreviewKeepsTheOldPicture) {
    const std::string job("\x1B@\x1B*\x05\x02\0\x81\x18\r\x1BJ\x18\f", 14);
    for (const Step& step : STEPS) {
        bool succeeded = false;
        for (int k = 1; k <= MOST_STEPS && !succeeded; ++k) {
            SCOPED_TRACE(std::string(step.kind) + ":" + std::to_string(k));
            Folder f(false);
            f.write("JOB.PRN", job);
            f.write("P.png", OLD);
            const std::string command = "cd '" + f.path.string() + "' && QUILLORA_SAVE_FAULT=" +
                                        step.kind + ":" + std::to_string(k) + " '" QUILLORA_BINARY
                                        "' --print-preview JOB.PRN P.png >out.txt 2>err.txt";
            const int status = std::system(command.c_str());
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(temporaries(f.path), 0);
            if (WEXITSTATUS(status) == 0) {
                EXPECT_EQ(f.read("P.png").substr(1, 3), "PNG");
                succeeded = true;
                continue;
            }
            EXPECT_EQ(WEXITSTATUS(status), 1);
            EXPECT_EQ(f.read("P.png"), OLD);
            EXPECT_EQ(f.read("err.txt"), "quillora: cannot write P.png\n");
        }
        EXPECT_TRUE(succeeded) << step.kind;
    }
}

}  // namespace
