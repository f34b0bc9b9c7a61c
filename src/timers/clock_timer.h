#pragma once
// The scheduler's clock: a repeating timer with an interval in milliseconds. Setting the
// interval it already has keeps its count running (QTimer restarts on every setInterval), so a
// scheduling pass that arrives at the same interval does not push the next tick away; a new
// interval, or enabling a disabled clock, counts from now.

class QTimer;

class IClockTimer {
 public:
  virtual ~IClockTimer() = default;
  virtual void SetInterval(int milliseconds) = 0;
  virtual int Interval() const = 0;
  virtual void SetEnabled(bool enabled) = 0;
  virtual bool Enabled() const = 0;
};

// Over a QTimer that the caller owns and whose timeout the caller connects. The timer is made
// precise: the armed tick must land in the due minute, which a coarse timer's 5 % slack on a
// minute could miss by seconds.
class CClockTimer final : public IClockTimer {
 public:
  explicit CClockTimer(QTimer* timer);
  void SetInterval(int milliseconds) override;
  int Interval() const override;
  void SetEnabled(bool enabled) override;
  bool Enabled() const override;

 private:
  QTimer* timer_;
};
