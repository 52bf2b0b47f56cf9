/*
 * Reads an environment variable into a string, treating a null name as unset.
 */
#include "platform/environment.h"

#include <cstdlib>

namespace tarvox {

std::string EnvironmentValue(const char* name) {
    const char* value = name ? std::getenv(name) : nullptr;
    return value ? std::string(value) : std::string();
}

}  // namespace tarvox
