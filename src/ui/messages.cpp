// The reporters: non-fatal errors on the message lines, fatal errors on the
// text screen, the status word and the progress percentage.
#include "ui/messages.h"

#include <cstdio>
#include <cstring>

#include "core/state.h"
#include "platform/platform.h"
#include "ui/dialogs.h"
#include "ui/input.h"
#include "ui/screen.h"

char message_buffer[MESSAGE_BUFFER_SIZE];

namespace {

struct CodeText {
    ErrorCode code;
    const char* text;
};

constexpr CodeText ERROR_TEXTS[] = {
    {4, "ERROR - Insufficient Memory"},
    {11, "ERROR - Insufficient Memory for Entire Image"},
    {12, "ERROR - Insufficient Memory for Preview Mode"},
    {13, "ERROR - Not an 8-Bit Gray PCX Image"},
    {14, "ERROR - Seeking Palette"},
    {15, "ERROR - Not a PCX File"},
    {16, "ERROR - Reading File"},
    {17, "ERROR - Writing File"},
    {18, "ERROR - No Image Present"},
    {19, "ERROR - Printer Not Ready"},
    {20, "ERROR - Seeking Image"},
    {21, "ERROR - Image width > 2048 Pixels"},
    {22, "ERROR - Mouse Required"},
    {23, "ERROR - No Files with %s Extension"},
    {25, "ERROR - Insufficient Disk Space"},
    {26, "ERROR - Image depth > 65535 Pixels"},
};

constexpr CodeText FATAL_TEXTS[] = {
    {1, "ERROR - VGA Not Available"},
    {4, "ERROR - Insufficient Memory"},
    {7, "ERROR - Error Writing to Extended Memory"},
    {8, "ERROR - Error Reading from Extended Memory"},
    {9, "ERROR - No Extended Memory or Extended Memory Driver Not Available"},
    {10, "ERROR - Insufficient Extended Memory"},
    {16, "ERROR - File %s Not Found"},
};

// Each status word is ten characters wide so that it covers the one before.
constexpr const char* STATUS_TEXTS[] = {
    "Loading...", "Working...", "Printing..", "Saving....", "          ",
};

constexpr const char* HISTORY_TEXTS[] = {
    "Undone: %s", "Redone: %s", "Nothing to undo", "Nothing to redo", "Undo is off (--undo-memory 0)",
    "Nothing to undo in preview mode",
};

size_t history_shown = 0;  // characters of the history message on the line

template <size_t N>
const char* find_text(const CodeText (&table)[N], ErrorCode code) {
    for (const CodeText& entry : table)
        if (entry.code == code) return entry.text;
    return nullptr;
}

// Copies the text of code into message_buffer; the one code whose text holds
// "%s" gets name there (an absent name counts as empty).
void format_message(const char* text, ErrorCode code, ErrorCode code_with_name,
                    const char* name) {
    if (!text) {
        message_buffer[0] = '\0';
    } else if (code == ERR_IMAGE_TOO_WIDE && image_limits.max_width != uint32_t(MAX_WIDTH)) {
        // A raised width limit is the one the message names.
        std::snprintf(message_buffer, sizeof message_buffer, "ERROR - Image width > %u Pixels",
                      unsigned(image_limits.max_width));
    } else if (code == code_with_name) {
        std::snprintf(message_buffer, sizeof message_buffer, text, name ? name : "");
    } else {
        std::snprintf(message_buffer, sizeof message_buffer, "%s", text);
    }
}

}  // namespace

const char* error_text(ErrorCode code) { return find_text(ERROR_TEXTS, code); }
const char* fatal_text(ErrorCode code) { return find_text(FATAL_TEXTS, code); }

const char* status_text(int kind) {
    if (kind < STATUS_LOADING || kind > STATUS_BLANK) return nullptr;
    return STATUS_TEXTS[kind - 1];
}

void report_error(ErrorCode code, const char* name) {
    clear_message_area();
    format_message(error_text(code), code, ERR_NO_FILES, name);
    show_message_buffer(MESSAGE_LINE_3, MESSAGE_COLUMN);
    show_message(MESSAGE_LINE_4, MESSAGE_COLUMN, "Press any key to continue");
    wait_key_or_button();
    clear_message_area();
}

void fatal_error(ErrorCode code, const char* name) {
    // Only the first fatal error leaves the graphics screen; later ones add
    // lines to the text screen.
    if (!shell.fatal_error_seen) platform::set_text_mode();
    format_message(fatal_text(code), code, FATAL_FILE_NOT_FOUND, name);
    platform::text_line(message_buffer);
    shell.fatal_error_seen = 1;
}

void show_status(int kind) {
    const char* text = status_text(kind);
    if (!text) return;
    std::snprintf(message_buffer, sizeof message_buffer, "%s", text);
    show_message_buffer(MESSAGE_LINE_4, MESSAGE_COLUMN);
}

void show_close_question(const char* name) {
    clear_message_area();
    std::snprintf(message_buffer, sizeof message_buffer, "Unsaved changes to %s. Exit anyway?",
                  name ? name : "");
    show_message_buffer(MESSAGE_LINE_4, MESSAGE_COLUMN);
}

const char* history_text(int kind) {
    if (kind < HISTORY_UNDONE || kind > HISTORY_NOTHING_IN_PREVIEW) return nullptr;
    return HISTORY_TEXTS[kind - 1];
}

void show_history_message(int kind, const char* name) {
    const char* text = history_text(kind);
    if (!text) return;
    clear_history_message();
    std::snprintf(message_buffer, sizeof message_buffer, text, name ? name : "");
    history_shown = std::strlen(message_buffer);
    show_message_buffer(MESSAGE_LINE_4, MESSAGE_COLUMN);
}

void clear_history_message() {
    if (history_shown == 0) return;
    std::snprintf(message_buffer, sizeof message_buffer, "%*s", int(history_shown), "");
    history_shown = 0;
    show_message_buffer(MESSAGE_LINE_4, MESSAGE_COLUMN);
}

// The value of the highest set bit among bits 11..0 of step (0 taken as 1).
// A step with none of those bits set (4096 and more, low twelve bits clear,
// as total / 8 gives for totals 32768..32775, or a step of 32 bits) uses the
// highest set bit of the whole step instead: the largest power of two not above the step, the same
// rule as for every smaller step, so such a run still shows about eight
// percentages rather than none or a flood.
uint32_t progress_interval(uint32_t step) {
    if (step == 0) step = 1;
    for (int bit = 11; bit >= 0; --bit)
        if (step & (1u << bit)) return uint32_t(1u << bit);
    for (int bit = 31; bit >= 12; --bit)
        if (step & (1u << bit)) return uint32_t(1u << bit);
    return 1;
}

void show_progress(uint32_t done, uint32_t total, uint32_t step) {
    uint32_t d = progress_interval(step);
    if (done & (d - 1)) return;
    // No percentage exists of an empty total; writing nothing beats a
    // division by zero.
    if (total == 0) return;
    // Quotient first, then times 100, truncated: where rounding leaves the
    // product just under a whole number the figure shown is one less.
    double quotient = double(done) / double(total);
    int percent = int(quotient * 100.0);
    std::snprintf(message_buffer, sizeof message_buffer, "%3d%s", percent, "%");
    show_message_buffer(MESSAGE_LINE_4, 15);
}
