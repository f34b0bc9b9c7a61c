// The real program on the test sound server with alarm timers from its files: an immediate
// timer in the ini file opens its folder and plays it at start and is gone from the ini file
// written at the end; a timer-list file opened while an album plays holds a timer that waits
// for the end of the track, and at that end its own album plays, never the next track of the
// first album. The pitch of each tone tells the tracks apart on the sink's monitor. What a run
// changes in the timer list is in the ini file at once, before any crash; and an alarm that
// picks from the group keeps its group row selected, across restarts too.
#include <gtest/gtest.h>
#include <signal.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include "support/program.h"
#include "support/sound.h"
#include "support/temp_dir.h"
#include "text/text_lines.h"

namespace {

using testing_support::MonitorRecorder;
using testing_support::SoundBlock;

class TimerEndToEnd : public testing::Test {
 protected:
  void SetUp() override {
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER")) GTEST_SKIP() << "needs the test sound server";
    ASSERT_TRUE(QDir().mkpath(data_.file("quomm3u")));
  }

  QString Ini() const { return data_.file("quomm3u/quomm3u.ini"); }

  // A folder `name` with one tone track per pitch and a playlist naming them in order.
  QString Album(const QString& name, const QList<int>& pitches, int milliseconds) {
    QStringList lines;
    for (int i = 0; i < pitches.size(); ++i) {
      const QString track = QString("%1 Tone %2.wav").arg(i + 1).arg(pitches[i]);
      data_.write(name + "/" + track, testing_support::ToneWav(pitches[i], milliseconds));
      lines << track;
    }
    return data_.write(name + "/" + name + ".m3u", lines.join('\n').toUtf8() + '\n');
  }

  static QString TimerLine(int index, const QString& record) {
    return QString("TimerList%1=").arg(index) + record;
  }

  // Runs the program with `arguments` until it has sounded and then been silent for two
  // seconds, then ends it with SIGTERM. The pitches heard, one per block of sound.
  QList<int> PlayAndStop(const QStringList& arguments = {}) {
    MonitorRecorder recorder;
    EXPECT_TRUE(recorder.Started());
    QProcess program;
    if (!testing_support::StartProgram(program, data_.path(), arguments)) {
      ADD_FAILURE() << "cannot start " << testing_support::ProgramPath().toStdString();
      return {};
    }
    QList<int> pitches;
    int silent = 0;
    QDeadlineTimer deadline(30000);
    qsizetype seen = 0;
    while (!deadline.hasExpired() && program.state() == QProcess::Running) {
      const QList<SoundBlock>& blocks = recorder.Blocks();
      for (; seen < blocks.size(); ++seen) {
        if (blocks[seen].Hertz > 0) {
          pitches << blocks[seen].Hertz;
          silent = 0;
        } else {
          ++silent;
        }
      }
      if (!pitches.isEmpty() && silent > 20) break;
    }
    EXPECT_EQ(program.state(), QProcess::Running) << "the program ended by itself";
    EXPECT_FALSE(deadline.hasExpired()) << "the sound did not stop";
    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    EXPECT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(program.exitCode(), 0);
    return pitches;
  }

  // How many blocks were heard near `hertz` (a tenth either side).
  static int Heard(const QList<int>& pitches, int hertz) {
    int n = 0;
    for (int p : pitches)
      if (std::abs(p - hertz) <= hertz / 10) ++n;
    return n;
  }

  QStringList IniLines() const {
    QStringList lines;
    LoadTextLines(lines, Ini());
    return lines;
  }

  // Waits until the ini file's lines satisfy `done`, for at most ten seconds.
  template <typename Done>
  bool WaitForIni(Done done) const {
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
      if (done(IniLines())) return true;
      QThread::msleep(20);
    }
    return done(IniLines());
  }

  testing_support::TempDir data_;
};

TEST_F(TimerEndToEnd, AnImmediateTimerPlaysItsFolderAtStartAndIsGoneAfterwards) {
  Album("Wake", {440, 880}, 1500);
  ASSERT_TRUE(
      SaveTextLines({"OutputDeviceName=Default DirectSound Device", "Volume=10000", "RepeatMode=0",
                     TimerLine(0, "SettingName=Now\tTimes=1\tFileName=" + data_.file("Wake") +
                                      "\tExecuteNow=True\tPlayTiming=0\tEnabled=True"),
                     TimerLine(1, "SettingName=Later\tTimes=0\tTime=0\tDay=0\tEnabled=True")},
                    Ini()));

  const QList<int> pitches = PlayAndStop();
  // Both tracks of the folder, a second and a half each (the output's start may swallow a
  // little of the first).
  EXPECT_GE(Heard(pitches, 440), 4);
  EXPECT_GE(Heard(pitches, 880), 10);
  const QStringList lines = IniLines();
  EXPECT_FALSE(lines.join('\n').contains("SettingName=Now")) << lines.join('\n').toStdString();
  EXPECT_TRUE(
      lines.contains("TimerList0=SettingName=Later\tOnlyStop=False\tSelectFromGroup=False\t"
                     "Times=0\tFileName=\tTime=0\tDay=1\tExecuteNow=False\t"
                     "PlayFileRandom=False\tPlayMusicRandom=False\tRandomFile=False\t"
                     "RandomMusic=False\tPlayTiming=0\tEnabled=True"))
      << lines.join('\n').toStdString();
}

// A folder of tracks without a playlist: they go straight into the music list, and the alarm
// plays them (reloading the music list from the empty file list would leave nothing to play).
TEST_F(TimerEndToEnd, AnImmediateTimerPlaysAFolderOfTracksWithoutAPlaylist) {
  Album("Tracks", {660}, 1500);
  QFile::remove(data_.file("Tracks/Tracks.m3u"));
  ASSERT_TRUE(
      SaveTextLines({"OutputDeviceName=Default DirectSound Device", "Volume=10000", "RepeatMode=0",
                     TimerLine(0, "SettingName=Now\tTimes=1\tFileName=" + data_.file("Tracks") +
                                      "\tExecuteNow=True\tPlayTiming=0\tEnabled=True")},
                    Ini()));
  EXPECT_GE(Heard(PlayAndStop(), 660), 4);
}

TEST_F(TimerEndToEnd, ATimerWaitingForTheTrackOpensItsAlbumWhenTheTrackEnds) {
  const QString first = Album("First", {440, 2000}, 1500);
  Album("Timer", {1000}, 1500);
  ASSERT_TRUE(
      SaveTextLines({"OutputDeviceName=Default DirectSound Device", "Volume=10000", "RepeatMode=0",
                     "PlayWhenExecute=True", "LoadPreviousFiles=True", "FileList0=" + first,
                     "ActiveFileName=" + first,
                     "ActiveMusicName=" + data_.file("First/1 Tone 440.wav"), "PlayPosition=0"},
                    Ini()));
  // Opened on the command line once the album plays: the timer comes due at once and waits.
  const QString timers = data_.file("wait.qtf");
  ASSERT_TRUE(
      SaveTextLines({TimerLine(0, "SettingName=Wait\tTimes=1\tFileName=" + data_.file("Timer") +
                                      "\tExecuteNow=True\tPlayTiming=1\tEnabled=True")},
                    timers));

  const QList<int> pitches = PlayAndStop({timers});
  EXPECT_GE(Heard(pitches, 440), 8);
  EXPECT_GE(Heard(pitches, 1000), 8);
  EXPECT_EQ(Heard(pitches, 2000), 0) << "the first album's next track was heard";
  // The first track sounded first (its first block may be only partly heard).
  EXPECT_EQ(Heard(pitches.mid(1, 8), 440), 8);
  EXPECT_FALSE(IniLines().join('\n').contains("SettingName=Wait"));
}

// Killed right after a one-shot timer ran, the program must not find it again at the next
// start: the run itself writes the timer list.
TEST_F(TimerEndToEnd, ASpentOneShotTimerIsGoneFromTheIniFileBeforeAKill) {
  Album("Wake", {440}, 1500);
  ASSERT_TRUE(
      SaveTextLines({"OutputDeviceName=Default DirectSound Device", "Volume=10000", "RepeatMode=0",
                     TimerLine(0, "SettingName=Now\tTimes=1\tFileName=" + data_.file("Wake") +
                                      "\tExecuteNow=True\tPlayTiming=0\tEnabled=True"),
                     TimerLine(1, "SettingName=Later\tTimes=0\tTime=0\tDay=0\tEnabled=True")},
                    Ini()));
  QProcess program;
  ASSERT_TRUE(testing_support::StartProgram(program, data_.path()));
  const bool written = WaitForIni([](const QStringList& lines) {
    const QString text = lines.join('\n');
    return !text.contains("SettingName=Now") && text.contains("SettingName=Later");
  });
  ::kill(static_cast<pid_t>(program.processId()), SIGKILL);
  EXPECT_TRUE(program.waitForFinished(10000));
  EXPECT_TRUE(written) << IniLines().join('\n').toStdString();
}

// Two restarts, each with a timer that plays a random group entry: the second still finds a
// selected group row (the first run's pick, kept in the ini file), so it plays too.
TEST_F(TimerEndToEnd, AGroupAlarmKeepsItsRowSelectedAcrossARestart) {
  Album("Low", {440}, 1500);
  Album("High", {880}, 1500);
  const auto pick = [](const QString& name) {
    return "SettingName=" + name +
           "\tTimes=1\tSelectFromGroup=True\tExecuteNow=True\tPlayTiming=0\tEnabled=True";
  };
  ASSERT_TRUE(
      SaveTextLines({"OutputDeviceName=Default DirectSound Device", "Volume=10000", "RepeatMode=0",
                     "GroupList0=" + data_.file("Low"), "GroupList1=" + data_.file("High"),
                     "SelectedGroupRows=0", TimerLine(0, pick("First"))},
                    Ini()));
  const QList<int> first = PlayAndStop();
  EXPECT_GE(Heard(first, 440) + Heard(first, 880), 4);
  QStringList lines = IniLines();
  EXPECT_EQ(lines.filter(QRegularExpression("^SelectedGroupRows=[01]$")).size(), 1)
      << lines.join('\n').toStdString();
  EXPECT_TRUE(lines.filter("TimerList").isEmpty());

  lines << TimerLine(0, pick("Second"));
  ASSERT_TRUE(SaveTextLines(lines, Ini()));
  const QList<int> second = PlayAndStop();
  EXPECT_GE(Heard(second, 440) + Heard(second, 880), 4);
}

}  // namespace
