// Path normalisation, into another buffer and in place, with the properties of its result.
#include <cstring>
#include <string>

#include "fuzz_input.h"
#include "gamedata/paths.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const tarvox::fuzz::HeapBound bound(size);
    using namespace tarvox;
    const std::string input(reinterpret_cast<const char*>(data), size);
    CStringBufferA normalised;
    if (!NormalisePath(input.c_str(), normalised)) return 0;
    const std::string result = normalised.Text();
    // No '/', no run of separators, no trailing one; normalising again changes nothing.
    if (result.find('/') != std::string::npos || result.find("\\\\") != std::string::npos) __builtin_trap();
    if (!result.empty() && result.back() == '\\') __builtin_trap();
    CStringBufferA inPlace;
    if (!NormalisePath(input.c_str(), inPlace) || !NormalisePath(inPlace.Text(), inPlace)) return 0;
    if (result != inPlace.Text()) __builtin_trap();
    return 0;
}
