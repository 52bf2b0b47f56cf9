// The preview's redraw pacing: which passes of the main loop redraw, given the clock readings.
#include "app/redraw_clock.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tarvox {
namespace {

TEST(RedrawClock, ThresholdIsTheFloatNearestToOneHundredTwentiethOfASecond) {
    const float threshold = RedrawClock::kThreshold;
    std::uint32_t bits = 0;
    std::memcpy(&bits, &threshold, sizeof bits);
    EXPECT_EQ(bits, 0x3C088889u);
}

struct PacingCase {
    std::string name;
    std::uint32_t startMs;
    std::vector<std::uint32_t> passesMs;
    std::vector<bool> redraws;  // one per pass
};

std::vector<std::uint32_t> Range(std::uint32_t first, std::uint32_t last) {
    std::vector<std::uint32_t> times;
    for (std::uint32_t t = first; t <= last; ++t) times.push_back(t);
    return times;
}

std::vector<bool> RedrawsAt(const std::vector<std::uint32_t>& times, const std::vector<std::uint32_t>& at) {
    std::vector<bool> flags;
    for (std::uint32_t t : times) flags.push_back(std::find(at.begin(), at.end(), t) != at.end());
    return flags;
}

std::vector<PacingCase> PacingCases() {
    std::vector<PacingCase> cases;
    cases.push_back({"first pass redraws at once", 5000, {5000}, {true}});
    // After the first pass, passes 1 ms apart reach the threshold with the ninth millisecond;
    // the redraw falls on the following pass's test.
    const std::vector<std::uint32_t> steady = Range(0, 20);
    cases.push_back({"short passes accumulate", 0, steady, RedrawsAt(steady, {0, 10, 19})});

    // A 2 s stall seen by a pass whose test was not yet due: only the next pass redraws.
    std::vector<std::uint32_t> stallNotDue = {0, 5};
    for (std::uint32_t t : Range(2005, 2016)) stallNotDue.push_back(t);
    cases.push_back({"stall before the threshold", 0, stallNotDue, RedrawsAt(stallNotDue, {0, 2006, 2015})});

    // A stall on a pass that was already due: that pass and the next redraw, then the normal
    // rate resumes and the lost time is not caught up.
    std::vector<std::uint32_t> stallDue = Range(0, 9);
    for (std::uint32_t t : Range(2009, 2020)) stallDue.push_back(t);
    cases.push_back({"stall after the threshold", 0, stallDue, RedrawsAt(stallDue, {0, 2009, 2010, 2019})});

    // 0xFFFFFFF0 to 5 is 21 ms across the wrap of the counter.
    cases.push_back({"wrap of the millisecond counter", 0xFFFFFFF0u, {0xFFFFFFF0u, 5, 6}, {true, false, true}});
    return cases;
}

TEST(RedrawClock, RedrawsAtMostOnceEachThresholdAndNeverCatchesUp) {
    for (const PacingCase& c : PacingCases()) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.passesMs.size(), c.redraws.size());
        RedrawClock clock(c.startMs);
        std::vector<bool> got;
        for (std::uint32_t t : c.passesMs) got.push_back(clock.Pass(t));
        EXPECT_EQ(got, c.redraws);
    }
}

TEST(RedrawClock, WrapYieldsTheSmallDifference) {
    RedrawClock clock(0xFFFFFFFEu);
    clock.Pass(0xFFFFFFFEu);
    clock.Pass(3);
    EXPECT_FLOAT_EQ(clock.Accumulated(), 0.005f);
}

TEST(RedrawClock, RedrawRestartsTheCountWithItsOwnElapsedTime) {
    RedrawClock clock(0);
    clock.Pass(0);
    clock.Pass(8);  // 8 ms: not yet due
    ASSERT_FALSE(clock.Pass(16));
    // Due now; the 4 ms of this pass start the next count, not the 7.67 ms above the threshold.
    ASSERT_TRUE(clock.Pass(20));
    EXPECT_FLOAT_EQ(clock.Accumulated(), 0.004f);
}

}  // namespace
}  // namespace tarvox
