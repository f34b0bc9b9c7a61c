#include "platform/clock.h"

#include <errno.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cstdint>
#include <ctime>

namespace platform {
namespace {
class SystemClock : public IClock {
 public:
  QDateTime Now() const override { return QDateTime::currentDateTime(); }
};
SystemClock systemClock;
IClock* current = nullptr;
}  // namespace

IClock& Clock() { return current ? *current : systemClock; }
void SetClock(IClock* clock) { current = clock; }

WallClockWatch::WallClockWatch(QObject* parent) : QObject(parent) {
  fd_ = ::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
  if (fd_ < 0) return;
  if (!Arm()) {
    Stop();
    return;
  }
  notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &WallClockWatch::Read);
}

WallClockWatch::~WallClockWatch() { Stop(); }

bool WallClockWatch::Arm() {
  // Some fifty years ahead: it never runs out while the program runs, short of a clock set
  // decades forward, which the read below takes for what it is.
  constexpr time_t kFiftyYears = static_cast<time_t>(50) * 365 * 24 * 3600;
  itimerspec spec{};
  spec.it_value.tv_sec = std::time(nullptr) + kFiftyYears;
  return ::timerfd_settime(fd_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &spec, nullptr) == 0;
}

void WallClockWatch::Read() {
  std::uint64_t expirations = 0;
  const ssize_t n = ::read(fd_, &expirations, sizeof expirations);
  if (n < 0 && errno == EAGAIN) return;
  const bool cancelled = n < 0 && errno == ECANCELED;
  // A cancelled timer stays cancelled until it is armed again. A timer that ran out, or a
  // read that failed otherwise, means the clock is not what the watch takes it for: it stops
  // rather than wake the program in a loop, and the clock is still read on every tick.
  if (!cancelled || !Arm()) Stop();
  emit Changed();
}

void WallClockWatch::Stop() {
  // Stop may run inside the notifier's own signal: it goes once control is back in the loop.
  if (notifier_) {
    notifier_->setEnabled(false);
    notifier_->deleteLater();
  }
  notifier_ = nullptr;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace platform
