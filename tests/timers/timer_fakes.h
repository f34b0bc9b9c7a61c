#pragma once
// What the scheduler tests put around a CTimerScheduler: a fixed local clock, a scripted random
// source, a clock timer that only records how it was set, and actions that record what a run
// did to the rest of the program as lines of text.

#include <QDateTime>
#include <QListWidget>
#include <QStringList>
#include <functional>
#include <memory>

#include "platform/clock.h"
#include "platform/random.h"
#include "timers/scheduler.h"

namespace timer_testing {

class FakeClockTimer final : public IClockTimer {
 public:
  void SetInterval(int ms) override {
    if (ms != interval) ++restarts;
    interval = ms;
  }
  int Interval() const override { return interval; }
  void SetEnabled(bool on) override { enabled = on; }
  bool Enabled() const override { return enabled; }

  int interval = 60000;
  bool enabled = false;
  int restarts = 0;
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
    if (onOpen) onOpen(path);
    musicCount += mediaPerOpen;
    return mediaPerOpen > 0;
  }
  void ShowMusicPage() override {}
  int GroupCount() const override { return static_cast<int>(groups.size()); }
  QString GroupEntry(int index) const override { return groups.value(index); }
  int GroupRowCount() const override { return static_cast<int>(groups.size()); }
  bool GroupRowSelected() const override { return groupSelected; }
  void SelectGroupRow(int row) override { log << QStringLiteral("group row %1").arg(row); }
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
  bool playing = false;
  QStringList groups;
  bool groupSelected = false;
  int fileCount = 0, fileIndex = -1, musicCount = 0, musicIndex = -1;
  int mediaPerOpen = 0;  // tracks an open puts straight into the music list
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
    scheduler.ClockTimerTimer();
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
