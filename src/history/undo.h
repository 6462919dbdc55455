// The history of changes to the image, for undo and redo: before a change,
// the store rows and columns it will write are copied out of the row store
// into memory of their own; undoing a change puts them back and keeps what
// they replaced for a redo. The memory kept is bounded; the oldest changes
// go first. The history also knows whether the image differs from the state
// last saved.
#pragma once

#include <cstddef>
#include <cstdint>

// Columns x .. x + width - 1 of store rows y .. y + depth - 1.
struct UndoRect {
    uint32_t x = 0;
    uint32_t width = 0;
    uint32_t y = 0;
    uint32_t depth = 0;
};

constexpr size_t DEFAULT_UNDO_MB = 512;

// Empties the history and sets its budget in bytes (0: nothing is kept, the
// saved-state mark still works). The image name field is part of a
// whole-image snapshot; the layer that owns it hands it over at start-up.
void history_reset(size_t budget_bytes);
void history_set_name_field(char* field, size_t size);
size_t history_budget();
// Bytes held by undo and redo entries and the change in progress.
size_t history_bytes();
size_t undo_count();
size_t redo_count();

// One change to the image, named by its menu item: change_begin, then the
// saves of what it is about to write (any number of rectangles, as a
// stroke of painted pixels gives, or the whole image for a change of size or
// a load), then change_end once the image has changed, or change_cancel
// when nothing changed after all. A change larger than the whole budget is
// not kept and clears the history before it.
void change_begin(const char* name);
void change_save_rect(const UndoRect& rect);
void change_save_image();
void change_end();
void change_cancel();
bool change_open();

// Undoes or redoes the last change: the store, and for a whole-image
// snapshot the layout, the scroll position and the name, are as they were.
// Returns the change's name, or nullptr when there is none.
const char* undo_change();
const char* redo_change();
// Whether the last undo or redo put back a whole image (the caller then
// lays out the window again).
bool last_step_was_whole();
// A fence in the history: while it stands, undo and redo reach only the
// changes made after it was set (those of preview mode, which writes the
// result half and records nothing, must not undo what came before).
void history_set_fence();
void history_clear_fence();
bool history_fence_set();

// The state last saved or loaded: an entire-image save marks it; so does a
// load, which also forgets a history that no longer fits the new image.
void history_mark_saved();
// An entire-image save under a name: marks the state saved and keeps the
// name for history_shown_name, which then names the image after the file
// that holds it, until a load (history_mark_saved, history_forget).
void history_mark_saved_as(const char* name);
// The name the image was last saved to, while it still applies (the name
// field is as it was at that save); nullptr when it was last loaded.
const char* history_shown_name();
void history_forget();
bool history_unsaved();
