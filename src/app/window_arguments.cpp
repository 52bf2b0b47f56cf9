/*
 * Sorts the command line in one pass into the words the program answers itself and the rest, which
 * go to the window system. An unknown word is no error here; only a --data-dir without its folder
 * ends the pass, and `out` then holds what was read before it.
 */
#include "app/window_arguments.h"

#include <cstring>

namespace tarvox {

bool ParseWindowArguments(int argc, char** argv, WindowArguments& out, std::string& error) {
    out = WindowArguments{};
    static const char kDataDir[] = "--data-dir";
    // sizeof counts the closing zero, so this is 11 - 1 = 10, the letters of the option alone.
    const std::size_t prefixLength = sizeof kDataDir - 1;
    for (int i = 0; i < argc; ++i) {
        const char* word = argv[i];
        if (i == 0) {
            // The program's name stays first, since `remaining` has the form of an argv.
            out.remaining.push_back(argv[i]);
            continue;
        }
        if (std::strcmp(word, "--version") == 0) {
            out.showVersion = true;
        } else if (std::strcmp(word, "--help") == 0 || std::strcmp(word, "-h") == 0) {
            out.showHelp = true;
        } else if (std::strcmp(word, kDataDir) == 0) {
            // The next word is taken whatever it looks like: "--data-dir --help" names a folder
            // called --help.
            if (i + 1 >= argc || argv[i + 1][0] == '\0') {
                error = "--data-dir needs a folder";
                return false;
            }
            out.dataFolders.push_back(argv[++i]);
        } else if (std::strncmp(word, kDataDir, prefixLength) == 0 && word[prefixLength] == '=') {
            if (word[prefixLength + 1] == '\0') {
                error = "--data-dir needs a folder";
                return false;
            }
            out.dataFolders.push_back(word + prefixLength + 1);
        } else {
            out.remaining.push_back(argv[i]);
        }
    }
    // An argv ends in a null pointer, so size() is one more than the number of words.
    out.remaining.push_back(nullptr);
    return true;
}

const char* WindowUsage() {
    return "usage: tarvox [--data-dir DIR]... [--version] [--help]\n"
           "\n"
           "Opens the window on the installed titles: those of the user's data folder, of the Wine\n"
           "prefixes under the home folder, and of every --data-dir DIR and $TARVOX_DATA_DIRS\n"
           "(colon-separated) folder, each a folder holding the maker folders or a Wine prefix.\n";
}

}  // namespace tarvox
