// What a new user meets first: every image in File > Load, a reason on
// standard error for every failed save and print, the close question, undo
// in preview mode, the title after saving under a new name.
#include <sys/stat.h>

#include <string>

#include "support/e2e.h"
#include "support/gray_files.h"
#include "support/gray_pcx.h"

namespace {

using e2e::Folder;
using e2e::Picture;
using e2e::gray_pgm;
using e2e::picture;

const std::string SAVE_ENTIRE = "menu File Save Image Entire_Image\nanswer yes\n";

// e2e::run with a shell prefix (variables, ulimit) before the program.
e2e::Result run_after(const Folder& folder, const std::string& prefix, const std::string& script,
                      const std::vector<std::string>& extra = {}) {
    folder.write("script.txt", script);
    std::string command = "cd '" + folder.path.string() + "' && " + prefix + " '" QUILLORA_BINARY
                          "' --headless --script script.txt";
    for (const auto& a : extra) command += " '" + a + "'";
    command += " 2>stderr.txt </dev/null";
    const int status = std::system(("sh -c \"" + command + "\"").c_str());
    e2e::Result r;
    r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.stderr_text = folder.read("stderr.txt");
    return r;
}

Picture saved(const Folder& f, const std::string& name) {
    Picture p;
    EXPECT_TRUE(e2e::read_pcx(f.read(name), p)) << name;
    return p;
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

// ---- reasons on standard error ----------------------------------------------

// Each failed save or print names its file and the reason on standard
// error; the screen shows the program's own message as before.
TEST(FailureReasons, EverySaveAndPrintSaysWhy) {
    const std::string LOAD = std::string(e2e::PAST_TITLE) + "menu File Load Image New\nchoose A.PCX\nwait\n";
    const std::string SAVE_OUT = LOAD + SAVE_ENTIRE + "type OUT\nkey Enter\nwait\n";
    const std::string SAVE_MAP = std::string(e2e::PAST_TITLE) + "menu File Save Curve Remap_Gray\ntype X\nkey Enter\nwait\n";
    // A port that cannot be opened fails before the Yes/No question.
    const std::string PRINT_REFUSED = LOAD + "menu File Print Halftone_1\nwait\n";
    const std::string PRINT = LOAD + "menu File Print Halftone_1\nanswer yes\nwait\n";
    const struct {
        const char* what;
        std::string prefix;   // before the program on the shell's line
        std::string setup;    // a shell command run in the folder first
        std::string script;
        std::vector<std::string> options;
        const char* screen;
        std::string line;
    } cases[] = {
        {"save over a folder", "", "mkdir OUT.PCX", SAVE_OUT, {}, "ERROR - Writing File",
         "quillora: OUT.PCX: is a folder\n"},
        {"save over a device", "", "ln -s /dev/null OUT.PCX", SAVE_OUT, {}, "ERROR - Writing File",
         "quillora: OUT.PCX: is a device\n"},
        {"save through a link to nowhere", "", "ln -s nowhere/x.pcx OUT.PCX", SAVE_OUT, {},
         "ERROR - Writing File", "quillora: OUT.PCX: No such file or directory\n"},
        {"save past a file-size limit", "ulimit -f 1;", "", SAVE_OUT, {}, "ERROR - Writing File",
         "quillora: OUT.PCX: File too large\n"},
        {"save on a full disk", "", "", SAVE_OUT, {"--disk-full"}, "ERROR - Insufficient Disk Space",
         "quillora: OUT.PCX: No space left on device\n"},
        {"save whose rename fails", "QUILLORA_SAVE_FAULT=rename:1", "", SAVE_OUT, {},
         "ERROR - Writing File", "quillora: OUT.PCX: Input/output error\n"},
        {"curve save over a folder", "", "mkdir X.MAP", SAVE_MAP, {}, "ERROR - Writing File",
         "quillora: X.MAP: is a folder\n"},
        {"print to a folder", "", "mkdir PORT", PRINT_REFUSED, {"--printer", "PORT"}, "ERROR - Printer Not Ready",
         "quillora: PORT: Is a directory\n"},
        {"print to a missing folder", "", "", PRINT_REFUSED, {"--printer", "none/LPT1.PRN"},
         "ERROR - Printer Not Ready", "quillora: none/LPT1.PRN: No such file or directory\n"},
        {"print to a failing command", "", "", PRINT, {"--printer", "|cat >/dev/null; exit 3"},
         "ERROR - Printer Not Ready", "quillora: |cat >/dev/null; exit 3: the printer command failed with exit status 3\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Folder f;
        f.write("A.PCX", e2e::gray_pcx_file(picture(300, 40, [](int x, int y) { return (x ^ y) & 255; })));
        if (!c.setup.empty()) {
            ASSERT_EQ(std::system(("cd '" + f.path.string() + "' && " + c.setup).c_str()), 0);
        }
        const e2e::Result r = run_after(f, c.prefix, c.script + "expect " + c.screen + "\nkey Esc\nexit\n", c.options);
        EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
        EXPECT_EQ(r.stderr_text, c.line);
    }
}

// ---- the close question, the name after Save as -----------------------------

const std::string LOAD_A = std::string(e2e::PAST_TITLE) + "menu File Load Image New\nchoose A.PCX\nwait\n";
const std::string NEGATIVE = "menu Edit Data Negative Entire_Image\nanswer yes\nwait\n";

// A close request with unsaved changes asks, naming the image; No goes on
// and clears the question, Yes ends. After a save under a new name the
// question names that file.
TEST(CloseQuestion, SaysWhatItAsksAndNamesTheFileLastSaved) {
    const struct {
        const char* what;
        std::string steps;
        const char* name;
    } cases[] = {
        {"as loaded", NEGATIVE, "A.PCX"},
        {"after Save as", NEGATIVE + SAVE_ENTIRE + "type B\nkey Enter\nwait\n" + NEGATIVE, "B.PCX"},
        {"after a save of an area", NEGATIVE + "menu File Save Image Select_Area\ndrag 24 68 40 80\nclick 40 80 right\n"
                                   "answer yes\ntype PART\nkey Enter\nwait\n", "A.PCX"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Folder f;
        f.write("A.PCX", e2e::gray_pcx_file(P));
        const std::string question = std::string("Unsaved changes to ") + c.name + ". Exit anyway?";
        const e2e::Result r = e2e::run(f, LOAD_A + c.steps + "close\nidle 3\nexpect " + question +
                                              "\nanswer no\nidle 3\nexpect-not Exit anyway\nexpect File  Display"
                                              "\nclose\nidle 3\nexpect " + question + "\nanswer yes\nidle 3\n");
        EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
    }
}

TEST(CloseQuestion, WithoutChangesTheCloseEndsAtOnce) {
    Folder f;
    f.write("A.PCX", e2e::gray_pcx_file(P));
    const e2e::Result r = e2e::run(f, LOAD_A + SAVE_ENTIRE + "type B\nkey Enter\nwait\nclose\nidle 3\n");
    EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
}

// ---- undo in preview mode ------------------------------------------------------

// In preview mode the keys reach only what was done since it began: a
// preview operation is not undone, nor is the change before it.
TEST(PreviewUndo, ReachesOnlyTheChangesSincePreviewBegan) {
    Folder f;
    f.write("A.PCX", e2e::gray_pcx_file(P));
    const std::string UNDO = "key 0x2C1A\nidle 3\n", REDO = "key 0x1519\nidle 3\n";
    const std::string NOTHING = "expect Nothing to undo in preview mode\n";
    const std::string script = LOAD_A + NEGATIVE + SAVE_ENTIRE + "type NEG\nkey Enter\nwait\n" +
                               UNDO + REDO + "menu Options Preview_Mode On\nidle 3\n" + UNDO + NOTHING +
                               REDO + NOTHING + "menu Edit Filter Sharpen\nvalue 10\nmenu Entire_Image\nanswer yes\nwait\n" +
                               UNDO + NOTHING + SAVE_ENTIRE + "type KEPT\nkey Enter\nwait\n" +
                               "menu Options Preview_Mode Off\nidle 3\n" + UNDO + "expect Undone: Negative\n" +
                               SAVE_ENTIRE + "type BACK\nkey Enter\nwait\nexit\n";
    const e2e::Result r = e2e::run(f, script);
    EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
    EXPECT_EQ(f.read("KEPT.PCX"), f.read("NEG.PCX"));
    EXPECT_EQ(saved(f, "BACK.PCX"), P);
}

// ---- scripts ------------------------------------------------------------------

// `choose` takes the rest of the line: a listed name may hold blanks.
TEST(ScriptNames, ChooseTakesANameWithBlanks) {
    Folder f;
    f.write("My Photo.PCX", e2e::gray_pcx_file(P));
    f.write("My.PCX", e2e::gray_pcx_file(Q));
    const e2e::Result r = e2e::run(f, std::string(e2e::PAST_TITLE) +
                                          "menu File Load Image New\nchoose My Photo.PCX   # the one with a blank\n"
                                          "wait\n" + SAVE_ENTIRE + "type COPY\nkey Enter\nwait\nexit\n");
    EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
    EXPECT_EQ(saved(f, "COPY.PCX"), P);
}

// ---- run.sh -----------------------------------------------------------------------

// The run command as people type it: an option's value is not a folder
// (the options that take one come from the program's --help), and a file
// named alone opens in the default working folder.
TEST(RunCommand, TakesOptionValuesAndAnImageAsTyped) {
    const struct {
        const char* what;
        std::string args;
        const char* not_made;  // a folder the run must not make
    } cases[] = {
        {"an option with a value", "--undo-memory 100 --headless --script ../script.txt", "100"},
        {"the last option in the help", "--headless --script ../script.txt --undo-memory 7", "7"},
        {"an image alone", "--headless --script ../script.txt scan.pgm", "scan.pgm/DEFAULT.MAP"},
        {"an image after options with values", "--memory 4000 --headless --script ../script.txt scan.pgm",
         "4000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Folder f(false);
        f.write("scan.pgm", gray_pgm(P));
        const bool with_image = c.args.find("scan.pgm") != std::string::npos;
        f.write("script.txt", std::string(e2e::PAST_TITLE) +
                                  (with_image ? SAVE_ENTIRE + "type COPY\nkey Enter\nwait\n" : "") + "exit\n");
        const std::string command = "cd '" + f.path.string() + "' && HOME='" + f.path.string() +
                                    "' QUILLORA_BINARY='" QUILLORA_BINARY "' '" QUILLORA_SOURCE_DIR
                                    "/run.sh' " + c.args + " >out.txt 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << f.read("out.txt");
        EXPECT_TRUE(f.exists("quillora/DEFAULT.MAP")) << f.read("out.txt");
        EXPECT_FALSE(f.exists(c.not_made));
        if (with_image) {
            EXPECT_EQ(saved(f, "quillora/COPY.PCX"), P);
        }
    }
}

// A batch command through run.sh keeps the options that go with it.
TEST(RunCommand, PassesTheConvertOptions) {
    Folder f(false);
    f.write("scan.pgm", gray_pgm(P));
    const std::string command = "cd '" + f.path.string() + "' && QUILLORA_BINARY='" QUILLORA_BINARY "' '" QUILLORA_SOURCE_DIR
                                "/run.sh' --convert scan.pgm - --to pcx >out.pcx 2>err.txt";
    ASSERT_EQ(std::system(command.c_str()), 0) << f.read("err.txt");
    const std::string out = f.read("out.pcx");
    ASSERT_GE(out.size(), 128u);
    EXPECT_EQ(out[0], '\x0a');
}

}  // namespace
