// The window program's own command line, read before the window system sees the rest.
#pragma once

#include <string>
#include <vector>

namespace tarvox {

struct WindowArguments {
    std::vector<std::string> dataFolders;  // every --data-dir DIR, in order
    bool showVersion = false;              // --version
    bool showHelp = false;                 // --help or -h
    // argv without the words above, for the window system (which takes its own options).
    std::vector<char*> remaining;
};

// Splits argv; "--data-dir DIR" and "--data-dir=DIR" are both accepted. False with `error`
// set when --data-dir lacks its folder.
bool ParseWindowArguments(int argc, char** argv, WindowArguments& out, std::string& error);

// The usage text --help prints.
const char* WindowUsage();

}  // namespace tarvox
