#include "gamedata/game_titles.h"

namespace tarvox {

const char* const GameTitleTable[kGameTitleCount + 1] = {
    "Corvane",         "Corvane Test",    "Brightholm Beta",      "Ulvermoor Brightholm",
    "Skarn",           "Skarn Test",      "Skarn-Thornlake",      "Skarn-Thornlake Test",
    nullptr,
};

namespace {

char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool EqualNoCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (FoldAscii(*a) != FoldAscii(*b)) return false;
    return *a == *b;
}

}  // namespace

int FindGameTitle(const char* title) {
    if (!title) return -1;
    for (int i = 0; GameTitleTable[i]; ++i)
        if (EqualNoCase(GameTitleTable[i], title)) return i;
    return -1;
}

}  // namespace tarvox
