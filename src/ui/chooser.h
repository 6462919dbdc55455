// The file chooser (pick a listed file) and the file-name prompt.
#pragma once

#include <cstdint>

constexpr int MAX_LISTED_FILES = 200;
extern char file_names[MAX_LISTED_FILES][13];
extern char* file_name_table[MAX_LISTED_FILES];
extern bool prompt_result;  // true when the name was accepted, false on Esc

// Index into file_name_table, or -1.
int choose_file(const char* pattern);
// The typed base name with the extension appended.
const char* ask_file_name(int max_length, const char* extension);
int read_name_key();
constexpr int NAME_KEY_DELETE = 0x100;  // what read_name_key returns for Left
