// The two commands of the file list's menu: what they ask, which entries they hand to the
// window, and the commands' state while a run is under way.
#include <gtest/gtest.h>

#include <QAction>
#include <QListWidget>

#include "library/file_music_lists.h"
#include "library/qt_print.h"
#include "settings/settings.h"
#include "transfer/export_commands.h"
#include "transfer_fixture.h"

namespace {

using transfer_test::FakeExportDialogs;
using transfer_test::FilesBelow;
using transfer_test::SpinUntil;

// Records the caption and start folder of each call and hands back `choice`, even when `confirm`
// is false. The return value tells whether the folder was confirmed.
class FakeFolderDialog final : public IExportFolderDialog {
 public:
  bool SelectFolder(QWidget*, const QString& caption, const QString& start,
                    QString& folder) override {
    captions.append(caption);
    starts.append(start);
    folder = choice;
    return confirm;
  }
  QString choice;
  bool confirm = true;
  QStringList captions;
  QStringList starts;
};

// Members are built in declaration order, so the settings, lists, form, actions and folder dialog
// all exist before the commands that are given them. The form reports totals, failures and
// questions through `dialogs`.
class ExportCommands : public testing::Test {
 protected:
  ExportCommands()
      : lists(settings, &fileLB, &musicLB),
        commands(settings, lists, form, &mnFileExport, &mnGetCopySize, &folders) {
    form.SetDialogs(&dialogs);
  }

  // A file list of `count` albums of one track each; entry 0 current and selected.
  QStringList Albums(int count) {
    // Each album is a folder Music/A/, Music/B/, and so on, holding list.m3u that names one 1 MiB
    // track. With three albums an estimate gives 3 MB and 6 files.
    QStringList entries;
    for (int i = 0; i < count; ++i) {
      const QString folder = QStringLiteral("Music/%1/").arg(QChar(u'A' + i));
      entries.append(music.write(folder + "list.m3u", "01.mp3\n"));
      music.write(folder + "01.mp3", QByteArray(1 << 20, 'x'));
    }
    lists.AddToFileList(entries, false);
    lists.ShowFileList();
    lists.MakeFileEntryCurrent(0);
    return entries;
  }

  // Serves the event loop until the window hides, which these tests take as the end of the run.
  bool WaitForTheEnd() {
    return SpinUntil([this] { return !form.isVisible(); });
  }

  Settings settings;
  QListWidget fileLB;
  QListWidget musicLB;
  CFileMusicLists lists;
  TExportForm form;
  QAction mnFileExport{QStringLiteral("メディア転送(&X)")};
  QAction mnGetCopySize{QStringLiteral("転送に必要な容量(&V)")};
  FakeFolderDialog folders;
  FakeExportDialogs dialogs;
  CExportCommands commands;
  testing_support::TempDir music;
  testing_support::TempDir out;
};

// Triggering the action exercises its connection, not just the slot. The dialog starts at the
// stored folder, and the confirmed choice replaces it. Only the selected entry 0 is handed over,
// so only album A lands in the target at level 1. Both actions stay greyed until the run ends.
TEST_F(ExportCommands, ATransferAsksForTheFolderAndRemembersIt) {
  Albums(2);
  settings.ExportFolder = QStringLiteral("/media/old");
  settings.ExportFolderLevel = 1;
  folders.choice = out.path();
  mnFileExport.trigger();
  EXPECT_EQ(folders.captions, QStringList{QStringLiteral("出力するフォルダを選択して下さい")});
  EXPECT_EQ(folders.starts, QStringList{QStringLiteral("/media/old")});
  EXPECT_EQ(settings.ExportFolder, out.path());
  EXPECT_EQ(form.Entries, QStringList{lists.FileList()[0]});
  // Both commands wait for the run.
  EXPECT_TRUE(form.isVisible());
  EXPECT_FALSE(mnFileExport.isEnabled());
  EXPECT_FALSE(mnGetCopySize.isEnabled());
  ASSERT_TRUE(WaitForTheEnd());
  EXPECT_TRUE(mnFileExport.isEnabled());
  EXPECT_TRUE(mnGetCopySize.isEnabled());
  EXPECT_EQ(FilesBelow(out.path()), (QStringList{"A/01.mp3", "A/list.m3u"}));

  // The next transfer starts where this one went.
  folders.confirm = false;
  // Declining ends this call at the dialog, so no second run starts; only the start folder is
  // checked.
  commands.MnFileExportClick();
  EXPECT_EQ(folders.starts.last(), out.path());
}

// An estimate takes every selected entry and never opens the folder dialog. The totals for three
// albums are 3 x 1 MiB = "3 MB" and 3 x 2 = 6 files.
TEST_F(ExportCommands, AnEstimateNeverAsksAndLeavesTheFolderAlone) {
  Albums(3);
  fileLB.selectAll();
  settings.ExportFolder = QStringLiteral("/media/card");
  mnGetCopySize.trigger();
  EXPECT_TRUE(folders.starts.isEmpty());
  EXPECT_EQ(form.SizeOnly, 1);
  EXPECT_EQ(form.Entries, lists.FileList());
  ASSERT_TRUE(WaitForTheEnd());
  EXPECT_EQ(settings.ExportFolder, QStringLiteral("/media/card"));
  EXPECT_EQ(dialogs.totals,
            QStringList{QStringLiteral("総ファイルサイズ : 3 MB\n総ファイル数 : 6")});
}

// StartExport(0) is a transfer, so SizeOnly stays 0. Each export setting is copied onto the
// window's field of the same meaning.
TEST_F(ExportCommands, TheSettingsGoToTheWindow) {
  Albums(1);
  settings.MediaMask = QStringLiteral("*.flac;");
  settings.ExportOtherExt = QStringLiteral("*.png;");
  settings.ExportFolderLevel = 7;
  settings.ExportCharacterSet = QStringLiteral("UTF-8N");
  settings.ExportCRCode = QStringLiteral("LF");
  folders.choice = out.path();
  commands.StartExport(0);
  EXPECT_EQ(form.TargetFolder, out.path());
  EXPECT_EQ(form.MediaMask, QStringLiteral("*.flac;"));
  EXPECT_EQ(form.OtherMask, QStringLiteral("*.png;"));
  EXPECT_EQ(form.FolderLevel, 7);
  EXPECT_EQ(form.CharacterSet, QStringLiteral("UTF-8N"));
  EXPECT_EQ(form.CRCode, QStringLiteral("LF"));
  EXPECT_EQ(form.SizeOnly, 0);
  ASSERT_TRUE(WaitForTheEnd());
}

// With no selected rows, both a transfer and an estimate still run to their end, but each reports
// no files and writes nothing.
TEST_F(ExportCommands, WithoutSelectedRowsATransferStillAsksAndReportsNoFiles) {
  Albums(2);
  fileLB.clearSelection();
  folders.choice = out.path();
  commands.StartExport(0);
  EXPECT_EQ(folders.starts.size(), 1);
  ASSERT_TRUE(WaitForTheEnd());
  commands.StartExport(1);
  ASSERT_TRUE(WaitForTheEnd());
  const QString none = QStringLiteral("総ファイルサイズ :  MB\n総ファイル数 : 0");
  EXPECT_EQ(dialogs.totals, (QStringList{none, none}));
  EXPECT_TRUE(FilesBelow(out.path()).isEmpty());
}

TEST_F(ExportCommands, EntriesAreTakenInRowOrderAndCaseTellsFilesApart) {
  // Linux tells A.m3u and a.m3u apart: both are albums of their own.
  const QString upper = music.write("Music/X/A.m3u", "01.mp3\n");
  const QString lower = music.write("Music/X/a.m3u", "01.mp3\n");
  music.write("Music/X/01.mp3", "1");
  lists.AddToFileList({upper, lower}, false);
  lists.ShowFileList();
  lists.MakeFileEntryCurrent(0);
  fileLB.selectAll();
  // Both case-differing playlists are handed over in row order. The total of 3 is the two
  // playlists plus the track they share.
  commands.StartExport(1);
  EXPECT_EQ(form.Entries, (QStringList{upper, lower}));
  ASSERT_TRUE(WaitForTheEnd());
  // The track both name is counted once.
  EXPECT_EQ(dialogs.totals,
            QStringList{QStringLiteral("総ファイルサイズ :  MB\n総ファイル数 : 3")});
}

// One way for a start to do nothing: no file list, no current entry, a cancelled dialog, or a
// confirmed dialog with an empty choice.
struct NothingCase {
  const char* name;
  bool emptyList;
  bool noCurrent;
  bool confirm;
  const char* choice;
};
void PrintTo(const NothingCase& c, std::ostream* os) { *os << c.name; }

class ExportCommandsDoNothing : public ExportCommands,
                                public testing::WithParamInterface<NothingCase> {};

// Each case leaves no window, no worker, the transfer action usable and the stored folder
// unchanged. The second start repeats the check with an estimate, for the cases that have no list
// or no current entry.
TEST_P(ExportCommandsDoNothing, WhenThereIsNothingToDoOrTheDialogGivesNoFolder) {
  const NothingCase& c = GetParam();
  if (!c.emptyList) Albums(1);
  if (c.noCurrent) lists.FileIndex = -1;
  folders.confirm = c.confirm;
  folders.choice = QString::fromUtf8(c.choice);
  settings.ExportFolder = QStringLiteral("/media/card");
  commands.StartExport(0);
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(form.Worker, nullptr);
  EXPECT_TRUE(mnFileExport.isEnabled());
  EXPECT_EQ(settings.ExportFolder, QStringLiteral("/media/card"));
  commands.StartExport(c.emptyList || c.noCurrent ? 1 : 0);
  EXPECT_EQ(form.Worker, nullptr);
}

// The case's `name` becomes the test's name.
INSTANTIATE_TEST_SUITE_P(Table, ExportCommandsDoNothing,
                         testing::Values(NothingCase{"EmptyFileList", true, false, true, "/tmp"},
                                         NothingCase{"NoCurrentEntry", false, true, true, "/tmp"},
                                         NothingCase{"DialogCancelled", false, false, false, "/tmp"},
                                         NothingCase{"NoFileSystemPath", false, false, true, ""}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
