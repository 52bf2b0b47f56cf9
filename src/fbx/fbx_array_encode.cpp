#include <zlib.h>

#ifdef TARVOX_HAVE_LIBDEFLATE
#include <libdeflate.h>
#endif

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <memory>
#include <unordered_map>
#include <vector>

#include "fbx/fbx_array_encoding.h"
#include "fbx/fbx_record.h"
#include "foundation/deflate_encoder.h"
#include "foundation/thread_pool.h"

namespace tarvox::fbx {
namespace {

// Arrays this small are stored raw: compression would not pay for its header.
constexpr std::size_t kCompressFrom = 128;
// The largest arrays would each keep one thread busy long after the others are done, so
// from this size on an array is cut into pieces that deflate side by side and follow each
// other as one zlib stream (every piece but the last ends on a sync flush).
constexpr std::size_t kSplitFrom = std::size_t{1} << 20;
constexpr std::size_t kPieceSize = std::size_t{1} << 18;
// Our piece encoder takes about what libdeflate takes for the same bytes of a whole array
// (measured on mesh arrays at level 1), so a piece costs no more than its share of a whole.
constexpr double kPieceCost = 1.0;
constexpr std::size_t kZlibHeader = 2;
constexpr std::size_t kZlibTrailer = 4;

void Collect(std::vector<std::unique_ptr<FbxRecord>>& records, std::vector<FbxArrayPayload*>& arrays) {
    for (auto& r : records) {
        for (auto& p : r->MutableProperties())
            if (p.array) arrays.push_back(p.array.get());
        Collect(r->MutableChildren(), arrays);
    }
}

std::size_t RawSize(const FbxArrayPayload& a) { return static_cast<std::size_t>(a.count) * ArrayElementSize(a.type); }

// Arrays that do not shrink to three quarters are stored raw: what little they would save
// does not pay for the time, and the output buffers stay small.
std::size_t PackedLimit(std::size_t size) { return size / 4 * 3; }

// The two bytes zlib itself writes before a stream deflated at this level.
void WriteZlibHeader(unsigned char* out, int level) {
    const unsigned levelFlags = level < 2 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
    unsigned header = (0x78u << 8) | (levelFlags << 6);
    header += 31 - header % 31;
    out[0] = static_cast<unsigned char>(header >> 8);
    out[1] = static_cast<unsigned char>(header & 0xFF);
}

// One compressor per worker thread. libdeflate compresses whole buffers about three times
// faster than zlib at level 1 and a little smaller; both write the zlib format every reader
// inflates. Pieces of a split array need blocks that can end without ending the stream, which
// libdeflate cannot write: our own encoder writes those.
class Compressor {
  public:
    explicit Compressor(int level) : level_(level) {}
    ~Compressor() {
        DropWholeCompressor();
        pieceEncoder_.reset();
    }
    Compressor(const Compressor&) = delete;
    Compressor& operator=(const Compressor&) = delete;

    // A whole zlib stream of at most `capacity` bytes; false when the data does not fit that
    // (or compression fails), out is then unspecified.
    bool Compress(const unsigned char* raw, std::size_t size, std::size_t capacity, FbxByteBlock& out) {
        pieceEncoder_.reset();
        if (!out.Allocate(capacity)) return false;
#ifdef TARVOX_HAVE_LIBDEFLATE
        // Made on first use: a worker that only deflates pieces never needs one.
        if (!compressor_ && level_ > 0) compressor_ = libdeflate_alloc_compressor(level_);
        if (compressor_) {
            const std::size_t n = libdeflate_zlib_compress(compressor_, raw, size, out.data(), capacity);
            if (n == 0) return false;
            out.ShrinkTo(n);
            return true;
        }
#endif
        if (size > std::numeric_limits<uLong>::max() || capacity > std::numeric_limits<uLongf>::max()) return false;
        uLongf n = static_cast<uLongf>(capacity);
        if (compress2(out.data(), &n, raw, static_cast<uLong>(size), level_) != Z_OK) return false;
        out.ShrinkTo(n);
        return true;
    }

    // Raw deflate data of one piece, after `front` and before `back` bytes left free for the
    // stream's header and trailer. A piece that is not the last ends byte-aligned on a sync
    // flush, so the next piece's blocks can follow it directly.
    bool CompressPiece(const unsigned char* raw, std::size_t size, bool last, std::size_t front, std::size_t back,
                       DeflateMatch match, FbxByteBlock& out) {
        DropWholeCompressor();
        if (!pieceEncoder_) pieceEncoder_ = std::make_unique<DeflateEncoder>();
        if (!out.Allocate(front + DeflateEncoder::Bound(size) + back)) return false;
        const std::size_t written = pieceEncoder_->Encode(raw, size, last, out.data() + front, match);
        out.ShrinkTo(front + written + back);
        return true;
    }

  private:
    // A worker holds one kind of state at a time: every worker's state is alive at the end of
    // the encoding, when the compressed arrays are too.
    void DropWholeCompressor() {
#ifdef TARVOX_HAVE_LIBDEFLATE
        if (compressor_) libdeflate_free_compressor(compressor_);
        compressor_ = nullptr;
#endif
    }

    int level_;
    std::unique_ptr<DeflateEncoder> pieceEncoder_;
#ifdef TARVOX_HAVE_LIBDEFLATE
    libdeflate_compressor* compressor_ = nullptr;
#endif
};

bool EncodeWhole(FbxArrayPayload& a, int level, Compressor& compressor) {
    try {
        const std::size_t size = RawSize(a);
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
            if (compressor.Compress(raw, size, PackedLimit(size), packed)) {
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

// A large array on its way through the pieces: its bytes (in place or filled), and where
// its pieces sit in the list of piece jobs.
struct SplitArray {
    FbxArrayPayload* array = nullptr;
    FbxByteBlock filled;
    const unsigned char* raw = nullptr;
    std::size_t size = 0;
    std::size_t firstPiece = 0;
    std::size_t pieceCount = 0;
    bool ok = true;
};

struct PieceJob {
    SplitArray* owner = nullptr;
    std::size_t offset = 0;
    std::size_t length = 0;
    FbxByteBlock out;
    uLong adler = 1;
    bool ok = false;
};

// The bytes of a split array that is not read in place.
bool FillSplit(SplitArray& s) {
    FbxArrayPayload& a = *s.array;
    if (!s.filled.Allocate(s.size)) return false;
    if (a.fill)
        a.fill(s.filled.data());
    else
        std::memset(s.filled.data(), 0, s.size);
    a.fill = nullptr;
    s.raw = s.filled.data();
    return true;
}

uLong PieceAdler(const unsigned char* raw, std::size_t size) {
#ifdef TARVOX_HAVE_LIBDEFLATE
    // libdeflate's checksum is vectorised; zlib's is not.
    return libdeflate_adler32(1, raw, size);
#else
    return adler32(1L, raw, static_cast<uInt>(size));
#endif
}

void CompressPieceJob(PieceJob& job, const std::vector<PieceJob>& jobs, Compressor& compressor) {
    const SplitArray& s = *job.owner;
    if (!s.ok) return;
    const bool first = &job == &jobs[s.firstPiece];
    const bool last = &job == &jobs[s.firstPiece + s.pieceCount - 1];
    const unsigned char* raw = s.raw + job.offset;
    // Neighbouring 32-bit integers mostly share their upper bytes, so shorter matches pay there.
    const DeflateMatch match = s.array->type == 'i' ? DeflateMatch::kThreeBytes : DeflateMatch::kFourBytes;
    job.ok = compressor.CompressPiece(raw, job.length, last, first ? kZlibHeader : 0, last ? kZlibTrailer : 0, match,
                                      job.out);
    if (job.ok) job.adler = PieceAdler(raw, job.length);
}

// Joins the pieces into one zlib stream, or stores the array raw when a piece failed or the
// whole did not shrink enough.
void FinishSplit(SplitArray& s, std::vector<PieceJob>& jobs, int level) {
    FbxArrayPayload& a = *s.array;
    PieceJob* pieces = jobs.data() + s.firstPiece;
    bool ok = s.ok;
    std::size_t packed = 0;
    for (std::size_t i = 0; i < s.pieceCount; ++i) {
        ok = ok && pieces[i].ok;
        packed += pieces[i].out.size();
    }
    a.encoding = 0;
    if (ok && packed <= PackedLimit(s.size)) {
        WriteZlibHeader(pieces[0].out.data(), level);
        uLong adler = pieces[0].adler;
        for (std::size_t i = 1; i < s.pieceCount; ++i)
            adler = adler32_combine(adler, pieces[i].adler, static_cast<z_off_t>(pieces[i].length));
        FbxByteBlock& tail = pieces[s.pieceCount - 1].out;
        unsigned char* end = tail.data() + tail.size() - kZlibTrailer;
        for (int k = 0; k < 4; ++k) end[k] = static_cast<unsigned char>(adler >> (24 - 8 * k));
        a.pieces.clear();
        a.pieces.reserve(s.pieceCount);
        for (std::size_t i = 0; i < s.pieceCount; ++i) a.pieces.push_back(std::move(pieces[i].out));
        a.encoding = 1;
        a.direct = nullptr;
        s.filled = FbxByteBlock();
        return;
    }
    for (std::size_t i = 0; i < s.pieceCount; ++i) pieces[i].out = FbxByteBlock();
    if (!a.direct) a.bytes = std::move(s.filled);
}

// Runs work(compressor, i) for every i below n on up to `threads` lanes of the shared pool (0:
// all of them), each lane with a compressor of its own, made when the lane first has work.
template <class Work>
void ParallelFor(std::size_t n, int threads, int level, Work work) {
    ThreadPool& pool = ThreadPool::Shared();
    const std::size_t wanted = threads == 0 ? pool.Lanes() : static_cast<std::size_t>(std::max(threads, 1));
    const auto lanes = static_cast<unsigned>(std::min<std::size_t>(wanted, n));
    std::vector<std::unique_ptr<Compressor>> compressors(lanes);
    pool.ParallelFor(n, lanes, [&](unsigned lane, std::size_t i) {
        if (!compressors[lane]) compressors[lane] = std::make_unique<Compressor>(level);
        work(*compressors[lane], i);
    });
}

// Which arrays go in pieces. Pieces cost more work than whole arrays, so an array is cut only
// while it alone would take longer than an even share of all the work on the threads there
// are: on few threads nothing is cut, on many the largest arrays are.
std::size_t CountSplitArrays(const std::vector<FbxArrayPayload*>& bySize, int level, int threads) {
    // The piece encoder is a level-1 encoder: the slower levels compress whole arrays.
    if (level != 1) return 0;
    double work = 0;
    for (const FbxArrayPayload* a : bySize) work += static_cast<double>(RawSize(*a));
    std::size_t split = 0;
    while (split < bySize.size()) {
        const double size = static_cast<double>(RawSize(*bySize[split]));
        if (size < static_cast<double>(kSplitFrom) || size <= work / threads) break;
        work += size * (kPieceCost - 1.0);
        ++split;
    }
    return split;
}

// One unit of work: a whole array, or one piece of a split array.
struct EncodeJob {
    FbxArrayPayload* whole = nullptr;
    PieceJob* piece = nullptr;
    double cost = 0;
};

}  // namespace

namespace {

// The work of one encoding: the arrays, the cut, and the jobs in the order they are taken.
struct EncodePlan {
    int level = 0;
    int lanes = 0;                         // for ParallelFor: 0 = every lane of the shared pool
    std::vector<FbxArrayPayload*> arrays;  // largest first
    std::vector<FbxArrayPayload*> inFileOrder;
    std::vector<SplitArray> splits;
    std::vector<PieceJob> pieces;
    std::vector<EncodeJob> jobs;
    std::atomic<bool> ok{true};
};

// The split array of `a`, or null when it is compressed whole.
SplitArray* SplitOf(EncodePlan& plan, const FbxArrayPayload* a) {
    for (SplitArray& s : plan.splits)
        if (s.array == a) return &s;
    return nullptr;
}

// Collects and cuts the arrays, fills those that go in pieces and orders the jobs. False when
// memory runs out.
bool PlanEncoding(std::vector<std::unique_ptr<FbxRecord>>& top, int level, int threads, bool idleLanesHelp,
                  bool fileOrder, EncodePlan& plan) {
    plan.level = std::clamp(level, 0, 9);
    if (threads <= 0) threads = static_cast<int>(ThreadPool::Shared().Lanes());
    // The cut depends on `threads` alone; which lane compresses an array does not change its bytes.
    plan.lanes = idleLanesHelp ? 0 : threads;
    Collect(top, plan.arrays);
    plan.inFileOrder = plan.arrays;
    std::vector<FbxArrayPayload*>& arrays = plan.arrays;
    std::stable_sort(arrays.begin(), arrays.end(),
                     [](const FbxArrayPayload* a, const FbxArrayPayload* b) { return RawSize(*a) > RawSize(*b); });

    const std::size_t splitCount = CountSplitArrays(arrays, plan.level, threads);
    plan.splits = std::vector<SplitArray>(splitCount);
    std::vector<PieceJob>& pieces = plan.pieces;
    for (std::size_t i = 0; i < splitCount; ++i) {
        SplitArray& s = plan.splits[i];
        s.array = arrays[i];
        s.size = RawSize(*arrays[i]);
        s.firstPiece = pieces.size();
        for (std::size_t at = 0; at < s.size; at += kPieceSize) {
            PieceJob job;
            job.owner = &s;
            job.offset = at;
            job.length = std::min(kPieceSize, s.size - at);
            pieces.push_back(std::move(job));
        }
        s.pieceCount = pieces.size() - s.firstPiece;
    }

    // Split arrays that are not read in place are filled first; their pieces wait for it.
    std::vector<SplitArray*> toFill;
    for (SplitArray& s : plan.splits)
        if (!s.array->direct)
            toFill.push_back(&s);
        else
            s.raw = s.array->direct;
    ParallelFor(toFill.size(), plan.lanes, 0, [&](Compressor&, std::size_t i) {
        try {
            if (!FillSplit(*toFill[i])) toFill[i]->ok = plan.ok = false;
        } catch (const std::bad_alloc&) {
            plan.ok = false;
        }
    });
    if (!plan.ok) return false;
    plan.jobs.reserve(pieces.size() + arrays.size() - splitCount);
    if (fileOrder) {
        // For a file written while its arrays are encoded: the arrays it reaches first come first.
        for (FbxArrayPayload* a : plan.inFileOrder) {
            SplitArray* s = SplitOf(plan, a);
            if (!s) {
                plan.jobs.push_back({a, nullptr, static_cast<double>(RawSize(*a))});
                continue;
            }
            for (std::size_t i = s->firstPiece; i < s->firstPiece + s->pieceCount; ++i)
                plan.jobs.push_back({nullptr, &pieces[i], static_cast<double>(pieces[i].length)});
        }
        return true;
    }
    // Otherwise everything in one go, the costliest work first so that it spreads.
    for (PieceJob& p : pieces) plan.jobs.push_back({nullptr, &p, static_cast<double>(p.length) * kPieceCost});
    for (std::size_t i = splitCount; i < arrays.size(); ++i)
        plan.jobs.push_back({arrays[i], nullptr, static_cast<double>(RawSize(*arrays[i]))});
    std::stable_sort(plan.jobs.begin(), plan.jobs.end(),
                     [](const EncodeJob& a, const EncodeJob& b) { return a.cost > b.cost; });
    return true;
}

// Runs job i of the plan on a compressor.
void RunJob(EncodePlan& plan, std::size_t i, Compressor& compressor) {
    try {
        if (plan.jobs[i].piece) {
            CompressPieceJob(*plan.jobs[i].piece, plan.pieces, compressor);
        } else if (!EncodeWhole(*plan.jobs[i].whole, plan.level, compressor)) {
            plan.ok = false;
        }
    } catch (const std::bad_alloc&) {
        plan.ok = false;
    }
}

}  // namespace

bool EncodeArrays(std::vector<std::unique_ptr<FbxRecord>>& top, int level, int threads, bool idleLanesHelp) {
    try {
        EncodePlan plan;
        if (!PlanEncoding(top, level, threads, idleLanesHelp, false, plan)) return false;
        ParallelFor(plan.jobs.size(), plan.lanes, plan.level,
                    [&](Compressor& compressor, std::size_t i) { RunJob(plan, i, compressor); });
        if (!plan.ok) return false;
        for (SplitArray& s : plan.splits) FinishSplit(s, plan.pieces, plan.level);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// Where one array stands in an encoding under way.
struct ArrayTrack {
    SplitArray* split = nullptr;
    std::atomic<std::size_t> remaining{0};  // jobs still to finish
    std::atomic<bool> done{false};
};

struct FbxArrayEncoding::State {
    EncodePlan plan;
    std::vector<std::unique_ptr<ArrayTrack>> tracks;  // by the arrays' file order
    std::vector<ArrayTrack*> trackOfJob;
    std::unordered_map<const FbxArrayPayload*, ArrayTrack*> trackOf;
    std::atomic<std::size_t> next{0};
    std::vector<std::unique_ptr<Compressor>> compressors;  // one per worker task, then the writer's
    std::unique_ptr<ThreadPool::BackgroundLoop> workers;

    // The last of an array's jobs joins its pieces and lets the writer on.
    void Complete(ArrayTrack& t) {
        if (t.remaining.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
        if (t.split) FinishSplit(*t.split, plan.pieces, plan.level);
        t.done.store(true, std::memory_order_release);
        t.done.notify_all();
    }
    // Takes the next job nobody has; false when none is left.
    bool RunNext(Compressor& compressor) {
        const std::size_t i = next.fetch_add(1, std::memory_order_relaxed);
        if (i >= plan.jobs.size()) return false;
        RunJob(plan, i, compressor);
        Complete(*trackOfJob[i]);
        return true;
    }
    Compressor& Own(std::size_t slot) {
        if (!compressors[slot]) compressors[slot] = std::make_unique<Compressor>(plan.level);
        return *compressors[slot];
    }
};

std::unique_ptr<FbxArrayEncoding> FbxArrayEncoding::Start(std::vector<std::unique_ptr<FbxRecord>>& top, int level) {
    try {
        auto state = std::make_unique<State>();
        EncodePlan& plan = state->plan;
        if (!PlanEncoding(top, level, 0, false, true, plan)) return nullptr;
        for (FbxArrayPayload* a : plan.inFileOrder) {
            auto t = std::make_unique<ArrayTrack>();
            t->split = SplitOf(plan, a);
            state->trackOf.emplace(a, t.get());
            state->tracks.push_back(std::move(t));
        }
        state->trackOfJob.reserve(plan.jobs.size());
        for (const EncodeJob& job : plan.jobs) {
            ArrayTrack* t = state->trackOf.at(job.piece ? job.piece->owner->array : job.whole);
            t->remaining.fetch_add(1, std::memory_order_relaxed);
            state->trackOfJob.push_back(t);
        }
        ThreadPool& pool = ThreadPool::Shared();
        const std::size_t tasks = pool.Lanes() - 1;
        state->compressors.resize(tasks + 1);
        State* s = state.get();
        if (tasks > 0 && !plan.jobs.empty()) {
            state->workers = pool.Start(tasks, static_cast<unsigned>(tasks), [s](unsigned, std::size_t task) {
                try {
                    Compressor& compressor = s->Own(task);
                    while (s->RunNext(compressor)) {
                    }
                } catch (const std::bad_alloc&) {
                    s->plan.ok = false;
                }
            });
        }
        return std::unique_ptr<FbxArrayEncoding>(new FbxArrayEncoding(std::move(state)));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

FbxArrayEncoding::FbxArrayEncoding(std::unique_ptr<State> state) : state_(std::move(state)) {}

FbxArrayEncoding::~FbxArrayEncoding() {
    // Work not begun is not begun any more; what runs finishes before the plan goes.
    state_->next.store(state_->plan.jobs.size(), std::memory_order_relaxed);
    state_->workers.reset();
}

bool FbxArrayEncoding::Failed() const { return !state_->plan.ok; }

bool FbxArrayEncoding::Ready(const FbxArrayPayload& array) {
    State& s = *state_;
    const auto found = s.trackOf.find(&array);
    if (found == s.trackOf.end()) return false;
    ArrayTrack& t = *found->second;
    try {
        Compressor& own = s.Own(s.compressors.size() - 1);
        while (!t.done.load(std::memory_order_acquire)) {
            if (s.RunNext(own)) continue;
            // The array's last job runs on another lane.
            t.done.wait(false, std::memory_order_acquire);
        }
    } catch (const std::bad_alloc&) {
        s.plan.ok = false;
    }
    return s.plan.ok;
}

}  // namespace tarvox::fbx
