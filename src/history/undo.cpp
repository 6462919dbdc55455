// Undo and redo over the row store. Each change keeps the bytes it is about
// to overwrite; undoing it swaps them with what the store holds now, so the
// same entry, its pieces in reverse order, becomes the redo entry.
#include "history/undo.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "core/state.h"
#include "platform/platform.h"
#include "store/layout.h"
#include "store/row_store.h"
#include "ui/screen.h"
#include "view/view_layout.h"

namespace {

// One rectangle of the store and its bytes, row after row.
struct Piece {
    UndoRect rect;
    platform::Bytes bytes;
    size_t size() const { return size_t(rect.width) * rect.depth; }
};

// The whole image: the store's first rows at its stride, its layout (size,
// stride, scroll position) and its name.
struct Snapshot {
    StoreLayout layout;
    uint32_t scroll_x = 0, scroll_y = 0;  // where the window was
    std::string name;
    std::string saved_as, saved_over;  // History's, as they were
    platform::Bytes rows;
    size_t size = 0;
};

struct Change {
    std::string name;
    std::vector<Piece> pieces;
    bool whole = false;
    Snapshot image;
    uint64_t state_before = 0, state_after = 0;
    // The saved state on the other side of a whole-image change: a load
    // changes which state the file on disk holds.
    uint64_t saved_other = 0;
    size_t bytes = 0;
};

struct History {
    size_t budget = DEFAULT_UNDO_MB << 20;
    size_t used = 0;  // bytes of every kept entry, the open change included
    std::deque<Change> undo, redo;
    Change pending;
    bool open = false;
    bool overflow = false;  // the open change is larger than the budget
    bool last_whole = false;
    std::string last_name;
    uint64_t state = 0, saved = 0, next_state = 1;
    uint64_t fence = 0;  // 0: none; else the first state a step may reach
    char* name_field = nullptr;
    size_t name_size = 0;
    // The name of the last entire-image save, and the name field then: a
    // load or an append that renames the image makes it stale.
    std::string saved_as, saved_over;
    std::vector<uint8_t> swap_buffer;
};
History history;

constexpr size_t SWAP_CHUNK = 256 * 1024;

void drop(std::deque<Change>& list, bool oldest) {
    Change& c = oldest ? list.front() : list.back();
    history.used -= c.bytes;
    if (oldest) list.pop_front();
    else list.pop_back();
}

void clear_list(std::deque<Change>& list) {
    while (!list.empty()) drop(list, true);
}

// Makes room for bytes more; false when even an empty history could not
// hold the open change with them.
bool make_room(size_t bytes) {
    History& h = history;
    if (h.pending.bytes + bytes > h.budget) return false;
    // Redo entries would go when the change ends anyway; then the oldest
    // undo entries.
    while (h.used + bytes > h.budget && !h.redo.empty()) drop(h.redo, true);
    while (h.used + bytes > h.budget && !h.undo.empty()) drop(h.undo, true);
    return true;
}

// The open change cannot be kept: nothing before it can be undone either.
void overflow_pending() {
    History& h = history;
    h.used -= h.pending.bytes;
    h.pending.pieces.clear();
    h.pending.image = Snapshot{};
    h.pending.bytes = 0;
    h.overflow = true;
    clear_list(h.undo);
    clear_list(h.redo);
}


bool full_rows(const UndoRect& r) { return r.x == 0 && r.width == store_layout.row_stride; }

// Whole rows from row first on, bytes long, in moves of at most about a
// gigabyte: a move counts its length in 32 bits, and a large image's rows
// can hold more than that.
constexpr size_t WHOLE_ROWS_MOVE = size_t(1) << 30;

template <typename Move, typename Bytes>
void move_whole_rows(Move move, Bytes* bytes, size_t size, uint32_t first) {
    const size_t stride = std::max<size_t>(1, store_layout.row_stride);
    const size_t rows_per_move = std::max<size_t>(1, WHOLE_ROWS_MOVE / stride);
    for (size_t done = 0, row = first; done < size; row += rows_per_move) {
        const size_t length = std::min(size - done, rows_per_move * stride);
        move(bytes + done, uint32_t(length), uint32_t(row), 0);
        done += length;
    }
}

void read_whole_rows(uint8_t* out, size_t size, uint32_t first) {
    move_whole_rows(store_read_row, out, size, first);
}

void write_whole_rows(const uint8_t* in, size_t size, uint32_t first) {
    move_whole_rows(store_write_row, in, size, first);
}

// Reads or writes a rectangle: whole rows in one move, else a move a row.
void read_rect(const UndoRect& r, uint8_t* out) {
    if (full_rows(r)) return read_whole_rows(out, size_t(r.width) * r.depth, r.y);
    for (uint32_t i = 0; i < r.depth; ++i) store_read_row(out + size_t(i) * r.width, r.width, r.y + i, r.x);
}

void write_rect(const UndoRect& r, const uint8_t* in) {
    if (full_rows(r)) return write_whole_rows(in, size_t(r.width) * r.depth, r.y);
    for (uint32_t i = 0; i < r.depth; ++i) store_write_row(in + size_t(i) * r.width, r.width, r.y + i, r.x);
}

// Exchanges a piece's bytes with the store's, a band of rows at a time
// through a buffer small enough to stay in the cache.
void swap_piece(Piece& p) {
    std::vector<uint8_t>& buffer = history.swap_buffer;
    const size_t width = p.rect.width;
    if (width == 0 || p.rect.depth == 0) return;
    const uint32_t band = uint32_t(std::max<size_t>(1, SWAP_CHUNK / width));
    if (buffer.size() < size_t(band) * width) buffer.resize(size_t(band) * width);
    for (uint32_t done = 0; done < p.rect.depth; done += band) {
        UndoRect part = p.rect;
        part.y = p.rect.y + done;
        part.depth = std::min(band, p.rect.depth - done);
        uint8_t* kept = p.bytes.get() + size_t(done) * width;
        const size_t size = size_t(part.depth) * width;
        read_rect(part, buffer.data());
        write_rect(part, kept);
        std::memcpy(kept, buffer.data(), size);
    }
}

uint32_t snapshot_rows() {
    const StoreLayout& s = store_layout;
    const uint32_t end = uint32_t(s.top_row) + s.image_depth + s.margin_rows;
    return std::min<uint32_t>(end, s.store_rows);
}

// Takes the whole image as it is now; false when memory ran out.
bool take_snapshot(Snapshot& out, size_t size) {
    out.rows = platform::allocate_bytes(size);
    if (!out.rows) return false;
    out.layout = store_layout;
    out.scroll_x = image_view.scroll_x;
    out.scroll_y = image_view.scroll_y;
    out.name = history.name_field ? std::string(history.name_field) : std::string();
    out.saved_as = history.saved_as;
    out.saved_over = history.saved_over;
    out.size = size;
    if (size) read_whole_rows(out.rows.get(), size, 0);
    return true;
}

void put_snapshot(const Snapshot& snap) {
    StoreLayout layout = snap.layout;
    layout.preview_mode = store_layout.preview_mode;  // a setting, not part of the image
    store_layout = layout;
    image_view.scroll_x = snap.scroll_x;
    image_view.scroll_y = snap.scroll_y;
    compute_capacity();
    if (snap.size) write_whole_rows(snap.rows.get(), snap.size, 0);
    clear_rows_from(uint32_t(snap.size / std::max<uint32_t>(1, layout.row_stride)));
    if (history.name_field && history.name_size)
        std::snprintf(history.name_field, history.name_size, "%s", snap.name.c_str());
    history.saved_as = snap.saved_as;
    history.saved_over = snap.saved_over;
    apply_layout();
    update_scroll_limits();
    prepare_result_half();
    shell.layout_dirty = 1;
}

size_t snapshot_size() { return size_t(snapshot_rows()) * store_layout.row_stride; }

// Undoes (from undo to redo) or redoes (the other way) the last entry.
const char* step(std::deque<Change>& from, std::deque<Change>& to, bool undoing) {
    History& h = history;
    if (from.empty()) return nullptr;
    // Changes are numbered by the state they made, in the order made.
    if (h.fence && from.back().state_after < h.fence) return nullptr;
    Change c = std::move(from.back());
    from.pop_back();
    h.used -= c.bytes;
    h.last_whole = c.whole;
    if (c.whole) {
        // The image now becomes the entry's snapshot, and the snapshot the
        // image now: a new block, since the two may differ in size.
        Snapshot now;
        const size_t size = snapshot_size();
        if (!make_room(size) || !take_snapshot(now, size)) {
            // No room to keep the way back: step all the same, with no way
            // back and nothing older that could be reached either.
            now = Snapshot{};
            put_snapshot(c.image);
            clear_list(h.undo);
            clear_list(h.redo);
            h.state = undoing ? c.state_before : c.state_after;
            std::swap(h.saved, c.saved_other);
            h.last_name = c.name;
            return h.last_name.c_str();
        }
        put_snapshot(c.image);
        c.image = std::move(now);
        c.bytes = c.image.size;
        std::swap(h.saved, c.saved_other);
    } else {
        for (auto p = c.pieces.rbegin(); p != c.pieces.rend(); ++p) swap_piece(*p);
        std::reverse(c.pieces.begin(), c.pieces.end());
        shell.image_dirty = 1;
    }
    h.state = undoing ? c.state_before : c.state_after;
    h.used += c.bytes;
    h.last_name = c.name;
    to.push_back(std::move(c));
    return h.last_name.c_str();
}

}  // namespace

void history_reset(size_t budget_bytes) {
    History& h = history;
    clear_list(h.undo);
    clear_list(h.redo);
    h.pending = Change{};
    h.open = h.overflow = false;
    h.used = 0;
    h.budget = budget_bytes;
    h.state = h.saved = 0;
    h.next_state = 1;
    h.fence = 0;
    h.saved_as.clear();
}

void history_set_name_field(char* field, size_t size) {
    history.name_field = field;
    history.name_size = size;
}

size_t history_budget() { return history.budget; }
size_t history_bytes() { return history.used; }
size_t undo_count() { return history.undo.size(); }
size_t redo_count() { return history.redo.size(); }

void change_begin(const char* name) {
    History& h = history;
    if (h.open) change_end();
    h.pending = Change{};
    h.pending.name = name ? name : "";
    h.pending.state_before = h.state;
    h.pending.saved_other = h.saved;
    h.open = true;
    h.overflow = false;
}

void change_save_rect(const UndoRect& rect) {
    History& h = history;
    if (!h.open || h.overflow || rect.width == 0 || rect.depth == 0) return;
    Piece p{rect, nullptr};
    const size_t size = p.size();
    if (!make_room(size) || !(p.bytes = platform::allocate_bytes(size))) return overflow_pending();
    read_rect(rect, p.bytes.get());
    h.pending.pieces.push_back(std::move(p));
    h.pending.bytes += size;
    h.used += size;
}

void change_save_image() {
    History& h = history;
    if (!h.open || h.overflow || h.pending.whole) return;
    const size_t size = snapshot_size();
    if (!make_room(size) || !take_snapshot(h.pending.image, size)) return overflow_pending();
    h.pending.whole = true;
    h.pending.bytes += size;
    h.used += size;
}

void change_end() {
    History& h = history;
    if (!h.open) return;
    h.open = false;
    if (!h.overflow && h.pending.pieces.empty() && !h.pending.whole) {
        // It wrote nothing: no change after all.
        h.pending = Change{};
        return;
    }
    h.state = h.next_state++;
    h.pending.state_after = h.state;
    clear_list(h.redo);
    if (h.overflow) {
        // Too large to keep (or undo switched off): the history before it
        // cannot be reached any more.
        clear_list(h.undo);
        h.pending = Change{};
        h.overflow = false;
        return;
    }
    h.undo.push_back(std::move(h.pending));
    h.pending = Change{};
}

void change_cancel() {
    History& h = history;
    if (!h.open) return;
    h.used -= h.pending.bytes;
    h.pending = Change{};
    h.open = false;
    h.overflow = false;
}

bool change_open() { return history.open; }

const char* undo_change() { return step(history.undo, history.redo, true); }
const char* redo_change() { return step(history.redo, history.undo, false); }
bool last_step_was_whole() { return history.last_whole; }

void history_set_fence() { history.fence = history.next_state; }
void history_clear_fence() { history.fence = 0; }
bool history_fence_set() { return history.fence != 0; }

void history_mark_saved() {
    history.saved = history.state;
    history.saved_as.clear();
}

void history_mark_saved_as(const char* name) {
    History& h = history;
    h.saved = h.state;
    h.saved_as = name ? name : "";
    h.saved_over = h.name_field ? h.name_field : "";
}

const char* history_shown_name() {
    const History& h = history;
    if (h.saved_as.empty() || !h.name_field || h.saved_over != h.name_field) return nullptr;
    return h.saved_as.c_str();
}

void history_forget() {
    History& h = history;
    change_cancel();
    clear_list(h.undo);
    clear_list(h.redo);
    h.state = h.next_state++;
    h.saved = h.state;
    h.saved_as.clear();
}

bool history_unsaved() { return history.state != history.saved; }
