/*
 * Tests saving the music list as a playlist. Covered are where the save dialog starts and which
 * name it proposes, how the Qt dialog is set up, and the bytes written for .m3u (UTF-16LE, CRLF)
 * and .m3u8 (UTF-8, LF), with tracks stored relative to the playlist's folder. Each written file
 * is read back through ReadPlaylist to show the round trip gives the same tracks. WritePlaylist
 * also registers the saved file in the file list. MnSavePlayListClick chains the dialog, the
 * writer and that registration, driven here by a scripted dialog.
 */
#include "library/playlist_save.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <memory>

#include "library/dialog_filter.h"
#include "library/file_music_lists.h"
#include "library/list_box.h"
#include "library/playlist.h"
#include "qt_print.h"
#include "settings/settings.h"
#include "support/temp_dir.h"

namespace {

using testing_support::TempDir;

// Builds a QString from a UTF-8 literal so Japanese names read as written.
QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// A GoogleTest name from a case's description.
template <typename Case>
std::string CaseName(const testing::TestParamInfo<Case>& info) {
  // Each byte that is not a letter or digit becomes '_', e.g. "level 1" gives "level_1"; the
  // unsigned char cast keeps isalnum defined for bytes above 127.
  std::string name;
  for (const char* c = info.param.name; *c; ++c)
    name += (std::isalnum(static_cast<unsigned char>(*c)) != 0) ? *c : '_';
  return name;
}

// The texts the list box shows, top to bottom.
QStringList Rows(const QListWidget& lb) {
  QStringList rows;
  for (int i = 0; i < lb.count(); ++i) rows << lb.item(i)->text();
  return rows;
}

// The UTF-16LE bytes of a text, without a mark.
QByteArray Utf16LE(const QString& text) {
  // Copies the string's UTF-16 code units as they lie in memory, size() * 2 bytes, with no
  // byte-order mark.
  return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

// Answers with `chosen` and records where it was asked to start.
class ScriptedDialog : public ISavePlaylistDialog {
 public:
  QString chosen;
  QStringList asked;  // "folder|name" per call
  // Records each call as "folder|name", e.g. "<tmp>|Other.m3u"; an empty chosen stands for a
  // cancelled dialog.
  QString SavePlaylistFileName(const QString& folder, const QString& fileName) override {
    asked << folder + QLatin1Char('|') + fileName;
    return chosen;
  }
};

// ---- Where the dialog starts ----

struct StartCase {
  const char* name;
  const char* track;
  int displayLevel;
  const char* folder;
  const char* fileName;
};
// Prints the track and level so a failing instance is identifiable.
void PrintTo(const StartCase& c, std::ostream* os) {
  *os << '"' << c.track << "\" level " << c.displayLevel;
}

class SaveDialogStartTest : public testing::TestWithParam<StartCase> {};

// The start folder is displayLevel folders above the track's own folder, stopping at "/", and -1
// acts as 0. The proposed name is the track's folder name plus .m3u; it falls back to "list.m3u"
// when the track is in the root or its folder name holds a colon.
TEST_P(SaveDialogStartTest, StartsAboveTheTrackAndProposesItsFolderName) {
  const StartCase& c = GetParam();
  EXPECT_EQ(SavePlaylistStartFolder(U(c.track), c.displayLevel), U(c.folder));
  EXPECT_EQ(ProposedPlaylistName(U(c.track)), U(c.fileName));
}

INSTANTIATE_TEST_SUITE_P(
    Tracks, SaveDialogStartTest,
    testing::Values(
        StartCase{"level 1", "/Music/Album/01.mp3", 1, "/Music", "Album.m3u"},
        StartCase{"level 0", "/Music/Album/01.mp3", 0, "/Music/Album", "Album.m3u"},
        StartCase{"whole paths", "/Music/Album/01.mp3", -1, "/Music/Album", "Album.m3u"},
        StartCase{"level 2", "/Music/Album/01.mp3", 2, "/", "Album.m3u"},
        StartCase{"level 5", "/Music/Album/01.mp3", 5, "/", "Album.m3u"},
        StartCase{"a track in the root", "/01.mp3", 0, "/", "list.m3u"},
        StartCase{"a colon in the folder name", "/Music/Disc:1/01.mp3", 1, "/Music", "list.m3u"},
        StartCase{"Japanese names", "/音楽/夏の歌/01.mp3", 1, "/音楽", "夏の歌.m3u"}),
    CaseName<StartCase>);

// The filters come from the same "label|pattern" string form QtNameFilters converts. The
// preselected file is the proposed name inside the start folder.
TEST(SavePlaylistDialog, IsASaveDialogForM3uFilesThatAsksBeforeReplacing) {
  TempDir dir;
  const auto dialog = MakeSavePlaylistDialog(nullptr, dir.path(), QStringLiteral("Album.m3u"));
  EXPECT_EQ(dialog->objectName(), QStringLiteral("SavePlaylistDialog"));
  EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
  EXPECT_EQ(dialog->defaultSuffix(), QStringLiteral("m3u"));
  EXPECT_FALSE(dialog->testOption(QFileDialog::DontConfirmOverwrite));
  EXPECT_EQ(dialog->nameFilters(),
            QtNameFilters(U("m3u ファイル(*.m3u)|*.m3u|m3u8 ファイル(*.m3u8)|*.m3u8|"
                            "すべてのファイル(*.*)|*.*")));
  EXPECT_EQ(dialog->directory().absolutePath(), dir.path());
  EXPECT_EQ(dialog->selectedFiles(), QStringList{dir.file(QStringLiteral("Album.m3u"))});
}

// Choosing the m3u8 filter makes a name typed without an extension an M3U8 playlist, and
// choosing another filter again an M3U one.
TEST(SavePlaylistDialog, TheChosenFilterGivesTheDefaultExtension) {
  TempDir dir;
  const auto dialog = MakeSavePlaylistDialog(nullptr, dir.path(), QStringLiteral("Album.m3u"));
  // Reaches the non-native dialog's own widgets by their object names; the test fails early if the
  // dialog's layout lacks them.
  auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
  ASSERT_NE(types, nullptr);
  ASSERT_EQ(types->count(), 3);
  // What the user's choice in the box sends.
  const auto choose = [types](int index) {
    types->setCurrentIndex(index);
    emit types->activated(index);
    emit types->textActivated(types->itemText(index));
  };
  // The m3u8 filter changes both the default suffix and the proposed name's extension. All files
  // (2) falls back to m3u, and going 1 then 0 restores Album.m3u.
  choose(1);
  EXPECT_EQ(dialog->defaultSuffix(), QStringLiteral("m3u8"));
  auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->text(), QStringLiteral("Album.m3u8"));
  choose(2);
  EXPECT_EQ(dialog->defaultSuffix(), QStringLiteral("m3u"));
  choose(1);
  choose(0);
  EXPECT_EQ(dialog->defaultSuffix(), QStringLiteral("m3u"));
  EXPECT_EQ(name->text(), QStringLiteral("Album.m3u"));
}

// ---- Saving ----

// A music list of tracks in a temporary folder, the file list shown with whole paths, and the
// lists controller over two real list boxes.
class SavePlaylistTest : public testing::Test {
 protected:
  // Two tracks in Music/Album and one in Other give relative paths both below and beside the
  // playlist; the lists are built without hooks.
  SavePlaylistTest() {
    settings_.DisplayLevel = -1;
    tracks_ = {dir_.write(QStringLiteral("Music/Album/01.mp3"), "x"),
               dir_.write(QStringLiteral("Music/Album/02.mp3"), "x"),
               dir_.write(QStringLiteral("Other/03.mp3"), "x")};
    lists_ = std::make_unique<CFileMusicLists>(settings_, &fileLB_, &musicLB_);
  }

  // ShowMusicList rebuilds the rows so the list box matches the list and its current index.
  void SetMusic(const QStringList& tracks, int current) {
    lists_->MusicList = tracks;
    lists_->MusicIndex = current;
    lists_->ShowMusicList();
  }
  // Replaces the file list, sets the current entry, shows it and focuses a row, where -1 means
  // none.
  void SetFiles(const QStringList& entries, int current, int focused) {
    lists_->AddToFileList(entries, false);
    lists_->FileIndex = current;
    lists_->ShowFileList();
    SetFocusedRow(&fileLB_, focused);
  }
  QString Entry(const char* name) const { return dir_.file(U(name)); }

  TempDir dir_;
  QStringList tracks_;
  Settings settings_;
  QListWidget fileLB_;
  QListWidget musicLB_;
  std::unique_ptr<CFileMusicLists> lists_;
  ScriptedDialog dialog_;
};

// From Music, the tracks are written as Album/01.mp3 and ../Other/03.mp3. Only the name starting
// with '#' gets "./", so that line does not begin with the character M3U uses for comments.
TEST_F(SavePlaylistTest, WritesRelativeUtf16LinesThatReadBackAsTheSameTracks) {
  const QString playlist = Entry("Music/list.m3u");
  const QStringList music = {tracks_[0], tracks_[2], dir_.write(U("Music/#1 夏.mp3"), "x")};
  SetMusic(music, 1);
  EXPECT_TRUE(WritePlaylist(*lists_, playlist));
  EXPECT_EQ(dir_.read(QStringLiteral("Music/list.m3u")),
            Utf16LE(U("Album/01.mp3\r\n../Other/03.mp3\r\n./#1 夏.mp3\r\n")));
  QStringList readBack;
  // Default settings decode the UTF-16LE bytes back into the same absolute paths.
  EXPECT_TRUE(ReadPlaylist(playlist, readBack, Settings()));
  EXPECT_EQ(readBack, music);
  // The music list itself is not reloaded.
  EXPECT_EQ(lists_->MusicList, music);
  EXPECT_EQ(lists_->MusicIndex, 1);
}

// A music list that holds tracks of a CUE sheet saves them by their references, which read back
// as the same tracks while the sheet names them.
TEST_F(SavePlaylistTest, CueTracksReadBackAsTheSameTracks) {
  dir_.write(QStringLiteral("Music/Album/image.flac"), "x");
  const QString sheet = dir_.write(
      QStringLiteral("Music/Album/album.cue"),
      "FILE image.flac WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 02 AUDIO\n"
      "INDEX 01 01:00:00\n");
  const QString playlist = Entry("Music/mix.m3u8");
  // Sheet tracks are "<sheet>/<number>"; order and interleaving with a plain track must survive.
  const QStringList music = {sheet + "/02", tracks_[2], sheet + "/01", sheet + "/07"};
  SetMusic(music, 0);
  EXPECT_TRUE(WritePlaylist(*lists_, playlist));
  QStringList readBack;
  EXPECT_TRUE(ReadPlaylist(playlist, readBack, Settings()));
  EXPECT_EQ(readBack, music.mid(0, 3));  // the sheet has no track 07
}

// A playlist saved under an M3U8 name is what that name promises: UTF-8 without a mark, LF
// after every line, whatever the fallback of the reader says; it reads back as the same tracks.
TEST_F(SavePlaylistTest, AnM3u8NameIsWrittenAsUtf8WithLineFeeds) {
  // Writing registers the playlist, so it becomes the only file-list entry, as the last check
  // shows.
  const QString playlist = Entry("Music/夏の歌.m3u8");
  const QStringList music = {tracks_[0], tracks_[2], dir_.write(U("Music/#1 夏.mp3"), "x"),
                             dir_.write(U("Music/ゆず/01.mp3"), "x")};
  SetMusic(music, 0);
  EXPECT_TRUE(WritePlaylist(*lists_, playlist));
  EXPECT_EQ(dir_.read(U("Music/夏の歌.m3u8")),
            U("Album/01.mp3\n../Other/03.mp3\n./#1 夏.mp3\nゆず/01.mp3\n").toUtf8());
  // Neither fallback character set is applied to an .m3u8 name, so both read the same tracks.
  for (const char* fallback : {"Shift-JIS", "UTF-16LE"}) {
    Settings reader;
    reader.m3uCharacterSet = U(fallback);
    QStringList readBack;
    EXPECT_TRUE(ReadPlaylist(playlist, readBack, reader)) << fallback;
    EXPECT_EQ(readBack, music) << fallback;
  }
  EXPECT_EQ(lists_->FileList(), QStringList{playlist});
}

// A first line with a character holding a 0A or 0D byte (上 is 0A 4E, 」 0D 30) must not make
// the written playlist unreadable.
TEST_F(SavePlaylistTest, LinesWithLineEndBytesInCharactersReadBack) {
  // Each name is the first line, where the bytes that could pass for a line end come before any
  // other text.
  for (const char* name : {"Music/上を向いて.mp3", "Music/「伊」不.mp3"}) {
    SCOPED_TRACE(name);
    const QStringList music = {dir_.write(U(name), "x"), tracks_[1]};
    SetMusic(music, 0);
    const QString playlist = Entry("Music/list.m3u");
    EXPECT_TRUE(WritePlaylist(*lists_, playlist));
    QStringList readBack;
    EXPECT_TRUE(ReadPlaylist(playlist, readBack, Settings()));
    EXPECT_EQ(readBack, music);
  }
}

// A file list before a save, which row is current and focused, the saved name, and the list and
// index expected afterwards.
struct RegisterCase {
  const char* name;
  std::vector<const char*> before;  // file-list entries
  int current;
  int focused;
  const char* saved;
  std::vector<const char*> after;
  int index;  // the current, focused and only selected entry afterwards
};
void PrintTo(const RegisterCase& c, std::ostream* os) { *os << c.name; }

class RegisterPlaylistTest : public SavePlaylistTest,
                             public testing::WithParamInterface<RegisterCase> {};

// The saved file is inserted after the focused row, or first when no row is focused. An entry
// already present only becomes current. Either way it ends up current, focused and the only
// selected row.
TEST_P(RegisterPlaylistTest, MakesTheSavedFileTheCurrentEntry) {
  const RegisterCase& c = GetParam();
  QStringList before, after;
  for (const char* e : c.before) before << Entry(e);
  for (const char* e : c.after) after << Entry(e);
  SetFiles(before, c.current, c.focused);
  SetMusic(tracks_, 0);

  EXPECT_TRUE(WritePlaylist(*lists_, Entry(c.saved)));
  EXPECT_TRUE(QFileInfo::exists(Entry(c.saved)));
  EXPECT_EQ(lists_->FileList(), after);
  EXPECT_EQ(Rows(fileLB_), after);
  EXPECT_EQ(lists_->FileIndex, c.index);
  EXPECT_EQ(FocusedRow(&fileLB_), c.index);
  EXPECT_EQ(SelectedRows(&fileLB_), QList<int>{c.index});
  // The entry is in the look-up set: adding it again adds nothing.
  lists_->AddToFileList({Entry(c.saved)}, true);
  EXPECT_EQ(lists_->FileList(), after);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, RegisterPlaylistTest,
    testing::Values(RegisterCase{"inserted after the focused row",
                                 {"a.m3u", "b.m3u", "c.m3u"},
                                 0,
                                 1,
                                 "new.m3u",
                                 {"a.m3u", "b.m3u", "new.m3u", "c.m3u"},
                                 2},
                    RegisterCase{"appended after the focused last row",
                                 {"a.m3u", "b.m3u"},
                                 0,
                                 1,
                                 "new.m3u",
                                 {"a.m3u", "b.m3u", "new.m3u"},
                                 2},
                    RegisterCase{"first without a focused row",
                                 {"a.m3u", "b.m3u"},
                                 1,
                                 -1,
                                 "new.m3u",
                                 {"new.m3u", "a.m3u", "b.m3u"},
                                 0},
                    RegisterCase{
                        "the only entry of an empty list", {}, -1, -1, "new.m3u", {"new.m3u"}, 0},
                    RegisterCase{"an entry already there only becomes current",
                                 {"a.m3u", "list.m3u", "c.m3u"},
                                 0,
                                 2,
                                 "list.m3u",
                                 {"a.m3u", "list.m3u", "c.m3u"},
                                 1},
                    // Linux file systems tell case apart, so this is another file.
                    RegisterCase{"a name differing in case is a new entry",
                                 {"list.m3u"},
                                 0,
                                 0,
                                 "List.m3u",
                                 {"list.m3u", "List.m3u"},
                                 1}),
    CaseName<RegisterCase>);

// Writing into a folder that does not exist fails, and the file list and current entry stay as
// they were.
TEST_F(SavePlaylistTest, AFailedWriteRegistersNothing) {
  SetFiles({Entry("a.m3u")}, 0, 0);
  SetMusic(tracks_, 0);
  EXPECT_FALSE(WritePlaylist(*lists_, Entry("missing folder/list.m3u")));
  EXPECT_EQ(lists_->FileList(), QStringList{Entry("a.m3u")});
  EXPECT_EQ(lists_->FileIndex, 0);
}

// With no tracks the dialog is never asked, so nothing can be written or registered.
TEST_F(SavePlaylistTest, WithAnEmptyMusicListNothingHappens) {
  SetFiles({Entry("a.m3u")}, 0, 0);
  dialog_.chosen = Entry("list.m3u");
  MnSavePlayListClick(*lists_, settings_, dialog_);
  EXPECT_TRUE(dialog_.asked.isEmpty());
  EXPECT_FALSE(QFileInfo::exists(Entry("list.m3u")));
  EXPECT_EQ(lists_->FileList(), QStringList{Entry("a.m3u")});
}

// At DisplayLevel 1 the selected Other/03.mp3 starts one level up at the temporary root, proposing
// Other.m3u. With no selection the first track is used, giving Music and Album.m3u.
TEST_F(SavePlaylistTest, TheDialogStartsFromTheSelectedTrackOrTheFirst) {
  settings_.DisplayLevel = 1;
  SetMusic(tracks_, 2);  // selects the track in Other
  MnSavePlayListClick(*lists_, settings_, dialog_);
  SetSelectedRow(&musicLB_, -1);
  MnSavePlayListClick(*lists_, settings_, dialog_);
  EXPECT_EQ(dialog_.asked, (QStringList{dir_.path() + QStringLiteral("|Other.m3u"),
                                        Entry("Music") + QStringLiteral("|Album.m3u")}));
  // Both were cancelled: nothing was written or registered.
  EXPECT_TRUE(lists_->FileList().isEmpty());
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{});
}

// The chosen file is written as UTF-16LE with CRLF, relative to Music. It is inserted after the
// focused a.m3u at index 1 and made current.
TEST_F(SavePlaylistTest, TheChosenFileIsWrittenAndBecomesCurrent) {
  SetFiles({Entry("a.m3u")}, 0, 0);
  SetMusic(tracks_, 0);
  dialog_.chosen = Entry("Music/Album.m3u");
  MnSavePlayListClick(*lists_, settings_, dialog_);
  EXPECT_EQ(dir_.read(QStringLiteral("Music/Album.m3u")),
            Utf16LE(QStringLiteral("Album/01.mp3\r\nAlbum/02.mp3\r\n../Other/03.mp3\r\n")));
  EXPECT_EQ(lists_->FileList(), (QStringList{Entry("a.m3u"), Entry("Music/Album.m3u")}));
  EXPECT_EQ(lists_->FileIndex, 1);
}

}  // namespace
