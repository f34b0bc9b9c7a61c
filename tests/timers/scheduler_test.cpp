#include "timers/scheduler.h"

#include <gtest/gtest.h>

#include "library/qt_print.h"
#include "support/temp_dir.h"
#include "timers/timer_fakes.h"

using namespace timer_testing;

namespace {

constexpr int kMon = kTimerMonday, kTue = kTimerTuesday, kSun = kTimerSunday;

// ---- Distances ----

struct DistanceCase {
  const char* what;
  int day;   // the timer's Day bits
  int time;  // the timer's minute of the day
  int weekDay, hour, minute;
  int until, since;
};

TEST(Distances, FollowTheDayBitsAndTheMinute) {
  const DistanceCase cases[] = {
      {"every day, a minute ahead", kTimerEveryDay, 450, 1, 7, 29, 1, 1439},
      {"every day, this minute: tomorrow", kTimerEveryDay, 450, 1, 7, 30, 1440, 0},
      {"every day, passed", kTimerEveryDay, 450, 1, 7, 31, 1439, 1},
      {"weekday, this minute counts as today", kMon, 450, 1, 7, 30, 0, -1},
      {"weekday, passed today and no other day", kMon, 450, 1, 7, 31, -1, 1},
      {"weekday, passed, next day tomorrow", kMon | kTue, 450, 1, 7, 31, 1439, 1},
      {"weekday across the week's end", kSun, 60, 6, 23, 0, 120, 6 * 1440 + 1320},
      {"weekday, most recent was yesterday", kSun, 450, 1, 8, 0, 6 * 1440 - 30, 1470},
      {"no day at all", 0, 450, 1, 7, 0, -1, -1},
  };
  for (const DistanceCase& c : cases) {
    CMusicTimer t;
    t.Day = c.day;
    t.Time = c.time;
    EXPECT_EQ(MinutesUntilDue(t, c.weekDay, c.hour, c.minute), c.until) << c.what;
    EXPECT_EQ(MinutesSinceDue(t, c.weekDay, c.hour, c.minute), c.since) << c.what;
  }
}

// ---- Arming and ticks ----

TEST(ScheduleTimers, ArmsForTheDueMinuteOrWatches) {
  struct {
    QDateTime saved;
    bool armed;
    int interval;
  } cases[] = {
      // Saved in the due minute: next due tomorrow, watched, ticks in the middle of a minute.
      {At(1, 7, 30, 40), false, 50000},
      // Saved the minute before: armed for second 1 of the due minute.
      {At(1, 7, 29, 40), true, 21000},
  };
  for (const auto& c : cases) {
    SchedulerRig rig;
    rig.Add(EveryDayTimer("Wake", 7, 30));
    rig.clock.Set(c.saved);
    rig.scheduler.RefreshTimerList();
    EXPECT_EQ(rig.Watched(), "Wake");
    EXPECT_TRUE(rig.clockTimer.enabled);
    EXPECT_EQ(rig.scheduler.MinuteArmed(), c.armed ? 1 : 0);
    EXPECT_EQ(rig.clockTimer.interval, c.interval);
  }
}

TEST(ClockTimerTimer, WatchesEachMinuteAndRunsAtSecondOneOfTheDueMinute) {
  SchedulerRig rig;
  rig.Add(EveryDayTimer("Wake", 7, 35));
  rig.clock.Set(At(1, 7, 30, 20));
  rig.scheduler.RefreshTimerList();
  EXPECT_EQ(rig.clockTimer.interval, 70000);
  rig.TickAt(At(1, 7, 31, 30));
  EXPECT_EQ(rig.clockTimer.interval, 60000);
  for (int minute : {32, 33}) {
    rig.TickAt(At(1, 7, minute, 30));
    EXPECT_EQ(rig.scheduler.MinuteArmed(), 0);
    EXPECT_EQ(rig.clockTimer.interval, 60000);
  }
  rig.TickAt(At(1, 7, 34, 30));
  EXPECT_EQ(rig.scheduler.MinuteArmed(), 1);
  EXPECT_EQ(rig.clockTimer.interval, 31000);
  EXPECT_TRUE(rig.actions.log.isEmpty());
  rig.TickAt(At(1, 7, 35, 1));
  EXPECT_EQ(rig.actions.Opened(), QStringList{"/Wake"});
  // Watched again, for tomorrow.
  EXPECT_EQ(rig.Watched(), "Wake");
  EXPECT_EQ(rig.scheduler.MinuteArmed(), 0);
}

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
  rig.timers[1].Timer.Enabled = false;
  rig.scheduler.ScheduleTimers();
  EXPECT_EQ(rig.Watched(), "");
  EXPECT_FALSE(rig.clockTimer.enabled);
}

TEST(ScheduleTimers, AWeekdayTimerDueThisMinuteIsWatchedNotRun) {
  SchedulerRig rig;
  CMusicTimer t = EveryDayTimer("Monday", 7, 30);
  t.Day = kMon;
  rig.Add(t);
  rig.Add(EveryDayTimer("Later", 7, 40));
  rig.clock.Set(At(1, 7, 30, 5));
  rig.scheduler.RefreshTimerList();
  EXPECT_EQ(rig.Watched(), "Monday");
  EXPECT_EQ(rig.scheduler.MinuteArmed(), 0);
  rig.TickAt(At(1, 7, 31, 30));
  EXPECT_TRUE(rig.actions.log.isEmpty());
}

// Runs the every-day timer at 07:30 on `days` days in a row.
void RunOnDays(SchedulerRig& rig, int days) {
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
  t.PlayTiming = 2;
  rig.Add(t);
  rig.actions.playing = true;
  rig.actions.musicCount = 3;
  rig.actions.musicIndex = 0;
  rig.clock.Set(At(1, 7, 29, 10));
  rig.scheduler.RefreshTimerList();
  rig.TickAt(At(1, 7, 30, 1));
  EXPECT_TRUE(rig.actions.log.isEmpty());
  ASSERT_TRUE(rig.scheduler.HasWaitingTimers());

  bool anyRan = true, fileOpened = true;
  rig.scheduler.ProcessWaitingTimers(anyRan, fileOpened);
  EXPECT_FALSE(anyRan);
  EXPECT_FALSE(fileOpened);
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
  EXPECT_EQ(rig.Names(), QStringList{"Track"});
}

TEST(ProcessWaitingTimers, AFileListTimerWaitsForTheLastAlbumAndStopsAfterOpeningAFile) {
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
  EXPECT_EQ(rig.scheduler.WaitingTimers().size(), 3);
  bool anyRan = false, fileOpened = false;
  rig.scheduler.ProcessWaitingTimers(anyRan, fileOpened);
  // Not the last album: "Stop" waits on; "Open" opens its file and the turn ends there.
  EXPECT_TRUE(anyRan);
  EXPECT_TRUE(fileOpened);
  EXPECT_EQ(rig.actions.Opened(), QStringList{"/Open"});
  EXPECT_FALSE(rig.actions.log.contains("stop"));
  EXPECT_EQ(rig.Names(), (QStringList{"Stop", "After"}));
  EXPECT_EQ(rig.scheduler.WaitingTimers().size(), 2);
}

// ---- Running a timer ----

TEST(RunTimer, OnlyStopStopsAndNeverStarts) {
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
    rig.actions.mediaPerOpen = 3;
    CMusicTimer t;
    t.FileName = "/music/tracks";
    rig.scheduler.RunTimer(t);
    EXPECT_EQ(rig.actions.log, (QStringList{"open /music/tracks", QString("track %1").arg(before),
                                            "open track", "play"}))
        << before;
  }
}

TEST(RunTimer, AGroupEntryThatIsGoneIsPassedOver) {
  SchedulerRig rig;
  rig.random = platform::FakeRandom({0});
  rig.actions.groups = {"/no/such/folder"};
  rig.actions.groupSelected = true;
  CMusicTimer t;
  t.SelectFromGroup = true;
  rig.scheduler.RunTimer(t);
  EXPECT_EQ(rig.actions.log, (QStringList{"group row 0", "load", "open track", "play"}));
}

TEST(RunTimer, RandomPicksUseTheRandomSource) {
  SchedulerRig rig;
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
  rig.scheduler.ScheduleTimers();  // another pass does not add it twice
  EXPECT_EQ(rig.scheduler.WaitingTimers().size(), 1);
  bool anyRan = false, fileOpened = false;
  rig.scheduler.ProcessWaitingTimers(anyRan, fileOpened);
  EXPECT_TRUE(fileOpened);
  EXPECT_TRUE(rig.timers.isEmpty());
  EXPECT_EQ(rig.box.count(), 0);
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
  rig.scheduler.TimerSBClick(false);
  EXPECT_FALSE(rig.timerEnabled);
  EXPECT_FALSE(rig.clockTimer.enabled);
  EXPECT_EQ(rig.Watched(), "");
  rig.scheduler.RefreshTimerList();
  EXPECT_FALSE(rig.clockTimer.enabled);
  rig.scheduler.TimerSBClick(true);
  EXPECT_TRUE(rig.clockTimer.enabled);
  EXPECT_EQ(rig.Watched(), "Wake");
}

// ---- Bad input and a moving clock ----

TEST(Scheduler, HandEditedRecordsScheduleWithoutHarm) {
  SchedulerRig rig;
  const QString longName(10000, QLatin1Char('n'));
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
  rig.clock.Set(At(1, 9, 59, 30));
  rig.scheduler.RefreshTimerList();
  EXPECT_EQ(rig.box.count(), rig.timers.size());
  EXPECT_EQ(rig.Watched(), longName);  // 10:00 every day, one minute ahead
  rig.TickAt(At(1, 10, 0, 1));
  EXPECT_EQ(rig.actions.Opened().size(), 0);  // it opens no file
  EXPECT_EQ(rig.actions.log.count("play"), 1);
}

TEST(ClockTimerTimer, AClockPutBackOrForwardSkipsTheTickAndArmsTheNextOccurrence) {
  struct {
    const char* what;
    QDateTime tick;
    bool armedAgain;
  } cases[] = {
      {"put back an hour", At(1, 6, 30, 1), false},
      {"forward past the minute (a resume after suspend)", At(1, 10, 0, 5), false},
      {"back to the minute before", At(1, 7, 29, 2), true},
  };
  for (const auto& c : cases) {
    SchedulerRig rig;
    rig.Add(EveryDayTimer("Wake", 7, 30));
    rig.clock.Set(At(1, 7, 29, 10));
    rig.scheduler.RefreshTimerList();
    ASSERT_EQ(rig.scheduler.MinuteArmed(), 1);
    rig.TickAt(c.tick);
    EXPECT_TRUE(rig.actions.log.isEmpty()) << c.what;
    EXPECT_EQ(rig.Watched(), "Wake") << c.what;
    EXPECT_TRUE(rig.clockTimer.enabled) << c.what;
    EXPECT_EQ(rig.scheduler.MinuteArmed(), c.armedAgain ? 1 : 0) << c.what;
    // The next occurrence still runs.
    rig.clock.Set(At(2, 7, 29, 10));
    rig.scheduler.ScheduleTimers();
    rig.TickAt(At(2, 7, 30, 1));
    EXPECT_EQ(rig.actions.Opened(), QStringList{"/Wake"}) << c.what;
  }
}

TEST(RunTimer, ATimerThatDeletesItselfWhileItRunsEndsCleanly) {
  SchedulerRig rig;
  CMusicTimer t = EveryDayTimer("Self", 7, 30);
  t.Times = 2;
  rig.Add(t);
  rig.Add(EveryDayTimer("Other", 8, 0));
  rig.actions.onOpen = [&rig](const QString&) { rig.scheduler.DeleteAllTimers(); };
  rig.clock.Set(At(1, 7, 29, 10));
  rig.scheduler.RefreshTimerList();
  rig.TickAt(At(1, 7, 30, 1));
  EXPECT_EQ(rig.actions.Opened(), QStringList{"/Self"});
  EXPECT_TRUE(rig.timers.isEmpty());
  EXPECT_FALSE(rig.clockTimer.enabled);
}

TEST(ScheduleTimers, AnEndlessImmediateTimerThatReloadsItselfRunsOncePerPass) {
  SchedulerRig rig;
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

}  // namespace
