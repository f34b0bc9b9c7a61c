/*
 * Exercises the timer scheduler through a rig of fakes: a settable wall clock, a clock timer, a
 * list box, a random source and a log of player actions. The distance tests call NextDueMinute and
 * MinutesSinceDue directly. The other tests add timers and call RefreshTimerList or ScheduleTimers
 * to arm the watched timer. They then advance time with TickAt, Pass or PassUntil and compare the
 * logged actions, opens and saves. Timers with a PlayTiming go into a waiting queue while playback
 * runs, and ProcessWaitingTimers later hands them on; later groups cover merging, hand-edited
 * records and a wall clock moved by sleep, by hand or by summer time.
 */
#include "timers/scheduler.h"

#include <gtest/gtest.h>

#include <QTimeZone>
#include <string>

#include "library/qt_print.h"
#include "support/temp_dir.h"
#include "timers/timer_fakes.h"

using namespace timer_testing;

namespace {

// Short names for the Day bits the cases combine; Day is a bit set, so kMon | kTue means both days
// and 0 means no day.
constexpr int kMon = kTimerMonday, kTue = kTimerTuesday, kSun = kTimerSunday;

// ---- Distances ----

struct DistanceCase {
  const char* what;
  int day;   // the timer's Day bits
  int time;  // the timer's minute of the day
  int weekDay, hour, minute;
  // Measured with NextDueMinute excluding the current minute, so a timer due in this very minute
  // is a full day (1440) or week (7 * 1440) ahead.
  int until;  // to the next due minute after this one (-1: none)
  // The table expects -1 for a weekday timer asked in its own due minute and for a timer with no
  // day bits.
  int since;  // from the most recent due minute
};

// Time 450 is 07:30. Traced at 07:29: the next run is 1 minute ahead and the last was yesterday's
// 07:30, 1439 minutes back. The rows show weekDay 1 follows Sunday. A Sunday 01:00 timer seen at
// weekDay 6, 23:00 is 120 minutes ahead, and last ran 6 days 22 hours (6 * 1440 + 1320) before.
TEST(Distances, FollowTheDayBitsAndTheMinute) {
  const DistanceCase cases[] = {
      {"every day, a minute ahead", kTimerEveryDay, 450, 1, 7, 29, 1, 1439},
      {"every day, this minute: tomorrow", kTimerEveryDay, 450, 1, 7, 30, 1440, 0},
      {"every day, passed", kTimerEveryDay, 450, 1, 7, 31, 1439, 1},
      {"weekday, this minute: next week", kMon, 450, 1, 7, 30, 7 * 1440, -1},
      {"weekday, passed today and no other day", kMon, 450, 1, 7, 31, 7 * 1440 - 1, 1},
      {"weekday, passed, next day tomorrow", kMon | kTue, 450, 1, 7, 31, 1439, 1},
      {"weekday across the week's end", kSun, 60, 6, 23, 0, 120, 6 * 1440 + 1320},
      {"weekday, most recent was yesterday", kSun, 450, 1, 8, 0, 6 * 1440 - 30, 1470},
      {"no day at all", 0, 450, 1, 7, 0, -1, -1},
  };
  for (const DistanceCase& c : cases) {
    CMusicTimer t;
    t.Day = c.day;
    t.Time = c.time;
    // An absolute calendar minute, so the distance to the next due minute is a plain subtraction.
    const qint64 now = CalendarMinute(At(c.weekDay, c.hour, c.minute));
    const qint64 next = NextDueMinute(t, now, false);
    // A negative result means no due minute at all; it is folded to -1 to match the table.
    EXPECT_EQ(next < 0 ? -1 : next - now, c.until) << c.what;
    // MinutesSinceDue takes the weekday and clock fields rather than a calendar minute.
    EXPECT_EQ(MinutesSinceDue(t, c.weekDay, c.hour, c.minute), c.since) << c.what;
  }
}

TEST(Distances, TheMinuteItselfCountsWhenAskedAndTheSkippedRunNever) {
  CMusicTimer t;
  t.Day = kMon;
  t.Time = 450;
  const qint64 monday = CalendarMinute(At(1, 7, 30));
  // With the third argument true, the current minute itself counts when it is due.
  EXPECT_EQ(NextDueMinute(t, monday, true), monday);
  // The fourth argument names a minute to pass over; naming the current minute pushes the result a
  // week on, even though it would otherwise count.
  EXPECT_EQ(NextDueMinute(t, monday, true, monday), monday + 7 * 1440);
  // Searching from half an hour before would land on `monday`, but that minute is skipped, so the
  // result is next week's.
  EXPECT_EQ(NextDueMinute(t, monday - 30, false, monday), monday + 7 * 1440);
}

// ---- Arming and ticks ----

TEST(ScheduleTimers, RunsAtSecondOneOfTheNextDueMinute) {
  struct {
    const char* what;
    QDateTime saved;
    QDateTime runs;
  } cases[] = {
      {"saved in the due minute: tomorrow", At(1, 7, 30, 40), At(2, 7, 30, 1)},
      {"saved the minute before", At(1, 7, 29, 40), At(1, 7, 30, 1)},
      {"saved hours before", At(1, 1, 12, 13), At(1, 7, 30, 1)},
  };
  for (const auto& c : cases) {
    SchedulerRig rig;
    rig.Add(EveryDayTimer("Wake", 7, 30));
    // The clock is set before RefreshTimerList, so arming measures from the saved time.
    rig.clock.Set(c.saved);
    rig.scheduler.RefreshTimerList();
    EXPECT_EQ(rig.Watched(), "Wake") << c.what;
    EXPECT_TRUE(rig.clockTimer.enabled) << c.what;
    // Two minutes past the run, so a repeat in that minute or the next would show as a second
    // entry.
    rig.PassUntil(c.runs.addSecs(120));
    EXPECT_EQ(rig.actions.openedAt, QList<QDateTime>{c.runs}) << c.what;
    // Watched again, for the day after.
    EXPECT_EQ(rig.Watched(), "Wake") << c.what;
  }
}

// Both timers share 07:30; the earlier in the list is watched and only it runs in that minute.
TEST(ClockTimerTimer, TwoTimersInOneMinuteRunTheEarlierOnly) {
  SchedulerRig rig;
  rig.Add(EveryDayTimer("First", 7, 30));
  rig.Add(EveryDayTimer("Second", 7, 30));
  rig.clock.Set(At(1, 7, 29, 10));
  rig.scheduler.RefreshTimerList();
  EXPECT_EQ(rig.Watched(), "First");
  rig.TickAt(At(1, 7, 30, 1));
  EXPECT_EQ(rig.actions.Opened(), QStringList{"/First"});
}

TEST(ScheduleTimers, NeverChoosesADisabledTimer) {
  SchedulerRig rig;
  CMusicTimer off = EveryDayTimer("Off", 7, 30);
  off.Enabled = false;
  rig.Add(off);
  rig.Add(EveryDayTimer("On", 9, 0));
  rig.clock.Set(At(1, 7, 29, 10));
  rig.scheduler.RefreshTimerList();
  EXPECT_EQ(rig.Watched(), "On");
  // Disabled straight in the list, then rescheduled without a refresh: with nothing left to watch,
  // the clock timer is switched off.
  rig.timers[1].Timer.Enabled = false;
  rig.scheduler.ScheduleTimers();
  EXPECT_EQ(rig.Watched(), "");
  EXPECT_FALSE(rig.clockTimer.enabled);
}

// A weekday timer is not run in the minute it is saved in; it waits for its day next week and
// holds no other timer back meanwhile.
TEST(ScheduleTimers, AWeekdayTimerDueThisMinuteWaitsForNextWeekAndHoldsNoOtherBack) {
  SchedulerRig rig;
  CMusicTimer t = EveryDayTimer("Monday", 7, 30);
  t.Day = kMon;
  rig.Add(t);
  rig.Add(EveryDayTimer("Later", 7, 40));
  // Saved at 07:30:05, inside the Monday timer's own minute.
  rig.clock.Set(At(1, 7, 30, 5));
  rig.scheduler.RefreshTimerList();
  // Later runs at 07:40 on day 1 although the Monday timer is not due for a week.
  rig.PassUntil(At(1, 7, 45));
  EXPECT_EQ(rig.actions.Opened(), QStringList{"/Later"});
  // Days 1 to 7 give seven Later runs. The run stops at 07:35 on day 8, before Later's 07:40, so
  // the eighth entry is the Monday timer.
  rig.PassUntil(At(8, 7, 35));
  EXPECT_EQ(rig.actions.Opened(), (QStringList{"/Later", "/Later", "/Later", "/Later", "/Later",
                                               "/Later", "/Later", "/Monday"}));
  EXPECT_EQ(rig.actions.openedAt[7], At(8, 7, 30, 1));
}

// A timer whose only day is today, saved after its time, is due on that day next week.
TEST(ScheduleTimers, AWeekdayTimerSavedAfterItsTimeRunsOnItsDayNextWeek) {
  SchedulerRig rig;
  CMusicTimer t = EveryDayTimer("Monday", 7, 30);
  t.Day = kMon;
  rig.Add(t);
  // Saved at 08:00, half an hour after its only time that week; it is still the watched timer, now
  // a week ahead.
  rig.clock.Set(At(1, 8, 0));
  rig.scheduler.RefreshTimerList();
  EXPECT_EQ(rig.Watched(), "Monday");
  rig.PassUntil(At(8, 7, 31));
  EXPECT_EQ(rig.actions.openedAt, QList<QDateTime>{At(8, 7, 30, 1)});
}

// Runs the every-day timer at 07:30 on `days` days in a row.
void RunOnDays(SchedulerRig& rig, int days) {
  // Each day the clock is set 50 seconds before the due minute of day 0 plus d. ScheduleTimers
  // re-arms from that jump before the tick at second one.
  for (int d = 0; d < days; ++d) {
    rig.clock.Set(At(0, 7, 29, 10).addDays(d));
    rig.scheduler.ScheduleTimers();
    rig.TickAt(At(0, 7, 30, 1).addDays(d));
  }
}

TEST(CountTimerRun, RunsAsOftenAsTheCountSaysThenDeletes) {
  struct {
    int times;
    int runs;
    bool kept;
  } cases[] = {{1, 1, false}, {3, 3, false}, {0, 5, true}, {-1, 5, true}};
  for (const auto& c : cases) {
    SchedulerRig rig;
    CMusicTimer t = EveryDayTimer("Wake", 7, 30);
    t.Times = c.times;
    rig.Add(t);
    rig.scheduler.RefreshTimerList();
    RunOnDays(rig, 5);
    EXPECT_EQ(rig.actions.Opened().size(), c.runs) << c.times;
    EXPECT_EQ(rig.Rows(), c.kept ? QStringList{"Wake"} : QStringList{}) << c.times;
    EXPECT_EQ(rig.timers.size(), c.kept ? 1 : 0) << c.times;
    if (c.kept) {
      EXPECT_EQ(rig.timers[0].Timer.Times, c.times);
    }
  }
}

// ---- Waiting for the end of a track ----

TEST(ProcessWaitingTimers, AnAlbumTimerWaitsForTheLastTrack) {
  SchedulerRig rig;
  CMusicTimer t = EveryDayTimer("Album", 7, 30);
  // PlayTiming 2 makes the timer wait for the last track of the music list.
  t.PlayTiming = 2;
  rig.Add(t);
  rig.actions.playing = true;
  rig.actions.musicCount = 3;
  rig.actions.musicIndex = 0;
  rig.clock.Set(At(1, 7, 29, 10));
  rig.scheduler.RefreshTimerList();
  // The due tick comes while track 0 of 3 plays, so nothing runs and the timer is queued instead.
  rig.TickAt(At(1, 7, 30, 1));
  EXPECT_TRUE(rig.actions.log.isEmpty());
  ASSERT_TRUE(rig.scheduler.HasWaitingTimers());

  // Both flags start true to show that ProcessWaitingTimers clears them when nothing runs.
  bool anyRan = true, fileOpened = true;
  rig.scheduler.ProcessWaitingTimers(anyRan, fileOpened);
  EXPECT_FALSE(anyRan);
  EXPECT_FALSE(fileOpened);
  // Index 2 is the last of three tracks, so the wait ends on this pass.
  rig.actions.musicIndex = 2;
  rig.scheduler.ProcessWaitingTimers(anyRan, fileOpened);
  EXPECT_TRUE(anyRan);
  EXPECT_TRUE(fileOpened);
  EXPECT_EQ(rig.actions.Opened(), QStringList{"/Album"});
  EXPECT_FALSE(rig.scheduler.HasWaitingTimers());
}

TEST(ProcessWaitingTimers, AStopDropsTheWaitingTimer) {
  SchedulerRig rig;
  CMusicTimer t = EveryDayTimer("Track", 7, 30);
  t.PlayTiming = 1;
  rig.Add(t);
  rig.actions.playing = true;
  rig.clock.Set(At(1, 7, 29, 10));
  rig.scheduler.RefreshTimerList();
  rig.TickAt(At(1, 7, 30, 1));
  ASSERT_TRUE(rig.scheduler.HasWaitingTimers());
  rig.scheduler.ClearWaitingTimers();  // what the transport's stop does
  bool anyRan = true, fileOpened = true;
  rig.scheduler.ProcessWaitingTimers(anyRan, fileOpened);
  EXPECT_FALSE(anyRan);
  EXPECT_TRUE(rig.actions.log.isEmpty());
  // Only the queue is dropped; the timer stays in the list for its next due minute.
  EXPECT_EQ(rig.Names(), QStringList{"Track"});
}

TEST(ProcessWaitingTimers, AFileListTimerWaitsForTheLastAlbumAndStopsAfterOpeningAFile) {
  // Stop has PlayTiming 3 and waits for the last file; file 0 of 2 is not last. Open and After
  // both have PlayTiming 1, and track 0 of 1 is the last track. Both could go, but Open comes
  // first.
  SchedulerRig rig;
  CMusicTimer stop = EveryDayTimer("Stop", 0, 0);
  stop.FileName.clear();
  stop.OnlyStop = true;
  stop.ExecuteNow = true;
  stop.Times = 1;
  stop.PlayTiming = 3;
  CMusicTimer open = EveryDayTimer("Open", 0, 0);
  open.ExecuteNow = true;
  open.Times = 1;
  open.PlayTiming = 1;
  CMusicTimer after = EveryDayTimer("After", 0, 0);
  after.ExecuteNow = true;
  after.PlayTiming = 1;
  rig.Add(stop);
  rig.Add(open);
  rig.Add(after);
  rig.actions.playing = true;
  rig.actions.fileCount = 2;
  rig.actions.fileIndex = 0;
  rig.actions.musicCount = 1;
  rig.actions.musicIndex = 0;
  rig.scheduler.RefreshTimerList();
  // ExecuteNow timers found during playback are all queued by the refresh, none run at once.
  EXPECT_EQ(rig.scheduler.WaitingTimers().size(), 3);
  bool anyRan = false, fileOpened = false;
  // Open opens a file, which ends the pass, so After stays queued behind it.
  rig.scheduler.ProcessWaitingTimers(anyRan, fileOpened);
  // Not the last album: "Stop" waits on; "Open" opens its file and the turn ends there.
  EXPECT_TRUE(anyRan);
  EXPECT_TRUE(fileOpened);
  EXPECT_EQ(rig.actions.Opened(), QStringList{"/Open"});
  EXPECT_FALSE(rig.actions.log.contains("stop"));
  // Open had Times 1, so its run removed it.
  EXPECT_EQ(rig.Names(), (QStringList{"Stop", "After"}));
  EXPECT_EQ(rig.scheduler.WaitingTimers().size(), 2);
}

// ---- Running a timer ----

TEST(RunTimer, OnlyStopStopsAndNeverStarts) {
  // OnlyStop logs a stop only while playing. The load steps still follow, but "play" never
  // appears.
  for (bool playing : {true, false}) {
    SchedulerRig rig;
    CMusicTimer t;
    t.OnlyStop = true;
    t.RandomMusic = true;
    rig.actions.playing = playing;
    rig.scheduler.RunTimer(t);
    const QStringList expected = playing
                                     ? QStringList{"stop", "shuffle music", "load", "open track"}
                                     : QStringList{"shuffle music", "load", "open track"};
    EXPECT_EQ(rig.actions.log, expected) << playing;
  }
}

TEST(RunTimer, PicksFromTheGroupOnlyWithASelectedRow) {
  testing_support::TempDir dir;
  const QString folder = dir.path();
  for (bool selected : {false, true}) {
    SchedulerRig rig;
    // Yields 1, picking row 1, the existing temp folder, so its open is logged.
    rig.random = platform::FakeRandom({1});
    rig.actions.groups = {"/gone", folder, "/also gone"};
    rig.actions.groupSelected = selected;
    CMusicTimer t;
    t.SelectFromGroup = true;
    rig.scheduler.RunTimer(t);
    const QStringList expected =
        selected ? QStringList{"group row 1", "open " + folder, "load", "open track", "play"}
                 : QStringList{};
    EXPECT_EQ(rig.actions.log, expected) << selected;
  }
}

// A folder of tracks without a playlist goes straight into the music list: the alarm plays its
// first track instead of reloading the album it had before (or nothing at all).
TEST(RunTimer, TracksOpenedStraightIntoTheMusicListArePlayed) {
  for (int before : {0, 4}) {
    SchedulerRig rig;
    rig.actions.musicCount = before;
    rig.actions.musicIndex = before > 0 ? 1 : -1;
    // Each open adds three tracks; the expected track index equals `before`, the first added one.
    // That is 0 from an empty list and 4 after four tracks.
    rig.actions.mediaPerOpen = 3;
    CMusicTimer t;
    t.FileName = "/music/tracks";
    rig.scheduler.RunTimer(t);
    EXPECT_EQ(rig.actions.log, (QStringList{"open /music/tracks", QString("track %1").arg(before),
                                            "open track", "play"}))
        << before;
  }
}

// The open rebuilds the group list box, which drops its selection; a daily alarm that picks
// from the group must find a selected row again the next day.
TEST(RunTimer, TheChosenGroupEntryStaysSelectedForTheNextRun) {
  testing_support::TempDir dir;
  const QString folder = dir.path();
  SchedulerRig rig;
  rig.random = platform::FakeRandom({1, 2});
  rig.actions.groups = {"/gone", folder};
  rig.actions.groupSelected = true;
  // Stands in for the list box rebuild. The selection is cleared and, on the first open, "/new"
  // goes in front, moving the folder from row 1 to row 2.
  rig.actions.onOpen = [&rig](const QString&) {
    // As an open of a group file does: the list is replaced, the selection gone.
    rig.actions.groupSelected = false;
    if (rig.actions.groups.size() == 2) rig.actions.groups.prepend("/new");
  };
  CMusicTimer t;
  t.SelectFromGroup = true;
  rig.scheduler.RunTimer(t);
  EXPECT_EQ(rig.actions.log.mid(0, 3),
            (QStringList{"group row 1", "open " + folder, "group row 2"}));
  EXPECT_TRUE(rig.actions.groupSelected);
  rig.actions.log.clear();
  // The second random value, 2, now finds the folder directly at row 2.
  rig.scheduler.RunTimer(t);
  EXPECT_EQ(rig.actions.log.mid(0, 3),
            (QStringList{"group row 2", "open " + folder, "group row 2"}));
}

TEST(RunTimer, AGroupEntryThatIsGoneIsPassedOver) {
  SchedulerRig rig;
  rig.random = platform::FakeRandom({0});
  // Row 0 points at a folder that does not exist. No open is logged, but the run goes on with
  // load, open track and play.
  rig.actions.groups = {"/no/such/folder"};
  rig.actions.groupSelected = true;
  CMusicTimer t;
  t.SelectFromGroup = true;
  rig.scheduler.RunTimer(t);
  EXPECT_EQ(rig.actions.log, (QStringList{"group row 0", "load", "open track", "play"}));
}

TEST(RunTimer, RandomPicksUseTheRandomSource) {
  SchedulerRig rig;
  // Values are used in order: 2 picks file 2 of 3, then 4 picks track 4 of 5.
  rig.random = platform::FakeRandom({2, 4});
  rig.actions.fileCount = 3;
  rig.actions.musicCount = 5;
  CMusicTimer t;
  t.PlayFileRandom = true;
  t.PlayMusicRandom = true;
  t.RandomFile = true;
  rig.scheduler.RunTimer(t);
  EXPECT_EQ(rig.actions.log,
            (QStringList{"shuffle files", "file 2", "load", "track 4", "open track", "play"}));
}

TEST(RunPreviousTimer, RunsTheTimerDueMostRecently) {
  SchedulerRig rig;
  rig.Add(EveryDayTimer("Six", 6, 0));
  rig.Add(EveryDayTimer("Seven", 7, 0));
  rig.Add(EveryDayTimer("TwentyTwo", 22, 0));
  // At 08:15, Seven was due 75 minutes before, Six 135, and TwentyTwo yesterday at 22:00, 615
  // minutes before. The smallest distance wins.
  rig.clock.Set(At(1, 8, 15));
  rig.scheduler.RunPreviousTimer();
  EXPECT_EQ(rig.actions.Opened(), QStringList{"/Seven"});
}

// ---- Immediate timers ----

TEST(ScheduleTimers, RunsAnImmediateTimerOnceAndDeletesIt) {
  SchedulerRig rig;
  CMusicTimer now = EveryDayTimer("Now", 0, 0);
  now.ExecuteNow = true;
  now.Times = 1;
  rig.Add(now);
  rig.Add(EveryDayTimer("Later", 23, 0));
  rig.clock.Set(At(1, 12, 0));
  // The immediate timer runs inside RefreshTimerList without any tick. With Times 1 it is removed,
  // and Later becomes the watched timer.
  rig.scheduler.RefreshTimerList();
  EXPECT_EQ(rig.actions.Opened(), QStringList{"/Now"});
  EXPECT_EQ(rig.Rows(), QStringList{"Later"});
  EXPECT_EQ(rig.Watched(), "Later");
}

TEST(ScheduleTimers, AnImmediateTimerWaitsWhilePlaybackRuns) {
  SchedulerRig rig;
  CMusicTimer now = EveryDayTimer("Now", 0, 0);
  now.ExecuteNow = true;
  now.Times = 1;
  now.PlayTiming = 1;
  rig.Add(now);
  rig.actions.playing = true;
  rig.scheduler.RefreshTimerList();
  // The timer is queued on the first pass; the size check below shows the second pass found it
  // already queued.
  rig.scheduler.ScheduleTimers();  // another pass does not add it twice
  EXPECT_EQ(rig.scheduler.WaitingTimers().size(), 1);
  bool anyRan = false, fileOpened = false;
  // Running it from the queue removes both the entry and its list box row, since it was a
  // one-shot.
  rig.scheduler.ProcessWaitingTimers(anyRan, fileOpened);
  EXPECT_TRUE(fileOpened);
  EXPECT_TRUE(rig.timers.isEmpty());
  EXPECT_EQ(rig.box.count(), 0);
}

// ---- What a run changes is written at once ----

TEST(Scheduler, ARunThatChangesTheListAsksForItToBeWritten) {
  testing_support::TempDir dir;
  // `saves` counts requests to write the list. A change to Times or a deletion asks once, while an
  // endless alarm asks nothing unless it picks a group row.
  struct {
    const char* what;
    int times;
    bool group;
    bool immediate;
    int saves;
  } cases[] = {
      {"a one-shot alarm", 1, false, false, 1},
      {"an alarm with runs left", 3, false, false, 1},
      {"an endless alarm", 0, false, false, 0},
      {"an endless alarm that picks a group row", 0, true, false, 1},
      {"a one-shot immediate timer", 1, false, true, 1},
  };
  for (const auto& c : cases) {
    SchedulerRig rig;
    rig.actions.groups = {dir.path()};
    rig.actions.groupSelected = true;
    CMusicTimer t = EveryDayTimer("Wake", 7, 30);
    t.Times = c.times;
    t.SelectFromGroup = c.group;
    t.ExecuteNow = c.immediate;
    rig.Add(t);
    rig.clock.Set(At(1, 7, 29, 10));
    rig.scheduler.RefreshTimerList();
    // Passing 07:30 triggers the run; the immediate case has already run during the refresh.
    rig.PassUntil(At(1, 7, 31));
    EXPECT_GE(rig.actions.Opened().size(), 1) << c.what;
    EXPECT_EQ(rig.actions.saves, c.saves) << c.what;
  }
}

TEST(Scheduler, AWaitingOneShotTimerAsksForTheWriteWhenItRuns) {
  SchedulerRig rig;
  CMusicTimer t = EveryDayTimer("Track", 7, 30);
  t.PlayTiming = 1;
  t.Times = 1;
  rig.Add(t);
  rig.actions.playing = true;
  rig.clock.Set(At(1, 7, 29, 10));
  rig.scheduler.RefreshTimerList();
  rig.PassUntil(At(1, 7, 31));
  // Queuing a waiting timer asks for no write; the one write comes when ProcessWaitingTimers runs
  // and deletes it.
  EXPECT_EQ(rig.actions.saves, 0);
  bool anyRan = false, fileOpened = false;
  rig.scheduler.ProcessWaitingTimers(anyRan, fileOpened);
  EXPECT_TRUE(anyRan);
  EXPECT_TRUE(rig.timers.isEmpty());
  EXPECT_EQ(rig.actions.saves, 1);
}

// ---- The list ----

TEST(MergeTimers, ReplacesOrAppendsNewNamesOnly) {
  struct {
    bool append;
    QStringList names;
  } cases[] = {{false, {"Wake", "Sleep"}}, {true, {"Old", "wake", "Sleep"}}};
  for (const auto& c : cases) {
    SchedulerRig rig;
    rig.Add(EveryDayTimer("Old", 6, 0));
    rig.Add(EveryDayTimer("wake", 6, 0));
    rig.scheduler.RefreshTimerList();
    TimerList loaded;
    for (const char* name : {"Wake", "Sleep", "SLEEP"})
      loaded.append(TimerListEntry{name, EveryDayTimer(name, 7, 0)});
    rig.scheduler.MergeTimers(loaded, c.append);
    EXPECT_EQ(rig.Names(), c.names) << c.append;
    EXPECT_EQ(rig.Rows(), c.names) << c.append;
  }
}

TEST(RefreshTimerList, RowsFollowTheListAndKeepTheirCheckMarks) {
  SchedulerRig rig;
  rig.Add(EveryDayTimer("A", 6, 0));
  rig.Add(EveryDayTimer("B", 6, 0));
  rig.scheduler.RefreshTimerList();
  rig.box.item(0)->setCheckState(Qt::Unchecked);  // a row whose name stands keeps its mark
  rig.timers.removeAt(1);
  // C is new after the refresh and gets the default checked state.
  rig.Add(EveryDayTimer("C", 6, 0));
  rig.scheduler.RefreshTimerList();
  EXPECT_EQ(rig.Rows(), (QStringList{"A", "C"}));
  EXPECT_EQ(rig.box.item(0)->checkState(), Qt::Unchecked);
  EXPECT_EQ(rig.box.item(1)->checkState(), Qt::Checked);
}

TEST(TimerSBClick, SwitchesSchedulingOffAndOn) {
  SchedulerRig rig;
  rig.Add(EveryDayTimer("Wake", 7, 30));
  rig.scheduler.RefreshTimerList();
  ASSERT_TRUE(rig.clockTimer.enabled);
  // Switching off clears timerEnabled and disarms the clock timer; the refresh that follows leaves
  // it disarmed.
  rig.scheduler.TimerSBClick(false);
  EXPECT_FALSE(rig.timerEnabled);
  EXPECT_FALSE(rig.clockTimer.enabled);
  EXPECT_EQ(rig.Watched(), "");
  rig.scheduler.RefreshTimerList();
  EXPECT_FALSE(rig.clockTimer.enabled);
  // Switching back on re-arms the same Wake timer.
  rig.scheduler.TimerSBClick(true);
  EXPECT_TRUE(rig.clockTimer.enabled);
  EXPECT_EQ(rig.Watched(), "Wake");
}

// ---- Bad input and a moving clock ----

TEST(Scheduler, HandEditedRecordsScheduleWithoutHarm) {
  SchedulerRig rig;
  const QString longName(10000, QLatin1Char('n'));
  // Records with letters for numbers, huge numbers, a 10000-character name, stray tabs and a CRLF
  // ending, and one without a name.
  const QString lines[] = {
      "SettingName=Letters\tTime=abc\tDay=xyz\tTimes=many\tPlayTiming=later\tEnabled=True",
      "SettingName=Huge\tTime=99999999999999\tDay=-99999999999\tTimes=99999999999\tEnabled=True",
      "SettingName=" + longName + "\tTime=600\tEnabled=True",
      "SettingName=Tabs \t\t Time=\t601\tEnabled=True\r\n",
      "Time=700",
  };
  for (const QString& line : lines) {
    CMusicTimer t;
    ParseTimerRecord(t, line);
    rig.timers.append(TimerListEntry{t.SettingName, t});
  }
  // Thirty seconds before 10:00; the long-named record, Time=600, is the one expected to be
  // watched.
  rig.clock.Set(At(1, 9, 59, 30));
  rig.scheduler.RefreshTimerList();
  EXPECT_EQ(rig.box.count(), rig.timers.size());
  EXPECT_EQ(rig.Watched(), longName);  // 10:00 every day, one minute ahead
  rig.TickAt(At(1, 10, 0, 1));
  // That record has no FileName, so nothing is opened, yet one "play" is logged.
  EXPECT_EQ(rig.actions.Opened().size(), 0);  // it opens no file
  EXPECT_EQ(rig.actions.log.count("play"), 1);
}

TEST(RunTimer, ATimerThatDeletesItselfWhileItRunsEndsCleanly) {
  SchedulerRig rig;
  CMusicTimer t = EveryDayTimer("Self", 7, 30);
  // With Times 2 the run would normally just count down, but the open below deletes every timer
  // while the run is still in progress.
  t.Times = 2;
  rig.Add(t);
  rig.Add(EveryDayTimer("Other", 8, 0));
  rig.actions.onOpen = [&rig](const QString&) { rig.scheduler.DeleteAllTimers(); };
  rig.clock.Set(At(1, 7, 29, 10));
  rig.scheduler.RefreshTimerList();
  rig.TickAt(At(1, 7, 30, 1));
  EXPECT_EQ(rig.actions.Opened(), QStringList{"/Self"});
  EXPECT_TRUE(rig.timers.isEmpty());
  // With the list gone, nothing is left to watch and the clock timer ends disarmed.
  EXPECT_FALSE(rig.clockTimer.enabled);
}

TEST(ScheduleTimers, AnEndlessImmediateTimerThatReloadsItselfRunsOncePerPass) {
  SchedulerRig rig;
  // An endless immediate timer whose file, when opened, merges the list again in append mode.
  CMusicTimer t = EveryDayTimer("Loop", 0, 0, "/loop.qtf");
  t.ExecuteNow = true;
  t.Times = 0;
  rig.Add(t);
  // Its file is a timer list holding it and one more immediate timer: every open merges.
  CMusicTimer more = EveryDayTimer("More", 0, 0);
  more.ExecuteNow = true;
  more.Times = 1;
  rig.actions.onOpen = [&](const QString& path) {
    if (path == "/loop.qtf")
      rig.scheduler.MergeTimers({TimerListEntry{"Loop", t}, TimerListEntry{"More", more}}, true);
  };
  rig.scheduler.RefreshTimerList();
  EXPECT_EQ(rig.actions.Opened(), (QStringList{"/loop.qtf", "/More"}));
  EXPECT_EQ(rig.Names(), QStringList{"Loop"});
}

// ---- The wall clock moves under the timers ----
//
// The clock timer counts on the monotonic clock. The wall clock moves by itself when it is set
// (by hand, by time synchronisation) and while the machine sleeps (the monotonic clock stands
// still then). `told` says whether the program hears of it at once (the wake signal, the
// kernel's notice that the clock was set) or only at the tick that was under way. Either way
// every timer runs once, in its due minute, unless that minute has passed.

struct MoveCase {
  const char* what;
  QDateTime to;
  bool told;
};

std::string What(const MoveCase& c) {
  // Labels a failure with the case and whether the move was told.
  return std::string(c.what) + (c.told ? ", told" : ", not told");
}

// The minute of the day a local time stands in.
int MinuteOf(const QDateTime& t) { return t.time().hour() * 60 + t.time().minute(); }

// A row with `runs` invalid only pins the minute. When told while awake in the due minute, the run
// comes at once, at 10:30:20; otherwise the rows expect second one or leave the second open.
TEST(WallClock, AWakeBeforeOrInTheDueMinuteRunsTheAlarmInIt) {
  struct {
    MoveCase move;
    QDateTime runs;  // invalid: at some second of the due minute
  } cases[] = {
      {{"awake ten seconds before", At(1, 10, 29, 50), true}, At(1, 10, 30, 1)},
      {{"awake ten seconds before", At(1, 10, 29, 50), false}, At(1, 10, 30, 1)},
      {{"awake a second before", At(1, 10, 29, 59), true}, At(1, 10, 30, 1)},
      {{"awake a second before", At(1, 10, 29, 59), false}, {}},
      {{"awake in the due minute", At(1, 10, 30, 20), true}, At(1, 10, 30, 20)},
      {{"awake in the due minute", At(1, 10, 30, 20), false}, {}},
  };
  for (const auto& [c, runs] : cases) {
    SchedulerRig rig;
    rig.Add(EveryDayTimer("Alarm", 10, 30));
    rig.clock.Set(At(1, 9, 0, 0));
    rig.scheduler.RefreshTimerList();
    rig.PassUntil(At(1, 10, 20, 0));  // then asleep
    rig.MoveWallClock(c.to, c.told);
    rig.PassUntil(At(1, 10, 45));
    EXPECT_EQ(rig.actions.openedAt.size(), 1) << What(c);
    // Skips the indexing below when the count already failed.
    if (rig.actions.openedAt.size() != 1) continue;
    EXPECT_EQ(MinuteOf(rig.actions.openedAt[0]), 10 * 60 + 30) << What(c);
    if (runs.isValid()) {
      EXPECT_EQ(rig.actions.openedAt[0], runs) << What(c);
    }
    // And the next day as ever.
    rig.PassUntil(At(2, 10, 45));
    // Whatever happened on day 1, day 2 runs at 10:30:01 as usual.
    EXPECT_EQ(rig.actions.openedAt.value(1), At(2, 10, 30, 1)) << What(c);
  }
}

TEST(WallClock, AMinuteSleptThroughIsNotMadeUp) {
  for (bool told : {true, false}) {
    SchedulerRig rig;
    rig.Add(EveryDayTimer("Alarm", 10, 30));
    rig.clock.Set(At(1, 9, 0, 0));
    rig.scheduler.RefreshTimerList();
    rig.PassUntil(At(1, 10, 20, 0));
    // Woken at 10:31:00, one minute past 10:30, so nothing runs that day.
    rig.MoveWallClock(At(1, 10, 31, 0), told);
    rig.PassUntil(At(2, 10, 45));
    EXPECT_EQ(rig.actions.openedAt, QList<QDateTime>{At(2, 10, 30, 1)}) << told;
  }
}

// Moving to 10:05 or 10:10:20 jumps over P's 10:00. Q runs in its 10:10 minute at a second left
// open, and R runs exactly at 10:20:01.
TEST(WallClock, PuttingTheClockForwardPastOneTimerKeepsTheNextOnes) {
  const MoveCase cases[] = {
      {"forward between the two", At(1, 10, 5, 0), true},
      {"forward between the two", At(1, 10, 5, 0), false},
      {"forward into the second one's minute", At(1, 10, 10, 20), true},
      {"forward into the second one's minute", At(1, 10, 10, 20), false},
  };
  for (const MoveCase& c : cases) {
    SchedulerRig rig;
    rig.Add(EveryDayTimer("P", 10, 0));
    rig.Add(EveryDayTimer("Q", 10, 10));
    rig.Add(EveryDayTimer("R", 10, 20));
    rig.clock.Set(At(1, 9, 50, 0));
    rig.scheduler.RefreshTimerList();
    rig.PassUntil(At(1, 9, 55, 10));
    rig.MoveWallClock(c.to, c.told);
    rig.PassUntil(At(1, 10, 30));
    EXPECT_EQ(rig.actions.Opened(), (QStringList{"/Q", "/R"})) << What(c);
    EXPECT_EQ(rig.actions.openedAt.size(), 2) << What(c);
    if (rig.actions.openedAt.size() != 2) continue;
    EXPECT_EQ(MinuteOf(rig.actions.openedAt[0]), 10 * 60 + 10) << What(c);
    EXPECT_EQ(rig.actions.openedAt[1], At(1, 10, 20, 1)) << What(c);
  }
}

TEST(WallClock, PuttingTheClockBackAcrossARunDoesNotRunItAgain) {
  for (bool told : {true, false}) {
    SchedulerRig rig;
    rig.Add(EveryDayTimer("Eleven", 11, 0));
    rig.clock.Set(At(1, 10, 50, 0));
    rig.scheduler.RefreshTimerList();
    rig.PassUntil(At(1, 11, 1, 30));
    EXPECT_EQ(rig.actions.openedAt, QList<QDateTime>{At(1, 11, 0, 1)}) << told;
    // Back to 10:58:30 after the 11:00:01 run, so 11:00 comes round again that day but must not
    // run a second time.
    rig.MoveWallClock(At(1, 10, 58, 30), told);
    rig.PassUntil(At(1, 11, 10));
    EXPECT_EQ(rig.actions.openedAt.size(), 1) << told;
    rig.PassUntil(At(2, 11, 10));
    EXPECT_EQ(rig.actions.openedAt, (QList<QDateTime>{At(1, 11, 0, 1), At(2, 11, 0, 1)})) << told;
  }
}

TEST(WallClock, ATimerThatHasNotRunYetRunsWhenTheClockComesToItsMinute) {
  const MoveCase cases[] = {
      {"put back an hour", At(1, 6, 30, 1), true},
      {"put back an hour", At(1, 6, 30, 1), false},
      {"put back to the minute before", At(1, 7, 29, 2), true},
      {"put back to the minute before", At(1, 7, 29, 2), false},
  };
  for (const MoveCase& c : cases) {
    SchedulerRig rig;
    rig.Add(EveryDayTimer("Wake", 7, 30));
    rig.clock.Set(At(1, 7, 29, 10));
    rig.scheduler.RefreshTimerList();
    // Time passes on from 07:29:10 before the clock is put back. The timer has not run yet, so it
    // must run exactly once, at 07:30:01.
    rig.Pass(500);
    rig.MoveWallClock(c.to, c.told);
    rig.PassUntil(At(1, 7, 40));
    EXPECT_EQ(rig.actions.openedAt, QList<QDateTime>{At(1, 7, 30, 1)}) << What(c);
  }
}

// The autumn clock change repeats an hour of local time: a timer in it runs once that night.
// The spring change skips an hour: a timer in it does not run that night, as a minute that
// has passed is not made up.
TEST(WallClock, ClockChangesOfSummerTime) {
  const QTimeZone berlin("Europe/Berlin");
  ASSERT_TRUE(berlin.isValid());
  // Builds a local time in that zone; the date and zone are fixed so the clock changes fall on
  // known nights.
  auto berlinTime = [&berlin](int month, int day, int hour, int minute, int second = 0) {
    return QDateTime(QDate(2026, month, day), QTime(hour, minute, second), berlin);
  };
  // 02:30:01 in summer time (+2 h), and again an hour later in standard time (+1 h).
  const QDateTime autumnFirst =
      QDateTime(QDate(2026, 10, 25), QTime(0, 30, 1), Qt::UTC).toTimeZone(berlin);
  ASSERT_EQ(autumnFirst.time(), QTime(2, 30, 1));
  // One real hour later the local reading is again 02:30:01, now in standard time, proving the
  // hour repeats.
  const QDateTime autumnSecond = autumnFirst.addSecs(3600);
  ASSERT_EQ(autumnSecond.time(), QTime(2, 30, 1));
  struct {
    const char* what;
    QDateTime saved;
    QDateTime until;
    QList<QDateTime> runs;
  } cases[] = {
      {"autumn",
       berlinTime(10, 25, 0, 0),
       berlinTime(10, 26, 3, 0),
       {autumnFirst, berlinTime(10, 26, 2, 30, 1)}},
      // Saved in the repeated hour after its first 02:30: the second 02:30 is its only one
      // that night.
      {"autumn, saved between the two",
       autumnFirst.addSecs(15 * 60),
       berlinTime(10, 26, 3, 0),
       {autumnSecond, berlinTime(10, 26, 2, 30, 1)}},
      {"spring", berlinTime(3, 29, 0, 0), berlinTime(3, 30, 3, 0), {berlinTime(3, 30, 2, 30, 1)}},
  };
  for (const auto& c : cases) {
    SchedulerRig rig;
    rig.Add(EveryDayTimer("Night", 2, 30));
    rig.clock.Set(c.saved);
    rig.scheduler.RefreshTimerList();
    rig.PassUntil(c.until);
    EXPECT_EQ(rig.actions.openedAt, c.runs) << c.what;
  }
}

}  // namespace
