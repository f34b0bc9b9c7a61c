// The real program on an X display of its own, driven as a user would: it opens a folder of two
// albums, selects every row of the file list through its menu, starts the media transfer from
// the same menu, types the target folder into the folder dialog and closes the totals box. The
// target then holds the tracks, the picture beside one of them and the two playlists in
// Shift-JIS with CR LF, byte for byte, and the ini file remembers the target folder.
#include <gtest/gtest.h>
#include <signal.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QThread>

#include "support/temp_dir.h"
#include "support/x_display.h"
#include "text/text_lines.h"

namespace {

using testing_support::RunTool;

QByteArray Bytes(int size, int seed) {
  QByteArray bytes(size, '\0');
  for (int i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 31 + seed) & 0xFF);
  return bytes;
}

QStringList FilesBelow(const QString& folder) {
  QStringList files;
  QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) files.append(QDir(folder).relativeFilePath(it.next()));
  files.sort();
  return files;
}

TEST(TransferEndToEnd, CopiesTheSelectedAlbumsIntoTheChosenFolder) {
  if (!testing_support::HasXTools()) GTEST_SKIP() << "needs Xvfb and xdotool";
  testing_support::TempDir data;
  testing_support::TempDir music;
  testing_support::TempDir card;
  // UTF-8 playlists; the copies are Shift-JIS with CR LF.
  music.write("Artist/A1/a1.m3u", "\xE6\x84\x9B.mp3\r\n#EXTINF:1,x\r\nmissing.mp3\r\n");
  music.write("Artist/A1/\xE6\x84\x9B.mp3", Bytes(300000, 1));
  music.write("Artist/A1/cover.jpg", Bytes(5000, 2));
  music.write("Artist/A2/a2.m3u", "CD1\\02 b.mp3\n");
  music.write("Artist/A2/CD1/02 b.mp3", Bytes(70000, 3));

  testing_support::CXDisplay x;
  ASSERT_TRUE(x.Ready());
  const QProcessEnvironment& env = x.Environment();

  // The level of folders recreated comes from the ini file, as a user's setting would.
  data.write("quomm3u/quomm3u.ini", QByteArray());
  QStringList ini{"ExportFolderLevel=1"};
  ASSERT_TRUE(SaveTextLines(ini, data.file("quomm3u/quomm3u.ini")));

  QProcess program;
  ASSERT_TRUE(x.StartProgram(program, data.path(), {music.path()}));
  const QString window = x.MainWindow();
  ASSERT_FALSE(window.isEmpty());
  // The file list fills the left of the file page; its menu selects every row, then starts
  // the transfer.
  RunTool({"xdotool", "mousemove", "--window", window, "60", "200", "click", "3"}, env);
  QThread::msleep(700);
  RunTool({"xdotool", "key", "a"}, env);
  QThread::msleep(500);
  RunTool({"xdotool", "mousemove", "--window", window, "60", "220", "click", "3"}, env);
  QThread::msleep(700);
  RunTool({"xdotool", "key", "x"}, env);
  QString dialog;
  EXPECT_TRUE(RunTool({"xdotool", "search", "--sync", "--name", "出力するフォルダを選択して下さい"},
                      env, &dialog));
  QThread::msleep(800);
  RunTool({"xdotool", "key", "ctrl+a"}, env);
  RunTool({"xdotool", "type", "--delay", "20", card.path()}, env);
  QThread::msleep(300);
  RunTool({"xdotool", "key", "Return"}, env);
  // The totals box closes with its OK button.
  QDeadlineTimer copied(20000);
  while (!QFile::exists(card.file("A2/a2.m3u")) && !copied.hasExpired()) QThread::msleep(100);
  QThread::msleep(1500);
  RunTool({"xdotool", "key", "Return"}, env);
  QThread::msleep(500);

  ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
  EXPECT_TRUE(program.waitForFinished(10000));

  EXPECT_EQ(FilesBelow(card.path()),
            (QStringList{"A1/a1.m3u", "A1/cover.jpg", QString::fromUtf8("A1/\xE6\x84\x9B.mp3"),
                         "A2/CD1/02 b.mp3", "A2/a2.m3u"}));
  EXPECT_EQ(card.read("A1/a1.m3u"), QByteArray("\x88\xa4.mp3\r\n"));
  EXPECT_EQ(card.read("A2/a2.m3u"), QByteArray("CD1\\02 b.mp3\r\n"));
  EXPECT_EQ(card.read(QString::fromUtf8("A1/\xE6\x84\x9B.mp3")), Bytes(300000, 1));
  EXPECT_EQ(card.read("A1/cover.jpg"), Bytes(5000, 2));
  EXPECT_EQ(card.read("A2/CD1/02 b.mp3"), Bytes(70000, 3));

  QStringList lines;
  LoadTextLines(lines, data.file("quomm3u/quomm3u.ini"));
  EXPECT_TRUE(lines.contains("ExportFolder=" + card.path())) << lines.join('\n').toStdString();
}

}  // namespace
