// A vertex's bone influences as glTF carries them: at most four joints with weights that sum
// to one.
#pragma once

#include <cstdint>

namespace tarvox::gltf {

struct Influence {
    std::uint32_t joint;
    float weight;
};

struct JointWeights {
    std::uint16_t joints[4];  // unused slots joint 0, weight 0
    float weights[4];
};

// The four strongest of `count` influences (influences of the same joint added together first;
// weights that are not above zero, or not finite, dropped), renormalised to sum to one, strongest
// first. `dropped` is set when an influence above zero had to go for want of a slot. Returns false,
// with every slot unused, when no influence is left.
bool StrongestFour(const Influence* influences, std::uint32_t count, JointWeights& out, bool& dropped);

}  // namespace tarvox::gltf
