#pragma once
// The scheduler's clock: a repeating timer with an interval in milliseconds. Setting the
// interval it already has keeps its count running (QTimer restarts on every setInterval), so a
// scheduling pass that arrives at the same interval does not push the next tick away; a new
// interval, or enabling a disabled clock, counts from now.
//
// The count runs on the monotonic clock, which knows nothing of the wall clock being set and
// stands still while the machine sleeps. The scheduler therefore reads the wall clock at every
// tick and never lets the interval grow long; the real clock also ticks at once when the wall
// clock is set.

#include <QMetaObject>
#include <functional>

class QTimer;
namespace platform {
class WallClockWatch;
}

class IClockTimer {
 public:
  virtual ~IClockTimer() = default;
  virtual void SetInterval(int milliseconds) = 0;
  virtual int Interval() const = 0;
  virtual void SetEnabled(bool enabled) = 0;
  virtual bool Enabled() const = 0;
};

// Over a QTimer that the caller owns. Each tick calls `tick`: the timer's own, and, while it is
// enabled, one as soon as the wall clock is set. The timer is made precise: the armed tick
// must land in the due minute, which a coarse timer's 5 % slack could miss.
class CClockTimer final : public IClockTimer {
 public:
  CClockTimer(QTimer* timer, std::function<void()> tick);
  ~CClockTimer() override;
  CClockTimer(const CClockTimer&) = delete;
  CClockTimer& operator=(const CClockTimer&) = delete;
  void SetInterval(int milliseconds) override;
  int Interval() const override;
  void SetEnabled(bool enabled) override;
  bool Enabled() const override;

 private:
  QTimer* timer_;
  std::function<void()> tick_;
  platform::WallClockWatch* watch_;  // a child of the timer while this object lives
  QMetaObject::Connection ticks_, jumps_;
};
