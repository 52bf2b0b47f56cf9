// Reference-counted text records and the process-wide cache that hands them out and takes
// them back for reuse. Records and the cache's list cells come from pools.
#pragma once

#include <cstdint>
#include <mutex>

#include "foundation/object_pool.h"
#include "foundation/small_string.h"

namespace tarvox {

// A CStringA with a reference count; created only by TStringCache::Acquire.
class TRefStr : public CStringA, public TAutoPoolClass<TRefStr, 64> {
  public:
    TRefStr() = default;
    virtual ~TRefStr() = default;
    TRefStr(const TRefStr&) = delete;
    TRefStr& operator=(const TRefStr&) = delete;

    // Returns the new count.
    virtual std::int32_t AddRef();
    // Returns the new count; at 0 the record frees its text and goes back to its pool.
    virtual std::int32_t Release();

    std::int32_t RefCount() const { return count_; }

  private:
    std::int32_t count_ = 1;
};

class TStringCache {
  public:
    // The one cache of the process; it exists before the program's entry point runs.
    static TStringCache& Instance();

    // A record with a reference for the caller (the cache holds one too); a reused record may
    // still hold the text it last had. Null when no record can be had.
    TRefStr* Acquire();
    // Gives the caller's reference back and keeps the record for reuse. A record the cache has
    // not handed out (or has already taken back) is left alone.
    void Recycle(TRefStr* record);
    // Drops the cache's reference to every record it holds; records still held elsewhere
    // survive with one reference less. Both lists are empty afterwards.
    void Empty();

    std::uint32_t InUseCount() const;
    std::uint32_t FreeCount() const;

    TStringCache(const TStringCache&) = delete;
    TStringCache& operator=(const TStringCache&) = delete;

  private:
    TStringCache();
    ~TStringCache();

    struct Cell : TAutoPoolClass<Cell, 256> {
        Cell* next;
        TRefStr* record;
    };
    struct List {
        Cell* first = nullptr;
        Cell* last = nullptr;
    };
    static void Append(List& list, Cell* cell);
    static Cell* TakeFirst(List& list);
    static void ReleaseAll(List& list);
    static std::uint32_t CountOf(const List& list);

    mutable std::recursive_mutex lock_;
    List inUse_;
    List free_;
};

inline TStringCache& StringCache() { return TStringCache::Instance(); }

}  // namespace tarvox
