/*
 * Tests how the opener turns user-chosen paths into changes to the file, music, group and timer
 * lists. Paths can be folders, playlists, list files, media files or pictures. The fixture wires
 * the opener to real list widgets, the real progress form acting as the folder scanner, and real
 * temporary folders. Transport, hooks, settings store and dialogs are recording fakes that the
 * tests inspect after each call. OpenPaths returns a number the cases pin down: 0 when nothing was
 * found, 1 when a playlist or list file won, 2 for media and 3 when only other found files
 * remained. Key state and random source are process-wide and must be reset after each test.
 */
#include "library/opener.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <ostream>

#include "library/file_music_lists.h"
#include "library/group_list.h"
#include "library/list_box.h"
#include "library/process_form.h"
#include "platform/dir_enum.h"
#include "platform/keystate.h"
#include "platform/random.h"
#include "flac_sheet.h"
#include "qt_print.h"
#include "settings/list_blocks.h"
#include "settings/settings.h"
#include "settings/settings_store.h"
#include "support/temp_dir.h"
#include "text/text_lines.h"

namespace {

using testing_support::TempDir;

// Records the names of StopTrack, PlayFromStart and OpenCurrentTrack in call order, so the
// auto-play cases can compare the exact sequence; HasCurrentMedia is always false and the
// remaining calls do nothing.
class RecordingTransport : public IListTransport {
 public:
  bool playing = false;
  QStringList calls;
  bool Playing() const override { return playing; }
  bool HasCurrentMedia() const override { return false; }
  void StopTrack() override {
    calls << "StopTrack";
    playing = false;
  }
  void PlayFromStart() override {
    calls << "PlayFromStart";
    playing = true;
  }
  void OpenCurrentTrack() override { calls << "OpenCurrentTrack"; }
  void PlayPauseSBClick() override {}
  void PlayerClose() override {}
  void PlayerSetPosition(double) override {}
};

// Records every hook call the opener makes; merged/mergeAppends and pictures/pictureFlags are
// parallel lists with one entry per MergeTimers or CopyPicturesToTrackFolder call, so an empty
// list means the hook was never called.
class RecordingParts : public IOpenerHooks {
 public:
  int searchClears = 0;
  int filePages = 0;
  QList<TimerList> merged;
  QList<bool> mergeAppends;
  QList<QStringList> pictures;
  QList<bool> pictureFlags;
  QString mediaName;
  void ClearSearchResults() override { ++searchClears; }
  void MergeTimers(const TimerList& timers, bool append) override {
    merged << timers;
    mergeAppends << append;
  }
  void CopyPicturesToTrackFolder(const QStringList& found, bool copyFolderJpeg) override {
    pictures << found;
    pictureFlags << copyFolderJpeg;
  }
  void ShowFilePage() override { ++filePages; }
  QString PlayerMediaName() override { return mediaName; }
};

// Counts saves, and each save also asserts the application name it is given, so a save under any
// other name fails at the call itself.
class CountingStore : public ISettingsStore {
 public:
  int saves = 0;
  void LoadSettings(const QString&) override {}
  void SaveSettings(const QString& appName) override {
    ++saves;
    EXPECT_EQ(appName, "quomm3u");
  }
};

// Records each request and answers with chosen; leaving chosen empty plays the part of a cancelled
// dialog.
class FakeOpenDialogs : public IOpenDialogs {
 public:
  QList<OpenDialogRequest> requests;
  QStringList chosen;
  QStringList OpenFileNames(const OpenDialogRequest& request) override {
    requests << request;
    return chosen;
  }
};

// Every playlist names the one track "<playlist>.track.mp3".
class FakePlaylists : public IPlaylistReader {
 public:
  // Appending ".track.mp3" makes each music entry traceable to its playlist, e.g. r/Album.m3u
  // yields r/Album.m3u.track.mp3.
  QStringList ReadPlaylist(const QString& path) override { return {path + ".track.mp3"}; }
};

// The opener over real list boxes, the real progress window and real temporary folders; the
// rest of the program is recorded.
class OpenerTest : public testing::Test {
 protected:
  // The key state is installed before anything can read Control; DisplayLevel -1 shows whole
  // paths. lists_ must exist before groups_ (which takes its pointer), and both before opener_,
  // which holds them by reference.
  OpenerTest() : form_(&main_) {
    platform::SetKeyState(&keys_);
    settings_.DisplayLevel = -1;
    FileListHooks listHooks;
    listHooks.Transport = &transport_;
    listHooks.Playlists = &playlists_;
    lists_ = std::make_unique<CFileMusicLists>(settings_, &fileLB_, &musicLB_, listHooks);
    groups_ = std::make_unique<CGroupList>(settings_, &groupLB_, &timerCB_, lists_.get());
    OpenerHooks hooks;
    hooks.Transport = &transport_;
    hooks.Parts = &parts_;
    hooks.SettingsStore = &store_;
    hooks.Dialogs = &dialogs_;
    hooks.Scanner = &form_;
    opener_ = std::make_unique<COpener>(settings_, *lists_, *groups_, hooks);
  }
  // Resets both process-wide hooks so a later test never reaches this fixture's destroyed
  // FakeKeyState or a test's stack FakeRandom.
  ~OpenerTest() override {
    platform::SetKeyState(nullptr);
    platform::SetRandom(nullptr);
  }

  // Writes a one-byte file under the temporary folder and returns its absolute path.
  QString Make(const QString& rel) { return dir_.write(rel, "x"); }
  // mkpath creates every missing level, so Folder("a/b") works on an empty temporary folder.
  QString Folder(const QString& rel) {
    QDir().mkpath(dir_.file(rel));
    return dir_.file(rel);
  }
  // Strips the temporary folder and its slash so expectations read relative, e.g. "<tmp>/r/a.mp3"
  // becomes "r/a.mp3"; paths outside it, such as "/before.mp3", come back unchanged.
  QString Rel(const QString& path) const {
    return path.startsWith(dir_.path() + '/') ? path.mid(dir_.path().size() + 1) : path;
  }
  QStringList Rel(const QStringList& paths) const {
    QStringList rel;
    for (const QString& p : paths) rel << Rel(p);
    return rel;
  }
  // Takes a copy, for comparisons where the order folders are read in is not fixed.
  static QStringList Sorted(QStringList list) {
    list.sort();
    return list;
  }
  // Takes the list by value because OpenPaths may rewrite the list it is given, as the link test
  // shows.
  int Open(QStringList paths) { return opener_->OpenPaths(paths); }
  // Holding Control makes an open append to the file list instead of replacing it.
  void SetControl(bool down) { keys_.Set(platform::Key::LeftControl, down); }

  TempDir dir_;
  Settings settings_;
  platform::FakeKeyState keys_;
  QWidget main_;
  QListWidget fileLB_, musicLB_, groupLB_;
  QComboBox timerCB_;
  RecordingTransport transport_;
  FakePlaylists playlists_;
  RecordingParts parts_;
  CountingStore store_;
  FakeOpenDialogs dialogs_;
  TProcessForm form_;
  // Declared after the widgets and fakes, so these three are destroyed first and never outlive
  // what they point at.
  std::unique_ptr<CFileMusicLists> lists_;
  std::unique_ptr<CGroupList> groups_;
  std::unique_ptr<COpener> opener_;
};

// Playlist and list extensions match in exact case (x.M3U, x.M3U8 are Other) except CUE, which
// matches either case; media and picture masks ignore case (s.MP3, c.JPEG). Only the last
// extension counts (a.m3u.txt), a dot in a folder name gives no extension, and ".m3u" alone is
// still a playlist.
TEST(FoundFileKinds, ExtensionsCompareExactlyAndMasksIgnoreCase) {
  const Settings settings;
  const struct {
    const char* path;
    OpenKind kind;
  } cases[] = {
      {"/m/g.qgf", OpenKind::GroupFile}, {"/m/t.qtf", OpenKind::TimerFile},
      {"/m/l.qlf", OpenKind::ListFile},  {"/m/a.m3u", OpenKind::Playlist},
      {"/m/a.pls", OpenKind::Playlist},  {"/m/x.M3U", OpenKind::Other},
      {"/m/s.MP3", OpenKind::Media},     {"/m/s.flac", OpenKind::Media},
      {"/m/c.JPEG", OpenKind::Picture},  {"/m/l.qlt", OpenKind::Other},
      {"/m.d/noext", OpenKind::Other},   {"/m/.m3u", OpenKind::Playlist},
      {"/m/a.m3u.txt", OpenKind::Other}, {"/m/a.m3u8", OpenKind::Playlist},
      {"/m/x.M3U8", OpenKind::Other},    {"/m/a.m3u8.bak", OpenKind::Other},
      // CUE sheets made on Windows are often named in upper case.
      {"/m/a.cue", OpenKind::Playlist},  {"/m/A.CUE", OpenKind::Playlist},
      {"/m/a.cue.bak", OpenKind::Other},
  };
  for (const auto& c : cases) {
    // Names the failing path in the message, since all cases share one EXPECT.
    SCOPED_TRACE(c.path);
    EXPECT_EQ(KindOfFoundFile(c.path, settings), c.kind);
  }
}

// Mode 0 joins the picture masks, the playlist and list masks and the media mask; mode 1 is the
// media mask alone. Setting "*.png" without a trailing semicolon still yields "*.png;" before
// "*.m3u;", so a separator is supplied.
TEST(ScanMasks, ModeZeroTakesEveryKindAndKeepsAMaskWithoutItsSemicolon) {
  Settings settings;
  EXPECT_EQ(ScanMaskForMode(settings, 0),
            "*.jpg;*.jpeg;*.m3u;*.m3u8;*.pls;*.cue;*.qlf;*.qtf;*qgf;*.mp3;*.mp4;*.m4a;*.flac;*.wma;*.wav;");
  EXPECT_EQ(ScanMaskForMode(settings, 1), settings.MediaMask);
  settings.ExportOtherExt = "*.png";
  EXPECT_TRUE(ScanMaskForMode(settings, 0).startsWith("*.png;*.m3u;"));
}

// One depth setting: all is SearchFileDepthAll, depth is SearchFileDepth, result the expected
// OpenPaths return and music the expected relative music list in order.
struct DepthCase {
  bool all;
  int depth;
  int result;
  QStringList music;
};

// Gives each instance a readable description in failure output instead of raw bytes.
void PrintTo(const DepthCase& c, std::ostream* os) {
  *os << (c.all ? "all levels" : "depth ") << (c.all ? "" : std::to_string(c.depth));
}

class OpenDepth : public OpenerTest, public testing::WithParamInterface<DepthCase> {};

// a.mp3 lies at level 1, b.mp3 at 2 and c.mp3 at 3 below r. Depth 0 reads nothing and returns 0;
// depth 1 reads only r's own files; depth 2 adds one subfolder. Deeper tracks come first: all
// levels yields c, b, a.
TEST_P(OpenDepth, TheDepthSettingsDecideHowFarAFolderIsRead) {
  Make("r/a.mp3");
  Make("r/s/b.mp3");
  Make("r/s/t/c.mp3");
  settings_.SearchFileDepthAll = GetParam().all;
  settings_.SearchFileDepth = GetParam().depth;
  EXPECT_EQ(Open({dir_.file("r")}), GetParam().result);
  EXPECT_EQ(Rel(lists_->MusicList), GetParam().music);
}

INSTANTIATE_TEST_SUITE_P(
    BySettings, OpenDepth,
    testing::Values(DepthCase{true, 0, 2, {"r/s/t/c.mp3", "r/s/b.mp3", "r/a.mp3"}},
                    DepthCase{false, 0, 0, {}}, DepthCase{false, 1, 2, {"r/a.mp3"}},
                    DepthCase{false, 2, 2, {"r/s/b.mp3", "r/a.mp3"}}));

// One folder's contents and what opening it must produce; pictures holds one list per
// CopyPicturesToTrackFolder call.
struct KindCase {
  const char* label;
  QStringList files;  // in the opened folder r
  int result;
  QStringList fileList;
  QStringList music;  // sorted
  QList<QStringList> pictures;
};

void PrintTo(const KindCase& c, std::ostream* os) { *os << c.label; }

class OpenKinds : public OpenerTest, public testing::WithParamInterface<KindCase> {};

// Each picture list is sorted because folder read order is not fixed; an empty outer list means
// the picture hook was never called, {{}} that it was called with no files.
TEST_P(OpenKinds, WhatWasFoundDecidesWhereItGoes) {
  const KindCase& c = GetParam();
  Folder("r");
  for (const QString& f : c.files) Make("r/" + f);
  EXPECT_EQ(Open({dir_.file("r")}), c.result);
  EXPECT_EQ(Rel(lists_->FileList()), c.fileList);
  EXPECT_EQ(Sorted(Rel(lists_->MusicList)), c.music);
  QList<QStringList> pictures;
  for (const QStringList& p : parts_.pictures) pictures << Sorted(Rel(p));
  EXPECT_EQ(pictures, c.pictures);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, OpenKinds,
    testing::Values(
        // The playlist's own track is what the music list gets; the MP3 files beside it are
        // not added.
        KindCase{"playlist_beats_media",
                 {"Album.m3u", "01.mp3", "02.mp3", "03.mp3", "cover.jpg"},
                 1,
                 {"r/Album.m3u"},
                 {"r/Album.m3u.track.mp3"},
                 {}},
        KindCase{
            "media_only", {"01.mp3", "02.flac", "cover.jpg"}, 2, {}, {"r/01.mp3", "r/02.flac"}, {}},
        KindCase{"pictures_only",
                 {"cover.jpg", "back.JPEG"},
                 3,
                 {},
                 {},
                 {{"r/back.JPEG", "r/cover.jpg"}}},
        KindCase{"m3u8_playlist_beats_media",
                 {"Album.m3u8", "01.flac", "cover.jpg"},
                 1,
                 {"r/Album.m3u8"},
                 {"r/Album.m3u8.track.mp3"},
                 {}},
        // Found by the scan, whose mask ignores case, but not a playlist: the test is exact.
        KindCase{"cue_sheet_beats_its_image",
                 {"Album.cue", "Album.flac", "cover.jpg"},
                 1,
                 {"r/Album.cue"},
                 {"r/Album.cue.track.mp3"},
                 {}},
        KindCase{"upper_case_m3u_is_ignored", {"x.M3U"}, 3, {}, {}, {{}}},
        KindCase{"upper_case_m3u8_is_ignored", {"x.M3U8"}, 3, {}, {}, {{}}},
        KindCase{"empty_folder_finds_nothing", {}, 0, {}, {}, {}}),
    [](const testing::TestParamInfo<KindCase>& p) { return std::string(p.param.label); });

// A FLAC file that carries a CUE sheet is an album when it is opened by itself, and a track
// when a folder is.
TEST_F(OpenerTest, AFlacWithASheetOpenedByItselfIsAnAlbum) {
  // WriteFlacWithSheet with nullptr writes a FLAC without a sheet. Opened as files, only
  // image.flac becomes a file-list entry and plain.flac is not added anywhere, giving 1.
  const QString image = dir_.file("r/image.flac");
  const QString plain = dir_.file("r/plain.flac");
  Folder("r");
  ASSERT_TRUE(testing_support::WriteFlacWithSheet(
      image, "FILE x.wav WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"));
  ASSERT_TRUE(testing_support::WriteFlacWithSheet(plain, nullptr));

  EXPECT_EQ(Open({image, plain}), 1);
  EXPECT_EQ(Rel(lists_->FileList()), QStringList{"r/image.flac"});
  EXPECT_EQ(Rel(lists_->MusicList), QStringList{"r/image.flac.track.mp3"});

  // Cleared so the folder open's music list is not mixed with the first open's track.
  lists_->MusicList.clear();
  EXPECT_EQ(Open({dir_.file("r")}), 2);
  EXPECT_EQ(Sorted(Rel(lists_->MusicList)), QStringList({"r/image.flac", "r/plain.flac"}));
  // The sheetless file opened by itself is ordinary media.
  EXPECT_EQ(Open({plain}), 2);
}

// groups.qgf holds a blank line and a duplicate, and list.qlf names one existing and one missing
// playlist. The expected results show blanks and duplicates dropped, the missing file skipped,
// "/old" replaced and the duplicate timer name merged once. The merge is a single MergeTimers call
// with append false, followed by one file-page switch and one save.
TEST_F(OpenerTest, ListFilesFeedTheGroupListTheFileListAndTheTimers) {
  const QString kept = Make("elsewhere/kept.m3u");
  Folder("r");
  SaveTextLines({"/music/a", "", "/music/a", "/music/b"}, dir_.file("r/groups.qgf"));
  SaveTextLines({"FileList0=" + kept, "FileList1=" + dir_.file("gone.m3u")},
                dir_.file("r/list.qlf"));
  TimerList timers;
  // Two timers share a name to show that duplicates collapse before merging.
  for (const char* name : {"morning", "morning", "night"}) {
    CMusicTimer t;
    t.SettingName = name;
    timers << TimerListEntry{name, t};
  }
  QStringList timerLines;
  WriteTimerBlock(timerLines, timers);
  SaveTextLines(timerLines, dir_.file("r/timers.qtf"));
  // A group present beforehand shows that, with Control up, the read groups replace rather than
  // extend.
  groups_->GroupList = {"/old"};

  EXPECT_EQ(Open({dir_.file("r")}), 1);
  EXPECT_EQ(lists_->FileList(), QStringList{kept});
  // Replaced (Control is up), then the opened folder is remembered after them.
  EXPECT_EQ(groups_->GroupList, QStringList({"/music/a", "/music/b", dir_.file("r")}));
  ASSERT_EQ(parts_.merged.size(), 1);
  QStringList names;
  for (const TimerListEntry& e : parts_.merged[0]) names << e.Name;
  EXPECT_EQ(names, QStringList({"morning", "night"}));
  EXPECT_EQ(parts_.mergeAppends, QList<bool>{false});
  EXPECT_EQ(parts_.filePages, 1);
  EXPECT_EQ(store_.saves, 1);
}

// Replace is tried first, then append. AddToFileList with false replaces, so each round starts
// from {old}; with Control the new entry lands at index 1 and becomes current, otherwise it is
// alone at 0.
TEST_F(OpenerTest, ControlAppendsToTheFileListAndOtherwiseItIsReplaced) {
  const QString old = Make("old.m3u");
  const QString added = Make("new.m3u");
  for (bool control : {false, true}) {
    SCOPED_TRACE(control ? "Control held" : "Control up");
    // Resets the file list to {old} before each round.
    lists_->AddToFileList({old}, false);
    SetControl(control);
    EXPECT_EQ(Open({added}), 1);
    EXPECT_EQ(lists_->FileList(), control ? QStringList({old, added}) : QStringList{added});
    EXPECT_EQ(lists_->FileIndex, control ? 1 : 0);
    EXPECT_EQ(Rel(lists_->MusicList), QStringList{"new.m3u.track.mp3"});
  }
}

// One combination of EnableAddGroup and NoAddFolderToGroup and the relative group list it should
// leave.
struct GroupCase {
  bool enable;
  bool noFolders;
  QStringList expected;  // relative
};

void PrintTo(const GroupCase& c, std::ostream* os) {
  *os << "EnableAddGroup " << c.enable << " NoAddFolderToGroup " << c.noFolders;
}

class OpenGroupAdditions : public OpenerTest, public testing::WithParamInterface<GroupCase> {};

// A folder, a playlist and a media file are opened together; the playlist makes the result 1.
// NoAddFolderToGroup drops only the folder, and with EnableAddGroup off nothing is remembered. The
// timer combo box mirrors the group list when adding is on.
TEST_P(OpenGroupAdditions, TheOpenedPathsAreRemembered) {
  Make("r/a.mp3");
  const QString playlist = Make("p.m3u");
  const QString song = Make("song.mp3");
  settings_.EnableAddGroup = GetParam().enable;
  settings_.NoAddFolderToGroup = GetParam().noFolders;
  QStringList paths = {dir_.file("r"), playlist, song};
  EXPECT_EQ(opener_->OpenPaths(paths), 1);
  EXPECT_EQ(Rel(groups_->GroupList), GetParam().expected);
  QStringList items;
  for (int i = 0; i < timerCB_.count(); ++i) items << Rel(timerCB_.itemText(i));
  EXPECT_EQ(items, GetParam().enable ? GetParam().expected : QStringList());
  // The same playlist opened again is not remembered twice.
  Open({playlist});
  EXPECT_EQ(Rel(groups_->GroupList), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(BySettings, OpenGroupAdditions,
                         testing::Values(GroupCase{true, false, {"r", "p.m3u", "song.mp3"}},
                                         GroupCase{true, true, {"p.m3u", "song.mp3"}},
                                         GroupCase{false, false, {}}));

// Two empty folders leave the groups and the store untouched, yet search results are cleared
// exactly once per OpenPaths call, not once per path.
TEST_F(OpenerTest, AnOpenThatFindsNothingChangesNothingAndWritesNothing) {
  EXPECT_EQ(Open({Folder("empty"), Folder("also empty")}), 0);
  EXPECT_TRUE(groups_->GroupList.isEmpty());
  EXPECT_EQ(store_.saves, 0);
  EXPECT_EQ(parts_.searchClears, 1);
}

// A mistyped path, or a playlist moved away, must not replace the lists with nothing.
TEST_F(OpenerTest, PathsThatNameNothingAreNotOpened) {
  // Loading the current entry fills MusicList with kept.m3u.track.mp3, so an open that wrongly
  // replaced the lists would show.
  const QString kept = Make("kept.m3u");
  lists_->AddToFileList({kept}, false);
  lists_->FileIndex = 0;
  lists_->LoadCurrentEntry();
  const QStringList music = lists_->MusicList;
  // Missing names of every kind, a folder, playlist, media, .qlt and .qlf, all count as nothing
  // found.
  EXPECT_EQ(Open({dir_.file("Album2"), dir_.file("gone.m3u"), dir_.file("gone.mp3"),
                  dir_.file("gone.qlt"), dir_.file("gone.qlf")}),
            0);
  EXPECT_EQ(lists_->FileList(), QStringList{kept});
  EXPECT_EQ(lists_->MusicList, music);
  EXPECT_TRUE(groups_->GroupList.isEmpty());
  EXPECT_EQ(store_.saves, 0);

  // Beside a path that exists, the missing one is neither opened nor remembered.
  const QString added = Make("new.m3u");
  // With Control up, the one existing path replaces the file list and is the only path added to
  // the group list.
  EXPECT_EQ(Open({dir_.file("gone.m3u"), added}), 1);
  EXPECT_EQ(lists_->FileList(), QStringList{added});
  EXPECT_EQ(groups_->GroupList, QStringList{added});
}

// OpenPaths rewrites the caller's list in place: the link becomes its canonical target and the
// dangling link is removed. The expected target is canonicalised too, since the temporary folder
// itself may lie under a link.
TEST_F(OpenerTest, LinksAreReplacedByTheirTargetsAndDanglingOnesDropped) {
  const QString playlist = Make("real/p.m3u");
  ASSERT_EQ(::symlink(playlist.toUtf8(), dir_.file("link.m3u").toUtf8()), 0);
  ASSERT_EQ(::symlink("nowhere", dir_.file("dead.m3u").toUtf8()), 0);
  QStringList paths = {dir_.file("link.m3u"), dir_.file("dead.m3u")};
  EXPECT_EQ(opener_->OpenPaths(paths), 1);
  const QString target = QFileInfo(playlist).canonicalFilePath();
  EXPECT_EQ(paths, QStringList{target});
  EXPECT_EQ(lists_->FileList(), QStringList{target});
  EXPECT_EQ(groups_->GroupList, QStringList{target});
}

// Two old entries sit at 0 and 1, and Control appends a and b at 2 and 3. The fake draw 1 picks
// the second of the just-opened entries, 2 + 1 = 3, so the random choice never lands on an old
// entry.
TEST_F(OpenerTest, ARandomCurrentEntryIsOneOfThePlaylistsJustOpened) {
  const QString a = Make("a.m3u"), b = Make("b.m3u");
  lists_->AddToFileList({Make("old0.m3u"), Make("old1.m3u")}, false);
  platform::FakeRandom random({1});
  platform::SetRandom(&random);
  settings_.WhenOpenSelectFileRandom = true;
  SetControl(true);
  EXPECT_EQ(Open({a, b}), 1);
  EXPECT_EQ(lists_->FileIndex, 3);
  EXPECT_EQ(lists_->CurrentAlbumPath, b);
}

// With the draws 2, 0, 0 the shuffle orders the opened entries c, a, b; the current index stays 0
// and so now names c.
TEST_F(OpenerTest, ShufflingAfterAnOpenKeepsTheCurrentIndexAsANumber) {
  QStringList opened;
  for (const char* name : {"a.m3u", "b.m3u", "c.m3u"}) opened << Make(name);
  platform::FakeRandom random({2, 0, 0});
  platform::SetRandom(&random);
  settings_.WhenOpenSortFileRandom = true;
  EXPECT_EQ(Open(opened), 1);
  EXPECT_EQ(lists_->FileList(), QStringList({opened[2], opened[0], opened[1]}));
  EXPECT_EQ(lists_->FileIndex, 0);
  EXPECT_EQ(lists_->CurrentAlbumPath, opened[2]);
}

// The .qlt list file discards what was collected before it (before.mp3) and puts its own entries
// in their place; paths after it are still appended.
TEST_F(OpenerTest, ALinkedListFileReplacesWhatWasCollectedBefore) {
  const QString kept = Make("kept.m3u");
  SaveTextLines({"FileList0=" + kept}, dir_.file("all.qlt"));
  const QString before = Make("before.mp3"), after = Make("after.mp3");
  QStringList out;
  opener_->ExpandPaths(out, {before, dir_.file("all.qlt"), after}, 0);
  EXPECT_EQ(out, QStringList({kept, after}));
}

// Only media are taken from the folder, so the playlist and picture are ignored, and they are
// appended after the existing track; the list box is refreshed. An open that adds nothing does not
// save.
TEST_F(OpenerTest, AddingMediaTakesOnlyMediaAndLeavesTheOtherListsAlone) {
  Make("r/a.mp3");
  Make("r/list.m3u");
  Make("r/cover.jpg");
  lists_->MusicList = {"/before.mp3"};
  opener_->AddMediaToMusicList({dir_.file("r")});
  EXPECT_EQ(Rel(lists_->MusicList), QStringList({"/before.mp3", "r/a.mp3"}));
  EXPECT_EQ(musicLB_.count(), 2);
  EXPECT_TRUE(lists_->FileList().isEmpty());
  EXPECT_TRUE(groups_->GroupList.isEmpty());
  EXPECT_EQ(store_.saves, 1);
  opener_->AddMediaToMusicList({Folder("empty")});
  EXPECT_EQ(store_.saves, 1);
}

// One auto-play scenario: tracksBefore dummy tracks are preset, open chooses what is opened, and
// calls lists the expected transport calls.
struct AutoPlayCase {
  const char* label;
  bool playWhenOpen;
  int tracksBefore;
  const char* open;  // "media", "playlist" or "nothing"
  QStringList calls;
  int tracksAfter;
};

void PrintTo(const AutoPlayCase& c, std::ostream* os) { *os << c.label; }

class OpenAutoPlay : public OpenerTest, public testing::WithParamInterface<AutoPlayCase> {};

// With PlayWhenOpen, media onto an empty list or a playlist start playback, while media onto a
// filled list append (1 + 2 = 3) and leave playback alone. Finding nothing still plays from start
// over the old track. With it off, a playlist only opens the current track.
TEST_P(OpenAutoPlay, PlaybackFollowsPlayWhenOpen) {
  const AutoPlayCase& c = GetParam();
  settings_.PlayWhenOpen = c.playWhenOpen;
  // Dummy entries show whether the open appends to or replaces the music list.
  for (int i = 0; i < c.tracksBefore; ++i) lists_->MusicList << QStringLiteral("/t%1.mp3").arg(i);
  const QString open = c.open;
  QStringList paths;
  if (open == "media") paths = {Make("m/1.mp3"), Make("m/2.mp3")};
  if (open == "playlist") paths = {Make("p.m3u")};
  if (open == "nothing") paths = {Folder("empty")};
  opener_->OpenPathsWithAutoPlay(paths);
  EXPECT_EQ(transport_.calls, c.calls);
  EXPECT_EQ(lists_->MusicList.size(), c.tracksAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OpenAutoPlay,
    testing::Values(
        AutoPlayCase{"media_onto_empty_list_plays", true, 0, "media", {"PlayFromStart"}, 2},
        AutoPlayCase{"media_onto_filled_list_does_not_restart", true, 1, "media", {}, 3},
        AutoPlayCase{"playlist_plays", true, 0, "playlist", {"PlayFromStart"}, 1},
        AutoPlayCase{"nothing_found_plays_from_start", true, 1, "nothing", {"PlayFromStart"}, 1},
        AutoPlayCase{
            "off_playlist_opens_the_current_track", false, 0, "playlist", {"OpenCurrentTrack"}, 1},
        // Reloading the current entry here would throw the added tracks away again.
        AutoPlayCase{"off_media_are_kept", false, 1, "media", {}, 3}),
    [](const testing::TestParamInfo<AutoPlayCase>& p) { return std::string(p.param.label); });

// The dialog starts in the focused entry's folder. The filter is "label|pattern" pairs, first the
// playlist and list masks and then all files. An empty answer counts as cancelled, so the search
// results are not cleared.
TEST_F(OpenerTest, OpenButtonStartsInTheFocusedEntrysFolderWithTheListMasks) {
  const QString focused = Make("albums/x.m3u");
  lists_->AddToFileList({focused}, false);
  lists_->ShowFileList();
  dialogs_.chosen = {};
  opener_->OpenSBClick();
  ASSERT_EQ(dialogs_.requests.size(), 1);
  const OpenDialogRequest& r = dialogs_.requests[0];
  EXPECT_EQ(r.Name, "OpenFilesDialog");
  EXPECT_EQ(r.StartFolder, dir_.file("albums"));
  EXPECT_EQ(r.Filter,
            "指定されたマスク(*.m3u;*.m3u8;*.pls;*.cue;*.qlf;*.qtf;*qgf;)|*.m3u;*.m3u8;*.pls;*.cue;*.qlf;*.qtf;*qgf;|"
            "すべてのファイル(*.*)|*.*");
  EXPECT_TRUE(r.MultiSelect);
  EXPECT_TRUE(r.Resizable);
  // Cancelled: nothing was opened.
  EXPECT_EQ(parts_.searchClears, 0);

  // A chosen playlist replaces the file list, and with the fixture's settings playback starts from
  // the beginning.
  dialogs_.chosen = {Make("chosen.m3u")};
  opener_->OpenSBClick();
  EXPECT_EQ(lists_->FileList(), dialogs_.chosen);
  EXPECT_EQ(transport_.calls, QStringList{"PlayFromStart"});
}

// The dialog starts in the current track's folder with the media mask. Chosen names are filtered
// by that mask ignoring case: the .txt is dropped and c.FLAC kept. The duplicate a.mp3 is kept
// twice, so no de-duplication happens here.
TEST_F(OpenerTest, AddMediaCommandAppendsTheChosenMediaFiles) {
  lists_->MusicList = {dir_.file("tracks/now.mp3")};
  lists_->MusicIndex = 0;
  lists_->ShowMusicList();
  dialogs_.chosen = {"/c/a.mp3", "/c/b.txt", "/c/c.FLAC", "/c/a.mp3"};
  opener_->MnMusicAddClick();
  ASSERT_EQ(dialogs_.requests.size(), 1);
  EXPECT_EQ(dialogs_.requests[0].Name, "MusicOpenDialog");
  EXPECT_EQ(dialogs_.requests[0].StartFolder, dir_.file("tracks"));
  EXPECT_EQ(dialogs_.requests[0].Filter,
            "指定されたマスク(*.mp3;*.mp4;*.m4a;*.flac;*.wma;*.wav;)|"
            "*.mp3;*.mp4;*.m4a;*.flac;*.wma;*.wav;|すべてのファイル(*.*)|*.*");
  EXPECT_EQ(lists_->MusicList,
            QStringList({dir_.file("tracks/now.mp3"), "/c/a.mp3", "/c/c.FLAC", "/c/a.mp3"}));
  EXPECT_EQ(musicLB_.count(), 4);
  EXPECT_EQ(store_.saves, 1);
}

TEST_F(OpenerTest, CancellingTheFirstFolderKeepsItsFindingsAndStillScansTheSecond) {
  Make("r1/a/1.mp3");
  Make("r1/b/2.mp3");
  Make("r1/top.mp3");
  Make("r2/3.mp3");
  // The order ReadFolder returns decides which subfolder is scanned second, so the test asks it
  // rather than assuming a before b.
  std::vector<platform::DirEntry> entries;
  platform::ReadFolder(dir_.file("r1"), entries);
  QStringList subfolders;
  for (const auto& e : entries)
    if (e.Type == platform::EntryType::Folder) subfolders << e.Name;
  ASSERT_EQ(subfolders.size(), 2);
  const QString second = dir_.file("r1/" + subfolders[1]) + '/';
  // Clicking the progress form's button when the second subfolder (trailing slash included) is
  // shown cancels the rest of r1. Only the first subfolder's track survives, r1's own top.mp3 is
  // never reached, and r2 is still scanned.
  QObject::connect(&form_, &TProcessForm::FolderShown, [&](const QString& folder) {
    if (folder == second) form_.Button()->click();
  });
  // Which track the first subfolder holds depends on that read order.
  const QString first = "r1/" + subfolders[0] + (subfolders[0] == "a" ? "/1.mp3" : "/2.mp3");
  EXPECT_EQ(Open({dir_.file("r1"), dir_.file("r2")}), 2);
  EXPECT_EQ(Rel(lists_->MusicList), QStringList({first, "r2/3.mp3"}));
}

// Names with spaces, quotes, a newline, a leading dash and non-ASCII text must all be found,
// listed and reopened.
TEST_F(OpenerTest, OddNamesAreFoundShownAndOpen) {
  const QStringList names = {"with space.mp3", "it's \"q\".mp3", "new\nline.mp3", "-dash.mp3",
                             "曲.mp3"};
  for (const QString& name : names) Make("r/" + name);
  // Names that are not UTF-8: a stray byte, and Shift-JIS from an old archive (日本).
  const QByteArray folder = platform::EncodeFileName(dir_.file("r"));
  const QByteArray raws[] = {folder + "/bad\xff.mp3", folder + "/\x93\xfa\x96\x7b.mp3"};
  for (const QByteArray& raw : raws) {
    // Created with the raw bytes through the system call, because such names cannot be written
    // through a QString path.
    const int fd = ::open(raw.constData(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
  }
  // QTemporaryDir cannot remove a name that is not UTF-8, so the test removes its own.
  const auto removeRaw = qScopeGuard([&raws] {
    for (const QByteArray& raw : raws) ::unlink(raw.constData());
  });

  // Every file is media, so the result is 2.
  EXPECT_EQ(Open({dir_.file("r")}), 2);
  QStringList rows;
  for (int i = 0; i < musicLB_.count(); ++i) rows << musicLB_.item(i)->text();
  // Shown readably; the list keeps the names that open.
  EXPECT_EQ(Sorted(rows), Sorted(names + QStringList{QString::fromUtf8("bad\xEF\xBF\xBD.mp3"),
                                                     QString::fromUtf8("日本.mp3")}));
  // The second raw name decodes to a name that is in the music list.
  EXPECT_TRUE(lists_->MusicList.contains(platform::DecodeFileName(raws[1])));
  // Each listed name, encoded back, must open, so the list kept names the file system accepts
  // rather than display text.
  for (const QString& track : lists_->MusicList) {
    SCOPED_TRACE(track.toStdString());
    const int back = ::open(platform::EncodeFileName(track).constData(), O_RDONLY);
    EXPECT_GE(back, 0);
    if (back >= 0) ::close(back);
  }
}

}  // namespace
