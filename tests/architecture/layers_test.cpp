// The folders of src/ form layers: each may include only the folders below
// it, so the program reads from the machine at the bottom to the shell at
// the top. These tests read every #include line of src/ and fail on one that
// goes up, and on SDL used anywhere above the platform.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// From the bottom up; docs/architecture.md describes each layer.
const std::vector<std::string> LAYERS = {"platform", "core",    "store",    "ui",
                                         "view",     "history", "display",  "curves",
                                         "pcx",      "analysis", "print",   "ops",
                                         "commands", "shell"};

int layer_of(const std::string& folder) {
    auto it = std::find(LAYERS.begin(), LAYERS.end(), folder);
    return it == LAYERS.end() ? -1 : int(it - LAYERS.begin());
}

struct Include {
    std::string file;    // path below src/
    std::string target;  // the quoted path
    int line;
};

std::vector<Include> includes_below(const fs::path& src) {
    static const std::regex quoted(R"re(^\s*#\s*include\s*"([^"]+)")re");
    static const std::regex angled(R"re(^\s*#\s*include\s*<([^>]+)>)re");
    std::vector<Include> found;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        if (!entry.is_regular_file()) continue;
        std::string rel = fs::relative(entry.path(), src).generic_string();
        std::ifstream in(entry.path());
        std::string text;
        for (int n = 1; std::getline(in, text); ++n) {
            std::smatch m;
            if (std::regex_search(text, m, quoted) || std::regex_search(text, m, angled))
                found.push_back({rel, m[1], n});
        }
    }
    return found;
}

std::string folder_of(const std::string& path) {
    auto slash = path.find('/');
    return slash == std::string::npos ? "" : path.substr(0, slash);
}

// Every include of a project folder that lies above the including file's
// folder, or that names a folder missing from the layer list.
std::vector<std::string> layer_violations(const fs::path& src) {
    std::vector<std::string> bad;
    for (const Include& inc : includes_below(src)) {
        std::string from = folder_of(inc.file), to = folder_of(inc.target);
        if (from.empty() || to.empty() || !fs::is_directory(src / to)) continue;
        int f = layer_of(from), t = layer_of(to);
        if (f < 0 || t < 0 || t > f)
            bad.push_back(inc.file + ":" + std::to_string(inc.line) + " includes " + inc.target);
    }
    return bad;
}

// Includes of the image readers and writers into the screen's layers: the
// codec tells its caller what it read, and the caller lays out the view.
std::vector<std::string> codec_screen_includes(const fs::path& src) {
    std::vector<std::string> bad;
    for (const Include& inc : includes_below(src)) {
        const std::string to = folder_of(inc.target);
        if (folder_of(inc.file) == "pcx" && (to == "ui" || to == "view" || to == "display"))
            bad.push_back(inc.file + ":" + std::to_string(inc.line) + " includes " + inc.target);
    }
    return bad;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\n";
    return s;
}

TEST(Layers, NoFolderIncludesOneAboveIt) {
    auto bad = layer_violations(fs::path(QUILLORA_SOURCE_DIR) / "src");
    EXPECT_TRUE(bad.empty()) << joined(bad);
}

TEST(Layers, TheCodecIncludesNothingOfTheScreen) {
    auto bad = codec_screen_includes(fs::path(QUILLORA_SOURCE_DIR) / "src");
    EXPECT_TRUE(bad.empty()) << joined(bad);
}

TEST(Layers, EveryFolderHasAPlaceInTheOrder) {
    for (const auto& entry : fs::directory_iterator(fs::path(QUILLORA_SOURCE_DIR) / "src")) {
        if (entry.is_directory()) {
            EXPECT_GE(layer_of(entry.path().filename().string()), 0) << entry.path();
        }
    }
}

TEST(Layers, OnlyThePlatformUsesSdl) {
    for (const Include& inc : includes_below(fs::path(QUILLORA_SOURCE_DIR) / "src")) {
        if (inc.target.find("SDL") != std::string::npos) {
            EXPECT_EQ(folder_of(inc.file), "platform") << inc.file << ":" << inc.line;
        }
    }
}

// The check itself, on a small planted tree: an include that goes up is
// caught, one that goes down or stays in its folder is not.
TEST(Layers, ThePlantedUpwardIncludeIsCaught) {
    fs::path root = fs::absolute("layers_plant");
    fs::remove_all(root);
    for (const char* d : {"store", "shell", "ui"}) fs::create_directories(root / d);
    std::ofstream(root / "shell" / "shell.h") << "#pragma once\n";
    std::ofstream(root / "ui" / "screen.h") << "#pragma once\n";
    std::ofstream(root / "store" / "layout.h") << "#pragma once\n";
    std::ofstream(root / "ui" / "menus.cpp")
        << "#include \"ui/screen.h\"\n#include \"store/layout.h\"\n#include <cstdint>\n";
    EXPECT_TRUE(layer_violations(root).empty());
    std::ofstream(root / "store" / "row_store.cpp") << "#include \"store/layout.h\"\n  #  include \"shell/shell.h\"\n";
    auto bad = layer_violations(root);
    ASSERT_EQ(bad.size(), 1u) << joined(bad);
    EXPECT_EQ(bad[0], "store/row_store.cpp:2 includes shell/shell.h");
    // The codec sits above the screen's layers and still may not reach them.
    fs::create_directories(root / "pcx");
    std::ofstream(root / "pcx" / "pcx_reader.cpp")
        << "#include \"store/layout.h\"\n#include \"ui/screen.h\"\n";
    auto codec = codec_screen_includes(root);
    ASSERT_EQ(codec.size(), 1u) << joined(codec);
    EXPECT_EQ(codec[0], "pcx/pcx_reader.cpp:2 includes ui/screen.h");
    fs::remove_all(root);
}

}  // namespace
