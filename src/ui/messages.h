// Every message shown outside a menu: non-fatal errors, fatal errors, the
// ten-character status words and the progress percentage.
#pragma once

#include <cstdint>

#include "core/errors.h"

// StatusMessage kinds for show_status.
constexpr int STATUS_LOADING = 1;
constexpr int STATUS_WORKING = 2;
constexpr int STATUS_PRINTING = 3;
constexpr int STATUS_SAVING = 4;
constexpr int STATUS_BLANK = 5;

// Undo and redo on the status line (show_history_message).
constexpr int HISTORY_UNDONE = 1;
constexpr int HISTORY_REDONE = 2;
constexpr int HISTORY_NOTHING_TO_UNDO = 3;
constexpr int HISTORY_NOTHING_TO_REDO = 4;
constexpr int HISTORY_UNDO_OFF = 5;
constexpr int HISTORY_NOTHING_IN_PREVIEW = 6;

constexpr int PROGRESS_SHIFT = 3;  // callers pass total >> PROGRESS_SHIFT as step

constexpr int MESSAGE_BUFFER_SIZE = 80;
extern char message_buffer[MESSAGE_BUFFER_SIZE];

// The text of a code, or nullptr when the code has none ("%s" left in).
const char* error_text(ErrorCode code);
const char* fatal_text(ErrorCode code);
const char* status_text(int kind);

// Shows the message on message line 3, "Press any key to continue" on line 4,
// waits for a key or button, clears the message area. name: only for 23.
void report_error(ErrorCode code, const char* name = nullptr);
void show_status(int kind);
// "Unsaved changes to NAME. Exit anyway?" on message line 4, the question
// a close request asks with Yes/No.
void show_close_question(const char* name);
// "Undone: NAME", "Redone: NAME", "Nothing to undo", "Nothing to redo",
// "Undo is off (--undo-memory 0)" or "Nothing to undo in preview mode" on
// the status line; it stays until clear_history_message.
const char* history_text(int kind);
void show_history_message(int kind, const char* name = nullptr);
// Blanks a message shown there (nothing when none is).
void clear_history_message();
// Writes "%3d%" at line 4 column 15 on the calls whose done is a multiple of
// the highest set bit of step (bits 11..0). See messages.cpp for the rest.
void show_progress(uint32_t done, uint32_t total, uint32_t step);
// The interval show_progress uses for a step (exposed for tests).
uint32_t progress_interval(uint32_t step);
