// The real program as a native Wayland client of weston's headless compositor, on the test's
// bus and sound server: it starts with an album, plays it on the test sink, goes on playing
// when its window is shown anew on the desktop's request to raise it, and quits through the
// desktop's controls with its settings saved; the window's place from the ini file (which
// Wayland lets no client set) is written back unchanged.
#include <gtest/gtest.h>
#include <signal.h>

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <cstdlib>
#include <functional>

#include "desktop/mpris_values.h"
#include "e2e_support.h"
#include "support/program.h"
#include "support/session_bus.h"
#include "support/sound.h"
#include "support/temp_dir.h"
#include "text/text_lines.h"

namespace {

using desktop_e2e::PitchNow;
using desktop_e2e::WaitUntil;

using testing_support::MonitorRecorder;

// Calls a method of the default profile's MPRIS2 service on the test's bus; the reply.
QDBusMessage Mpris(const QString& interface, const QString& method,
                   const QVariantList& arguments = {}) {
  QDBusConnection bus = testing_support::ConnectToPrivateBus("wayland-observer");
  QDBusMessage call = QDBusMessage::createMethodCall(
      desktop::MprisBusName("quomm3u"), "/org/mpris/MediaPlayer2", interface, method);
  call.setArguments(arguments);
  return bus.call(call, QDBus::Block, 5000);
}

QString PlaybackStatus() {
  const QDBusMessage reply =
      Mpris("org.freedesktop.DBus.Properties", "Get",
            {QStringLiteral("org.mpris.MediaPlayer2.Player"), QStringLiteral("PlaybackStatus")});
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
  return reply.arguments().first().value<QDBusVariant>().variant().toString();
}

// weston with its headless backend, its socket named after this test process so that tests
// running side by side never meet, in a runtime folder of its own.
class CWeston {
 public:
  CWeston() {
    socket_ = QString("quomm3u-test-%1").arg(QCoreApplication::applicationPid());
    QFile::setPermissions(runtime_.path(),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", runtime_.path());
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    weston_.setProcessEnvironment(env);
    weston_.setProcessChannelMode(QProcess::MergedChannels);
    weston_.start("weston", {"--backend=headless-backend.so", "--socket=" + socket_,
                             "--idle-time=0", "--width=1280", "--height=720", "--use-pixman",
                             "--no-config"});
    if (!weston_.waitForStarted(5000)) return;
    ready_ = WaitUntil([this] { return QFile::exists(runtime_.file(socket_)); }, 15000);
  }
  ~CWeston() {
    if (weston_.state() == QProcess::NotRunning) return;
    weston_.terminate();
    if (!weston_.waitForFinished(5000)) weston_.kill();
    weston_.waitForFinished(5000);
  }
  CWeston(const CWeston&) = delete;
  CWeston& operator=(const CWeston&) = delete;

  bool Ready() const { return ready_; }
  // The settings a client needs to reach this compositor, and nothing that leads to X.
  QStringList ClientEnvironment() const {
    return {"QT_QPA_PLATFORM=wayland", "WAYLAND_DISPLAY=" + socket_,
            "XDG_RUNTIME_DIR=" + runtime_.path(), "DISPLAY="};
  }
  QString Output() { return QString::fromUtf8(weston_.readAll()); }

 private:
  testing_support::TempDir runtime_;
  QString socket_;
  QProcess weston_;
  bool ready_ = false;
};

TEST(WaylandEndToEnd, PlaysAnAlbumAndQuitsWithTheSettingsSavedAndThePlaceKept) {
  if (qEnvironmentVariableIsEmpty("PULSE_SERVER")) GTEST_SKIP() << "needs the test sound server";
  if (QStandardPaths::findExecutable("weston").isEmpty()) GTEST_SKIP() << "needs weston";
  ASSERT_FALSE(testing_support::PrivateSessionBus().isEmpty()) << "no private session bus";
  testing_support::TempDir data;
  data.write("Music/Wayland/01 Tone.wav", testing_support::ToneWav(660, 20000));
  const QString album = data.write("Music/Wayland/Wayland.m3u", "01 Tone.wav\n");
  ASSERT_TRUE(QDir().mkpath(data.file("quomm3u")));
  ASSERT_TRUE(SaveTextLines({"FormLeft=2345", "FormTop=-67", "FormWidth=900", "FormHeight=600",
                             "OutputDeviceName=Default DirectSound Device", "Volume=10000",
                             "RepeatMode=2", "PlayWhenExecute=False"},
                            data.file("quomm3u/quomm3u.ini")));

  CWeston weston;
  ASSERT_TRUE(weston.Ready()) << weston.Output().toStdString();
  MonitorRecorder recorder;
  ASSERT_TRUE(recorder.Started());
  QProcess program;
  ASSERT_TRUE(
      testing_support::StartProgram(program, data.path(), {album}, weston.ClientEnvironment()));
  // The Wayland platform plugin is the only one allowed: had it failed, the program would
  // have ended.
  ASSERT_TRUE(WaitUntil([&] { return PlaybackStatus() == "Stopped"; }, 20000))
      << "status: " << PlaybackStatus().toStdString();
  ASSERT_EQ(program.state(), QProcess::Running);

  Mpris("org.mpris.MediaPlayer2.Player", "Play");
  EXPECT_TRUE(WaitUntil([&] { return std::abs(PitchNow(recorder) - 660) <= 66; }, 8000))
      << "the sink heard no tone";

  // Without a seat the window is never the active one, so the request to raise it shows it
  // anew (a new surface); the program goes on playing.
  const QDBusMessage raise = Mpris("org.mpris.MediaPlayer2", "Raise");
  EXPECT_EQ(raise.type(), QDBusMessage::ReplyMessage) << raise.errorMessage().toStdString();
  EXPECT_EQ(PlaybackStatus(), "Playing");
  ASSERT_EQ(program.state(), QProcess::Running);

  const QDBusMessage quit = Mpris("org.mpris.MediaPlayer2", "Quit");
  EXPECT_EQ(quit.type(), QDBusMessage::ReplyMessage) << quit.errorMessage().toStdString();
  ASSERT_TRUE(program.waitForFinished(15000));
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 0);
  QStringList lines;
  LoadTextLines(lines, data.file("quomm3u/quomm3u.ini"));
  for (const QString& line : {"FileList0=" + album, QString("RepeatMode=2"),
                              QString("FormLeft=2345"), QString("FormTop=-67")})
    EXPECT_TRUE(lines.contains(line)) << line.toStdString() << "\n"
                                      << lines.join('\n').toStdString();
}

}  // namespace
