/*
 * Lets a repeating timer drive the redraw clock, and calls the redraw function on the passes the
 * clock grants.
 */
#include "app/ui/redraw_timer.h"

#include <utility>

#include "platform/clock.h"

namespace tarvox {

RedrawTimer::RedrawTimer(RedrawClock& clock, std::function<void()> redraw, QObject* parent)
    : QObject(parent), clock_(clock), redraw_(std::move(redraw)) {
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(1);
    connect(&timer_, &QTimer::timeout, this, &RedrawTimer::Pass);
}

void RedrawTimer::Start() { timer_.start(); }

void RedrawTimer::Stop() { timer_.stop(); }

void RedrawTimer::Pass() {
    // The clock is asked first, so it sees each pass even when there is no redraw function.
    if (clock_.Pass(TimeGetTime()) && redraw_) redraw_();
}

}  // namespace tarvox
