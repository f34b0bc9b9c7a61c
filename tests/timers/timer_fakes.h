#pragma once
// What the scheduler tests put around a CTimerScheduler: a local clock the test moves, a
// scripted random source, a clock timer whose ticks come as a monotonic clock counts them, and
// actions that record what a run did to the rest of the program as lines of text.

#include <QDateTime>
#include <QListWidget>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>

#include "platform/clock.h"
#include "platform/random.h"
#include "timers/scheduler.h"

// Readable times in GoogleTest messages.
inline void PrintTo(const QDateTime& time, std::ostream* os) {
  *os << time.toString(Qt::ISODateWithMs).toStdString();
}

namespace timer_testing {

// Counts as the real clock timer does: a new interval, or enabling it, starts the count from
// zero; the same interval again keeps it. The rig lets time pass and fires each tick whose
// count is full.
class FakeClockTimer final : public IClockTimer {
 public:
  void SetInterval(int ms) override {
    if (ms != interval) {
      ++restarts;
      counted = 0;
    }
    interval = ms;
  }
  int Interval() const override { return interval; }
  void SetEnabled(bool on) override {
    if (on && !enabled) counted = 0;
    enabled = on;
  }
  bool Enabled() const override { return enabled; }

  int interval = 60000;
  bool enabled = false;
  int restarts = 0;
  qint64 counted = 0;  // milliseconds of the running interval gone by
};

class FakeActions final : public ITimerActions {
 public:
  bool Playing() const override { return playing; }
  void StopTrack() override {
    log << "stop";
    playing = false;
    if (onStop) onStop();
  }
  bool OpenPath(const QString& path) override {
    log << "open " + path;
    openedAt << platform::Clock().Now();
    if (onOpen) onOpen(path);
    musicCount += mediaPerOpen;
    return mediaPerOpen > 0;
  }
  void ShowMusicPage() override {}
  void SaveTimerList() override { ++saves; }
  int GroupCount() const override { return static_cast<int>(groups.size()); }
  QString GroupEntry(int index) const override { return groups.value(index); }
  int GroupRowCount() const override { return static_cast<int>(groups.size()); }
  bool GroupRowSelected() const override { return groupSelected; }
  void SelectGroupRow(int row) override {
    log << QStringLiteral("group row %1").arg(row);
    groupSelected = true;
  }
  void ShuffleFileList() override { log << "shuffle files"; }
  void ShuffleMusicList() override { log << "shuffle music"; }
  int FileCount() const override { return fileCount; }
  int FileIndex() const override { return fileIndex; }
  int FileRowCount() const override { return fileCount; }
  void MakeFileCurrent(int index) override {
    fileIndex = index;
    log << QStringLiteral("file %1").arg(index);
  }
  void LoadMusicList() override { log << "load"; }
  int MusicCount() const override { return musicCount; }
  int MusicIndex() const override { return musicIndex; }
  int MusicRowCount() const override { return musicCount; }
  void MakeMusicCurrent(int index) override {
    musicIndex = index;
    log << QStringLiteral("track %1").arg(index);
  }
  void OpenCurrentTrack() override { log << "open track"; }
  void PlayFromStart() override {
    log << "play";
    playing = true;
  }

  // The paths opened, in order.
  QStringList Opened() const {
    QStringList paths;
    for (const QString& line : log)
      if (line.startsWith("open /")) paths << line.mid(5);
    return paths;
  }

  QStringList log;
  QList<QDateTime> openedAt;  // the local time of each open
  bool playing = false;
  QStringList groups;
  bool groupSelected = false;
  int fileCount = 0, fileIndex = -1, musicCount = 0, musicIndex = -1;
  int mediaPerOpen = 0;  // tracks an open puts straight into the music list
  int saves = 0;         // the writes of the timer list a run asked for
  std::function<void(const QString&)> onOpen;
  std::function<void()> onStop;
};

// An every-day timer named `name` at hh:mm that opens `file`.
inline CMusicTimer EveryDayTimer(const QString& name, int hour, int minute,
                                 const QString& file = QString()) {
  CMusicTimer t;
  t.SettingName = name;
  t.FileName = file.isEmpty() ? "/" + name : file;
  t.Time = hour * 60 + minute;
  t.Day = kTimerEveryDay;
  return t;
}

// 2026-01-04 is a Sunday: day d of that week is weekday d.
inline QDateTime At(int weekDay, int hour, int minute, int second = 0) {
  return QDateTime(QDate(2026, 1, 4).addDays(weekDay), QTime(hour, minute, second));
}

// A scheduler over its own list, list box, clock and actions, with the local clock and the
// random source replaced for the test's life.
struct SchedulerRig {
  SchedulerRig() {
    platform::SetClock(&clock);
    platform::SetRandom(&random);
  }
  ~SchedulerRig() {
    platform::SetClock(nullptr);
    platform::SetRandom(nullptr);
  }
  void Add(const CMusicTimer& timer) { timers.append(TimerListEntry{timer.SettingName, timer}); }
  QStringList Rows() const {
    QStringList rows;
    for (int i = 0; i < box.count(); ++i) rows << box.item(i)->text();
    return rows;
  }
  QStringList Names() const {
    QStringList names;
    for (const TimerListEntry& e : timers) names << e.Name;
    return names;
  }
  // The name of the watched timer; empty when none.
  QString Watched() const {
    const int index = scheduler.IndexOf(scheduler.NextTimer());
    return index < 0 ? QString() : timers[index].Name;
  }
  // Sets the local clock and lets the clock timer fire.
  void TickAt(const QDateTime& when) {
    clock.Set(when);
    clockTimer.counted = 0;
    scheduler.ClockTimerTimer();
  }

  // Lets `ms` milliseconds go by on the wall clock and the monotonic clock alike, firing every
  // tick that falls due on the way at the moment it comes.
  void Pass(qint64 ms) {
    while (clockTimer.enabled && clockTimer.interval - clockTimer.counted <= ms) {
      const qint64 step = std::max<qint64>(0, clockTimer.interval - clockTimer.counted);
      clock.AddMSecs(step);
      ms -= step;
      clockTimer.counted = 0;  // a repeating timer: the next interval counts from its tick
      scheduler.ClockTimerTimer();
    }
    clock.AddMSecs(ms);
    clockTimer.counted += ms;
  }
  void PassUntil(const QDateTime& when) { Pass(clock.Now().msecsTo(when)); }

  // The wall clock alone moves to `when`: it was set, or the machine slept (the monotonic
  // clock, which the clock timer counts by, stood still). `told`: the program hears of it at
  // once (a wake signal, a clock-set notification) and the clock ticks now; otherwise the
  // tick that was under way comes when its count is full.
  void MoveWallClock(const QDateTime& when, bool told) {
    clock.Set(when);
    if (told && clockTimer.enabled) {
      clockTimer.counted = 0;
      scheduler.ClockTimerTimer();
    }
  }

  platform::FakeClock clock;
  platform::FakeRandom random{{0}};
  TimerList timers;
  bool timerEnabled = true;
  QListWidget box;
  FakeClockTimer clockTimer;
  FakeActions actions;
  CTimerScheduler scheduler{timers, timerEnabled, &box, clockTimer, actions};
};

}  // namespace timer_testing
