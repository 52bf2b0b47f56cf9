/*
 * Carries a stream's bytes to the parsing lane through a ring of four slots. ProduceOne fills and
 * guards the next slot under produceLock_, on whichever lane calls it. Next hands out the oldest
 * filled slot and Done frees it, with two counters telling the lanes how many are full.
 */
#include "foundation/xml_chunk_reader.h"

namespace tarvox {

namespace {

// Reads up to a chunk; 0 at the end of the stream or on a failed read.
std::uint32_t ReadChunk(IStream* stream, unsigned char* buffer) {
    std::uint32_t got = 0;
    const HRESULT result = stream->Read(buffer, CXMLChunkReader::kChunkBytes, &got);
    if (!Succeeded(result)) return 0;
    return got > CXMLChunkReader::kChunkBytes ? CXMLChunkReader::kChunkBytes : got;
}

}  // namespace

CXMLChunkReader::CXMLChunkReader(IStream* stream) : stream_(stream) {
    ready_ = true;
    for (Slot& slot : slots_) ready_ = ready_ && slot.bytes.Reserve(kChunkBytes);
}

CXMLChunkReader::~CXMLChunkReader() {
    if (!ahead_) return;
    // The lane ahead works on this object's members, so it is told to stop, woken and waited for
    // before they go.
    stop_.store(true);
    { const std::lock_guard<std::mutex> lock(waitLock_); }
    slotFreed_.notify_one();
    ahead_->Wait();
}

bool CXMLChunkReader::ProduceOne() {
    if (ended_) return false;
    const unsigned produced = produced_.load(std::memory_order_relaxed);
    // With 5 produced and 2 consumed, 3 slots are in use and slot 5 % 4 = 1 is filled next; at 6
    // and 2 the ring is full.
    if (produced - consumed_.load(std::memory_order_acquire) >= kSlots) return false;
    Slot& slot = slots_[produced % kSlots];
    slot.count = ReadChunk(stream_, slot.bytes.Data());
    slot.refused = slot.count > 0 && !guard_.Feed(slot.bytes.Data(), slot.count);
    ended_ = slot.count == 0 || slot.refused;
    // Published only once the slot is complete, an empty last one included: Next's acquire load of
    // the counter then sees its contents.
    produced_.store(produced + 1, std::memory_order_release);
    return true;
}

CXMLChunkReader::Chunk CXMLChunkReader::Next() {
    const unsigned consumed = consumed_.load(std::memory_order_relaxed);
    while (produced_.load(std::memory_order_acquire) == consumed) {
        const std::lock_guard<std::mutex> lock(produceLock_);
        // Every slot is free while the parser waits, so this reads one unless the lane ahead
        // just did.
        if (produced_.load(std::memory_order_relaxed) == consumed) ProduceOne();
    }
    const Slot& slot = slots_[consumed % kSlots];
    return Chunk{reinterpret_cast<const char*>(slot.bytes.Data()), slot.count, slot.refused};
}

void CXMLChunkReader::Done() {
    // Counting before passing through waitLock_ means RunAhead either sees the new count or is
    // already asleep when notified, so no wake-up is lost.
    consumed_.fetch_add(1, std::memory_order_release);
    { const std::lock_guard<std::mutex> lock(waitLock_); }
    slotFreed_.notify_one();
}

void CXMLChunkReader::ReadAhead() {
    if (ahead_) return;
    ahead_ = ThreadPool::Shared().Start(1, 1, [this](unsigned, std::size_t) { RunAhead(); });
}

void CXMLChunkReader::RunAhead() {
    while (!stop_.load()) {
        {
            const std::lock_guard<std::mutex> lock(produceLock_);
            if (ended_) return;
            // Not ended and nothing produced means that the ring is full, so only then does the
            // lane sleep.
            if (ProduceOne()) continue;
        }
        std::unique_lock<std::mutex> lock(waitLock_);
        slotFreed_.wait(lock, [this] {
            return stop_.load() ||
                   produced_.load(std::memory_order_acquire) - consumed_.load(std::memory_order_acquire) < kSlots;
        });
    }
}

}  // namespace tarvox
