// The fault-injection seam of saves: one step of one kind fails, counted
// from when it was set, so that a test can fail every step of a save in turn.
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"

namespace platform {

namespace {

struct SaveFaults {
    bool read_environment = false;
    SaveStep step = SaveStep::WRITE;
    uint64_t fail_at = 0;  // 0: nothing fails
    uint64_t seen = 0;
    bool happened = false;
};

SaveFaults faults;

// QUILLORA_SAVE_FAULT=KIND:K; anything malformed sets nothing.
void read_environment() {
    faults.read_environment = true;
    const char* text = std::getenv("QUILLORA_SAVE_FAULT");
    if (!text) return;
    struct Kind {
        const char* name;
        SaveStep step;
    };
    static const Kind KINDS[] = {{"write:", SaveStep::WRITE},
                                 {"sync:", SaveStep::SYNC},
                                 {"rename:", SaveStep::RENAME},
                                 {"alloc:", SaveStep::ALLOCATION}};
    for (const Kind& kind : KINDS) {
        const size_t n = std::strlen(kind.name);
        if (std::strncmp(text, kind.name, n) != 0) continue;
        char* end = nullptr;
        const unsigned long long k = std::strtoull(text + n, &end, 10);
        if (end == text + n || *end) return;
        faults.step = kind.step;
        faults.fail_at = k;
        return;
    }
}

}  // namespace

void set_save_fault(SaveStep step, uint64_t k) {
    faults.read_environment = true;
    faults.step = step;
    faults.fail_at = k;
    faults.seen = 0;
    faults.happened = false;
}

bool save_fault_happened() { return faults.happened; }

bool save_step_fails(SaveStep step) {
    if (!faults.read_environment) read_environment();
    if (faults.fail_at == 0 || step != faults.step) return false;
    if (++faults.seen != faults.fail_at) return false;
    faults.happened = true;
    return true;
}

}  // namespace platform
