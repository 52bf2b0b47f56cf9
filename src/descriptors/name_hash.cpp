#include "descriptors/name_hash.h"

namespace tarvox {

namespace {

// The state is signed: the shifts are arithmetic, which the hashes compared across the
// program depend on. Multiplications wrap, so they are done on the unsigned form.
std::int32_t Mix(std::int32_t h, std::uint32_t c) {
  std::uint32_t u = (static_cast<std::uint32_t>(h) + c) * 1025u;
  h = static_cast<std::int32_t>(u);
  return h ^ (h >> 6);
}

std::uint32_t Finish(std::int32_t h) {
  h = static_cast<std::int32_t>(static_cast<std::uint32_t>(h) * 9u);
  h ^= h >> 11;
  return static_cast<std::uint32_t>(h) * 32769u;
}

template <bool kFoldCase>
std::uint32_t HashBytes(const char* text) {
  std::int32_t h = 0;
  if (text == nullptr) return Finish(h);
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) {
    std::uint32_t c = *p;
    if (kFoldCase && c >= 'a' && c <= 'z') c -= 'a' - 'A';
    h = Mix(h, c);
  }
  return Finish(h);
}

}  // namespace

std::uint32_t NoCaseNameHash(const char* text) {
  if (text == nullptr) return 0;
  return HashBytes<true>(text);
}

std::uint32_t ExactNameHash(const char* text) { return HashBytes<false>(text); }

}  // namespace tarvox
