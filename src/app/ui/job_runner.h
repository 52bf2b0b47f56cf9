// The window's background jobs (title load, full and filtered listing): at most one at a time,
// with the controls that could start another command locked while it runs.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <thread>
#include <vector>

class QLabel;
class QWidget;

namespace tarvox {

class JobRunner : public QObject {
    Q_OBJECT
  public:
    // `locked` in the order they are disabled and enabled again; the progress indicator and the
    // status text are shown while a job runs. None of them is owned.
    JobRunner(std::vector<QWidget*> locked, QWidget* progress, QLabel* status);
    ~JobRunner() override;  // waits for a running job

    JobRunner(const JobRunner&) = delete;
    JobRunner& operator=(const JobRunner&) = delete;

    // The runner's thread only. Sets the status text, locks the controls and shows the
    // progress, and only then starts the body on its own thread, so that no second command
    // can slip in before the lock. False, with the controls unlocked again, when a job is
    // running already or no thread can be had. The body must reach the controls only through
    // queued calls to the runner's thread.
    bool Start(const QString& status, std::function<void()> body);

    // True from Start until the runner's thread has unlocked the controls again.
    bool Running() const { return running_; }

    // Waits for the running job's body to end; for the end of the program only, since the
    // body then finishes without the window (its queued calls are dropped with their targets).
    void Join();

  signals:
    // The controls are unlocked again.
    void Finished();

  private:
    void Lock();
    void Unlock();
    void Finish();
    void RememberFocus();
    void RestoreFocus();

    std::vector<QWidget*> locked_;
    QWidget* progress_;
    QLabel* status_;
    // Disabling the control with the keyboard focus moves the focus on to the next control
    // that takes it; when the controls come back, the focus goes back to where it was (say the
    // search field, so the user types on after a search), unless the user has moved it since.
    QPointer<QWidget> focusBeforeLock_;
    QPointer<QWidget> focusAfterLock_;
    std::thread thread_;
    bool running_ = false;
};

}  // namespace tarvox
