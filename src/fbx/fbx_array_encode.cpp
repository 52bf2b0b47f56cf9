#include <zlib.h>

#include <algorithm>
#include <atomic>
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

bool Deflate(const std::vector<unsigned char>& raw, int level, std::vector<unsigned char>& out) {
    uLongf bound = compressBound(static_cast<uLong>(raw.size()));
    out.resize(bound);
    if (compress2(out.data(), &bound, raw.data(), static_cast<uLong>(raw.size()), level) != Z_OK) return false;
    out.resize(bound);
    out.shrink_to_fit();
    return true;
}

bool EncodeOne(FbxArrayPayload& a, int level) {
    try {
        std::vector<unsigned char> raw(static_cast<std::size_t>(a.count) * ArrayElementSize(a.type));
        if (!raw.empty() && a.fill) a.fill(raw.data());
        a.fill = nullptr;
        a.encoding = 0;
        if (level > 0 && raw.size() >= kCompressFrom) {
            std::vector<unsigned char> packed;
            if (Deflate(raw, level, packed) && packed.size() < raw.size()) {
                a.encoding = 1;
                a.bytes = std::move(packed);
                return true;
            }
        }
        a.bytes = std::move(raw);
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
        for (std::size_t i = next++; i < arrays.size(); i = next++)
            if (!EncodeOne(*arrays[i], level)) ok = false;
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
