/*
 * Keeps the paths of temporary files under way in a fixed table of lock-free atomic slots, so
 * conversions can register and drop them, and an interrupt handler can delete them, without taking
 * a lock.
 */
#include "PendingTemporaries.h"

#include <atomic>

#include "FileIo.h"

namespace {
// The registered temporary files, one slot for each conversion under way.
std::atomic<const char*> g_pendingTemporaries[kMaxPendingTemporaries];
static_assert(std::atomic<const char*>::is_always_lock_free, "read in interrupt handlers");
} // namespace

bool AddPendingTemporary(const char* path) {
    for (std::atomic<const char*>& slot : g_pendingTemporaries) {
        const char* expected = nullptr;
        if (slot.compare_exchange_strong(expected, path))
            return true;
    }
    SetPendingTableFullError();
    return false;
}

void DropPendingTemporary(const char* path) {
    for (std::atomic<const char*>& slot : g_pendingTemporaries) {
        const char* expected = path;
        // Slots are matched by pointer, not by text, so only the pointer given to
        // AddPendingTemporary frees its slot.
        if (slot.compare_exchange_strong(expected, nullptr))
            return;
    }
}

void TakeEachPendingTemporary(void (*remove)(const char* path)) {
    for (std::atomic<const char*>& slot : g_pendingTemporaries) {
        // Swapping in null before deleting lets a later DropPendingTemporary find nothing, so each
        // path is deleted at most once.
        if (const char* path = slot.exchange(nullptr))
            remove(path);
    }
}
