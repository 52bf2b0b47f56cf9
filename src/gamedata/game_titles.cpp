/*
 * Holds the table of known titles and finds a title's index by walking the rows up to the null
 * entry, which every such loop needs.
 */
#include "gamedata/game_titles.h"

#include "gamedata/ascii_case.h"

namespace tarvox {

const char* const GameTitleTable[kGameTitleCount + 1] = {
    "Corvane",         "Corvane Test",         "Brightholm Beta", "Ulvermoor Brightholm", "Skarn", "Skarn Test",
    "Skarn-Thornlake", "Skarn-Thornlake Test", nullptr,
};

int FindGameTitle(const char* title) {
    if (!title) return -1;
    for (int i = 0; GameTitleTable[i]; ++i)
        if (EqualNoAsciiCase(GameTitleTable[i], title)) return i;
    return -1;
}

}  // namespace tarvox
