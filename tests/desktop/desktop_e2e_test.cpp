// The real program on the desktop, each test on a session bus of its own and the test sound
// server: playerctl controls it and the sink's monitor hears the result; a second start of the
// same profile hands its playlist over and ends; a crashed or stopped first start never keeps
// the next one from running; without a session bus the program runs as before.
#include <gtest/gtest.h>
#include <signal.h>

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <cmath>
#include <functional>

#include "desktop/mpris_values.h"
#include "support/pictures.h"
#include "support/program.h"
#include "support/session_bus.h"
#include "support/sound.h"
#include "support/temp_dir.h"
#include "text/text_lines.h"

namespace {

using testing_support::MonitorRecorder;
using testing_support::SoundBlock;

// Runs playerctl on the test's bus against the default profile's player; its output, trimmed.
QString Playerctl(const QStringList& arguments, int* exitCode = nullptr) {
  QProcess tool;
  tool.start("playerctl", QStringList{"--player=quomm3u"} + arguments);
  if (!tool.waitForFinished(10000)) {
    tool.kill();
    tool.waitForFinished();
  }
  if (exitCode) *exitCode = tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
  return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

bool WaitUntil(const std::function<bool()>& done, int ms) {
  QDeadlineTimer deadline(ms);
  while (!deadline.hasExpired()) {
    if (done()) return true;
    QThread::msleep(50);
  }
  return done();
}

// The pitch the sink plays now: the last block of sound among the latest ones, 0 for silence.
int PitchNow(MonitorRecorder& recorder) {
  const QList<SoundBlock>& blocks = recorder.Blocks();
  if (blocks.size() < 2) return 0;
  const SoundBlock& last = blocks[blocks.size() - 2];  // the newest may be cut short
  return last.Level >= MonitorRecorder::kSoundLevel ? last.Hertz : 0;
}

bool Near(int hertz, int wanted) { return std::abs(hertz - wanted) <= wanted / 10; }

class DesktopEndToEnd : public testing::Test {
 protected:
  void SetUp() override {
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER")) GTEST_SKIP() << "needs the test sound server";
    ASSERT_FALSE(testing_support::PrivateSessionBus().isEmpty()) << "no private session bus";
    ASSERT_TRUE(QDir().mkpath(data_.file("quomm3u")));
  }
  void TearDown() override {
    for (QProcess* p : programs_) {
      if (p->state() != QProcess::NotRunning) {
        ::kill(static_cast<pid_t>(p->processId()), SIGCONT);
        p->kill();
        p->waitForFinished(5000);
      }
      delete p;
    }
  }

  // An album of tones, `seconds` long each, in its own folder; the playlist's path.
  QString Album(const QString& name, const QList<int>& hertz, int seconds) {
    QStringList lines;
    for (int i = 0; i < hertz.size(); ++i) {
      const QString track = QString("%1 Tone %2.wav").arg(i + 1, 2, 10, QChar('0')).arg(hertz[i]);
      data_.write("Music/" + name + "/" + track, testing_support::ToneWav(hertz[i], seconds * 1000));
      lines << track;
    }
    return data_.write("Music/" + name + "/" + name + ".m3u", lines.join('\n').toUtf8() + '\n');
  }
  QString Ini(const QString& profile = "quomm3u") const {
    return data_.file("quomm3u/" + profile + ".ini");
  }
  // Settings that ask nothing at start and play nothing by themselves; `extra` comes first,
  // and the first line of a key wins.
  void WriteIni(const QStringList& extra = {}, const QString& profile = "quomm3u") {
    ASSERT_TRUE(SaveTextLines(extra + QStringList{"OutputDeviceName=Default DirectSound Device",
                                                  "Volume=10000", "RepeatMode=0",
                                                  "PlayWhenExecute=False"},
                              Ini(profile)));
  }
  QStringList IniLines(const QString& profile = "quomm3u") const {
    QStringList lines;
    LoadTextLines(lines, Ini(profile));
    return lines;
  }

  QProcess* Start(const QStringList& arguments, const QStringList& environment = {}) {
    auto* program = new QProcess();
    programs_.append(program);
    EXPECT_TRUE(testing_support::StartProgram(*program, data_.path(), arguments, environment));
    return program;
  }
  // Whether `program` owns the profile's name on the test's bus.
  bool OwnsName(QProcess* program, const QString& profile = "quomm3u") {
    QDBusConnection bus = testing_support::ConnectToPrivateBus("observer");
    const auto pid = bus.interface()->servicePid(desktop::MprisBusName(profile));
    return pid.isValid() && static_cast<qint64>(pid.value()) == program->processId();
  }
  // Whether `program` owns the name and has started: its service shows the window's player,
  // whose volume (full, from the ini file) it shows as 1.
  bool Started(QProcess* program, const QString& profile = "quomm3u") {
    if (!OwnsName(program, profile)) return false;
    QDBusConnection bus = testing_support::ConnectToPrivateBus("observer");
    QDBusMessage get = QDBusMessage::createMethodCall(
        desktop::MprisBusName(profile), "/org/mpris/MediaPlayer2",
        "org.freedesktop.DBus.Properties", "Get");
    get << QStringLiteral("org.mpris.MediaPlayer2.Player") << QStringLiteral("Volume");
    const QDBusMessage reply = bus.call(get, QDBus::Block, 5000);
    return !reply.arguments().isEmpty() &&
           reply.arguments().first().value<QDBusVariant>().variant().toDouble() == 1.0;
  }
  static void Terminate(QProcess* program) {
    ::kill(static_cast<pid_t>(program->processId()), SIGTERM);
    EXPECT_TRUE(program->waitForFinished(10000));
    EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program->exitCode(), 0);
  }

  testing_support::TempDir data_;
  QList<QProcess*> programs_;
};

TEST_F(DesktopEndToEnd, PlayerctlControlsThePlayerAndTheSinkHearsIt) {
  const QString album = Album("Tones", {440, 880, 1320}, 6);
  // The album's cover, which the album-art panel shows and the desktop's controls show too.
  const QString cover = data_.write(
      "Music/Tones/Folder.jpg", testing_support::JpegBytes(testing_support::Quarters({64, 64})));
  WriteIni();
  MonitorRecorder recorder;
  ASSERT_TRUE(recorder.Started());
  QProcess* program = Start({album});
  ASSERT_TRUE(WaitUntil([&] { return Playerctl({"status"}) == "Stopped"; }, 15000))
      << Playerctl({"status"}).toStdString();

  Playerctl({"play"});
  EXPECT_TRUE(WaitUntil([&] { return Near(PitchNow(recorder), 440); }, 5000));
  EXPECT_EQ(Playerctl({"status"}), "Playing");
  EXPECT_EQ(Playerctl({"metadata", "--format",
                       "{{xesam:title}}|{{xesam:album}}|{{mpris:length}}|{{xesam:url}}"}),
            "01 Tone 440|Tones|6000000|file://" + data_.file("Music/Tones/01%20Tone%20440.wav"));
  EXPECT_EQ(Playerctl({"metadata", "mpris:artUrl"}), "file://" + cover);

  Playerctl({"next"});
  EXPECT_TRUE(WaitUntil([&] { return Near(PitchNow(recorder), 880); }, 5000));
  EXPECT_EQ(Playerctl({"metadata", "xesam:title"}), "02 Tone 880");

  Playerctl({"position", "4.5"});
  bool ok = false;
  const double at = Playerctl({"position"}).toDouble(&ok);
  EXPECT_TRUE(ok);
  EXPECT_GE(at, 4.4);
  EXPECT_LT(at, 5.5);

  Playerctl({"pause"});
  EXPECT_TRUE(WaitUntil([&] { return Playerctl({"status"}) == "Paused"; }, 5000));
  EXPECT_TRUE(WaitUntil([&] { return PitchNow(recorder) == 0; }, 3000));

  Playerctl({"previous"});
  EXPECT_EQ(Playerctl({"metadata", "xesam:title"}), "01 Tone 440");
  Playerctl({"play"});
  EXPECT_TRUE(WaitUntil([&] { return Near(PitchNow(recorder), 440); }, 5000));

  Playerctl({"stop"});
  EXPECT_TRUE(WaitUntil([&] { return Playerctl({"status"}) == "Stopped"; }, 5000));
  EXPECT_TRUE(WaitUntil([&] { return PitchNow(recorder) == 0; }, 3000));

  Playerctl({"volume", "0.1"});
  EXPECT_NEAR(Playerctl({"volume"}).toDouble(), 0.1, 0.001);
  Playerctl({"loop", "Track"});
  EXPECT_EQ(Playerctl({"loop"}), "Track");
  Playerctl({"loop", "Playlist"});
  EXPECT_EQ(Playerctl({"loop"}), "Playlist");

  // The settings written at the end hold what the desktop set: -20 dB and the whole list.
  Terminate(program);
  const QStringList lines = IniLines();
  EXPECT_TRUE(lines.contains(QString("Volume=%1").arg(desktop::VolumeOfMpris(0.1))))
      << lines.join('\n').toStdString();
  EXPECT_TRUE(lines.contains("RepeatMode=3"));
}

TEST_F(DesktopEndToEnd, QuitEndsTheProgramInOrder) {
  const QString album = Album("Quit", {660}, 3);
  WriteIni({"RepeatMode=2"});
  QProcess* program = Start({album});
  ASSERT_TRUE(WaitUntil([&] { return Started(program); }, 15000));
  QProcess gdbus;
  gdbus.start("gdbus", {"call", "--session", "--dest", desktop::MprisBusName("quomm3u"),
                        "--object-path", "/org/mpris/MediaPlayer2", "--method",
                        "org.mpris.MediaPlayer2.Quit"});
  ASSERT_TRUE(gdbus.waitForFinished(10000));
  ASSERT_TRUE(program->waitForFinished(10000));
  EXPECT_EQ(program->exitCode(), 0);
  // The orderly end wrote the settings: the album repeat is still the album repeat.
  const QStringList lines = IniLines();
  EXPECT_TRUE(lines.contains("FileList0=" + album)) << lines.join('\n').toStdString();
  EXPECT_TRUE(lines.contains("RepeatMode=2"));
}

TEST_F(DesktopEndToEnd, ASecondStartHandsItsPlaylistToTheFirst) {
  const QString first = Album("First", {440}, 20);
  const QString second = Album("Second", {1320}, 20);
  WriteIni();
  MonitorRecorder recorder;
  ASSERT_TRUE(recorder.Started());
  QProcess* program = Start({first});
  ASSERT_TRUE(WaitUntil([&] { return Started(program); }, 15000));
  Playerctl({"play"});
  ASSERT_TRUE(WaitUntil([&] { return Near(PitchNow(recorder), 440); }, 5000));

  QElapsedTimer clock;
  clock.start();
  QProcess* another = Start({second});
  ASSERT_TRUE(another->waitForFinished(5000));
  const qint64 took = clock.elapsed();
  EXPECT_EQ(another->exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(another->exitCode(), 0);
  EXPECT_LT(took, 1000);

  // The first opens the playlist as a drop does, and plays it.
  EXPECT_TRUE(WaitUntil([&] { return Near(PitchNow(recorder), 1320); }, 5000));
  EXPECT_EQ(Playerctl({"metadata", "xesam:album"}), "Second");
  EXPECT_EQ(program->state(), QProcess::Running);

  // One program wrote the settings, at its end: the open replaced the file list, as a drop
  // without Control does.
  Terminate(program);
  const QStringList lines = IniLines();
  EXPECT_TRUE(lines.contains("ActiveFileName=" + second)) << lines.join('\n').toStdString();
  EXPECT_EQ(lines.filter(QRegularExpression("^FileList\\d+=")), QStringList{"FileList0=" + second});
}

TEST_F(DesktopEndToEnd, AStartAfterACrashRunsNormally) {
  const QString album = Album("Crash", {440}, 3);
  WriteIni();
  QProcess* crashed = Start({});
  ASSERT_TRUE(WaitUntil([&] { return Started(crashed); }, 15000));
  ::kill(static_cast<pid_t>(crashed->processId()), SIGKILL);
  ASSERT_TRUE(crashed->waitForFinished(5000));

  QProcess* next = Start({album});
  ASSERT_TRUE(WaitUntil([&] { return Started(next); }, 15000));
  EXPECT_EQ(next->state(), QProcess::Running);
  Terminate(next);
  EXPECT_TRUE(IniLines().contains("FileList0=" + album));
}

TEST_F(DesktopEndToEnd, AStoppedFirstStartDoesNotKeepTheNextFromRunning) {
  const QString album = Album("Stopped", {440}, 3);
  WriteIni();
  QProcess* stopped = Start({});
  ASSERT_TRUE(WaitUntil([&] { return Started(stopped); }, 15000));
  ::kill(static_cast<pid_t>(stopped->processId()), SIGSTOP);

  QProcess* next = Start({album});
  ASSERT_TRUE(WaitUntil([&] { return Started(next); }, 15000));
  EXPECT_EQ(next->state(), QProcess::Running);
  Terminate(next);
  EXPECT_TRUE(IniLines().contains("FileList0=" + album));
  ::kill(static_cast<pid_t>(stopped->processId()), SIGCONT);
  // The first, woken, has lost its name but ends in order when asked.
  EXPECT_FALSE(OwnsName(stopped));
  Terminate(stopped);
}

TEST_F(DesktopEndToEnd, ProfilesRunSideBySide) {
  WriteIni();
  WriteIni({}, "work");
  QProcess* main = Start({});
  QProcess* work = Start({"-work"});
  EXPECT_TRUE(WaitUntil([&] { return Started(main) && Started(work, "work"); }, 15000));
  EXPECT_EQ(main->state(), QProcess::Running);
  EXPECT_EQ(work->state(), QProcess::Running);
  Terminate(work);
  Terminate(main);
}

TEST_F(DesktopEndToEnd, WithoutASessionBusTheProgramRunsAsBefore) {
  const QString album = Album("NoBus", {440}, 3);
  WriteIni();
  const QStringList noBus = {"DBUS_SESSION_BUS_ADDRESS=" + testing_support::NoSessionBus()};
  QProcess* first = Start({album}, noBus);
  // Both run: without a bus nothing can tell them of each other.
  QProcess* second = Start({}, noBus);
  EXPECT_TRUE(WaitUntil(
      [&] { return IniLines().contains("FileList0=" + album); }, 15000));
  QThread::msleep(500);
  EXPECT_EQ(first->state(), QProcess::Running);
  EXPECT_EQ(second->state(), QProcess::Running);
  Terminate(second);
  Terminate(first);
}

TEST(DesktopEntry, PassesDesktopFileValidate) {
  QProcess validate;
  validate.start("desktop-file-validate", {QStringLiteral(QUOMM3U_SOURCE_DIR "/data/quomm3u.desktop")});
  ASSERT_TRUE(validate.waitForFinished(10000));
  EXPECT_EQ(validate.exitCode(), 0) << validate.readAllStandardOutput().toStdString();
  EXPECT_TRUE(validate.readAllStandardOutput().isEmpty());
}

// The file manager offers the program for the types its entry names; the desktop's media
// controls read the same list from the service.
TEST(DesktopEntry, NamesTheTypesTheServiceSupports) {
  QStringList lines;
  ASSERT_TRUE(LoadTextLines(lines, QStringLiteral(QUOMM3U_SOURCE_DIR "/data/quomm3u.desktop")));
  const QStringList mime = lines.filter(QRegularExpression("^MimeType="));
  ASSERT_EQ(mime.size(), 1);
  QStringList types = mime[0].mid(9).split(';', Qt::SkipEmptyParts);
  QStringList supported = desktop::SupportedMimeTypes();
  types.sort();
  supported.sort();
  EXPECT_EQ(types, supported);
}

}  // namespace
