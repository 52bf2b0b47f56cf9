#include <zlib.h>

#ifdef TARVOX_HAVE_LIBDEFLATE
#include <libdeflate.h>
#endif

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

#include "fbx/fbx_record.h"

namespace tarvox::fbx {
namespace {

// Arrays this small are stored raw: compression would not pay for its header.
constexpr std::size_t kCompressFrom = 128;

void Collect(std::vector<std::unique_ptr<FbxRecord>>& records, std::vector<FbxArrayPayload*>& arrays) {
    for (auto& r : records) {
        for (auto& p : r->MutableProperties())
            if (p.array) arrays.push_back(p.array.get());
        Collect(r->MutableChildren(), arrays);
    }
}

// One compressor per worker thread. libdeflate compresses whole buffers about
// three times faster than zlib at level 1 and a little smaller; both write
// the zlib format every reader inflates.
class Compressor {
public:
    explicit Compressor(int level) : level_(level) {
#ifdef TARVOX_HAVE_LIBDEFLATE
        if (level > 0) compressor_ = libdeflate_alloc_compressor(level);
#endif
    }
    ~Compressor() {
#ifdef TARVOX_HAVE_LIBDEFLATE
        if (compressor_) libdeflate_free_compressor(compressor_);
#endif
    }
    Compressor(const Compressor&) = delete;
    Compressor& operator=(const Compressor&) = delete;

    // Arrays that do not shrink to three quarters are stored raw: what little
    // they would save does not pay for the time, and the output buffer stays small.
    // False when the data does not fit that (or compression fails); out is then unspecified.
    bool Compress(const unsigned char* raw, std::size_t size, FbxByteBlock& out) {
        const std::size_t capacity = size / 4 * 3;
        if (!out.Allocate(capacity)) return false;
#ifdef TARVOX_HAVE_LIBDEFLATE
        if (compressor_) {
            const std::size_t n = libdeflate_zlib_compress(compressor_, raw, size, out.data(), capacity);
            if (n == 0) return false;
            out.ShrinkTo(n);
            return true;
        }
#endif
        uLongf n = static_cast<uLongf>(capacity);
        if (compress2(out.data(), &n, raw, static_cast<uLong>(size), level_) != Z_OK) return false;
        out.ShrinkTo(n);
        return true;
    }

private:
    int level_;
#ifdef TARVOX_HAVE_LIBDEFLATE
    libdeflate_compressor* compressor_ = nullptr;
#endif
};

bool EncodeOne(FbxArrayPayload& a, int level, Compressor& compressor) {
    try {
        const std::size_t size = static_cast<std::size_t>(a.count) * ArrayElementSize(a.type);
        FbxByteBlock filled;
        const unsigned char* raw = a.direct;
        if (!raw) {
            if (!filled.Allocate(size)) return false;
            if (size > 0) {
                if (a.fill)
                    a.fill(filled.data());
                else
                    std::memset(filled.data(), 0, size);
            }
            raw = filled.data();
        }
        a.fill = nullptr;
        a.encoding = 0;
        if (level > 0 && size >= kCompressFrom) {
            FbxByteBlock packed;
            if (compressor.Compress(raw, size, packed)) {
                a.encoding = 1;
                a.direct = nullptr;
                a.bytes = std::move(packed);
                return true;
            }
        }
        // Stored raw: an array read in place is also written from its place.
        if (!a.direct) a.bytes = std::move(filled);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace

bool EncodeArrays(std::vector<std::unique_ptr<FbxRecord>>& top, int level, int threads) {
    std::vector<FbxArrayPayload*> arrays;
    try {
        Collect(top, arrays);
    } catch (const std::bad_alloc&) {
        return false;
    }
    level = std::clamp(level, 0, 9);
    // Largest first, so that the big arrays spread over the threads.
    std::stable_sort(arrays.begin(), arrays.end(), [](const FbxArrayPayload* a, const FbxArrayPayload* b) {
        return static_cast<std::size_t>(a->count) * ArrayElementSize(a->type) >
               static_cast<std::size_t>(b->count) * ArrayElementSize(b->type);
    });
    std::atomic<std::size_t> next{0};
    std::atomic<bool> ok{true};
    auto work = [&] {
        Compressor compressor(level);
        for (std::size_t i = next++; i < arrays.size(); i = next++)
            if (!EncodeOne(*arrays[i], level, compressor)) ok = false;
    };
    if (threads <= 0) threads = static_cast<int>(std::min(8u, std::max(1u, std::thread::hardware_concurrency())));
    threads = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(threads), arrays.size()));
    std::vector<std::thread> pool;
    try {
        for (int t = 1; t < threads; ++t) pool.emplace_back(work);
    } catch (const std::exception&) {
        // Fewer threads than asked for: the calling thread does the rest.
    }
    work();
    for (auto& t : pool) t.join();
    return ok;
}

}  // namespace tarvox::fbx
