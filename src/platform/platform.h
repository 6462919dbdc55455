// The services the system expects of its machine: a 640 x 480 screen with
// 16 palette colours, a text screen for fatal messages, a two-button mouse,
// a keyboard giving 16-bit scan/character codes, extended memory, the files of
// the current directory and a printer port.
//
// Two backends sit behind this one interface: an SDL2 window and a headless
// in-memory screen. Both may take their input from a script (see
// docs/scripting.md). Nothing outside src/platform/ includes SDL.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace platform {

constexpr int SCREEN_WIDTH = 640;
constexpr int SCREEN_HEIGHT = 480;
constexpr int COLOUR_COUNT = 16;
constexpr uint32_t DEFAULT_MEMORY_KB = 32767;
constexpr uint32_t DEFAULT_MAX_WIDTH = 2048;
constexpr uint32_t LARGEST_MAX_WIDTH = 65535;  // the most a PCX header says

// ---- start, options and the end of the run --------------------------------

struct Options {
    bool headless = false;
    std::string script_path;      // empty: no script
    std::string screenshot_path;  // empty: no screenshot at the end
    int scale = 0;                // 0: the largest whole factor that fits
    bool no_mouse = false;
    bool no_xms = false;
    uint32_t memory_kb = DEFAULT_MEMORY_KB;
    bool memory_given = false;  // --memory was on the command line
    // The widest image the editor opens (--max-width; --large: the most).
    uint32_t max_width = DEFAULT_MAX_WIDTH;
    bool large = false;  // --large: both limits at the most this machine holds
    uint32_t undo_memory_mb = 512;  // memory kept for undo and redo; 0: none
    std::string printer_path = "LPT1.PRN";
    bool disk_full = false;  // testing aid: the free-space query reports 0
    std::string open_path;   // an image to load as new after the title screen
    // --print-preview JOB OUT: turn a printer stream into PNG pages and end.
    std::string print_preview_job;
    std::string print_preview_out;
    // --convert IN OUT: write an image file as a gray PCX, PNG or PGM and end.
    std::string convert_in;
    std::string convert_out;
    std::string convert_to;  // --to: pcx, png or pgm; empty: by OUT's ending
    // Lines --version prints after the version (filled in by the caller).
    std::string version_details;
};

// Parses the command line. Returns -1 when the program should go on, or the
// exit code to end with at once (0 after --help / --version, 2 after a bad
// option, which also prints the usage to standard error; after --init
// [FOLDER], which prepares a working folder, 0 or 1 as that went).
int parse_options(int argc, char** argv, Options& options);
// The memory --large gives the store, in KB: what the system says it can
// still give (its available memory, or 2 GB in a browser page) less the
// undo budget and 64 MiB for the rest of the program, never below
// DEFAULT_MEMORY_KB.
uint32_t large_memory_kb(uint32_t undo_memory_mb);

// Opens the backend chosen by the options (and loads the script). Returns
// false, with a message on standard error, when that cannot be done (no
// display for the window, an unreadable script); a malformed script line is
// reported with its line number and init returns false: the caller exits 2.
bool init(const Options& options);
// The exit code to end with after init() returned false: 2 for a malformed
// or unreadable script, 1 otherwise (no window could be opened).
int init_error_code();

// Writes the end-of-run screenshot when one was asked for, closes the window.
// False when the screenshot could not be written (said on standard error).
bool shutdown();

// Thrown by exit_program; main catches it, calls shutdown() and returns code.
struct ProgramExit {
    int code;
};
[[noreturn]] void exit_program(int code);

// ---- the window's title and its close button ---------------------------------

// The title of the window (kept without one, for tests to read).
void set_window_title(const std::string& title);
const std::string& window_title();
// While set, a close request from the window manager (its close button) no
// longer ends the run at the next poll: it is held until the program takes
// it, to ask first. A held request is taken once.
void set_close_needs_asking(bool ask);
bool take_close_request();

// ---- graphics screen -------------------------------------------------------

struct VideoConfig {
    bool vga;         // a 640 x 480 surface with 16 palette colours is there
    int pixel_columns;
    int pixel_rows;
    int colours;
};
VideoConfig video_config();

void set_graphics_mode();  // clears the screen
void set_text_mode();      // back to the text screen (fatal messages, end)
bool in_graphics_mode();

// Palette levels are 6-bit (0..63).
void set_palette(int index, uint8_t red, uint8_t green, uint8_t blue);
void get_palette(int index, uint8_t& red, uint8_t& green, uint8_t& blue);

// Rectangles include both corners; coordinates are clipped to the screen.
void fill_rect(int x1, int y1, int x2, int y2, int colour);
void rectangle(int x1, int y1, int x2, int y2, int colour);
void set_pixel(int x, int y, int colour);
int get_pixel(int x, int y);
// Lines are drawn relative to a movable origin.
void set_origin(int x, int y);
void line(int x1, int y1, int x2, int y2, int colour);
// Text at 8 x 16 cells, row and column counted from 1; every cell is painted
// whole: the glyph in colour on palette index 0.
void text(int row, int column, int colour, const char* text);

// Screen blocks: a 4-byte header (width, height as little-endian 16-bit
// words) and, per row, four bit planes of ceil(width / 8) bytes, plane 0
// first; pixel k is bit 7 - (k mod 8) of byte k / 8; plane p holds bit p of
// the palette index.
size_t block_bytes(int x1, int y1, int x2, int y2);
void save_block(int x1, int y1, int x2, int y2, uint8_t* block);
void put_block(int x, int y, const uint8_t* block);
void xor_block(int x, int y, const uint8_t* block);

// The 640 x 480 palette indices, row by row (for tests and screenshots).
const uint8_t* screen_pixels();
// 8-bit palette-indexed PNG with the current palette scaled to 8 bits.
bool write_screenshot(const std::string& path);

// ---- text screen ------------------------------------------------------------

// One line on the text screen (shown in the window, and on standard error).
void text_line(const char* line);

// ---- mouse -----------------------------------------------------------------

bool mouse_reset();  // true when a mouse is there; the cursor starts hidden
void mouse_show();
void mouse_hide();
// One mouse read: buttons bit 0 left, bit 1 right; position in pixels.
void mouse_read(int& buttons, int& x, int& y);
void mouse_set_position(int x, int y);
// A reversed pair is swapped, as a mouse driver does.
void mouse_set_limits_x(int minimum, int maximum);
void mouse_set_limits_y(int minimum, int maximum);

// ---- keyboard --------------------------------------------------------------

// One key poll: is a key waiting? (Scripted keys enter the buffer here.)
bool key_waiting();
// Takes the waiting key; 0 when none.
uint16_t key_read();
// Discards the keys already in the buffer (never a scripted key not yet
// delivered).
void flush_key_buffer();

// ---- files dropped on the window -------------------------------------------

// Whether a file has been dropped and not yet taken (they come in with the
// polls of the keyboard and the mouse).
bool file_dropped();
// The oldest dropped file's path; empty when none.
std::string take_dropped_file();

// ---- extended memory -------------------------------------------------------

constexpr uint16_t XMS_NO_HANDLE = 0xFFFF;
bool xms_present();
uint16_t xms_allocate(uint32_t kb);  // XMS_NO_HANDLE when refused
bool xms_free(uint16_t handle);
bool xms_write(uint16_t handle, uint64_t offset, const uint8_t* source, uint32_t length);
bool xms_read(uint16_t handle, uint64_t offset, uint8_t* target, uint32_t length);
// Sets length bytes from offset to zero; refused like a write.
bool xms_clear(uint16_t handle, uint64_t offset, uint64_t length);
// Gives memory to length bytes from offset ahead of their first writes,
// spread over the threads of the pool: the system clears each fresh page for
// the thread that first touches it, and a large load would otherwise wait
// while one thread clears every page of its rows. What the block holds does
// not change; false only for a range a write would be refused.
bool xms_prepare(uint16_t handle, uint64_t offset, uint64_t length);
// The block's memory from offset for length bytes, for work that moves rows
// there on several threads at once (one move counted for all); the bytes
// count as written from then on. nullptr for a range a write would refuse.
uint8_t* xms_map(uint16_t handle, uint64_t offset, uint64_t length);

// ---- large copies ------------------------------------------------------------

// Memory for large copies of the image (undo keeps whole images and areas):
// blocks of a megabyte and more are fresh pages, large ones where the system
// has them, given as the copy first writes them. What a block holds at first
// is undefined.
struct FreeBytes {
    size_t size = 0;  // of a mapped block; 0 for one from the heap
    void operator()(uint8_t* p) const;
};
using Bytes = std::unique_ptr<uint8_t[], FreeBytes>;
// Empty when memory ran out.
Bytes allocate_bytes(size_t size);

// ---- files (current directory only) ----------------------------------------

// Ordinary files (no directories, no dot-files) whose names fit the 8.3 form
// and match a pattern "*.EXT" (extension compared without regard to case),
// in the order the directory gives them.
std::vector<std::string> find_files(const std::string& pattern);
// Free clusters of the current drive (0 when full).
uint32_t free_clusters();

// Saving without risk to the file being replaced: the new contents go to a
// temporary file beside the target, renamed over the target only once
// everything was written, flushed to the disk and closed. A save that fails
// at any point leaves an existing file exactly as it was; so does a run that
// ends in the middle of it, by ProgramExit (the destructor removes the
// temporary) or by SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGXCPU, SIGABRT or
// SIGSEGV (a handler removes it, then the signal takes its usual course).
// What a run killed outright leaves is removed by the next save into the
// same folder, or the next start in it. The replacement keeps the old file's
// mode, and its owner and group where permitted; a file with other hard
// links is split from them, which standard error says.
struct ReplacementFile {
    std::string target;
    std::string name;  // as the caller gave it, for the message about links
    uint64_t other_names = 0;  // hard links of the old file besides this name
    std::string temp_path;
    std::FILE* file = nullptr;
    int fd = -1;     // the temporary's descriptor, under file
    int guard = -1;  // the signal handler's slot for temp_path
    uint64_t written = 0;     // bytes written to the temporary so far
    uint64_t written_back = 0;  // of those, the bytes handed to the disk early
    std::vector<char> buffer;   // the stream's, alive until it is closed
    int write_error = 0;        // errno of the first write that failed
    std::string failure;        // why the save failed: the system's reason or the program's own

    ReplacementFile() = default;
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;
    ~ReplacementFile();
};

// Opens the temporary file for binary writing. A target that is a symbolic
// link is followed: the file it names is replaced, in its own folder, and the
// link is kept. False when the target is not a regular file (a directory, a
// FIFO, a device), a link leads nowhere, the file is read-only or the folder
// cannot be written.
bool begin_replacement(const char* target, ReplacementFile& replacement);
// Flushes, syncs and closes the temporary and renames it over the target;
// false, with the temporary removed, when any step failed or the stream saw
// an error.
bool commit_replacement(ReplacementFile& replacement);
// Closes and removes the temporary (nothing when none is open).
void abandon_replacement(ReplacementFile& replacement);
// After a save failed: writes "quillora: PATH: reason" on standard error,
// with the reason the replacement recorded (the system's, or the program's
// own such as "is a folder").
void say_save_failed(const std::string& path, const ReplacementFile& replacement);
// The same line with a reason of the caller's.
void say_save_failed(const std::string& path, const char* reason);
// Removes the temporaries of saves in folder that no running process is
// writing (the creator named in the file name is gone and no one holds the
// file's lock); anything else there is left alone.
void remove_stale_temporaries(const std::string& folder);

// ---- printer port ----------------------------------------------------------

// The port is the --printer path: a file (appended to), a device or a FIFO,
// or "|COMMAND", a command run by /bin/sh -c that takes each job on its
// standard input. It is opened by the first status read or byte of a job
// and closed by printer_end_job. No write waits for ever: one that makes no
// progress for the time-out (10 s; QUILLORA_PRINTER_TIMEOUT_MS for tests)
// fails the port with a time-out, and a failed port stays failed until the
// job ends.
constexpr uint8_t PRINTER_TIME_OUT = 0x01;
constexpr uint8_t PRINTER_IO_ERROR = 0x08;
constexpr uint8_t PRINTER_SELECTED = 0x10;
constexpr uint8_t PRINTER_OUT_OF_PAPER = 0x20;
constexpr uint8_t PRINTER_NOT_BUSY = 0x80;
uint8_t printer_status();
// Sends one byte, or many; returns the status after them. Bytes are
// buffered and go out when the buffer fills, at the next input poll and at
// the end of the job.
uint8_t printer_print(uint8_t byte);
uint8_t printer_write(const uint8_t* bytes, size_t count);
// Sends what is buffered and closes the port; for a command, waits (up to the
// time-out) for it to end and counts a failing exit as an I/O error. Returns
// the job's final status (error bits when anything in it failed).
uint8_t printer_end_job();
// After a job that failed (printer_status or printer_end_job gave error
// bits): writes "quillora: PATH: reason" on standard error, with the
// system's reason for the first failure of the job or the program's own
// (a printer that took nothing for the time-out, a command that failed).
void say_printer_failed();

}  // namespace platform

namespace platform {

// ---- what the program shows, for scripts ----------------------------------

// The kind of loop in which the program waits for the user; NONE while it
// works (an operation's polls for Esc between rows are no such loop).
enum class UiWait {
    NONE, MENU, YES_NO, SLIDER, CHOOSER, NAME_PROMPT, ANY_KEY, DRAG, ZOOM_VIEW, CURVE_EDITOR
};

// What the user interface shows, as it last drew it.
struct UiShown {
    UiWait waiting = UiWait::NONE;
    std::vector<std::string> menu_items;  // the menu line waiting for a choice
    bool top_menu = false;                // that line is the main menu
    std::string menu_line;                // the text on the menu line
    std::string message_lines[2];
    std::vector<std::string> list_names;  // the file list, in its order
    std::vector<int> slider_steps;        // the number shown for each value, lowest first
};

// Filled in by the user interface at start-up. The script commands that
// depend on what the program shows ask through it; the platform never reads
// the screen for them.
struct UiSeam {
    UiWait (*waiting)() = nullptr;
    void (*describe)(UiShown& shown) = nullptr;
    // The keys that take what waits from where it stands to a choice and
    // accept it: a menu item (counted from 1), a name of the file list or a
    // step of the slider (counted from 0).
    std::vector<uint16_t> (*keys_to)(int choice) = nullptr;
};
void set_ui_seam(const UiSeam& seam);

// ---- for tests -------------------------------------------------------------

// Appends script lines (the same language as a script file) to the input
// still to come; returns false and sets error ("line N: ...") when a line is
// malformed. Lets unit tests drive the headless backend without a file.
bool add_script_text(const std::string& text, std::string& error);
// Input polls made so far (key polls and mouse reads).
uint64_t poll_count();
// Closes the printer port and makes path the port from the next job on.
void set_printer_path(const std::string& path);
// Makes free_clusters() report a full disk (as --disk-full does).
void set_simulated_disk_full(bool full);
// Replaces the call that puts a saved file's data on the disk before the
// rename (fsync; nullptr restores it), so tests can observe or fail it.
using SyncFunction = int (*)(int fd);
void set_sync_function(SyncFunction sync);

// Fault injection for saves: makes the k-th step of one kind, counted over
// every save from this call on, fail as the system call or allocation would
// (k from 1; 0 fails nothing). The environment setting
// QUILLORA_SAVE_FAULT=KIND:K (KIND write, sync, rename or alloc) does the
// same for a whole run, so that the real program can be tested with it.
enum class SaveStep { WRITE, SYNC, RENAME, ALLOCATION };
void set_save_fault(SaveStep step, uint64_t k);
// Whether the step set by the last set_save_fault has failed.
bool save_fault_happened();
// Counts one step of a save; true when this step must fail. The file code
// calls it, and so does any save that allocates memory of its own.
bool save_step_fails(SaveStep step);

}  // namespace platform
