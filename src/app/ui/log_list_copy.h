// Copying the log's selected lines, for a report or a search.
#pragma once

class QListWidget;

namespace tarvox {

// Puts the selected lines, in list order and each whole, on the clipboard, one per line.
// Nothing when none is selected.
void CopySelectedLogLines(const QListWidget* list);

}  // namespace tarvox
