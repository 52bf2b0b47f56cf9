// Shows the log's lines in the window's log list, whichever thread logs them.
#pragma once

#include <QObject>
#include <string>
#include <vector>

#include "app/log.h"
#include "foundation/spin_lock.h"

class QListWidget;

namespace tarvox {

// While it exists, every Log line ends up at the end of the list, scrolled into view, in the
// order the lines were logged. A line logged on the list's thread is appended at once (after
// any lines other threads logged before it); a line logged elsewhere is queued and appended by
// the list's thread. The logging thread never waits for the list's thread: Log holds its own
// lock while the sink runs, and a job thread waiting there for the window would block every
// line the window logs meanwhile, and the wait for the job at exit.
class LogListSink : public QObject {
    Q_OBJECT
  public:
    explicit LogListSink(QListWidget* list);
    ~LogListSink() override;

    LogListSink(const LogListSink&) = delete;
    LogListSink& operator=(const LogListSink&) = delete;

  private:
    void Accept(const std::string& line);
    void Drain();  // the list's thread only

    QListWidget* list_;
    RecursiveSpinLock lock_;
    std::vector<std::string> pending_;  // under lock_
    bool drainPosted_ = false;          // under lock_
    LogSink previous_;
};

}  // namespace tarvox
