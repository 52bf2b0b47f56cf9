// Wildcard matching: the input is a name, a NUL and a pattern.
#include <cstring>
#include <string>

#include "fuzz_input.h"
#include "gamedata/wildcard.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const tarvox::fuzz::HeapBound bound(size);
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\0');
    const std::string text = input.substr(0, split);
    const std::string pattern = split == std::string::npos ? std::string() : input.substr(split + 1);
    tarvox::MatchWildcard(text.c_str(), pattern.c_str());
    // Properties any matcher keeps: "*" matches every name, and a name free of wildcard
    // characters matches itself.
    if (!tarvox::MatchWildcard(text.c_str(), "*")) __builtin_trap();
    if (text.find_first_of("*?#") == std::string::npos && !tarvox::MatchWildcard(text.c_str(), text.c_str()))
        __builtin_trap();
    return 0;
}
