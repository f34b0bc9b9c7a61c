#include "timers/scheduler.h"

#include <QDateTime>
#include <QListWidget>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/random.h"

namespace {

constexpr int kWeekMinutes = 7 * 1440;
constexpr int kMinuteMs = 60000;

bool HasWeekDay(const CMusicTimer& timer, int weekDay) {
  return (timer.Day & (1 << (((weekDay % 7) + 7) % 7))) != 0;
}

bool EveryDay(const CMusicTimer& timer) { return (timer.Day & kTimerEveryDay) != 0; }

}  // namespace

ClockParts GetClockParts() {
  const QDateTime now = platform::Clock().Now();
  const QTime time = now.time();
  return ClockParts{now.date().dayOfWeek() % 7, time.hour(), time.minute(), time.second()};
}

int MinutesUntilDue(const CMusicTimer& timer, int weekDay, int hour, int minute) {
  const int now = hour * 60 + minute;
  if (EveryDay(timer)) return timer.Time > now ? timer.Time - now : timer.Time - now + 1440;
  // The current minute still counts as today, so a weekday timer due now has distance 0; the
  // same weekday a week on is not looked at.
  for (int d = now > timer.Time ? 1 : 0; d < 7; ++d)
    if (HasWeekDay(timer, weekDay + d)) return timer.Time - now + d * 1440;
  return -1;
}

int MinutesSinceDue(const CMusicTimer& timer, int weekDay, int hour, int minute) {
  const int now = hour * 60 + minute;
  if (EveryDay(timer)) return timer.Time <= now ? now - timer.Time : now - timer.Time + 1440;
  for (int d = now <= timer.Time ? 1 : 0; d < 7; ++d)
    if (HasWeekDay(timer, weekDay - d)) return now - timer.Time + d * 1440;
  return -1;
}

bool DueThisMinute(const CMusicTimer& timer, int weekDay, int hour, int minute) {
  return timer.Time == hour * 60 + minute && (EveryDay(timer) || HasWeekDay(timer, weekDay));
}

CTimerScheduler::CTimerScheduler(TimerList& timers, bool& timerEnabled, QListWidget* timerLB,
                                 IClockTimer& clock, ITimerActions& actions)
    : timers_(timers),
      timerEnabled_(timerEnabled),
      timerLB_(timerLB),
      clock_(clock),
      actions_(actions) {}

void CTimerScheduler::GiveIds() {
  for (TimerListEntry& entry : timers_)
    if (entry.Id == 0) entry.Id = ++lastId_;
}

int CTimerScheduler::IndexOf(std::uint64_t id) const {
  if (id == 0) return -1;
  for (int i = 0; i < timers_.size(); ++i)
    if (timers_[i].Id == id) return i;
  return -1;
}

std::uint64_t CTimerScheduler::IdAt(int index) {
  if (index < 0 || index >= timers_.size()) return 0;
  GiveIds();
  return timers_[index].Id;
}

// ---- Scheduling ----

void CTimerScheduler::ScheduleTimers() {
  if (passDepth_ > 0) {
    passAgain_ = true;
    return;
  }
  ++passDepth_;
  ranNow_.clear();
  do {
    passAgain_ = false;
    SchedulePass();
  } while (passAgain_);
  ranNow_.clear();
  --passDepth_;
}

void CTimerScheduler::SchedulePass() {
  if (timers_.isEmpty()) {
    DisarmTimers();
    return;
  }
  GiveIds();

  // The immediate timers, each once, in the order the list had when the pass began.
  QList<std::uint64_t> ids;
  for (const TimerListEntry& entry : timers_) ids.append(entry.Id);
  QList<std::uint64_t> ended;
  for (std::uint64_t id : ids) {
    const int index = IndexOf(id);
    if (index < 0 || ranNow_.contains(id)) continue;
    const CMusicTimer& timer = timers_[index].Timer;
    if (!timer.ExecuteNow || !timer.Enabled) continue;
    ranNow_.insert(id);
    if (timer.PlayTiming != 0 && actions_.Playing()) {
      AddWaitingTimer(id);
      continue;
    }
    RunTimer(timer);
    const int after = IndexOf(id);  // the run may have changed the list
    if (after < 0) continue;
    CMusicTimer& counted = timers_[after].Timer;
    if (counted.Times > 0 && --counted.Times == 0) ended.append(id);
  }
  if (!ended.isEmpty()) {
    for (std::uint64_t id : ended) {
      const int index = IndexOf(id);
      if (index >= 0) RemoveEntry(index);
    }
    RefreshRows();
    if (timers_.isEmpty()) {
      DisarmTimers();
      return;
    }
  }

  // The next timer: the smallest distance below a week, ties to the earlier one.
  const ClockParts now = GetClockParts();
  int best = kWeekMinutes;
  std::uint64_t chosen = 0;
  for (const TimerListEntry& entry : timers_) {
    if (!entry.Timer.Enabled) continue;
    const int distance = MinutesUntilDue(entry.Timer, now.WeekDay, now.Hour, now.Minute);
    if (distance >= 0 && distance < best) {
      best = distance;
      chosen = entry.Id;
    }
  }
  if (chosen == 0) {
    DisarmTimers();
    return;
  }
  next_ = chosen;
  minuteArmed_ = 0;
  if (best == 1) {
    // Fire at second 1 of the due minute.
    clock_.SetInterval(61000 - now.Second * 1000);
    minuteArmed_ = 1;
  } else {
    // Watch at 60 s, the ticks landing in the middle of a minute: a tick that drifted across a
    // minute's edge would otherwise see the distance jump from 2 to 0 and miss the due minute.
    clock_.SetInterval(90000 - now.Second * 1000);
  }
  clock_.SetEnabled(true);
}

void CTimerScheduler::DisarmTimers() {
  if (next_ == 0) return;
  next_ = 0;
  waiting_.clear();
  minuteArmed_ = 0;
  clock_.SetEnabled(false);
}

void CTimerScheduler::ClockTimerTimer() {
  const int index = IndexOf(next_);
  if (index < 0) {
    // The watched timer went without a pass (it cannot, but the clock must not run blind).
    ScheduleTimers();
    return;
  }
  const ClockParts now = GetClockParts();
  if (minuteArmed_ == 1) {
    const CMusicTimer timer = timers_[index].Timer;
    // The tick was set for the due minute; when the clock was put back or forward meanwhile,
    // or the machine slept through the minute, it is not that minute any more and the timer
    // is not run: the pass below arms its next occurrence instead.
    if (DueThisMinute(timer, now.WeekDay, now.Hour, now.Minute)) {
      const std::uint64_t id = next_;
      if (timer.PlayTiming != 0 && actions_.Playing()) {
        AddWaitingTimer(id);
      } else {
        RunTimer(timer);
        CountTimerRun(id);
      }
    }
    ScheduleTimers();
    return;
  }
  const int distance = MinutesUntilDue(timers_[index].Timer, now.WeekDay, now.Hour, now.Minute);
  if (distance == 1) {
    clock_.SetInterval(61000 - now.Second * 1000);
    minuteArmed_ = 1;
  } else if (clock_.Interval() != kMinuteMs) {
    // The first tick after a pass came in the middle of its minute; from here on, every 60 s.
    clock_.SetInterval(kMinuteMs);
  }
}

// ---- Running ----

void CTimerScheduler::RunTimer(const CMusicTimer& given) {
  // A copy: the run may delete the timer (or the whole list) under it.
  const CMusicTimer timer = given;
  actions_.ShowMusicPage();
  if (timer.OnlyStop && actions_.Playing()) actions_.StopTrack();
  // A folder of tracks without a playlist puts them straight into the music list. Reloading
  // the music list from the file list would throw them away again and play the old album (or
  // nothing at all), so the alarm plays what it opened: its first track becomes current.
  int opened = -1;  // where the tracks the timer opened begin in the music list
  auto open = [&](const QString& path) {
    const int before = actions_.MusicCount();
    if (actions_.OpenPath(path) && actions_.MusicCount() > before) opened = before;
  };
  if (!timer.FileName.isEmpty()) open(timer.FileName);
  if (timer.SelectFromGroup && actions_.GroupCount() > 0) {
    if (!actions_.GroupRowSelected()) return;
    const int rows = actions_.GroupRowCount();
    const int row = platform::Random().Below(rows);
    actions_.SelectGroupRow(row);
    if (row < actions_.GroupCount()) {
      const QString entry = actions_.GroupEntry(row);
      if (!entry.isEmpty() && (platform::DirectoryExists(entry) || platform::FileExists(entry)))
        open(entry);
    }
  }
  if (timer.RandomFile) actions_.ShuffleFileList();
  if (timer.RandomMusic) actions_.ShuffleMusicList();
  if (timer.PlayFileRandom && actions_.FileRowCount() > 0)
    actions_.MakeFileCurrent(platform::Random().Below(actions_.FileRowCount()));
  if (opened >= 0)
    actions_.MakeMusicCurrent(opened);
  else
    actions_.LoadMusicList();
  if (timer.PlayMusicRandom && actions_.MusicRowCount() > 0)
    actions_.MakeMusicCurrent(platform::Random().Below(actions_.MusicRowCount()));
  actions_.OpenCurrentTrack();
  if (!timer.OnlyStop && !actions_.Playing()) actions_.PlayFromStart();
}

void CTimerScheduler::CountTimerRun(std::uint64_t id) {
  const int index = IndexOf(id);
  if (index < 0) return;
  CMusicTimer& timer = timers_[index].Timer;
  if (timer.Times > 0 && --timer.Times == 0) DeleteTimer(id);
}

void CTimerScheduler::AddWaitingTimer(std::uint64_t id) {
  if (id != 0 && !waiting_.contains(id)) waiting_.append(id);
}

void CTimerScheduler::RemoveWaitingTimer(std::uint64_t id) { waiting_.removeAll(id); }

void CTimerScheduler::ProcessWaitingTimers(bool& anyRan, bool& fileOpened) {
  anyRan = false;
  fileOpened = false;
  const QList<std::uint64_t> waiting = waiting_;
  struct Ran {
    std::uint64_t Id;
    bool Ended;
  };
  QList<Ran> ran;
  // What ended, read before any timer ran: the runs change the lists.
  const int musicCount = actions_.MusicCount();
  const int musicIndex = actions_.MusicIndex();
  const int fileCount = actions_.FileCount();
  const int fileIndex = actions_.FileIndex();
  for (std::uint64_t id : waiting) {
    const int index = IndexOf(id);
    if (index < 0) continue;
    const CMusicTimer timer = timers_[index].Timer;
    bool ready = false;
    switch (timer.PlayTiming) {
      case 1:
        ready = true;
        break;
      case 2:
        ready = musicIndex + 1 == musicCount;
        break;
      case 3:
        ready = musicCount <= musicIndex + 1 && fileCount <= fileIndex + 1;
        break;
      default:
        break;
    }
    if (!ready) continue;
    RunTimer(timer);
    anyRan = true;
    bool ended = false;
    const int after = IndexOf(id);
    if (after >= 0) {
      CMusicTimer& counted = timers_[after].Timer;
      if (counted.Times > 0 && --counted.Times == 0) ended = true;
    }
    ran.append(Ran{id, ended});
    if (!timer.FileName.isEmpty()) {
      fileOpened = true;
      break;
    }
  }
  for (auto it = ran.crbegin(); it != ran.crend(); ++it) {
    if (it->Ended)
      DeleteTimer(it->Id);
    else
      RemoveWaitingTimer(it->Id);
  }
}

void CTimerScheduler::RunPreviousTimer() {
  if (timers_.isEmpty()) return;
  GiveIds();
  const ClockParts now = GetClockParts();
  int best = kWeekMinutes;
  std::uint64_t chosen = 0;
  for (const TimerListEntry& entry : timers_) {
    if (!entry.Timer.Enabled) continue;
    const int distance = MinutesSinceDue(entry.Timer, now.WeekDay, now.Hour, now.Minute);
    if (distance >= 0 && distance < best) {
      best = distance;
      chosen = entry.Id;
    }
  }
  const int index = IndexOf(chosen);
  if (index < 0) return;
  RunTimer(timers_[index].Timer);
  CountTimerRun(chosen);
}

// ---- The list and its list box ----

void CTimerScheduler::RefreshRows() {
  if (!timerLB_) return;
  refreshing_ = true;
  auto setRow = [](QListWidgetItem* item, const TimerListEntry& entry) {
    item->setText(entry.Name);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(entry.Timer.Enabled ? Qt::Checked : Qt::Unchecked);
  };
  for (int i = 0; i < timers_.size(); ++i) {
    if (i >= timerLB_->count()) {
      auto* item = new QListWidgetItem;
      setRow(item, timers_[i]);
      timerLB_->addItem(item);
    } else if (timerLB_->item(i)->text() != timers_[i].Name) {
      // A row whose text already is the name keeps its check mark.
      setRow(timerLB_->item(i), timers_[i]);
    }
  }
  while (timerLB_->count() > timers_.size()) delete timerLB_->takeItem(timerLB_->count() - 1);
  refreshing_ = false;
}

void CTimerScheduler::RefreshTimerList() {
  GiveIds();
  RefreshRows();
  if (timerEnabled_ && !timers_.isEmpty())
    ScheduleTimers();
  else
    DisarmTimers();
}

void CTimerScheduler::SelectRow(int row) {
  if (!timerLB_ || row < 0 || row >= timerLB_->count()) return;
  timerLB_->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
}

void CTimerScheduler::RemoveEntry(int index) {
  const std::uint64_t id = timers_[index].Id;
  RemoveWaitingTimer(id);
  if (next_ == id) {
    // The clock never watches a timer that is gone; the pass that follows picks another.
    next_ = 0;
    minuteArmed_ = 0;
    clock_.SetEnabled(false);
  }
  timers_.removeAt(index);
}

void CTimerScheduler::DeleteTimerAt(int index) {
  if (index < 0 || index >= timers_.size()) return;
  RemoveEntry(index);
  RefreshTimerList();
  if (index > 0) SelectRow(index - 1);
}

void CTimerScheduler::DeleteTimer(std::uint64_t id) { DeleteTimerAt(IndexOf(id)); }

void CTimerScheduler::DeleteAllTimers() {
  waiting_.clear();
  timers_.clear();
  RefreshTimerList();
}

void CTimerScheduler::MergeTimers(const TimerList& loaded, bool append) {
  if (!append) DeleteAllTimers();
  for (const TimerListEntry& entry : loaded) {
    bool present = false;
    for (const TimerListEntry& have : timers_) {
      if (have.Name.compare(entry.Name, Qt::CaseInsensitive) == 0) {
        present = true;
        break;
      }
    }
    if (present) continue;
    TimerListEntry added = entry;
    added.Id = 0;  // a new record, whatever list it came from
    timers_.append(added);
  }
  RefreshTimerList();
}

void CTimerScheduler::TimerSBClick(bool down) {
  timerEnabled_ = down;
  if (down)
    ScheduleTimers();
  else
    DisarmTimers();
}

void CTimerScheduler::SetTimerEnabled(int row, bool enabled) {
  if (refreshing_ || row < 0 || row >= timers_.size()) return;
  timers_[row].Timer.Enabled = enabled;
  if (timerEnabled_) ScheduleTimers();
}
