// The error codes every layer may raise, and the fatal error with its
// checkpoint: a layer below the toolkit (the row store) raises them here,
// and ui/messages, which holds every message text, shows them.
#pragma once

#include <cstdint>

using ErrorCode = uint16_t;

// Non-fatal errors (report_error).
constexpr ErrorCode ERR_INSUFFICIENT_MEMORY = 4;
constexpr ErrorCode ERR_MEMORY_FOR_IMAGE = 11;
constexpr ErrorCode ERR_MEMORY_FOR_PREVIEW = 12;
constexpr ErrorCode ERR_NOT_GRAY_PCX = 13;
constexpr ErrorCode ERR_SEEKING_PALETTE = 14;
constexpr ErrorCode ERR_NOT_PCX = 15;
constexpr ErrorCode ERR_READING_FILE = 16;
constexpr ErrorCode ERR_WRITING_FILE = 17;
constexpr ErrorCode ERR_NO_IMAGE = 18;
constexpr ErrorCode ERR_PRINTER_NOT_READY = 19;
constexpr ErrorCode ERR_SEEKING_IMAGE = 20;
constexpr ErrorCode ERR_IMAGE_TOO_WIDE = 21;
constexpr ErrorCode ERR_MOUSE_REQUIRED = 22;
constexpr ErrorCode ERR_NO_FILES = 23;
constexpr ErrorCode ERR_DISK_SPACE = 25;
constexpr ErrorCode ERR_IMAGE_TOO_DEEP = 26;

// Fatal errors (fatal_error).
constexpr ErrorCode FATAL_NO_VGA = 1;
constexpr ErrorCode FATAL_NO_MEMORY = 4;
constexpr ErrorCode FATAL_XMS_WRITE = 7;
constexpr ErrorCode FATAL_XMS_READ = 8;
constexpr ErrorCode FATAL_NO_XMS = 9;
constexpr ErrorCode FATAL_XMS_SHORT = 10;
constexpr ErrorCode FATAL_FILE_NOT_FOUND = 16;

// Text screen (switched to once), one line, sets fatal_error_seen; defined
// by ui/messages. name: only for 16.
void fatal_error(ErrorCode code, const char* name = nullptr);
// Thrown at a checkpoint once a fatal error was seen: the command in progress
// is abandoned and the top of the run ends it as after any fatal error.
struct FatalErrorStop {};
// The checkpoint: throws FatalErrorStop when fatal_error_seen is set.
void fatal_checkpoint();
