// The real program on an X display of its own, driven as a user would: it opens a folder of two
// albums, searches for "love" on the search page, and plays the first result by a double
// click. The settings written at the end hold the search in the history, the result's
// album as the current entry and its track as the current track.
#include <gtest/gtest.h>
#include <signal.h>

#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>

#include "support/session_bus.h"
#include "support/temp_dir.h"
#include "support/x_display.h"
#include "text/text_lines.h"

namespace {

// Half a second of silence as a WAV file: 8 kHz, mono, 16 bits.
QByteArray SilentWav() {
  const auto le = [](quint32 v, int bytes) {
    QByteArray out;
    for (int i = 0; i < bytes; ++i) out.append(static_cast<char>((v >> (8 * i)) & 0xFF));
    return out;
  };
  const quint32 size = 8000;
  return "RIFF" + le(36 + size, 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(1, 2) + le(8000, 4) +
         le(16000, 4) + le(2, 2) + le(16, 2) + "data" + le(size, 4) + QByteArray(size, '\0');
}

using testing_support::RunTool;

TEST(SearchEndToEnd, FindsAndPlaysAResult) {
  if (!testing_support::HasXTools()) GTEST_SKIP() << "needs Xvfb and xdotool";
  testing_support::TempDir data;
  testing_support::TempDir music;
  const QString pop = music.write("pop/pop.m3u", "01 other.wav\n../rock/sub/02 Love Song.wav\n");
  music.write("pop/01 other.wav", SilentWav());
  music.write("rock/rock.m3u", "#EXTINF:10,Love Song\r\nsub\\02 Love Song.wav\r\n");
  const QString track = music.write("rock/sub/02 Love Song.wav", SilentWav());

  testing_support::CXDisplay x;
  ASSERT_TRUE(x.Ready());
  const QProcessEnvironment& env = x.Environment();

  QProcess program;
  ASSERT_TRUE(x.StartProgram(program, data.path(), {music.path()}));
  const QString window = x.MainWindow();
  ASSERT_FALSE(window.isEmpty());
  // The file page is shown after the open; the next page is the search page. The search box
  // and the first result row are clicked where the page's layout puts them, near the top left.
  RunTool({"xdotool", "key", "--delay", "150", "ctrl+Tab"}, env);
  RunTool({"xdotool", "mousemove", "--window", window, "200", "48", "click", "1"}, env);
  RunTool({"xdotool", "type", "--delay", "40", "love"}, env);
  RunTool({"xdotool", "key", "--delay", "150", "Return"}, env);
  // The search runs on its own thread and may take a while on a busy machine: the first row is
  // double-clicked until the player names its track (asked through MPRIS on the program's bus).
  QProcessEnvironment busEnv = env;
  busEnv.insert("DBUS_SESSION_BUS_ADDRESS", testing_support::PrivateSessionBus());
  QString title;
  QDeadlineTimer deadline(30000);
  while (!title.contains("Love Song") && !deadline.hasExpired()) {
    RunTool({"xdotool", "mousemove", "--window", window, "60", "110", "click", "--repeat", "2",
             "--delay", "80", "1"},
            env);
    QDeadlineTimer heard(1500);
    do {
      QThread::msleep(100);
      RunTool({"playerctl", "--player=quomm3u", "metadata", "xesam:title"}, busEnv, &title);
    } while (!title.contains("Love Song") && !heard.hasExpired());
  }
  EXPECT_TRUE(title.contains("Love Song")) << title.toStdString();

  ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
  EXPECT_TRUE(program.waitForFinished(10000));

  QStringList lines;
  LoadTextLines(lines, data.file("quomm3u/quomm3u.ini"));
  EXPECT_TRUE(lines.contains("Search0=love")) << lines.join('\n').toStdString();
  EXPECT_TRUE(lines.contains("ActiveFileName=" + pop)) << lines.join('\n').toStdString();
  EXPECT_TRUE(lines.contains("ActiveMusicName=" + track)) << lines.join('\n').toStdString();
}

}  // namespace
