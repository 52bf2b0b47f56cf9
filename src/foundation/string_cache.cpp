/*
 * Hands out reference-counted text records and keeps returned ones for reuse. Each record hangs on
 * a cell that moves between two singly linked lists, in use and free, under one lock; Acquire
 * takes the oldest free cell or makes a new one, and Recycle moves it back. The cache keeps one
 * reference of its own to each listed record, so a record in the free list stays alive until Empty
 * drops it.
 */
#include "foundation/string_cache.h"

namespace tarvox {

std::int32_t TRefStr::AddRef() { return ++count_; }

std::int32_t TRefStr::Release() {
    // The count is kept in a local because the member is gone after the delete.
    const std::int32_t count = --count_;
    if (count == 0) delete this;
    return count;
}

TStringCache& TStringCache::Instance() {
    static TStringCache cache;
    return cache;
}

namespace {
// Builds the cache and its lock before the entry point runs.
[[maybe_unused]] const bool gCacheReady = (TStringCache::Instance(), true);
}  // namespace

TStringCache::TStringCache() {
    // The pools must outlive the cache: their teardown is set up before the cache is complete,
    // so it runs after the cache's own at exit.
    pool_detail::EnsureTeardown();
}

TStringCache::~TStringCache() { Empty(); }

void TStringCache::Append(List& list, Cell* cell) {
    cell->next = nullptr;
    if (list.last == nullptr) {
        list.first = cell;
    } else {
        list.last->next = cell;
    }
    list.last = cell;
}

TStringCache::Cell* TStringCache::TakeFirst(List& list) {
    Cell* cell = list.first;
    if (cell == nullptr) return nullptr;
    list.first = cell->next;
    if (list.first == nullptr) list.last = nullptr;
    cell->next = nullptr;
    return cell;
}

void TStringCache::ReleaseAll(List& list) {
    while (Cell* cell = TakeFirst(list)) {
        cell->record->Release();
        delete cell;
    }
}

std::uint32_t TStringCache::CountOf(const List& list) {
    std::uint32_t n = 0;
    for (const Cell* cell = list.first; cell != nullptr; cell = cell->next) ++n;
    return n;
}

TRefStr* TStringCache::Acquire() {
    std::lock_guard hold(lock_);
    Cell* cell = TakeFirst(free_);
    if (cell == nullptr) {
        auto* record = new TRefStr();
        if (record == nullptr) return nullptr;
        cell = new Cell{};
        if (cell == nullptr) {
            record->Release();
            return nullptr;
        }
        cell->record = record;
    }
    Append(inUse_, cell);
    // A new record starts at count 1, the cache's own reference; this adds the caller's, making 2,
    // and Recycle takes it back to 1.
    cell->record->AddRef();
    return cell->record;
}

void TStringCache::Recycle(TRefStr* record) {
    if (record == nullptr) return;
    std::lock_guard hold(lock_);
    Cell* previous = nullptr;
    Cell* cell = inUse_.first;
    while (cell != nullptr && cell->record != record) {
        previous = cell;
        cell = cell->next;
    }
    if (cell == nullptr) return;
    record->Release();
    if (previous == nullptr) {
        inUse_.first = cell->next;
    } else {
        previous->next = cell->next;
    }
    // Removing the tail makes the cell before it the last, or null when the list becomes empty.
    // Append overwrites cell->next, so unlinking has to come first.
    if (inUse_.last == cell) inUse_.last = previous;
    Append(free_, cell);
}

void TStringCache::Empty() {
    std::lock_guard hold(lock_);
    ReleaseAll(free_);
    ReleaseAll(inUse_);
}

std::uint32_t TStringCache::InUseCount() const {
    std::lock_guard hold(lock_);
    return CountOf(inUse_);
}

std::uint32_t TStringCache::FreeCount() const {
    std::lock_guard hold(lock_);
    return CountOf(free_);
}

}  // namespace tarvox
