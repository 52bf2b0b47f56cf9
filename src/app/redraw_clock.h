// When the main loop redraws the preview: at most 120 times a second, paced by the millisecond
// clock, whatever the rate of the passes that ask.
#pragma once

#include <cstdint>

namespace tarvox {

class RedrawClock {
  public:
    // The 32-bit float nearest to 1/120 s.
    static constexpr float kThreshold = 0.008333334f;

    // Starts due, so that the first pass redraws.
    explicit RedrawClock(std::uint32_t nowMs) : lastMs_(nowMs), accumulated_(kThreshold) {}

    // One pass of the loop at `nowMs`: true when this pass redraws. The test sees the time
    // accumulated up to the previous pass; a pass that redraws restarts the count with its own
    // elapsed time, so a long stall gives at most two redraws in a row and is not caught up.
    // The clock wraps at 2^32 ms; the difference is taken modulo 2^32.
    bool Pass(std::uint32_t nowMs);

    float Accumulated() const { return accumulated_; }

  private:
    std::uint32_t lastMs_;
    float accumulated_;  // seconds
};

}  // namespace tarvox
