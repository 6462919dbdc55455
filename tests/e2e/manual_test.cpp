// The manual page lists every option --help lists, in the same form.
#include <sys/wait.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "support/e2e.h"

namespace {

// "--printer '|COMMAND'" from a usage line "  --printer '|COMMAND'  pipe ...":
// an option and its arguments end where two spaces or the line end.
std::set<std::string> help_options(const std::string& usage) {
    std::set<std::string> options;
    std::istringstream lines(usage);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("  -", 0) != 0) continue;
        const std::string form = line.substr(2, line.find("  ", 2) - 2);
        options.insert(form);
    }
    return options;
}

// The text a font macro line prints: ".B a b" joins its words with spaces,
// the alternating ones (".BI a b", ".BR a b") run them together; quoted
// arguments keep their spaces.
std::string macro_text(const std::string& line) {
    std::istringstream in(line);
    std::string macro;
    in >> macro;
    std::vector<std::string> args;
    std::string arg;
    for (char c; in.get(c);) {
        if (c == '"') {
            std::getline(in, arg, '"');
            args.push_back(arg);
        } else if (c != ' ') {
            in.unget();
            in >> arg;
            args.push_back(arg);
        }
    }
    const bool alternating = macro.size() == 3;
    std::string text;
    for (size_t i = 0; i < args.size(); ++i) text += (i && !alternating ? " " : "") + args[i];
    return text;
}

// The same forms from the tagged paragraphs of the page: the line after
// each .TP, its font macros, escapes and quotes taken away.
std::set<std::string> manual_options(const std::string& page) {
    std::set<std::string> options;
    std::istringstream lines(page);
    bool tag = false;
    for (std::string line; std::getline(lines, line);) {
        if (line == ".TP") {
            tag = true;
            continue;
        }
        if (!tag) continue;
        tag = false;
        line = std::regex_replace(line, std::regex("\\\\f[RPIB]"), "");
        line = std::regex_replace(line, std::regex("\\\\-"), "-");
        const std::string form = macro_text(line);
        if (form.rfind("-", 0) == 0) options.insert(form);
    }
    return options;
}

TEST(Manual, ListsEveryOptionTheUsageLists) {
    std::string usage;
    std::FILE* p = ::popen("'" QUILLORA_BINARY "' --help", "r");
    ASSERT_NE(p, nullptr);
    char chunk[4096];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, p)) > 0;) usage.append(chunk, n);
    ASSERT_EQ(::pclose(p), 0);
    std::ifstream in(std::string(QUILLORA_SOURCE_DIR) + "/data/quillora.1");
    std::stringstream page;
    page << in.rdbuf();

    const std::set<std::string> help = help_options(usage), manual = manual_options(page.str());
    ASSERT_GT(help.size(), 10u) << usage;
    for (const std::string& option : help) EXPECT_TRUE(manual.count(option)) << "missing from the manual: " << option;
    for (const std::string& option : manual) EXPECT_TRUE(help.count(option)) << "missing from --help: " << option;
}

}  // namespace

namespace {

// The FILES section names every kind of image the DESCRIPTION says the
// program reads.
TEST(Manual, FilesAgreeWithTheDescription) {
    std::ifstream in(std::string(QUILLORA_SOURCE_DIR) + "/data/quillora.1");
    std::stringstream text;
    text << in.rdbuf();
    const std::string page = text.str();
    const size_t description = page.find(".SH DESCRIPTION"), options = page.find(".SH OPTIONS");
    const size_t files = page.find(".SH FILES"), scripting = page.find(".SH SCRIPTING");
    ASSERT_TRUE(description < options && files < scripting && scripting != std::string::npos);
    const std::string said = page.substr(description, options - description);
    const std::string listed = page.substr(files, scripting - files);
    for (const char* kind : {"PNG", "PBM", "PGM", "PPM", "24-"}) {
        EXPECT_NE(said.find(kind), std::string::npos) << kind;
        EXPECT_NE(listed.find(kind), std::string::npos) << kind;
    }
    EXPECT_EQ(listed.find("read: version 5, 8 bits"), std::string::npos);
}

}  // namespace
