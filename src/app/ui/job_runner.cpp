#include "app/ui/job_runner.h"

#include <QLabel>
#include <QMetaObject>
#include <QWidget>
#include <exception>
#include <system_error>
#include <utility>

#include "foundation/debug_print.h"

namespace tarvox {

JobRunner::JobRunner(std::vector<QWidget*> locked, QWidget* progress, QLabel* status)
    : locked_(std::move(locked)), progress_(progress), status_(status) {}

JobRunner::~JobRunner() { Join(); }

bool JobRunner::Start(const QString& status, std::function<void()> body) {
    if (running_ || !body) return false;
    if (status_ != nullptr) status_->setText(status);
    const bool progressShown = progress_ != nullptr && !progress_->isHidden();
    const bool statusShown = status_ != nullptr && !status_->isHidden();
    Lock();
    running_ = true;
    try {
        thread_ = std::thread([this, work = std::move(body)] {
            try {
                work();
            } catch (const std::exception& e) {
                // The controls must come back whatever the body met.
                DebugPrintA("Job ended by an exception: %s\n", e.what());
            } catch (...) {
                DebugPrintA("Job ended by an exception\n");
            }
            QMetaObject::invokeMethod(
                this, [this] { Finish(); }, Qt::QueuedConnection);
        });
    } catch (const std::system_error&) {
        // The job never ran: the controls come back, the indicators stay as they were.
        running_ = false;
        Unlock();
        if (progress_ != nullptr) progress_->setVisible(progressShown);
        if (status_ != nullptr) status_->setVisible(statusShown);
        return false;
    }
    return true;
}

void JobRunner::Join() {
    if (thread_.joinable()) thread_.join();
}

void JobRunner::Lock() {
    RememberFocus();
    for (QWidget* control : locked_)
        if (control != nullptr) control->setEnabled(false);
    if (progress_ != nullptr) progress_->show();
    if (status_ != nullptr) status_->show();
    if (focusBeforeLock_ != nullptr) focusAfterLock_ = focusBeforeLock_->window()->focusWidget();
}

void JobRunner::Unlock() {
    for (QWidget* control : locked_)
        if (control != nullptr) control->setEnabled(true);
    if (progress_ != nullptr) progress_->hide();
    if (status_ != nullptr) status_->hide();
    RestoreFocus();
}

void JobRunner::RememberFocus() {
    focusBeforeLock_ = nullptr;
    focusAfterLock_ = nullptr;
    for (QWidget* control : locked_) {
        if (control == nullptr) continue;
        // The window's focus widget, not the application's: it is kept while the window is not
        // the active one, and it is the one disabling moves on.
        QWidget* focus = control->window()->focusWidget();
        if (focus != nullptr && (focus == control || control->isAncestorOf(focus))) {
            focusBeforeLock_ = focus;
            return;
        }
    }
}

void JobRunner::RestoreFocus() {
    const QPointer<QWidget> before = std::exchange(focusBeforeLock_, nullptr);
    const QPointer<QWidget> after = std::exchange(focusAfterLock_, nullptr);
    if (before == nullptr || !before->isEnabled()) return;
    if (before->window()->focusWidget() != after) return;  // the user has put it elsewhere
    before->setFocus(Qt::OtherFocusReason);
}

void JobRunner::Finish() {
    // The thread has posted this as its last act; it is ending or has ended.
    Join();
    Unlock();
    running_ = false;
    emit Finished();
}

}  // namespace tarvox
