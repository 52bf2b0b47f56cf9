// The main loop's redraw pass on Qt's event loop: a precise 1 ms timer asks the redraw clock
// each time whether the preview is due. The event loop sleeps between passes instead of
// polling, so an idle window does not keep a processor busy.
#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

#include "app/redraw_clock.h"

namespace tarvox {

class RedrawTimer : public QObject {
    Q_OBJECT
  public:
    // `redraw` runs on the passes the clock lets redraw; the clock is not owned.
    RedrawTimer(RedrawClock& clock, std::function<void()> redraw, QObject* parent = nullptr);

    void Start();
    void Stop();

  private:
    void Pass();

    RedrawClock& clock_;
    std::function<void()> redraw_;
    QTimer timer_;
};

}  // namespace tarvox
