// How the commands that describe data print it: JSON with keys in the order written.
#pragma once

#include <nlohmann/json.hpp>

namespace tarvox::cli {

using OrderedJson = nlohmann::ordered_json;

// A float as the shortest decimal that reads back as the same float, so 0.15f prints as 0.15
// rather than as the double it widens to; not-a-number and infinities, which JSON lacks, become
// null.
OrderedJson ShortestFloat(float value);
OrderedJson ShortestFloats(const float* values, int count);

// Prints `value` indented by two, then a line end, on stdout. Names come from the files as
// bytes: whatever is not UTF-8 is shown replaced rather than ending the command. Returns
// kExitOk, or kExitFailure with "cannot write <what>" when stdout does not take it.
int PrintJson(const OrderedJson& value, const char* what);

}  // namespace tarvox::cli
