// The millisecond clock the main loop paces itself by.
#pragma once

#include <cstdint>

namespace tarvox {

// Milliseconds of a monotonic clock, wrapping at 2^32 (about every 49.7 days).
std::uint32_t TimeGetTime();

}  // namespace tarvox
