#include "gamedata/hash_name.h"

#include <algorithm>

#include "foundation/foundation.h"

namespace tarvox {

namespace {

// Pack and rig names take each byte as a signed 8-bit value.
inline std::uint32_t Step(std::uint32_t h, char c) {
    return OneAtATimeStep(h, static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(c))));
}

inline std::uint32_t Finish(std::uint32_t h) { return OneAtATimeFinish(h); }

}  // namespace

namespace {

// Four names side by side over their common length, each in a register of its own, so that
// their dependency chains overlap; then what is left of each.
void HashFour(const char* const* names, const std::uint32_t* lengths, const std::uint16_t* order,
              std::uint32_t* hashes) {
    const char* n0 = names[order[0]];
    const char* n1 = names[order[1]];
    const char* n2 = names[order[2]];
    const char* n3 = names[order[3]];
    const std::uint32_t l0 = lengths[order[0]], l1 = lengths[order[1]], l2 = lengths[order[2]], l3 = lengths[order[3]];
    const std::uint32_t common = std::min(std::min(l0, l1), std::min(l2, l3));
    std::uint32_t h0 = 0, h1 = 0, h2 = 0, h3 = 0;
    for (std::uint32_t j = 0; j < common; ++j) {
        h0 = Step(h0, n0[j]);
        h1 = Step(h1, n1[j]);
        h2 = Step(h2, n2[j]);
        h3 = Step(h3, n3[j]);
    }
    for (std::uint32_t j = common; j < l0; ++j) h0 = Step(h0, n0[j]);
    for (std::uint32_t j = common; j < l1; ++j) h1 = Step(h1, n1[j]);
    for (std::uint32_t j = common; j < l2; ++j) h2 = Step(h2, n2[j]);
    for (std::uint32_t j = common; j < l3; ++j) h3 = Step(h3, n3[j]);
    hashes[order[0]] = Finish(h0);
    hashes[order[1]] = Finish(h1);
    hashes[order[2]] = Finish(h2);
    hashes[order[3]] = Finish(h3);
}

}  // namespace

void HashNameBatch(const char* const* names, const std::uint32_t* lengths, std::size_t count, std::uint32_t* hashes) {
    constexpr std::size_t kGroup = 256;
    constexpr std::uint32_t kLengthKeys = 128;
    while (count > 0) {
        const std::size_t n = std::min(count, kGroup);
        // Names of about the same length go side by side, so that little is left over per name:
        // a counting sort on the length.
        std::uint16_t starts[kLengthKeys + 1] = {};
        for (std::size_t i = 0; i < n; ++i) ++starts[std::min(lengths[i], kLengthKeys - 1) + 1];
        for (std::uint32_t k = 1; k <= kLengthKeys; ++k)
            starts[k] = static_cast<std::uint16_t>(starts[k] + starts[k - 1]);
        std::uint16_t order[kGroup];
        for (std::size_t i = 0; i < n; ++i)
            order[starts[std::min(lengths[i], kLengthKeys - 1)]++] = static_cast<std::uint16_t>(i);
        std::size_t i = 0;
        for (; i + 4 <= n; i += 4) HashFour(names, lengths, order + i, hashes);
        for (; i < n; ++i) hashes[order[i]] = HashNameBytes(names[order[i]], lengths[order[i]]);
        names += n;
        lengths += n;
        hashes += n;
        count -= n;
    }
}

}  // namespace tarvox
