#pragma once
// The alarm-timer scheduler: it keeps the timer list box in step with the timer list, picks the
// enabled timer that is due next, arms the clock for the start of its minute and runs the timer
// then. A timer that asks to wait for the end of the current track, album or file list while
// playback runs waits in the waiting list until the end-of-track routine gives it its turn.
// Run counts are counted down and a timer whose count ends is deleted.
//
// Due minutes are minutes of the local calendar (a date and a time of day as the wall clock
// shows them). The clock's ticks count on the monotonic clock, which the wall clock can leave
// behind: it is set by hand or by time synchronisation, it jumps on a wake from sleep, and the
// end of summer time shows an hour of it twice. So every tick reads the wall clock afresh and
// arms the next tick from it, never more than a few seconds ahead, and the real clock ticks at
// once when it hears of a jump. What is due in the minute the wall clock shows runs once in
// that minute; a due minute that the wall clock has gone past is not made up; and a timer runs
// at most once in a calendar minute, so a clock put back over a minute in which it ran, or the
// repeated hour of a clock change, does not run it again.
//
// Everything runs on the user-interface thread. Running a timer reaches into the rest of the
// program (opening files, the transport) through ITimerActions, and those calls may come back
// here (an opened timer-list file merges timers, a stop empties the waiting list), so every
// walk over the list works on the identities it took at its start and looks each one up again.

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <cstdint>

#include "playback/transport.h"
#include "timers/clock_timer.h"
#include "timers/timer_list.h"

class QListWidget;

// What a running timer does to the rest of the program.
class ITimerActions {
 public:
  virtual ~ITimerActions() = default;
  // Whether playback is going on.
  virtual bool Playing() const = 0;
  virtual void StopTrack() = 0;
  // Opens one path the way every open does; true when media files went straight into the
  // music list (no playlist was among what was found).
  virtual bool OpenPath(const QString& path) = 0;
  // Brings the file page (music list) to the front when another page is shown.
  virtual void ShowMusicPage() = 0;
  // A run changed what the ini file keeps (a run count, a spent timer gone, the chosen group
  // row): it is written soon, so that a crash after a one-shot alarm does not bring it back.
  virtual void SaveTimerList() = 0;

  virtual int GroupCount() const = 0;
  virtual QString GroupEntry(int index) const = 0;
  virtual int GroupRowCount() const = 0;
  // Whether any row of the group list box is selected.
  virtual bool GroupRowSelected() const = 0;
  virtual void SelectGroupRow(int row) = 0;

  virtual void ShuffleFileList() = 0;
  virtual void ShuffleMusicList() = 0;
  virtual int FileCount() const = 0;
  virtual int FileIndex() const = 0;
  virtual int FileRowCount() const = 0;
  // Makes `index` FileIndex, the file list box's current and only selected row.
  virtual void MakeFileCurrent(int index) = 0;
  virtual void LoadMusicList() = 0;
  virtual int MusicCount() const = 0;
  virtual int MusicIndex() const = 0;
  virtual int MusicRowCount() const = 0;
  // Makes `index` MusicIndex and the music list box's current row.
  virtual void MakeMusicCurrent(int index) = 0;
  virtual void OpenCurrentTrack() = 0;
  virtual void PlayFromStart() = 0;
};

// The local clock split as the timers count: weekday 0 is Sunday.
struct ClockParts {
  int WeekDay = 0;
  int Hour = 0;
  int Minute = 0;
  int Second = 0;
};
ClockParts GetClockParts();

// A minute of the local calendar as one number: the Julian day of the date × 1440 + the minute
// of the day. Minutes of the same day count up with the time the wall clock shows, whatever
// its offset from UTC; -1 for an invalid time.
qint64 CalendarMinute(const QDateTime& local);
// The timer's first due minute after `from` (or at it, when `inclusive`), other than `skip`;
// -1 when it has none (no day bit). Its weekdays are looked for up to a week ahead, so a timer
// due only on today's weekday whose time has passed is next due a week on.
qint64 NextDueMinute(const CMusicTimer& timer, qint64 from, bool inclusive, qint64 skip = -1);
// Minutes from the timer's most recent due minute to the given one; -1 when none in the week
// behind.
int MinutesSinceDue(const CMusicTimer& timer, int weekDay, int hour, int minute);

class CTimerScheduler final : public IWaitingTimers {
 public:
  // `timers` and `timerEnabled` are the main window's; `timerLB` shows the list (row i is
  // entry i, with the record's Enabled as its check mark). Everything must outlive this object.
  CTimerScheduler(TimerList& timers, bool& timerEnabled, QListWidget* timerLB, IClockTimer& clock,
                  ITimerActions& actions);

  TimerList& Timers() { return timers_; }
  bool TimerEnabled() const { return timerEnabled_; }

  // The scheduling pass: runs the immediate timers, then picks and arms the next timer.
  void ScheduleTimers();
  void DisarmTimers();
  // The clock's tick.
  void ClockTimerTimer();
  // Carries out a timer once (on a copy of it).
  void RunTimer(const CMusicTimer& timer);
  // Counts one run of the entry `id`; deletes it when its count ends.
  void CountTimerRun(std::uint64_t id);

  // The waiting list, of entry identities.
  void AddWaitingTimer(std::uint64_t id);
  void RemoveWaitingTimer(std::uint64_t id);
  const QList<std::uint64_t>& WaitingTimers() const { return waiting_; }

  // IWaitingTimers: the end of a track.
  bool HasWaitingTimers() const override { return !waiting_.isEmpty(); }
  void ProcessWaitingTimers(bool& anyRan, bool& fileOpened) override;
  void ClearWaitingTimers() override { waiting_.clear(); }

  // At start-up: runs the enabled timer whose due minute came most recently.
  void RunPreviousTimer();
  // Brings the list box in line with the list, then schedules (when timers are on) or disarms.
  void RefreshTimerList();
  // Only the rows of the list box from the list, without scheduling.
  void RefreshRows();
  // Whether the rows are being rewritten from the list (their changes are not the user's).
  bool Refreshing() const { return refreshing_; }
  void DeleteTimerAt(int index);
  void DeleteTimer(std::uint64_t id);
  void DeleteAllTimers();
  // Puts loaded timers into the list: replacing it, or appending; a timer whose name (without
  // regard to case) is already there is left out.
  void MergeTimers(const TimerList& loaded, bool append);
  // The global switch was set to `down`.
  void TimerSBClick(bool down);
  // The check mark of row `row` was set by the user.
  void SetTimerEnabled(int row, bool enabled);

  // The entry's index in the list, -1 when it is gone.
  int IndexOf(std::uint64_t id) const;
  // The identity of entry `index` (given one when it had none).
  std::uint64_t IdAt(int index);
  // What the clock watches: the identity of NextTimer (0 for none) and its due minute
  // (CalendarMinute; -1 for none).
  std::uint64_t NextTimer() const { return next_; }
  qint64 DueMinute() const { return dueMinute_; }

 private:
  struct Due {
    std::uint64_t Id = 0;
    qint64 Minute = -1;
  };
  // The enabled timer due first after `from` (or at it when `inclusive`), ties to the earlier
  // in the list; a timer's minute of its last run does not count.
  Due ChooseDue(qint64 from, bool inclusive) const;
  // Watches `due` and arms the clock's next tick from the wall clock `now`: at second 1 of the
  // due minute, or sooner to look at the wall clock again. Disarms when there is none.
  void Arm(const Due& due, const QDateTime& now);
  // Runs, or puts in the waiting list, the timer `id` due in `minute`.
  void RunDue(std::uint64_t id, qint64 minute);
  // The list changed by a run is written (SaveTimerList) once the work at hand is done.
  void SaveIfRunsChangedList();
  void GiveIds();
  void SelectRow(int row);
  // Removes entry `index` and its waiting place; the caller refreshes.
  void RemoveEntry(int index);
  void SchedulePass();

  TimerList& timers_;
  bool& timerEnabled_;
  QListWidget* timerLB_;
  IClockTimer& clock_;
  ITimerActions& actions_;
  QList<std::uint64_t> waiting_;
  std::uint64_t next_ = 0;
  qint64 dueMinute_ = -1;
  bool runsChangedList_ = false;
  std::uint64_t lastId_ = 0;
  // A pass asked for while one runs (a timer's run changed the list) is run once the outer
  // pass has ended, and an immediate timer runs at most once in all of them: a timer that
  // opens a timer-list file holding itself must not run itself for ever.
  int passDepth_ = 0;
  bool passAgain_ = false;
  QSet<std::uint64_t> ranNow_;
  bool refreshing_ = false;
};
