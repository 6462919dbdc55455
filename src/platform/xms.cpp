// Extended memory on the heap. Blocks are counted in kilobytes and refused
// beyond the amount given by --memory; a block gets real memory only when it
// is first written, so the start-up probe (allocate and free 1, 2, 3 ... KB)
// costs nothing per step.
#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/platform_state.h"
#include "platform/threads.h"

namespace platform {

using detail::state;

namespace detail {

void FreeMemory::operator()(uint8_t* p) const {
    if (p) ::munmap(p, size);
}

void xms_reset() {
    for (XmsBlock& block : state.xms_blocks) block = XmsBlock{};
    state.xms_used_kb = 0;
}

}  // namespace detail

namespace {

detail::XmsBlock* find_block(uint16_t handle) {
    if (handle == 0 || handle > detail::XMS_HANDLES) return nullptr;
    detail::XmsBlock& block = state.xms_blocks[handle - 1];
    return block.in_use ? &block : nullptr;
}

bool in_range(const detail::XmsBlock& block, uint64_t offset, uint64_t length) {
    return offset <= uint64_t(block.kb) * 1024 && length <= uint64_t(block.kb) * 1024 - offset;
}

// Fresh anonymous memory reads as zero and is mapped only as it is touched.
// Large pages, where the system offers them, make the first writes into the
// image store (every row of a load) fault once per 2 MB instead of once per
// 4 KB, which is most of the time a large load used to take.
uint8_t* map_zeroed(size_t size) {
    void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return nullptr;
#ifdef MADV_HUGEPAGE
    ::madvise(p, size, MADV_HUGEPAGE);
#endif
    return static_cast<uint8_t*>(p);
}

// The block's memory, mapped on its first write.
bool give_memory(detail::XmsBlock& block) {
    if (block.memory) return true;
    const size_t size = size_t(block.kb) * 1024;
    block.memory =
        std::unique_ptr<uint8_t, detail::FreeMemory>(map_zeroed(size), detail::FreeMemory{size});
    return bool(block.memory);
}

#ifdef MADV_POPULATE_WRITE
// Pieces of a large page each, one to a task.
constexpr size_t PREPARE_PIECE = size_t(2) << 20;

struct PreparedRange {
    uint8_t* start;
    size_t length;
};

void prepare_piece(void* context, uint32_t task) {
    const PreparedRange& range = *static_cast<const PreparedRange*>(context);
    const size_t from = size_t(task) * PREPARE_PIECE;
    // Only a start: a system without the call leaves the pages to their
    // first writes, as before.
    ::madvise(range.start + from, std::min(PREPARE_PIECE, range.length - from),
              MADV_POPULATE_WRITE);
}
#endif

// Faults in length bytes of mapped memory from start (in its first page),
// a large page to a task, without changing what they hold.
void populate(uint8_t* start, size_t length) {
#ifdef MADV_POPULATE_WRITE
    if (length == 0 || thread_count() < 2) return;
    const size_t into_page = reinterpret_cast<uintptr_t>(start) & 4095;
    PreparedRange range{start - into_page, length + into_page};
    TaskSet pieces;
    pieces.run = prepare_piece;
    pieces.context = &range;
    pieces.count = uint32_t((range.length + PREPARE_PIECE - 1) / PREPARE_PIECE);
    TaskSetFinisher finisher{pieces};
    start_tasks(pieces);
#else
    (void)start;
    (void)length;
#endif
}

// Copies smaller than this come from the heap.
constexpr size_t MAPPED_BYTES = size_t(1) << 20;

bool all_zero(const uint8_t* bytes, uint32_t length) {
    return length == 0 || (bytes[0] == 0 && std::memcmp(bytes, bytes + 1, length - 1) == 0);
}

}  // namespace

bool xms_present() { return !state.options.no_xms; }

uint16_t xms_allocate(uint32_t kb) {
    if (!xms_present()) return XMS_NO_HANDLE;
    if (state.xms_used_kb + kb > state.options.memory_kb) return XMS_NO_HANDLE;
    // Handle 0 stands for ordinary memory in a move; hand out 1 .. XMS_HANDLES.
    for (int i = 0; i < detail::XMS_HANDLES; ++i) {
        detail::XmsBlock& block = state.xms_blocks[i];
        if (block.in_use) continue;
        block = detail::XmsBlock{true, kb, nullptr};
        state.xms_used_kb += kb;
        return uint16_t(i + 1);
    }
    return XMS_NO_HANDLE;
}

bool xms_free(uint16_t handle) {
    detail::XmsBlock* block = find_block(handle);
    if (!block) return false;
    state.xms_used_kb -= block->kb;
    *block = detail::XmsBlock{};
    return true;
}

bool xms_write(uint16_t handle, uint64_t offset, const uint8_t* source, uint32_t length) {
    ++state.store_moves;
    detail::XmsBlock* block = find_block(handle);
    if (!block || !in_range(*block, offset, length) || (length && !source)) return false;
    if (length == 0) return true;
    // Clearing memory that is still zero touches nothing, so that zeroing
    // the whole store at start-up does not make the system commit it.
    if (all_zero(source, length)) {
        if (offset >= block->written_end) return true;
        if (all_zero(block->memory.get() + offset, length)) return true;
    }
    if (!give_memory(*block)) return false;
    std::memcpy(block->memory.get() + offset, source, length);
    block->written_end = std::max<uint64_t>(block->written_end, uint64_t(offset) + length);
    return true;
}

bool xms_clear(uint16_t handle, uint64_t offset, uint64_t length) {
    ++state.store_moves;
    detail::XmsBlock* block = find_block(handle);
    if (!block || !in_range(*block, offset, length)) return false;
    // Only what was ever written can be other than zero.
    if (!block->memory || offset >= block->written_end) return true;
    const uint64_t end = std::min<uint64_t>(uint64_t(offset) + length, block->written_end);
    std::memset(block->memory.get() + offset, 0, size_t(end - offset));
    if (uint64_t(offset) + length >= block->written_end) block->written_end = offset;
    return true;
}

bool xms_prepare(uint16_t handle, uint64_t offset, uint64_t length) {
    detail::XmsBlock* block = find_block(handle);
    if (!block || !in_range(*block, offset, length)) return false;
    if (length && give_memory(*block)) populate(block->memory.get() + offset, length);
    return true;
}

uint8_t* xms_map(uint16_t handle, uint64_t offset, uint64_t length) {
    ++state.store_moves;
    detail::XmsBlock* block = find_block(handle);
    if (!block || length == 0 || !in_range(*block, offset, length)) return nullptr;
    if (!give_memory(*block)) return nullptr;
    block->written_end = std::max<uint64_t>(block->written_end, uint64_t(offset) + length);
    return block->memory.get() + offset;
}

void FreeBytes::operator()(uint8_t* p) const {
    if (!p) return;
    if (size) ::munmap(p, size);
    else delete[] p;
}

Bytes allocate_bytes(size_t size) {
    if (size < MAPPED_BYTES) return Bytes(new (std::nothrow) uint8_t[size ? size : 1], FreeBytes{0});
    // Faulted in by the copy that fills it: giving the pages on the pool's
    // threads first saves nothing (measured on an AMD EPYC, 32 MB images).
    uint8_t* p = map_zeroed(size);
    if (!p) return Bytes(nullptr, FreeBytes{0});
    return Bytes(p, FreeBytes{size});
}

bool xms_read(uint16_t handle, uint64_t offset, uint8_t* target, uint32_t length) {
    ++state.store_moves;
    detail::XmsBlock* block = find_block(handle);
    if (!block || !in_range(*block, offset, length) || (length && !target)) return false;
    if (length == 0) return true;
    if (block->memory) std::memcpy(target, block->memory.get() + offset, length);
    else std::memset(target, 0, length);  // never written: still all zero
    return true;
}

}  // namespace platform
