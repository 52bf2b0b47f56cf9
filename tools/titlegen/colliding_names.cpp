#include "titlegen/colliding_names.h"

#include <random>
#include <unordered_map>
#include <utility>

namespace tarvox::titlegen {

namespace {

// The name hash's state after one more byte (taken as a signed value); the final mixing is the
// same for every name and needs no part here.
std::uint32_t Step(std::uint32_t h, char c) {
    h += static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(c)));
    h *= 1025u;
    return h ^ static_cast<std::uint32_t>(static_cast<std::int32_t>(h) >> 6);
}

std::uint32_t Run(std::uint32_t h, const std::string& bytes) {
    for (char c : bytes) h = Step(h, c);
    return h;
}

// Two different blocks that take state `h` to one state (a birthday search: about 2^16 tries).
std::pair<std::string, std::string> CollidingPair(std::uint32_t h, std::mt19937& random) {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_-";
    std::unordered_map<std::uint32_t, std::string> seen;
    for (;;) {
        std::string block(4, ' ');
        for (char& c : block) c = kLetters[random() % 64];
        auto [it, added] = seen.emplace(Run(h, block), block);
        if (!added && it->second != block) return {it->second, block};
    }
}

}  // namespace

std::vector<std::string> CollidingNames(const std::string& prefix, unsigned blocks, const std::string& suffix,
                                        std::uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<std::pair<std::string, std::string>> pairs;
    std::uint32_t h = Run(0, prefix);
    for (unsigned i = 0; i < blocks; ++i) {
        pairs.push_back(CollidingPair(h, random));
        h = Run(h, pairs.back().first);
    }
    std::vector<std::string> names;
    names.reserve(std::size_t{1} << blocks);
    for (std::uint64_t bits = 0; bits < (std::uint64_t{1} << blocks); ++bits) {
        std::string name = prefix;
        for (unsigned i = 0; i < blocks; ++i) name += (bits >> i) & 1 ? pairs[i].second : pairs[i].first;
        names.push_back(name + suffix);
    }
    return names;
}

}  // namespace tarvox::titlegen
