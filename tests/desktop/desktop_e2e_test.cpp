// The real program on the desktop, each test on a session bus of its own and the test sound
// server: playerctl controls it and the sink's monitor hears the result; a second start of the
// same profile hands its playlist over and ends; a crashed first start never keeps the next one
// from running, a stopped one keeps its profile, with or without a bus; the installed desktop
// entry launches the program from any prefix and claims no folders.
#include <gtest/gtest.h>
#include <signal.h>

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>
#include <cmath>
#include <functional>

#include "desktop/mpris_values.h"
#include "platform/file_lock.h"
#include "support/pictures.h"
#include "e2e_support.h"
#include "support/program.h"
#include "support/session_bus.h"
#include "support/sound.h"
#include "support/temp_dir.h"
#include "support/x_display.h"
#include "text/text_lines.h"

namespace {

using desktop_e2e::PitchNow;
using desktop_e2e::WaitUntil;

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

// A cover kept in the track's own tags reaches the desktop's controls as a file in the user's
// cache folder, written there once; the artist is the one the tags name.
TEST_F(DesktopEndToEnd, TheTagsGiveTheControlsTheCoverAndTheArtist) {
  const QByteArray cover = testing_support::JpegBytes(testing_support::Quarters({64, 64}));
  ASSERT_TRUE(QDir().mkpath(data_.file("Music/Tagged")));
  ASSERT_TRUE(testing_support::WriteMp3WithTags(data_.file("Music/Tagged/01 Song.mp3"),
                                                {{3, cover}}, QStringLiteral("桜 Trio"), 800));
  const QString album = data_.write("Music/Tagged/Tagged.m3u", "01 Song.mp3\n");
  WriteIni();
  QProcess* program = Start({album}, {"XDG_CACHE_HOME=" + data_.file("cache")});
  ASSERT_TRUE(WaitUntil([&] { return Playerctl({"status"}) == "Stopped"; }, 15000));
  Playerctl({"play"});
  QString url;
  EXPECT_TRUE(WaitUntil(
      [&] {
        url = Playerctl({"metadata", "mpris:artUrl"});
        return !url.isEmpty();
      },
      5000));
  EXPECT_TRUE(url.startsWith("file://" + data_.file("cache/quomm3u/covers/"))) << url.toStdString();
  QFile copy(QUrl(url).toLocalFile());
  ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
  EXPECT_EQ(copy.readAll(), cover);
  EXPECT_EQ(Playerctl({"metadata", "xesam:artist"}), "桜 Trio");
  Terminate(program);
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

// A start refused because the profile's program runs: its message, on standard error and in a
// box on `x`'s display, which Return closes, and its exit status.
struct Refusal {
  QString Output;
  bool BoxShown = false;
  int ExitCode = 0;
};

Refusal StartRefused(testing_support::CXDisplay& x, const QStringList& arguments,
                     const QString& dataHome, const QString& bus) {
  Refusal refusal;
  QProcessEnvironment env = x.Environment();
  env.insert("QT_QPA_PLATFORM", "xcb");
  env.insert("XDG_DATA_HOME", dataHome);
  env.insert("DBUS_SESSION_BUS_ADDRESS", bus);
  QProcess program;
  program.setProcessEnvironment(env);
  program.setProcessChannelMode(QProcess::MergedChannels);
  program.start(testing_support::ProgramPath(), arguments);
  if (!program.waitForStarted(5000)) return refusal;
  QString box;
  refusal.BoxShown =
      testing_support::RunTool({"xdotool", "search", "--sync", "--name", "^quom$"}, env, &box);
  if (refusal.BoxShown) {
    box = box.section('\n', 0, 0);
    testing_support::RunTool({"xdotool", "windowfocus", "--sync", box}, env);
    testing_support::RunTool({"xdotool", "key", "Return"}, env);
  }
  if (!program.waitForFinished(10000)) {
    program.kill();
    program.waitForFinished();
  }
  refusal.Output = QString::fromUtf8(program.readAll());
  refusal.ExitCode = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
  return refusal;
}

// A stopped first start (as a long hang) still holds its profile: the next start of it does
// not run beside it, nor take its name; it says why and ends with a failure. The first, woken,
// is still the profile's program and ends in order.
TEST_F(DesktopEndToEnd, AStoppedFirstStartKeepsItsProfile) {
  if (!testing_support::HasXTools()) GTEST_SKIP() << "needs Xvfb and xdotool";
  testing_support::CXDisplay x;
  ASSERT_TRUE(x.Ready());
  const QString album = Album("Stopped", {440}, 3);
  WriteIni();
  QProcess* stopped = Start({});
  ASSERT_TRUE(WaitUntil([&] { return Started(stopped); }, 15000));
  ::kill(static_cast<pid_t>(stopped->processId()), SIGSTOP);

  const Refusal next = StartRefused(x, {album}, data_.path(), testing_support::PrivateSessionBus());
  EXPECT_TRUE(next.BoxShown);
  EXPECT_TRUE(next.Output.contains("応答しません")) << next.Output.toStdString();
  EXPECT_NE(next.ExitCode, 0);
  EXPECT_TRUE(OwnsName(stopped));

  ::kill(static_cast<pid_t>(stopped->processId()), SIGCONT);
  EXPECT_TRUE(WaitUntil([&] { return Started(stopped); }, 5000));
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

// Without a session bus the running program cannot be reached: a second start of its profile
// says so and ends, one of another profile runs.
TEST_F(DesktopEndToEnd, WithoutASessionBusOnlyOneProgramRunsPerProfile) {
  if (!testing_support::HasXTools()) GTEST_SKIP() << "needs Xvfb and xdotool";
  testing_support::CXDisplay x;
  ASSERT_TRUE(x.Ready());
  const QString album = Album("NoBus", {440}, 3);
  WriteIni();
  WriteIni({}, "work");
  const QString noBus = testing_support::NoSessionBus();
  QProcess* first = Start({album}, {"DBUS_SESSION_BUS_ADDRESS=" + noBus});
  QProcess* work = Start({"-work"}, {"DBUS_SESSION_BUS_ADDRESS=" + noBus});
  // Each holds its profile from its start on.
  const auto held = [&](const QString& profile) {
    platform::CFileLock probe;
    return probe.TryLock(data_.file("quomm3u/" + profile + ".lock")) ==
           platform::CFileLock::Result::Busy;
  };
  ASSERT_TRUE(WaitUntil([&] { return held("quomm3u") && held("work"); }, 15000));
  const Refusal second = StartRefused(x, {}, data_.path(), noBus);
  EXPECT_TRUE(second.BoxShown);
  EXPECT_NE(second.ExitCode, 0);
  EXPECT_EQ(first->state(), QProcess::Running);
  EXPECT_EQ(work->state(), QProcess::Running);
  Terminate(work);
  Terminate(first);
  EXPECT_TRUE(IniLines().contains("FileList0=" + album));
}

// Runs `args` (the tool first) with `env` to its end; its standard output, or the empty text
// when it could not run or failed.
QString RunTool(const QStringList& args, const QProcessEnvironment& env) {
  QProcess tool;
  tool.setProcessEnvironment(env);
  tool.start(args.first(), args.mid(1));
  if (!tool.waitForFinished(120000) || tool.exitStatus() != QProcess::NormalExit ||
      tool.exitCode() != 0) {
    ADD_FAILURE() << args.join(' ').toStdString() << ": "
                  << tool.readAllStandardError().toStdString();
    return QString();
  }
  return QString::fromUtf8(tool.readAllStandardOutput());
}

// Installed into a prefix whose path holds a space and characters the desktop entry's
// quoting must escape, the entry is one the desktop can start: the file manager's own library
// offers it for playlists (it finds the command the entry names), never for folders, and a
// launch through it opens the playlist in the real program.
TEST_F(DesktopEndToEnd, TheInstalledEntryLaunchesFromAnyPrefixAndLeavesFoldersAlone) {
  for (const char* tool : {"cmake", "gio", "update-desktop-database", "gdbus"})
    if (QStandardPaths::findExecutable(tool).isEmpty()) GTEST_SKIP() << "needs " << tool;
  // CMake's own install steps take no double quote or backslash in a prefix, and GLib looks
  // for the command of an entry under its name before the "%%" in it becomes "%".
  const QString prefix = data_.file("my music's $HOME `x`");
  const QString build = QDir(testing_support::ProgramPath()).absoluteFilePath("../..");
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  RunTool({"cmake", "--install", QDir::cleanPath(build), "--prefix", prefix}, env);
  const QString share = prefix + "/share";
  RunTool({"update-desktop-database", share + "/applications"}, env);

  // Only the installed entry is looked at, and the program finds its settings below it.
  env.insert("XDG_DATA_HOME", share);
  env.insert("XDG_DATA_DIRS", data_.file("no system data"));
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("DBUS_SESSION_BUS_ADDRESS", testing_support::PrivateSessionBus());
  EXPECT_TRUE(RunTool({"gio", "mime", "audio/x-mpegurl"}, env).contains("quomm3u.desktop"));
  EXPECT_FALSE(RunTool({"gio", "mime", "inode/directory"}, env).contains("quomm3u.desktop"));

  const QString album = Album("Launched", {440}, 3);
  ASSERT_TRUE(QDir().mkpath(share + "/quomm3u"));
  ASSERT_TRUE(SaveTextLines(
      {"OutputDeviceName=Default DirectSound Device", "RepeatMode=0", "PlayWhenExecute=False"},
      share + "/quomm3u/quomm3u.ini"));
  // The program outlives the launcher: it writes where the test's own output goes, not into
  // pipes that end with the launcher.
  QProcess launch;
  launch.setProcessEnvironment(env);
  launch.setProcessChannelMode(QProcess::ForwardedChannels);
  launch.start("gio", {"launch", share + "/applications/quomm3u.desktop", album});
  ASSERT_TRUE(launch.waitForFinished(10000));
  EXPECT_EQ(launch.exitCode(), 0);
  QDBusConnection bus = testing_support::ConnectToPrivateBus("observer");
  const QString name = desktop::MprisBusName("quomm3u");
  ASSERT_TRUE(WaitUntil([&] { return bus.interface()->isServiceRegistered(name).value(); }, 15000));
  // The window is up, the playlist opened from the launch's argument.
  ASSERT_TRUE(WaitUntil([&] { return Playerctl({"status"}) == "Stopped"; }, 15000))
      << Playerctl({"status"}).toStdString();
  QDBusMessage quit = QDBusMessage::createMethodCall(name, "/org/mpris/MediaPlayer2",
                                                     "org.mpris.MediaPlayer2", "Quit");
  bus.call(quit, QDBus::Block, 5000);
  EXPECT_TRUE(
      WaitUntil([&] { return !bus.interface()->isServiceRegistered(name).value(); }, 15000));
  QStringList lines;
  LoadTextLines(lines, share + "/quomm3u/quomm3u.ini");
  EXPECT_TRUE(lines.contains("FileList0=" + album)) << lines.join('\n').toStdString();
}

TEST(DesktopEntry, PassesDesktopFileValidate) {
  QProcess validate;
  validate.start("desktop-file-validate", {QStringLiteral(QUOMM3U_SOURCE_DIR "/data/quomm3u.desktop")});
  ASSERT_TRUE(validate.waitForFinished(10000));
  EXPECT_EQ(validate.exitCode(), 0) << validate.readAllStandardOutput().toStdString();
  EXPECT_TRUE(validate.readAllStandardOutput().isEmpty());
}

// Software centres read the package's AppStream metainfo; it names the desktop entry.
TEST(DesktopEntry, MetainfoPassesAppstreamValidate) {
  if (QStandardPaths::findExecutable("appstreamcli").isEmpty())
    GTEST_SKIP() << "needs appstreamcli (Debian package appstream)";
  QProcess validate;
  validate.setProcessChannelMode(QProcess::MergedChannels);
  validate.start("appstreamcli",
                 {"validate", "--no-net",
                  QStringLiteral(QUOMM3U_SOURCE_DIR "/data/quomm3u.metainfo.xml")});
  ASSERT_TRUE(validate.waitForFinished(20000));
  EXPECT_EQ(validate.exitCode(), 0) << validate.readAll().toStdString();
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
