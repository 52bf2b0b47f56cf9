#include "formats/bone_palette.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "foundation/debug_print.h"

namespace tarvox {

namespace {

// The palette's slots. Slots below 65536 are a plain table. A palette may claim up to 2^32
// slots, but only slots that some vertex names are ever read: slots at or above 65536 can only
// be named by the decoded vertex data itself (resolved bones are 16-bit), so those are kept
// just for the slot numbers the vertices hold, and writes to any other high slot are dropped.
class PaletteSlots {
 public:
    static constexpr std::uint32_t kDenseSlots = 65536;

    explicit PaletteSlots(std::uint32_t size) : size_(size), dense_(std::min(size, kDenseSlots), 0) {}

    void WatchSlot(std::int32_t slot) {
        if (slot >= static_cast<std::int64_t>(kDenseSlots) && static_cast<std::uint32_t>(slot) < size_)
            high_.emplace(static_cast<std::uint32_t>(slot), 0);
    }

    void Set(std::uint32_t slot, std::uint32_t bone) {
        if (slot < kDenseSlots) {
            dense_[slot] = bone;
            return;
        }
        if (auto it = high_.find(slot); it != high_.end()) it->second = bone;
    }

    // `slot` is below the palette size.
    std::uint32_t Get(std::uint32_t slot) const {
        if (slot < kDenseSlots) return dense_[slot];
        const auto it = high_.find(slot);
        return it == high_.end() ? 0 : it->second;
    }

    std::uint32_t Size() const { return size_; }
    bool NeedsHighSlots() const { return size_ > kDenseSlots; }

 private:
    std::uint32_t size_;
    std::vector<std::uint32_t> dense_;
    std::unordered_map<std::uint32_t, std::uint32_t> high_;
};

bool ResolveVertices(DecodedArray<ExportVertex>& vertices, const PaletteSlots& slots, std::uint32_t first,
                     std::uint32_t count, int influenceCount) {
    const std::uint32_t size = slots.Size();
    for (std::uint32_t v = first; v < first + count; ++v) {
        BoneInfluence* influences = vertices[v].influences;
        for (int j = 0; j < influenceCount; ++j) {
            const std::int32_t slot = influences[j].bone;
            if (slot < 0 || static_cast<std::uint32_t>(slot) >= size) return false;
            influences[j].bone = static_cast<std::int32_t>(slots.Get(static_cast<std::uint32_t>(slot)));
        }
    }
    return true;
}

}  // namespace

bool ResolveBonePalette(DecodedArray<ExportVertex>& vertices, const Model& model, const ModelMesh& mesh,
                        int influenceCount, bool writeDiagnostics) {
    PaletteSlots slots(mesh.BonePaletteSize());
    if (slots.NeedsHighSlots())
        for (const ExportVertex& vertex : vertices)
            for (int j = 0; j < influenceCount; ++j) slots.WatchSlot(vertex.influences[j].bone);

    const std::uint64_t drawCallTotal = model.drawCalls.size();
    for (std::uint64_t k = 0; k < mesh.drawCallCount; ++k) {
        const std::uint64_t d = static_cast<std::uint64_t>(mesh.firstDrawCall) + k;
        if (d >= drawCallTotal) break;  // every later draw call is missing as well
        const DrawCall& drawCall = model.drawCalls[d];

        const std::uint64_t entryEnd = static_cast<std::uint64_t>(drawCall.FirstBoneMapEntry()) + drawCall.BoneMapEntryCount();
        const std::uint64_t vertexEnd = static_cast<std::uint64_t>(drawCall.FirstVertex()) + drawCall.VertexCount();
        if (entryEnd > model.boneMap.size() || vertexEnd > mesh.vertexCount) return false;
        if (slots.Size() == 0 && (drawCall.BoneMapEntryCount() > 0 || drawCall.VertexCount() > 0)) return false;

        for (std::uint32_t e = drawCall.FirstBoneMapEntry(); e < entryEnd; ++e) {
            const BoneMapEntry entry = model.boneMap[e];
            if (writeDiagnostics) DebugPrintW(u"%u - %u\n", entry.Slot(), entry.Bone());
            // 32-bit sum, as the palette base and slot are stored.
            slots.Set((entry.Slot() + drawCall.PaletteBase()) % slots.Size(), entry.Bone());
        }
        if (!ResolveVertices(vertices, slots, drawCall.FirstVertex(), drawCall.VertexCount(), influenceCount))
            return false;
    }
    return true;
}

}  // namespace tarvox
