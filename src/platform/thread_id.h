// Identity of the calling thread, as the locks record their owner.
#pragma once

#include <cstdint>

namespace tarvox {

// Never 0, so 0 can stand for "no thread".
std::uint32_t CurrentThreadId();

}  // namespace tarvox
