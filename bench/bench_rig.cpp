// ParseRig over a generated network of 200 bones: parses per second and bones per second.
#include <chrono>
#include <cstdio>
#include <string>

#include "gamedata/gamedata.h"
#include "titlegen/network_writer.h"

namespace {

tarvox::titlegen::NetworkData Network(int boneCount) {
    tarvox::titlegen::NetworkData network;
    tarvox::titlegen::NetworkSkeleton skeleton;
    skeleton.id = 1;
    for (int i = 0; i < boneCount; ++i) {
        tarvox::titlegen::NetworkBone bone;
        // Names of the length skeletons usually carry, some too long for inline storage.
        bone.name = "Character_Bone_" + std::to_string(i) + (i % 3 == 0 ? "_Twist_Helper" : "");
        bone.parent = i == 0 ? -1 : (i - 1) / 2;
        bone.translation = {0.1f * float(i), 0.5f, 0.0f, 1.0f};
        bone.rotation = {0.0f, 0.0f, 0.38268343f, 0.92387953f};
        skeleton.bones.push_back(bone);
    }
    network.skeletons.push_back(skeleton);
    network.names = {{"Combat", 1}, {"Combat_LOD", 1}};
    return network;
}

}  // namespace

int main() {
    constexpr int kBones = 200;
    const std::string file = tarvox::titlegen::WriteNetwork(Network(kBones));
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(file.data());

    tarvox::Rig rig;
    if (!tarvox::ParseRig(rig, bytes, file.size()) || rig.skeletons.size() != 1 ||
        rig.skeletons[0].bones.size() != std::size_t(kBones)) {
        std::fprintf(stderr, "bench_rig: the generated network does not parse\n");
        return 1;
    }

    using Clock = std::chrono::steady_clock;
    int iterations = 0;
    double seconds = 0;
    const auto start = Clock::now();
    // Parse into the same rig, as the listing does for a network met again, for at least 0.5 s.
    do {
        for (int i = 0; i < 1000; ++i) (void)tarvox::ParseRig(rig, bytes, file.size());
        iterations += 1000;
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
    } while (seconds < 0.5);

    std::printf("ParseRig, %d bones, %zu bytes: %.2f us per parse, %.0f parses/s, %.1f M bones/s\n", kBones,
                file.size(), 1e6 * seconds / iterations, iterations / seconds, kBones * (iterations / seconds) / 1e6);
    return 0;
}
