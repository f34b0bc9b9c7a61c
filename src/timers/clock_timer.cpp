#include "timers/clock_timer.h"

#include <QTimer>

CClockTimer::CClockTimer(QTimer* timer) : timer_(timer) {
  timer_->setTimerType(Qt::PreciseTimer);
  timer_->setSingleShot(false);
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
