// The reference of the menus names every item of every menu line, and the
// help screen and the README point to it.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <sstream>
#include <string>

#include "ui/help.h"
#include "ui/menus.h"
#include "ui/shown.h"
#include "ui_fixture.h"

namespace {

std::string file_text(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool numeric(const std::string& item) {
    for (char c : item)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return !item.empty();
}

class MenuReference : public UiTest {};

// A numbered item (a palette entry, a resolution) may be named in a range;
// every other item is written as it shows on its line.
TEST_F(MenuReference, NamesEveryItemOfEveryMenuLine) {
    const std::string reference = file_text(QUILLORA_SOURCE_DIR "/docs/menus.md");
    ASSERT_FALSE(reference.empty());
    int items = 0;
    for (int line = 0; line < MENU_LINE_COUNT; ++line)
        for (const std::string& item : menu_items_of(line)) {
            if (numeric(item) || item[0] == '[') continue;
            ++items;
            EXPECT_NE(reference.find(item), std::string::npos) << "line " << line << ": " << item;
        }
    EXPECT_GT(items, 0);
}

TEST_F(MenuReference, TheHelpScreenAndTheReadmePointToIt) {
    EXPECT_NE(std::string(HELP_LINES[HELP_LINE_COUNT - 2]).find("docs/menus.md"), std::string::npos);
    EXPECT_NE(file_text(QUILLORA_SOURCE_DIR "/README.md").find("(docs/menus.md)"), std::string::npos);
}

}  // namespace
