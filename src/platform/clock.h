#pragma once
// The local clock, injectable so that tests can fix the time of day and the weekday, and the
// watch that tells when the wall clock jumps.

#include <QDateTime>
#include <QObject>

class QSocketNotifier;

namespace platform {

class IClock {
 public:
  virtual ~IClock() = default;
  virtual QDateTime Now() const = 0;  // local time
  // 0 = Sunday … 6 = Saturday, the weekday numbering the timers store.
  int WeekDay() const { return Now().date().dayOfWeek() % 7; }
};

IClock& Clock();
void SetClock(IClock* clock);  // nullptr restores the system clock

class FakeClock : public IClock {
 public:
  explicit FakeClock(QDateTime now = QDateTime(QDate(2026, 1, 4), QTime(12, 0))) : now_(now) {}
  QDateTime Now() const override { return now_; }
  void Set(const QDateTime& now) { now_ = now; }
  void AddSecs(qint64 s) { now_ = now_.addSecs(s); }
  void AddMSecs(qint64 ms) { now_ = now_.addMSecs(ms); }

 private:
  QDateTime now_;
};

// Changed comes, on the thread that made the watch, whenever the wall clock is set: by hand,
// by time synchronisation stepping it, and on a resume from sleep on kernels that report the
// jump of the wall clock against the monotonic one then. Timers counted on the monotonic clock
// (every QTimer) know nothing of these jumps. The watch is a timer fd on the real-time clock
// with TFD_TIMER_CANCEL_ON_SET, armed for a moment that never comes: setting the clock cancels
// it, which makes it readable. Where there is no such timer fd, Watching() is false and
// Changed never comes.
class WallClockWatch : public QObject {
  Q_OBJECT

 public:
  explicit WallClockWatch(QObject* parent = nullptr);
  ~WallClockWatch() override;
  bool Watching() const { return fd_ >= 0; }

 signals:
  void Changed();

 private:
  bool Arm();
  void Read();
  void Stop();

  int fd_ = -1;
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace platform
