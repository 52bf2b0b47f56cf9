// The one question a batch asks when some of its files exist already.
#pragma once

#include <cstddef>

class QWidget;

namespace tarvox {

enum class ExistingFilesAnswer { kReplaceAll, kSkipExisting, kCancel };

// A modal question owned by `owner`: "Replace all", "Skip existing" or "Cancel" (also Escape and
// closing) for `existing` files of `total`.
ExistingFilesAnswer AskAboutExistingFiles(QWidget* owner, std::size_t existing, std::size_t total);

}  // namespace tarvox
