// Runs the real program headless in a scratch folder with an input script,
// and reads back its screenshots, files, standard error and exit code.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "support/png_file.h"

namespace e2e {

namespace fs = std::filesystem;

inline const char* DEFAULT_FILES[] = {"DEFAULT.MAP", "DEFAULT.AVG", "DEFAULT.THR", "DITHER.PRT",
                                      "DEFAULT.FIL"};

// A fresh folder below the test's working directory, holding copies of the
// five default files unless asked otherwise.
struct Folder {
    fs::path path;
    explicit Folder(bool with_defaults = true) {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("e2e_") + (info ? info->test_suite_name() : "x") + "_" +
                           (info ? info->name() : "y");
        // The same test runs at once in several forms, each run named by
        // ctest with --run-name=NAME: a folder each, whatever QUILLORA_FORMS
        // the whole suite may run with.
        for (const std::string& arg : ::testing::internal::GetArgvs())
            if (arg.rfind("--run-name=", 0) == 0) name.append("_").append(arg, 11);
        for (char& c : name)
            if (!isalnum(static_cast<unsigned char>(c)) && c != '_') c = '_';
        path = fs::absolute(fs::path("e2e_runs") / name);
        fs::remove_all(path);
        fs::create_directories(path);
        if (with_defaults)
            for (const char* f : DEFAULT_FILES)
                fs::copy_file(fs::path(QUILLORA_SOURCE_DIR) / "data" / f, path / f);
    }
    fs::path operator/(const std::string& name) const { return path / name; }
    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream(path / name, std::ios::binary) << bytes;
    }
    std::string read(const std::string& name) const {
        std::ifstream in(path / name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    bool exists(const std::string& name) const { return fs::exists(path / name); }
};

struct Result {
    int exit_code = -1;
    std::string stderr_text;
};

// Runs quillora --headless --script script.txt [extra] in the folder.
inline Result run(const Folder& folder, const std::string& script,
                  const std::vector<std::string>& extra = {}) {
    folder.write("script.txt", script);
    std::string command = "cd '" + folder.path.string() + "' && '" QUILLORA_BINARY
                          "' --headless --script script.txt";
    for (const auto& a : extra) command += " '" + a + "'";
    command += " 2>stderr.txt </dev/null";
    int status = std::system(command.c_str());
    Result r;
    r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.stderr_text = folder.read("stderr.txt");
    return r;
}

// A palette-indexed screenshot: 640 x 480 indices and the 16-entry palette.
using Shot = fixture::PngImage;

inline bool read_shot(const fs::path& path, Shot& shot) {
    return fixture::read_png(path.string(), shot) && shot.color_type == PNG_COLOR_TYPE_PALETTE;
}

// Whether the text cells of a screenshot show text as the program's font
// draws it, in the colour on index 0: the text is drawn with the platform's
// own primitives on a headless screen in the test process.
inline bool text_at(const Shot& shot, int row, int column, const std::string& text,
                    int colour = 15) {
    static const bool ready = [] {
        platform::Options o;
        o.headless = true;
        return platform::init(o);
    }();
    if (!ready) return false;
    platform::set_graphics_mode();
    platform::fill_rect(0, 0, 639, 479, 0);
    platform::text(row, column, colour, text.c_str());
    const uint8_t* want = platform::screen_pixels();
    for (int y = (row - 1) * 16; y < row * 16; ++y)
        for (int x = (column - 1) * 8; x < (column - 1 + int(text.size())) * 8; ++x)
            if (x >= shot.width || y >= shot.height || shot.at(x, y) != want[y * 640 + x])
                return false;
    return true;
}

// The script that gets past the title screen to the main menu.
inline const char* PAST_TITLE = "key Enter\n";

}  // namespace e2e
