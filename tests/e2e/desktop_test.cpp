// The program as a desktop user meets it: an image named on the command
// line, default files in any case or of the wrong kind, the hint when one is
// missing, --init, -h, screenshots that cannot be written, unreadable
// scripts, and the installed program.
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/e2e.h"
#include "support/menu_keys.h"
#include "support/pcx_file.h"

namespace {

namespace fs = std::filesystem;
using e2e::Folder;
using e2e::Shot;
using e2e::text_at;

struct Outcome {
    int code = -1;
    std::string out, err;
};

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs program with args (each quoted) in folder, input from /dev/null.
Outcome run_in(const fs::path& folder, const std::vector<std::string>& args,
           const std::string& program = QUILLORA_BINARY) {
    std::string command = "cd '" + folder.string() + "' && '" + program + "'";
    for (const auto& a : args) command += " '" + a + "'";
    command += " >out.txt 2>err.txt </dev/null";
    const int status = std::system(command.c_str());
    Outcome r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = slurp(folder / "out.txt");
    r.err = slurp(folder / "err.txt");
    return r;
}

// A small 8-bit PCX, gray level gray everywhere.
std::string flat_pcx(int width, int depth, int gray) {
    return fixture::gray_file(width, depth, [=](int, int) { return gray; });
}

using fixture::item;

// From the main menu: the Status panel, a picture of it, leave it, File >
// Exit > Yes.
const std::string STATUS_AND_EXIT = item(6) + "shot status.png\nkey Esc\n" + item(1) + item(4) + item(1);
const std::string STATUS_THEN_EXIT = "key Enter\n" + STATUS_AND_EXIT;

Shot shot_of(const Folder& f, const std::string& name) {
    Shot s;
    EXPECT_TRUE(e2e::read_shot(f / name, s)) << name;
    if (s.pixels.empty()) s.pixels.assign(640 * 480, 0xFF), s.width = 640, s.height = 480;
    return s;
}

// Any path, any length of name: the image loads as new after the title and
// the Status panel shows as much of its name as its field holds.
TEST(StartImage, ANamedImageLoadsAfterTheTitle) {
    Folder f;
    fs::create_directories(f / "a folder with spaces");
    f.write("a folder with spaces/a rather long image name.pcx", flat_pcx(40, 30, 0));
    e2e::Result r = e2e::run(f, STATUS_THEN_EXIT, {(f / "a folder with spaces/a rather long image name.pcx").string()});
    EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
    const Shot s = shot_of(f, "status.png");
    EXPECT_TRUE(text_at(s, 6, 5, "Image File           : a rather lon"));
    EXPECT_TRUE(text_at(s, 12, 5, "Current Image Width  : 40"));
    EXPECT_TRUE(text_at(s, 13, 5, "Current Image Depth  : 30"));
}

// What cannot be loaded is reported as File > Load reports it, and the run
// goes on at the main menu with no image.
TEST(StartImage, ErrorsAreTheReadersOwnMessages) {
    const struct {
        const char* name;
        const char* message;
    } cases[] = {
        {"MISSING.PCX", "ERROR - Reading File"},
        {"TEXT.PCX", "ERROR - Not a PCX File"},
        {"PIPE.PCX", "ERROR - Reading File"},  // a pipe never makes it wait
        {"WIDE.PCX", "ERROR - Image width > 2048 Pixels"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Folder f;
        f.write("TEXT.PCX", std::string(200, 't'));  // longer than a header, not one
        f.write("WIDE.PCX", flat_pcx(2050, 1, 0));
        ASSERT_EQ(::mkfifo((f / "PIPE.PCX").c_str(), 0600), 0);
        e2e::Result r = e2e::run(f, "key Enter\nshot error.png\nkey Enter\n" + STATUS_AND_EXIT,
                                 {c.name});
        EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
        EXPECT_TRUE(text_at(shot_of(f, "error.png"), 3, 5, c.message));
        EXPECT_TRUE(text_at(shot_of(f, "status.png"), 13, 5, "Current Image Depth  : 0"));
    }
}

// Default files are found whatever the case of their names, and are then
// known under the names they have.
TEST(DefaultFiles, AreFoundInAnyCase) {
    Folder f;
    fs::rename(f / "DEFAULT.MAP", f / "default.map");
    fs::rename(f / "DITHER.PRT", f / "Dither.Prt");
    e2e::Result r = e2e::run(f, STATUS_THEN_EXIT);
    EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
    EXPECT_EQ(r.stderr_text, "");
    const Shot s = shot_of(f, "status.png");
    EXPECT_TRUE(text_at(s, 7, 5, "Remap Gray Curve     : default.map"));
    EXPECT_TRUE(text_at(s, 11, 5, "Print Curve          : Dither.Prt"));
}

// A pipe, a folder or a device where a default file should be is a file
// that cannot be opened: fatal error 16, never a wait for a writer.
TEST(DefaultFiles, PipesFoldersAndDevicesAreFatalErrorSixteen) {
    const struct {
        const char* name;
        const char* line;
        int kind;  // 0 pipe, 1 folder, 2 device
    } cases[] = {
        {"DEFAULT.MAP", "ERROR - File DEFAULT.MAP  Not Found\n", 0},
        {"DEFAULT.FIL", "ERROR - File DEFAULT.FIL  Not Found\n", 1},
        {"DITHER.PRT", "ERROR - File DITHER.PRT   Not Found\n", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Folder f;
        fs::remove(f / c.name);
        if (c.kind == 0) {
            ASSERT_EQ(::mkfifo((f / c.name).c_str(), 0600), 0);
        }
        if (c.kind == 1) fs::create_directory(f / c.name);
        if (c.kind == 2) fs::create_symlink("/dev/zero", f / c.name);
        e2e::Result r = e2e::run(f, "key Enter\n");
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_NE(r.stderr_text.find(std::string(c.line) + "Press any key to continue\n"), std::string::npos)
            << r.stderr_text;
        // Nothing is missing, so there is no hint about --init.
        EXPECT_EQ(r.stderr_text.find("--init"), std::string::npos) << r.stderr_text;
    }
}

// A missing default file adds one line naming the folder searched and the
// way to get the files, before the messages of the missing files.
TEST(DefaultFiles, AMissingOneSaysWhereAndHowToGetThem) {
    Folder f;
    fs::remove(f / "DEFAULT.AVG");
    fs::remove(f / "DEFAULT.FIL");
    e2e::Result r = e2e::run(f, "key Enter\n");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.stderr_text, "quillora: default files missing from " + f.path.string() +
                                 " (quillora --init copies them there)\n"
                                 "ERROR - File DEFAULT.AVG  Not Found\n"
                                 "ERROR - File DEFAULT.FIL  Not Found\n"
                                 "Press any key to continue\n");
}

// A screenshot that cannot be written fails the run, and the message names
// the script line or the option.
TEST(Screenshots, OneThatCannotBeWrittenFailsTheRun) {
    Folder f;
    e2e::Result r = e2e::run(f, "key Enter\nshot no/such/folder.png\nkey Enter\n");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.stderr_text,
              "quillora: script.txt:2: cannot write the screenshot no/such/folder.png: No such file "
              "or directory\n");
    r = e2e::run(f, "key Enter\n", {"--screenshot", "no/such/end.png"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.stderr_text,
              "quillora: --screenshot: cannot write the screenshot no/such/end.png: No such file or "
              "directory\n");
}

// A script that cannot be read is a usage error that says why.
TEST(Scripts, OneThatCannotBeReadSaysWhy) {
    Folder f;
    fs::create_directory(f / "folder.txt");
    const struct {
        const char* script;
        const char* err;
    } cases[] = {
        {"none.txt", "quillora: cannot read the script none.txt: No such file or directory\n"},
        {"folder.txt", "quillora: cannot read the script folder.txt: Is a directory\n"},
    };
    for (const auto& c : cases) {
        Outcome r = run_in(f.path, {"--headless", "--script", c.script});
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(r.err, c.err);
    }
}

TEST(CommandLine, HelpShowsTheImageAndTheFolderArguments) {
    Folder f(false);
    for (const char* option : {"-h", "--help"}) {
        Outcome r = run_in(f.path, {option});
        EXPECT_EQ(r.code, 0);
        EXPECT_NE(r.out.find("usage: quillora [options] [FILE.PCX]"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("quillora --init [FOLDER]"), std::string::npos) << r.out;
    }
}

// --init fills a working folder from the build's own data, keeps what is
// there, and the program then starts in it.
TEST(CommandLine, InitPreparesAWorkingFolder) {
    Folder f(false);
    f.write("DEFAULT.FIL", "1 1 1 1 1 1 1 1 1\n");
    Outcome r = run_in(f.path, {"--init"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("kept   ./DEFAULT.FIL (already there)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("copied ./TALL.PCX"), std::string::npos) << r.out;
    EXPECT_EQ(f.read("DEFAULT.FIL"), "1 1 1 1 1 1 1 1 1\n");
    for (const char* name : e2e::DEFAULT_FILES) EXPECT_TRUE(f.exists(name)) << name;
    for (const char* name : {"WEDGE.PCX", "CHART.PCX", "HALFTONE.PCX", "TALL.PCX"}) EXPECT_TRUE(f.exists(name)) << name;

    r = run_in(f.path, {"--init", "sub folder"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(f.exists("sub folder/DITHER.PRT"));

    e2e::Result started = e2e::run(f, STATUS_THEN_EXIT, {"TALL.PCX"});
    EXPECT_EQ(started.exit_code, 0) << started.stderr_text;
    const Shot s = shot_of(f, "status.png");
    EXPECT_TRUE(text_at(s, 6, 5, "Image File           : TALL.PCX"));
    EXPECT_TRUE(text_at(s, 12, 5, "Current Image Width  : 1024"));
    EXPECT_TRUE(text_at(s, 13, 5, "Current Image Depth  : 4000"));
}

// The run command with a program given: --help and --version leave the
// working folder alone; options may come before the folder.
TEST(RunCommand, HelpTouchesNoFolderAndOptionsMayComeFirst) {
    Folder f(false);
    const std::string env = "HOME='" + f.path.string() + "' QUILLORA_BINARY='" QUILLORA_BINARY "' ";
    const std::string run_sh = "'" QUILLORA_SOURCE_DIR "/run.sh'";
    for (const char* option : {"--help", "--version"}) {
        const std::string command = "cd '" + f.path.string() + "' && " + env + run_sh + " " + option +
                                    " --scale 2 >out.txt 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << f.read("out.txt");
        EXPECT_FALSE(f.exists("quillora")) << option;
    }
    EXPECT_EQ(std::system(("cd '" + f.path.string() + "' && " + env + run_sh + " -h >out.txt").c_str()), 0);
    EXPECT_NE(f.read("out.txt").find("usage: ./run.sh [OPTIONS] [FOLDER [FILE.PCX]]"), std::string::npos);
    EXPECT_NE(f.read("out.txt").find("usage: quillora [options]"), std::string::npos);

    // Options, then the folder, then an image named from where we are.
    f.write("script.txt", STATUS_THEN_EXIT);
    f.write("MINE.PCX", flat_pcx(20, 10, 128));
    const std::string command = "cd '" + f.path.string() + "' && " + env + run_sh +
                                " --headless --script ../script.txt --scale 2 work MINE.PCX >out.txt 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << f.read("out.txt");
    for (const char* name : e2e::DEFAULT_FILES) EXPECT_TRUE(f.exists(std::string("work/") + name)) << name;
    EXPECT_NE(f.read("out.txt").find("copied work/TALL.PCX"), std::string::npos) << f.read("out.txt");
    Shot s;
    ASSERT_TRUE(e2e::read_shot(f / "work/status.png", s));
    EXPECT_TRUE(text_at(s, 6, 5, "Image File           : MINE.PCX"));
}

// The batch commands through the run command: the files are named from the
// caller's folder, and no working folder is prepared.
TEST(RunCommand, BatchCommandsRunInTheCallersFolder) {
    Folder f(false);
    const std::string env = "HOME='" + f.path.string() + "' QUILLORA_BINARY='" QUILLORA_BINARY "' ";
    const std::string run_sh = "'" QUILLORA_SOURCE_DIR "/run.sh'";
    f.write("in.pcx", flat_pcx(20, 10, 128));
    const struct {
        const char* args;
        int code;
        const char* made;
    } cases[] = {
        {"--convert in.pcx out.pgm", 0, "out.pgm"},
        {"--scale 2 --convert in.pcx out.png", 0, "out.png"},
        {"--print-preview missing.prn page.png", 1, nullptr},
        {"--convert in.pcx", 2, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const std::string command =
            "cd '" + f.path.string() + "' && " + env + run_sh + " " + c.args + " >out.txt 2>&1";
        const int status = std::system(command.c_str());
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, c.code) << f.read("out.txt");
        if (c.made) {
            EXPECT_TRUE(f.exists(c.made));
        }
        EXPECT_FALSE(f.exists("quillora"));
    }
    EXPECT_EQ(f.read("out.pgm").substr(0, 13), "P5\n20 10\n255\n");
}

// The test command's stage runner: one line for a stage that passes (with
// what it marked as its summary), the whole log for one that fails, and the
// log kept either way.
TEST(TestCommand, EachStageIsOneLineAndAFailureShowsItsLog) {
    Folder f(false);
    f.write("stages.sh",
            "source '" QUILLORA_SOURCE_DIR "/test.sh'\n"
            "quiet() { echo 'compiling a.cpp'; echo 'summary: 3 tests passed'; }\n"
            "broken() { echo 'compiling b.cpp'; echo 'b.cpp:1: error: oops'; return 1; }\n"
            "stage quiet quiet\nstage broken broken\necho \"failed: ${failed[*]}\"\n");
    const std::string command = "cd '" + f.path.string() + "' && QUILLORA_LOGS='" + (f / "logs").string() +
                                "' bash stages.sh >out.txt 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << f.read("out.txt");
    const std::string out = f.read("out.txt");
    EXPECT_NE(out.find("quiet        ok "), std::string::npos) << out;
    EXPECT_NE(out.find(" s  3 tests passed\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("compiling a.cpp"), std::string::npos) << out;
    EXPECT_NE(out.find("broken       FAILED"), std::string::npos) << out;
    EXPECT_NE(out.find("compiling b.cpp\nb.cpp:1: error: oops\n"), std::string::npos) << out;
    EXPECT_NE(out.find("failed: broken\n"), std::string::npos) << out;
    EXPECT_EQ(f.read("logs/quiet.log"), "compiling a.cpp\nsummary: 3 tests passed\n");
}

// JOBS limits the jobs of every build and test run, and the packages still
// missing are named before anything starts.
TEST(TestCommand, HonoursJobsAndNamesThePackagesItWillInstall) {
    Folder f(false);
    f.write("settings.sh",
            "source '" QUILLORA_SOURCE_DIR "/test.sh'\n"
            "echo \"jobs $jobs\"\n"
            "announce_packages\n"
            "TEST_PACKAGES=(bash no-such-package-here)\n"
            "announce_packages\n");
    const std::string command = "cd '" + f.path.string() + "' && JOBS=3 bash settings.sh >out.txt 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << f.read("out.txt");
    const std::string out = f.read("out.txt");
    EXPECT_EQ(out.rfind("jobs 3\n", 0), 0u) << out;
    EXPECT_NE(out.find("test.sh will install these Debian packages: no-such-package-here\n"), std::string::npos)
        << out;
}

// The mutation check stops, before it builds anything, at a line whose text
// the sources no longer hold exactly once, and says which line.
TEST(MutationCheck, ALineThatNoLongerAppliesStopsItBeforeAnyBuild) {
    Folder f(false);
    f.write("list.txt",
            "# a comment\n"
            "src/ui/dialogs.cpp | test_ui | * | if (maximum <= minimum) return value; ==> return value;\n"
            "src/ui/dialogs.cpp | test_ui | * | text that is not there ==> x\n"
            "src/ui/dialogs.cpp | test_ui | * | ; ==> ;;\n");
    const std::string command = "cd '" + f.path.string() + "' && bash '" QUILLORA_SOURCE_DIR
                                "/tools/mutate.sh' list.txt build >out.txt 2>&1";
    const int status = std::system(command.c_str());
    const std::string out = f.read("out.txt");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << out;
    EXPECT_EQ(out.find("list.txt:2"), std::string::npos) << out;
    EXPECT_NE(out.find("list.txt:3: src/ui/dialogs.cpp holds \"text that is not there\" 0 times"),
              std::string::npos) << out;
    EXPECT_NE(out.find("list.txt:4:"), std::string::npos) << out;
    EXPECT_NE(out.find("nothing was built"), std::string::npos) << out;
    EXPECT_FALSE(f.exists("build/out"));
}

// Both mutation lists fit the sources as they are, so that the test
// command's mutation stage runs. A failure names the line to update: the
// code it points at has changed.
TEST(MutationCheck, TheListsFitTheSources) {
    Folder f(false);
    for (const char* list : {"tools/mutations_quick.txt", "tools/mutations.txt"}) {
        const std::string command = "bash '" QUILLORA_SOURCE_DIR "/tools/mutate.sh' --check '" QUILLORA_SOURCE_DIR
                                    "/" + std::string(list) + "' >'" + (f / "out.txt").string() + "' 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << f.read("out.txt");
    }
}

// `cmake --install` into a scratch prefix: the program, its data, the man
// page and the desktop entry land in their places, and the installed
// program prepares an empty folder with --init and loads a sample there.
TEST(Install, TheInstalledProgramStartsInAFolderItPrepared) {
    Folder f(false);
    const fs::path prefix = f / "prefix";
    const std::string install = "cmake --install '" + fs::current_path().string() + "' --prefix '" +
                                prefix.string() + "' >'" + (f / "install.txt").string() + "' 2>&1";
    ASSERT_EQ(std::system(install.c_str()), 0) << f.read("install.txt");
    for (const char* path :
         {"bin/quillora", "share/quillora/DEFAULT.MAP", "share/quillora/DEFAULT.AVG",
          "share/quillora/DEFAULT.THR", "share/quillora/DITHER.PRT", "share/quillora/DEFAULT.FIL",
          "share/quillora/WEDGE.PCX", "share/quillora/CHART.PCX", "share/quillora/HALFTONE.PCX",
          "share/quillora/TALL.PCX", "share/man/man1/quillora.1", "share/applications/quillora.desktop",
          "share/icons/hicolor/scalable/apps/quillora.svg"})
        EXPECT_TRUE(fs::is_regular_file(prefix / path)) << path;

    // The man page reads without a formatting warning.
    if (std::system("command -v groff >/dev/null 2>&1") == 0) {
        const std::string lint = "groff -man -ww -z '" + (prefix / "share/man/man1/quillora.1").string() +
                                 "' 2>'" + (f / "man.txt").string() + "'";
        EXPECT_EQ(std::system(lint.c_str()), 0);
        EXPECT_EQ(f.read("man.txt"), "");
    }

    if (std::system("command -v desktop-file-validate >/dev/null 2>&1") == 0) {
        const std::string check = "desktop-file-validate '" +
                                  (prefix / "share/applications/quillora.desktop").string() + "' >'" +
                                  (f / "desktop.txt").string() + "' 2>&1";
        EXPECT_EQ(std::system(check.c_str()), 0) << f.read("desktop.txt");
    }

    const fs::path work = f / "work";
    fs::create_directories(work);
    const std::string program = (prefix / "bin/quillora").string();
    Outcome r = run_in(work, {"--init"}, program);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("copied ./DEFAULT.MAP"), std::string::npos) << r.out;

    std::ofstream(work / "script.txt") << STATUS_THEN_EXIT;
    r = run_in(work, {"--headless", "--script", "script.txt", "WEDGE.PCX"}, program);
    EXPECT_EQ(r.code, 0) << r.err;
    Shot s;
    ASSERT_TRUE(e2e::read_shot(work / "status.png", s));
    EXPECT_TRUE(text_at(s, 6, 5, "Image File           : WEDGE.PCX"));
    EXPECT_TRUE(text_at(s, 12, 5, "Current Image Width  : 512"));
}

}  // namespace
