/*
 * Reads the selected rows, sorts them and puts their texts on the clipboard as one string.
 */
#include "app/ui/log_list_copy.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QListWidget>
#include <QStringList>
#include <algorithm>

namespace tarvox {

void CopySelectedLogLines(const QListWidget* list) {
    if (list == nullptr) return;
    QModelIndexList selected = list->selectionModel()->selectedIndexes();
    if (selected.isEmpty()) return;
    // The selection comes in no promised order: rows picked as 5, then 2 are copied as 2, 5.
    std::sort(selected.begin(), selected.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QStringList lines;
    for (const QModelIndex& index : selected) {
        QString line = index.data().toString();
        // Some messages carry their own line end; one line stays one line.
        while (line.endsWith(QLatin1Char('\n'))) line.chop(1);
        lines << line;
    }
    // The last line gets an end too, so a and b become "a\nb\n".
    QGuiApplication::clipboard()->setText(lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

}  // namespace tarvox
