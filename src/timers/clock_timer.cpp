/*
 * Joins a caller's QTimer and a wall-clock watch so that both the timer's timeouts and wall-clock
 * changes reach one tick callback. The watch is created with the timer as its parent and is
 * deleted by the destructor. Both connections are cut there, so a timer that outlives this object
 * never calls into it.
 */
#include "timers/clock_timer.h"

#include <QTimer>
#include <utility>

#include "platform/clock.h"

CClockTimer::CClockTimer(QTimer* timer, std::function<void()> tick)
    : timer_(timer), tick_(std::move(tick)), watch_(new platform::WallClockWatch(timer)) {
  timer_->setTimerType(Qt::PreciseTimer);
  timer_->setSingleShot(false);
  ticks_ = QObject::connect(timer_, &QTimer::timeout, timer_, [this] { tick_(); });
  jumps_ = QObject::connect(watch_, &platform::WallClockWatch::Changed, timer_, [this] {
    // A wall-clock change while the timer is stopped is dropped.
    if (timer_->isActive()) tick_();
  });
}

CClockTimer::~CClockTimer() {
  // The timer may outlive this object (it is the window's).
  QObject::disconnect(ticks_);
  QObject::disconnect(jumps_);
  delete watch_;
}

void CClockTimer::SetInterval(int milliseconds) {
  if (milliseconds == timer_->interval()) return;
  timer_->setInterval(milliseconds);
}

int CClockTimer::Interval() const { return timer_->interval(); }

void CClockTimer::SetEnabled(bool enabled) {
  if (enabled == timer_->isActive()) return;
  if (enabled)
    timer_->start();
  else
    timer_->stop();
}

bool CClockTimer::Enabled() const { return timer_->isActive(); }
