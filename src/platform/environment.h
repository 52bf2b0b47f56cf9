// The environment variables the program reads.
#pragma once

#include <string>

namespace tarvox {

// The variable's value; empty when it is unset.
std::string EnvironmentValue(const char* name);

}  // namespace tarvox
