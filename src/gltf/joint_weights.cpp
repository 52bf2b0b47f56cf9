#include "gltf/joint_weights.h"

#include <cmath>

namespace tarvox::gltf {

namespace {

constexpr std::uint32_t kSlots = 4;

// Inserts (joint, weight) into the slots kept in falling order of weight; what falls off the
// end is reported.
void Keep(Influence kept[kSlots], std::uint32_t& used, Influence next, bool& dropped) {
    std::uint32_t at = used;
    if (used == kSlots) {
        dropped = true;
        if (next.weight <= kept[kSlots - 1].weight) return;
        at = kSlots - 1;  // the weakest goes
    } else {
        ++used;
    }
    while (at > 0 && kept[at - 1].weight < next.weight) {
        kept[at] = kept[at - 1];
        --at;
    }
    kept[at] = next;
}

}  // namespace

bool StrongestFour(const Influence* influences, std::uint32_t count, JointWeights& out, bool& dropped) {
    dropped = false;
    for (std::uint32_t s = 0; s < kSlots; ++s) {
        out.joints[s] = 0;
        out.weights[s] = 0.0f;
    }
    // Sum the influences per joint first: a joint named twice is one influence.
    Influence kept[kSlots] = {};
    std::uint32_t used = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const Influence& in = influences[i];
        if (!(in.weight > 0.0f) || !std::isfinite(in.weight) || in.joint > UINT16_MAX) continue;
        bool seen = false;
        for (std::uint32_t j = 0; j < i; ++j) seen = seen || influences[j].joint == in.joint;
        if (seen) continue;
        Influence total = in;
        for (std::uint32_t j = i + 1; j < count; ++j)
            if (influences[j].joint == in.joint && influences[j].weight > 0.0f && std::isfinite(influences[j].weight))
                total.weight += influences[j].weight;
        Keep(kept, used, total, dropped);
    }
    if (used == 0) return false;
    double sum = 0;
    for (std::uint32_t s = 0; s < used; ++s) sum += kept[s].weight;
    for (std::uint32_t s = 0; s < used; ++s) {
        out.joints[s] = static_cast<std::uint16_t>(kept[s].joint);
        out.weights[s] = static_cast<float>(kept[s].weight / sum);
    }
    return true;
}

}  // namespace tarvox::gltf
