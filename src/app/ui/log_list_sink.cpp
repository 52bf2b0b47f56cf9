#include "app/ui/log_list_sink.h"

#include <QListWidget>
#include <QMetaObject>
#include <QThread>

namespace tarvox {

LogListSink::LogListSink(QListWidget* list) : list_(list) {
    previous_ = SetLogSink([this](const std::string& line) { Accept(line); });
}

LogListSink::~LogListSink() {
    // SetLogSink waits for a line being logged, so no thread is inside Accept afterwards.
    SetLogSink(std::move(previous_));
}

void LogListSink::Accept(const std::string& line) {
    SpinLockGuard guard(lock_);
    pending_.push_back(line);
    if (QThread::currentThread() == thread()) {
        Drain();
        return;
    }
    if (drainPosted_) return;
    drainPosted_ = true;
    QMetaObject::invokeMethod(
        this, [this] { Drain(); }, Qt::QueuedConnection);
}

void LogListSink::Drain() {
    SpinLockGuard guard(lock_);
    drainPosted_ = false;
    if (pending_.empty()) return;
    for (const std::string& line : pending_) {
        auto* item = new QListWidgetItem(QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())));
        // A line longer than the list is wide shows whole on hover.
        item->setToolTip(item->text());
        list_->addItem(item);
    }
    pending_.clear();
    list_->scrollToBottom();
}

}  // namespace tarvox
