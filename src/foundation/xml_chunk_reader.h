// The chunks an XML parse takes from its stream, each passed by the start-tag guard before the
// parser may see it. A long document's chunks are read and guarded a few ahead of the parser by
// another lane of the shared pool, so that the parser's lane only parses; whenever that lane has
// not got as far as the parser, the parser's lane reads and guards the next chunk itself. Either
// way the chunks, their order and the guard's verdict are those of reading one chunk after
// another.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#include "foundation/byte_buffer.h"
#include "foundation/stream.h"
#include "foundation/thread_pool.h"
#include "foundation/xml_start_tag_guard.h"

namespace tarvox {

class CXMLChunkReader {
  public:
    static constexpr std::uint32_t kChunkBytes = 64 * 1024;

    struct Chunk {
        const char* bytes = nullptr;
        std::uint32_t count = 0;  // 0: the stream has ended (or a read failed)
        bool refused = false;     // the guard refused a start tag among these bytes
    };

    explicit CXMLChunkReader(IStream* stream);
    ~CXMLChunkReader();  // stops the lane ahead and waits for it
    CXMLChunkReader(const CXMLChunkReader&) = delete;
    CXMLChunkReader& operator=(const CXMLChunkReader&) = delete;

    // False when no memory could be had for the chunks.
    bool Ready() const { return ready_; }

    // The next chunk in the stream's order. After a chunk that ended the stream or was refused
    // there is none: the caller stops there. The bytes stay valid until Done.
    Chunk Next();
    // The caller is through with the chunk Next gave.
    void Done();
    // From here on, chunks are read ahead on the pool (once a worker is free to).
    void ReadAhead();

    // The guard, to say why it refused; only to be looked at once a refused chunk came.
    const CXMLStartTagGuard& Guard() const { return guard_; }

  private:
    static constexpr unsigned kSlots = 4;

    struct Slot {
        ByteBuffer bytes{kChunkBytes};
        std::uint32_t count = 0;
        bool refused = false;
    };

    // Reads and guards one chunk into the next free slot; false when none is free or the stream
    // has ended. Under produceLock_.
    bool ProduceOne();
    void RunAhead();

    IStream* stream_;
    CXMLStartTagGuard guard_;
    Slot slots_[kSlots];
    bool ready_ = false;
    bool ended_ = false;                 // under produceLock_
    std::atomic<unsigned> produced_{0};  // chunks read; written under produceLock_
    std::atomic<unsigned> consumed_{0};  // chunks done; written by the parser's lane
    std::atomic<bool> stop_{false};
    std::mutex produceLock_;
    std::mutex waitLock_;  // only for the lane ahead's sleep
    std::condition_variable slotFreed_;
    std::unique_ptr<ThreadPool::BackgroundLoop> ahead_;
};

}  // namespace tarvox
