// The file chooser (pick a listed file) and the file-name prompt.
#pragma once

#include <cstdint>

constexpr int MAX_LISTED_FILES = 200;
struct ChooserState {
    char file_names[MAX_LISTED_FILES][13] = {};
    char* file_name_table[MAX_LISTED_FILES] = {};  // the list, sorted
    bool prompt_result = false;  // true when the name was accepted, false on Esc
    void reset() { *this = ChooserState{}; }
};
extern ChooserState chooser;

// Index into chooser.file_name_table, or -1.
int choose_file(const char* pattern);
// The same list for File > Load: the names of every kind of image the
// program reads, the PCX names first and then the others, each group in
// ascending byte order, at most MAX_LISTED_FILES in all (the PCX names
// first when there are more). With none, the error names "*.PCX".
int choose_image_file();
// The typed base name with the extension appended.
const char* ask_file_name(int max_length, const char* extension);
int read_name_key();
constexpr int NAME_KEY_DELETE = 0x100;  // what read_name_key returns for Left
