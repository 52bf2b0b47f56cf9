#include "app/redraw_clock.h"

namespace tarvox {

bool RedrawClock::Pass(std::uint32_t nowMs) {
    const std::uint32_t elapsedMs = nowMs - lastMs_;
    lastMs_ = nowMs;
    // The milliseconds become a 32-bit float before the division, as the pacing was tuned with.
    const float elapsed = static_cast<float>(static_cast<double>(static_cast<float>(elapsedMs)) / 1000.0);
    const bool redraw = accumulated_ >= kThreshold;
    if (redraw) accumulated_ = 0.0f;
    accumulated_ += elapsed;
    return redraw;
}

}  // namespace tarvox
