// The titles the tool knows. A row's index is the title index used everywhere else; its text is
// the name shown, the base name of the title's digest file and the title in log lines.
#pragma once

namespace tarvox {

inline constexpr int kGameTitleCount = 8;

// The rows in order, then a null entry.
extern const char* const GameTitleTable[kGameTitleCount + 1];

// The index of the row whose text equals `title` without regard to ASCII case, or -1.
int FindGameTitle(const char* title);

}  // namespace tarvox
