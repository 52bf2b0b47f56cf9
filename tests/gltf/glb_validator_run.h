// The Khronos glTF Validator run over a file, for every test that writes a .glb.
#pragma once

#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace tarvox::gltftest {

struct ValidatorRun {
    int exitCode = -1;
    std::string output;
};

// Runs the validator (installed by ./tarvox setup in the build tree) over the file; its report
// ends with "PATH: N errors, N warnings, N infos".
inline ValidatorRun RunValidator(const std::string& path) {
    ValidatorRun run;
    const std::string script = std::string(TARVOX_SOURCE_DIR) + "/tests/gltf/validate_glb.js";
    const std::string command = "node '" + script + "' '" + TARVOX_GLTF_VALIDATOR_DIR + "' '" + path + "' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    std::array<char, 4096> chunk;
    for (std::size_t n; (n = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0;) run.output.append(chunk.data(), n);
    const int status = ::pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// The run passed with nothing to say but infos.
inline bool ValidatorPassed(const ValidatorRun& run) {
    return run.exitCode == 0 && run.output.find(": 0 errors, 0 warnings,") != std::string::npos;
}

}  // namespace tarvox::gltftest
