/*
 * Tests the copy and show-in-folder menu commands against a fake shell that records each request,
 * then the desktop shell itself against the clipboard, a private D-Bus session and Qt's URL
 * handlers. Fill puts one entry into the file, music and group lists, which sit over real widgets,
 * and focuses the group row; tests then call click handlers and compare what the fake recorded, in
 * call order. The desktop tests start their own dbus-daemon and skip when none is installed.
 */
#include "library/shell_commands.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QComboBox>
#include <QDBusConnection>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QListWidget>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <ostream>

#include "library/file_music_lists.h"
#include "library/group_list.h"
#include "library/list_box.h"
#include "platform/shell.h"
#include "qt_print.h"
#include "settings/settings.h"
#include "support/temp_dir.h"

namespace {

// Records each request instead of reaching the desktop; both lists start empty and only grow, in
// call order.
class FakeShell : public platform::IShell {
 public:
  QStringList shown;
  QStringList copied;
  void ShowInExplorer(const QString& path) override { shown << path; }
  void SetClipboardText(const QString& text) override { copied << text; }
};

// The three lists over real list boxes, each holding `entry` in its one row.
class ShellCommandsTest : public testing::Test {
 protected:
  // Members are built in declaration order, so the settings, widgets and fake shell exist before
  // lists_, groups_ and commands_ take their addresses; moving those three above them would hand
  // over unbuilt objects.
  ShellCommandsTest()
      : lists_(settings_, &fileLB_, &musicLB_),
        groups_(settings_, &groupLB_, &timerCB_, &lists_),
        commands_(lists_, groups_, &shell_) {}

  // The display level is set before any row is shown, since the shown file row depends on it; only
  // the group row is focused here, and the file and music rows are read as their Show calls leave
  // them.
  void Fill(const QString& entry, int level) {
    settings_.DisplayLevel = level;
    lists_.AddToFileList({entry}, false);
    lists_.ShowFileList();
    lists_.MusicList = {entry};
    lists_.MusicIndex = 0;
    lists_.ShowMusicList();
    groups_.GroupList = {entry};
    groups_.ShowGroupList();
    SetFocusedRow(&groupLB_, 0);
  }

  Settings settings_;
  QListWidget fileLB_, musicLB_, groupLB_;
  QComboBox timerCB_;
  FakeShell shell_;
  CFileMusicLists lists_;
  CGroupList groups_;
  CShellCommands commands_;
};

// One copy case: the entry put in every list, the display level, and the expected file and music
// copies; the group copy is always the entry itself.
struct CopyCase {
  const char* label;
  const char* entry;
  int level;
  const char* file;   // MnFileCopy
  const char* music;  // MnMusicCopy
};

// Lets gtest name a case by its label in failure output.
void PrintTo(const CopyCase& c, std::ostream* os) { *os << c.label; }

class ShellCopy : public ShellCommandsTest, public testing::WithParamInterface<CopyCase> {};

TEST_P(ShellCopy, EachListCopiesItsOwnText) {
  const CopyCase& c = GetParam();
  Fill(c.entry, c.level);
  commands_.MnFileCopyClick();
  commands_.MnMusicCopyClick();
  commands_.MnGroupCopyClick();
  // The group copy is the stored path, however the row shortens it.
  EXPECT_EQ(shell_.copied, QStringList({c.file, c.music, c.entry}));
  EXPECT_TRUE(shell_.shown.isEmpty());
}

// Level 0 gives the bare name, 1 adds one parent folder and -1 the whole path, joined by " - ";
// the music copy is always the bare name with only its last extension cut, so a name that is only
// an extension copies as empty text.
INSTANTIATE_TEST_SUITE_P(
    Rows, ShellCopy,
    testing::Values(
        CopyCase{"one_level", "/Music/Artist/Album.m3u", 1, "Artist - Album", "Album"},
        CopyCase{"whole_path", "/Music/Artist/Album.m3u", -1, "Music - Artist - Album", "Album"},
        // A dot in a folder name never cuts.
        CopyCase{"dot_in_folder", "/m/Vol.2/Best of", 1, "Vol.2 - Best of", "Best of"},
        CopyCase{"last_dot_only", "/m/01 Intro.v2.mp3", 0, "01 Intro.v2", "01 Intro.v2"},
        CopyCase{"only_a_leading_dot", "/m/a/.m3u", 0, "", ""},
        CopyCase{"japanese", "/音楽/アーティスト/アルバム.flac", 1, "アーティスト - アルバム",
                 "アルバム"}),
    [](const testing::TestParamInfo<CopyCase>& p) { return std::string(p.param.label); });

// The path names nothing on disk, so all three open commands are expected to pass it on as stored,
// without trying it first.
TEST_F(ShellCommandsTest, OpenFolderItemsHandOverTheEntryAsStored) {
  Fill("/gone/folder/track.mp3", 0);
  commands_.MnFileExplorerOpenClick();
  commands_.MnMusicOpenExplorerClick();
  commands_.MnGroupExplorerOpenClick();
  EXPECT_EQ(shell_.shown, QStringList(3, "/gone/folder/track.mp3"));
}

// A CUE sheet's track is copied by its whole title (a dot in it cuts nothing) and shown in the
// file manager as the file it is a stretch of.
TEST_F(ShellCommandsTest, ACueTrackCopiesItsTitleAndShowsItsFile) {
  testing_support::TempDir dir;
  const QString image = dir.write("image.flac", "x");
  const QString sheet =
      dir.write("a.cue", "FILE image.flac WAVE\nTRACK 01 AUDIO\nTITLE \"Mr. Blue Sky\"\n"
                         "INDEX 01 00:00:00\n");
  // The entry is the sheet path plus "/01" for its first track; the sheet's FILE line names
  // image.flac beside it, which is the path expected to be shown.
  lists_.MusicList = {sheet + "/01"};
  lists_.MusicIndex = 0;
  lists_.ShowMusicList();
  commands_.MnMusicCopyClick();
  commands_.MnMusicOpenExplorerClick();
  EXPECT_EQ(shell_.copied, QStringList{"Mr. Blue Sky"});
  EXPECT_EQ(shell_.shown, QStringList{image});
}

// Clears the current row of each list, the music one by selection and the others by focus, then
// runs all six handlers through member pointers; none may reach the shell.
TEST_F(ShellCommandsTest, WithoutAFocusedRowNothingHappens) {
  Fill("/m/a.mp3", 0);
  SetFocusedRow(&fileLB_, -1);
  SetSelectedRow(&musicLB_, -1);
  SetFocusedRow(&groupLB_, -1);
  for (auto command :
       {&CShellCommands::MnFileCopyClick, &CShellCommands::MnFileExplorerOpenClick,
        &CShellCommands::MnMusicCopyClick, &CShellCommands::MnMusicOpenExplorerClick,
        &CShellCommands::MnGroupCopyClick, &CShellCommands::MnGroupExplorerOpenClick})
    (commands_.*command)();
  EXPECT_TRUE(shell_.copied.isEmpty());
  EXPECT_TRUE(shell_.shown.isEmpty());
}

// ---- The desktop's shell ----

// Catches what QDesktopServices would open.
class UrlCatcher : public QObject {
  Q_OBJECT

 public:
  // Routes every file: URL given to QDesktopServices::openUrl to Open here; the destructor removes
  // the route so it cannot outlive the object.
  UrlCatcher() { QDesktopServices::setUrlHandler("file", this, "Open"); }
  ~UrlCatcher() override { QDesktopServices::unsetUrlHandler("file"); }
  QList<QUrl> opened;

 public slots:
  void Open(const QUrl& url) { opened << url; }
};

// A file manager on the bus that only records what it is asked to show.
class FakeFileManager : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

 public:
  QList<QStringList> items;
  QStringList startupIds;

 public slots:
  // Exported as ShowItems on the interface in the class info; each call adds one URI list and one
  // startup id.
  void ShowItems(const QStringList& uris, const QString& startupId) {
    items << uris;
    startupIds << startupId;
  }
};

// A private session bus for one test.
class PrivateBus {
 public:
  // The daemon stays in the foreground and prints its address on stdout; if it is missing or
  // silent for five seconds, address_ stays empty and ok() is false, which the tests turn into a
  // skip.
  PrivateBus() {
    const QString daemon = QStandardPaths::findExecutable("dbus-daemon");
    if (daemon.isEmpty()) return;
    process_.start(daemon, {"--session", "--nofork", "--print-address=1"});
    if (!process_.waitForReadyRead(5000)) return;
    address_ = QString::fromUtf8(process_.readLine()).trimmed();
  }
  // Closes every named connection Connect opened before the daemon is killed.
  ~PrivateBus() {
    for (const QString& name : names_) QDBusConnection::disconnectFromBus(name);
    process_.kill();
    process_.waitForFinished(5000);
  }
  bool ok() const { return !address_.isEmpty(); }
  QDBusConnection Connect(const QString& name) {
    names_ << name;
    return QDBusConnection::connectToBus(address_, name);
  }

 private:
  QProcess process_;
  QString address_;
  QStringList names_;
};

TEST(DesktopShell, ThePlainTextGoesOnTheClipboard) {
  // A connection name that was never connected yields a disconnected connection, so the shell has
  // no bus to use.
  platform::CDesktopShell shell(QDBusConnection(QStringLiteral("none")));
  shell.SetClipboardText("Artist - Album");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "Artist - Album");
}

TEST(DesktopShell, AFileManagerOnTheBusIsAskedToShowTheItem) {
  PrivateBus bus;
  if (!bus.ok()) GTEST_SKIP() << "no dbus-daemon";
  QDBusConnection service = bus.Connect("file-manager");
  FakeFileManager manager;
  ASSERT_TRUE(service.registerObject("/org/freedesktop/FileManager1", &manager,
                                     QDBusConnection::ExportAllSlots));
  ASSERT_TRUE(service.registerService("org.freedesktop.FileManager1"));
  UrlCatcher catcher;
  platform::CDesktopShell shell(bus.Connect("program"));
  shell.ShowInExplorer("/music/曲 #1.mp3");
  EXPECT_TRUE(QTest::qWaitFor([&] { return !manager.items.isEmpty(); }, 5000));
  EXPECT_EQ(manager.items, QList<QStringList>{{"file:///music/%E6%9B%B2%20%231.mp3"}});
  EXPECT_EQ(manager.startupIds, QStringList{""});
  // Leaves time for any fallback openUrl to arrive before checking that none did.
  QTest::qWait(50);
  EXPECT_TRUE(catcher.opened.isEmpty());
}

TEST(DesktopShell, WithoutAFileManagerTheItemsFolderIsOpened) {
  PrivateBus bus;
  if (!bus.ok()) GTEST_SKIP() << "no dbus-daemon";
  UrlCatcher catcher;
  platform::CDesktopShell shell(bus.Connect("lonely"));
  // Nothing owns the file-manager name on this bus, so the parent folder is expected to be opened
  // instead, once the bus has answered.
  shell.ShowInExplorer("/music/Artist/Album");
  EXPECT_TRUE(QTest::qWaitFor([&] { return !catcher.opened.isEmpty(); }, 5000));
  EXPECT_EQ(catcher.opened, QList<QUrl>{QUrl("file:///music/Artist")});
}

TEST(DesktopShell, WithoutABusTheItemsFolderIsOpenedAtOnce) {
  UrlCatcher catcher;
  platform::CDesktopShell shell(QDBusConnection(QStringLiteral("none")));
  // Without a connection the parent folder, here the root, is expected to be opened before the
  // call returns.
  shell.ShowInExplorer("/a.mp3");
  EXPECT_EQ(catcher.opened, QList<QUrl>{QUrl("file:///")});
}

}  // namespace

#include "shell_commands_test.moc"
