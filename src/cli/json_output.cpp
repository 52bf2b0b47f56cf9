/*
 * Turns floats and finished JSON trees into the text that the describing commands print.
 */
#include "cli/json_output.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cli/command.h"

namespace tarvox::cli {

OrderedJson ShortestFloat(float value) {
    if (!std::isfinite(value)) return nullptr;
    char text[32];
    // to_chars writes no terminator, so one byte of text is held back for the zero that strtod
    // needs.
    const auto end = std::to_chars(text, text + sizeof text - 1, value).ptr;
    *end = '\0';
    // 0.15f becomes "0.15" and then the double 0.15; widening it directly would print
    // 0.15000000596046448.
    return std::strtod(text, nullptr);
}

OrderedJson ShortestFloats(const float* values, int count) {
    OrderedJson out = OrderedJson::array();
    for (int i = 0; i < count; ++i) out.push_back(ShortestFloat(values[i]));
    return out;
}

int PrintJson(const OrderedJson& value, const char* what) {
    const std::string text = value.dump(2, ' ', false, OrderedJson::error_handler_t::replace);
    std::printf("%s\n", text.c_str());
    if (std::fflush(stdout) != 0) return Failure(std::string("cannot write ") + what);
    return kExitOk;
}

}  // namespace tarvox::cli
