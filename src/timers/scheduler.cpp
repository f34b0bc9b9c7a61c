#include "timers/scheduler.h"

#include <QDateTime>
#include <QListWidget>
#include <algorithm>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/random.h"

namespace {

constexpr int kWeekMinutes = 7 * 1440;
constexpr int kDayMinutes = 1440;
constexpr qint64 kMinuteMs = 60000;
// The longest the clock goes without reading the wall clock. A wake from sleep or a clock set
// that nothing reported is seen within this time, while the ticks cost nothing to speak of.
constexpr qint64 kLookAgainMs = 5000;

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

qint64 CalendarMinute(const QDateTime& local) {
  if (!local.isValid()) return -1;
  const QTime time = local.time();
  return local.date().toJulianDay() * kDayMinutes + time.hour() * 60 + time.minute();
}

qint64 NextDueMinute(const CMusicTimer& timer, qint64 from, bool inclusive, qint64 skip) {
  if (from < 0) return -1;
  // Values are clamped on reading; a record made in code may still hold anything.
  const qint64 time = std::clamp(timer.Time, 0, kDayMinutes - 1);
  const qint64 firstDay = from / kDayMinutes;
  // Today and seven days on: the same weekday next week is the next due day of a timer whose
  // only day is today and whose time has passed, or whose run today is `skip`.
  for (qint64 day = firstDay; day <= firstDay + 7; ++day) {
    // Julian day 0 was a Monday: (day + 1) % 7 is the weekday numbered from Sunday.
    if (!EveryDay(timer) && !HasWeekDay(timer, static_cast<int>((day + 1) % 7))) continue;
    const qint64 minute = day * kDayMinutes + time;
    if (minute < from || (minute == from && !inclusive) || minute == skip) continue;
    return minute;
  }
  return -1;
}

int MinutesSinceDue(const CMusicTimer& timer, int weekDay, int hour, int minute) {
  const int now = hour * 60 + minute;
  if (EveryDay(timer)) return timer.Time <= now ? now - timer.Time : now - timer.Time + 1440;
  for (int d = now <= timer.Time ? 1 : 0; d < 7; ++d)
    if (HasWeekDay(timer, weekDay - d)) return now - timer.Time + d * 1440;
  return -1;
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
  SaveIfRunsChangedList();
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
    if (counted.Times > 0) runsChangedList_ = true;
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

  // The next timer, from the minute after the present one: a timer is not run in the minute
  // in which it was saved (an every-day timer saved at 07:30:40 for 07:30 is due tomorrow).
  // A pass in the very minute the clock was armed for, before its tick, keeps that timer:
  // the minute is not over.
  const QDateTime now = platform::Clock().Now();
  const qint64 minute = CalendarMinute(now);
  Due due = ChooseDue(minute, false);
  const int watched = IndexOf(next_);
  if (watched >= 0 && dueMinute_ == minute && timers_[watched].Timer.Enabled &&
      NextDueMinute(timers_[watched].Timer, minute, true, timers_[watched].LastRun) == minute)
    due = Due{next_, minute};
  Arm(due, now);
}

CTimerScheduler::Due CTimerScheduler::ChooseDue(qint64 from, bool inclusive) const {
  Due best;
  for (const TimerListEntry& entry : timers_) {
    if (!entry.Timer.Enabled) continue;
    const qint64 minute = NextDueMinute(entry.Timer, from, inclusive, entry.LastRun);
    if (minute >= 0 && (best.Id == 0 || minute < best.Minute)) best = Due{entry.Id, minute};
  }
  return best;
}

void CTimerScheduler::Arm(const Due& due, const QDateTime& now) {
  if (due.Id == 0) {
    DisarmTimers();
    return;
  }
  next_ = due.Id;
  dueMinute_ = due.Minute;
  // Second 1 of the due minute, by the wall clock's minutes, so that a clock change between
  // now and then moves the tick with the minute; the interval never exceeds kLookAgainMs, and
  // each tick arms from the wall clock again.
  const QTime time = now.time();
  const qint64 untilDue =
      (due.Minute - CalendarMinute(now)) * kMinuteMs - (time.second() * 1000 + time.msec()) + 1000;
  clock_.SetInterval(static_cast<int>(std::clamp<qint64>(untilDue, 1, kLookAgainMs)));
  clock_.SetEnabled(true);
}

void CTimerScheduler::DisarmTimers() {
  if (next_ == 0) return;
  next_ = 0;
  dueMinute_ = -1;
  waiting_.clear();
  clock_.SetEnabled(false);
}

void CTimerScheduler::ClockTimerTimer() {
  // Also called on a wake from sleep, whether timers are on or not.
  if (next_ == 0) return;
  if (IndexOf(next_) < 0) {
    // The watched timer went without a pass (it cannot, but the clock must not run blind).
    ScheduleTimers();
    return;
  }
  const QDateTime now = platform::Clock().Now();
  const qint64 minute = CalendarMinute(now);
  if (minute < dueMinute_) {
    // Not yet; or the wall clock was put back (by hand, or at the end of summer time), and
    // a timer may be due before the one watched. A timer that ran in the minute the clock
    // shows again is not chosen.
    Arm(ChooseDue(minute, false), now);
    return;
  }
  if (minute == dueMinute_ && now.time().second() < 1) {
    // A look at the clock just as the due minute began: the timer runs at its second 1.
    Arm(Due{next_, dueMinute_}, now);
    return;
  }
  // The due minute has come, or the wall clock is past it: the machine slept, or the clock
  // was put forward. What is due in the minute the clock shows runs now; a due minute that
  // has passed is not made up.
  const Due due = ChooseDue(minute, true);
  dueMinute_ = -1;
  if (due.Id != 0 && due.Minute == minute) RunDue(due.Id, minute);
  ScheduleTimers();
  SaveIfRunsChangedList();
}

void CTimerScheduler::RunDue(std::uint64_t id, qint64 minute) {
  const int index = IndexOf(id);
  if (index < 0) return;
  timers_[index].LastRun = minute;
  const CMusicTimer timer = timers_[index].Timer;
  if (timer.PlayTiming != 0 && actions_.Playing()) {
    AddWaitingTimer(id);
    return;
  }
  RunTimer(timer);
  CountTimerRun(id);
}

void CTimerScheduler::SaveIfRunsChangedList() {
  if (!runsChangedList_) return;
  runsChangedList_ = false;
  actions_.SaveTimerList();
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
    // The chosen row stays selected, and is kept with the settings: the next run of an alarm
    // picks only while a row is selected.
    runsChangedList_ = true;
    if (row < actions_.GroupCount()) {
      const QString entry = actions_.GroupEntry(row);
      if (!entry.isEmpty() && (platform::DirectoryExists(entry) || platform::FileExists(entry))) {
        open(entry);
        // The open rebuilds the group list box (it may add to the list, or replace it with a
        // group file's): the chosen entry is selected again where it now stands.
        if (!actions_.GroupRowSelected()) {
          for (int i = 0; i < actions_.GroupCount(); ++i) {
            if (actions_.GroupEntry(i) == entry) {
              actions_.SelectGroupRow(i);
              break;
            }
          }
        }
      }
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
  if (timer.Times <= 0) return;
  runsChangedList_ = true;
  if (--timer.Times == 0) DeleteTimer(id);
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
      if (counted.Times > 0) runsChangedList_ = true;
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
  SaveIfRunsChangedList();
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
  // The occurrence it stands for counts as run: the clock does not run it again in that
  // minute.
  timers_[index].LastRun = CalendarMinute(platform::Clock().Now()) - best;
  RunTimer(timers_[index].Timer);
  CountTimerRun(chosen);
  SaveIfRunsChangedList();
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
    dueMinute_ = -1;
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
    added.LastRun = -1;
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
