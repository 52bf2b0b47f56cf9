// Four influences at most, strongest first, summing to one.
#include "gltf/joint_weights.h"

#include <gtest/gtest.h>
#include <vector>

namespace tarvox::gltf {
namespace {

// One table row: `in` goes to StrongestFour, `kept` is its expected return value and `dropped` its
// expected flag. `joints` and `weights` need four entries each, because the loop indexes slots 0
// to 3 without a size check.
struct Case {
    const char* what;
    std::vector<Influence> in;
    bool kept;
    bool dropped;
    std::vector<std::uint16_t> joints;
    std::vector<float> weights;
};

TEST(StrongestFour, KeepsTheStrongestAndRenormalises) {
    // The flag is expected only when more than four usable influences compete: the row with zero,
    // negative and NaN weights still expects false. In the row of five, 0.1 goes and the rest sum
    // to 0.9, hence the division by 0.9.
    const Case cases[] = {
        {"one bone", {{3, 1.0f}}, true, false, {3, 0, 0, 0}, {1, 0, 0, 0}},
        {"sorted strongest first", {{1, 0.2f}, {2, 0.8f}}, true, false, {2, 1, 0, 0}, {0.8f, 0.2f, 0, 0}},
        {"not summing to one", {{1, 1.0f}, {2, 3.0f}}, true, false, {2, 1, 0, 0}, {0.75f, 0.25f, 0, 0}},
        {"same joint twice is one influence",
         {{5, 0.25f}, {6, 0.5f}, {5, 0.25f}},
         true,
         false,
         {5, 6, 0, 0},
         {0.5f, 0.5f, 0, 0}},
        {"zero, negative and not-a-number weights go",
         {{1, 0.0f}, {2, -1.0f}, {3, std::numeric_limits<float>::quiet_NaN()}, {4, 2.0f}},
         true,
         false,
         {4, 0, 0, 0},
         {1, 0, 0, 0}},
        {"five influences keep four",
         {{1, 0.1f}, {2, 0.3f}, {3, 0.2f}, {4, 0.25f}, {5, 0.15f}},
         true,
         true,
         {2, 4, 3, 5},
         {0.3f / 0.9f, 0.25f / 0.9f, 0.2f / 0.9f, 0.15f / 0.9f}},
        {"six influences, the weakest two go",
         {{9, 0.05f}, {1, 0.4f}, {2, 0.2f}, {8, 0.05f}, {3, 0.2f}, {4, 0.1f}},
         true,
         true,
         {1, 2, 3, 4},
         {0.4f / 0.9f, 0.2f / 0.9f, 0.2f / 0.9f, 0.1f / 0.9f}},
        {"nothing left", {{1, 0.0f}}, false, false, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"no influence at all", {}, false, false, {0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        JointWeights out;
        // Starts as true, so rows that expect false pass only if the call writes the flag.
        bool dropped = true;
        EXPECT_EQ(StrongestFour(c.in.data(), static_cast<std::uint32_t>(c.in.size()), out, dropped), c.kept);
        EXPECT_EQ(dropped, c.dropped);
        float sum = 0;
        for (int s = 0; s < 4; ++s) {
            EXPECT_EQ(out.joints[s], c.joints[s]) << "slot " << s;
            EXPECT_NEAR(out.weights[s], c.weights[s], 1e-6f) << "slot " << s;
            sum += out.weights[s];
        }
        // Rows that keep nothing expect four zero weights, so their sum cannot be one.
        if (c.kept) {
            EXPECT_NEAR(sum, 1.0f, 1e-6f);
        }
    }
}

}  // namespace
}  // namespace tarvox::gltf
