// Names made to share one name hash, as a hostile pack would hold them: the hash of pack and rig
// names runs a 32-bit state over the bytes, so two 4-byte blocks that take one state to the same
// next state may stand for each other, and k such pairs in a row give 2^k names of one hash.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tarvox::titlegen {

// 2^blocks different names, each prefix + 4 x blocks letters or digits + suffix, all of one
// name hash; the same seed gives the same names.
std::vector<std::string> CollidingNames(const std::string& prefix, unsigned blocks, const std::string& suffix,
                                        std::uint32_t seed);

}  // namespace tarvox::titlegen
