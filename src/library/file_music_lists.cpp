/*
 * Keeps two lists side by side: the album entries (fileList_, with fileKeys_ holding a path key
 * per entry so no path is listed twice) and the tracks of the current entry (MusicList), each
 * mirrored row for row into its QListWidget. FileIndex and MusicIndex mark the current entry and
 * track, and every command that deletes, moves, sorts or shuffles rows carries them along.
 * LoadMusicList reads the current entry's tracks through the playlist reader, keeps those whose
 * media file matches the mask and refreshes the music rows, closing and restarting playback around
 * the change. Collaborators come through FileListHooks, and a null hook falls back to a member
 * default. Key presses on either list reach the event filter and become move, delete, activate or
 * play/pause commands.
 */
#include "library/file_music_lists.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <algorithm>

#include "library/cue_sheet.h"
#include "library/list_box.h"
#include "library/list_helpers.h"
#include "library/mask_list.h"
#include "platform/files.h"
#include "platform/keystate.h"
#include "platform/paths.h"
#include "settings/settings.h"

namespace {

// Marked under the CFileMusicLists context and translated where used, so the context passed to
// translate must stay the same.
const char kClearQuestion[] =
    QT_TRANSLATE_NOOP("CFileMusicLists", "ファイルリストをすべて削除してよろしいですか？");
const char kFileListFilter[] =
    QT_TRANSLATE_NOOP("CFileMusicLists", "QUOM File List(*.qfl)|*.qfl|すべてのファイル(*.*)|*.*");

// A FileIndex or MusicIndex of -1 (nothing current) is out of range here.
bool InRange(int index, qsizetype size) { return index >= 0 && index < size; }

}  // namespace

// The own dialogs are anchored to the file list's window and are used only while the hooks give no
// Dialogs.
CFileMusicLists::CFileMusicLists(Settings& settings, QListWidget* fileLB, QListWidget* musicLB,
                                 const FileListHooks& hooks, QObject* parent)
    : QObject(parent),
      settings_(settings),
      fileLB_(fileLB),
      musicLB_(musicLB),
      hooks_(hooks),
      dialogs_(std::make_unique<CListDialogs>(fileLB)) {
  // Several album entries can be moved or deleted at once; the music list works on one selected
  // track.
  fileLB_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  musicLB_->setSelectionMode(QAbstractItemView::SingleSelection);
  // Every row is one line of text; uniform sizes spare the view measuring tens of thousands.
  fileLB_->setUniformItemSizes(true);
  musicLB_->setUniformItemSizes(true);
  // Key presses are caught here before the widgets handle them (see eventFilter).
  fileLB_->installEventFilter(this);
  musicLB_->installEventFilter(this);
  // The clicked item is not passed on: the handlers read the focused or selected row instead.
  connect(fileLB_, &QListWidget::itemDoubleClicked, this, [this] { FileLBDblClick(); });
  connect(musicLB_, &QListWidget::itemDoubleClicked, this, [this] { MusicLBDblClick(); });
}

CFileMusicLists::~CFileMusicLists() = default;

void CFileMusicLists::SetHooks(const FileListHooks& hooks) { hooks_ = hooks; }

// Null hooks fall back to the member defaults, so callers never test for null; a reference taken
// here refers to the hook in force until SetHooks replaces it.
IListTransport& CFileMusicLists::Transport() {
  return hooks_.Transport ? *hooks_.Transport : noTransport_;
}
IPlaylistReader& CFileMusicLists::Playlists() {
  return hooks_.Playlists ? *hooks_.Playlists : noPlaylists_;
}
IListFiles& CFileMusicLists::ListFiles() {
  return hooks_.ListFiles ? *hooks_.ListFiles : noListFiles_;
}
ITextFiles& CFileMusicLists::TextFiles() {
  return hooks_.TextFiles ? *hooks_.TextFiles : noTextFiles_;
}
IListDialogs& CFileMusicLists::Dialogs() { return hooks_.Dialogs ? *hooks_.Dialogs : *dialogs_; }

// A key handler's result decides whether the press is consumed; all other events go to the base
// class.
bool CFileMusicLists::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (watched == fileLB_) return FileLBKeyDown(key);
    if (watched == musicLB_) return MusicLBKeyDown(key);
  }
  return QObject::eventFilter(watched, event);
}

// ---- Display ----

void CFileMusicLists::ShowFileList() {
  QStringList texts;
  texts.reserve(fileList_.size());
  for (const QString& entry : fileList_) texts.append(PathTail(entry, settings_.DisplayLevel));
  SetRows(fileLB_, texts);
  // FileIndex may be -1 or past the rows, in which case nothing is focused or selected.
  if (InRange(FileIndex, fileLB_->count())) {
    SetFocusedRow(fileLB_, FileIndex);
    SelectOnlyRow(fileLB_, FileIndex);
  }
}

void CFileMusicLists::ShowMusicList() {
  QStringList texts;
  texts.reserve(MusicList.size());
  // A CUE sheet's track is shown by its title.
  const QStringList titles = CueTrackDisplayNames(MusicList);
  // Plain files get an empty title and show their file name; a sheet track shows its TITLE or its
  // numbered name.
  for (qsizetype i = 0; i < MusicList.size(); ++i)
    texts.append(titles[i].isEmpty() ? PathFileName(MusicList[i]) : titles[i]);
  SetRows(musicLB_, texts);
  if (InRange(MusicIndex, musicLB_->count())) SetSelectedRow(musicLB_, MusicIndex);
}

void CFileMusicLists::HighlightCurrent() {
  if (musicLB_->count() > 0) SetSelectedRow(musicLB_, MusicIndex);
  if (fileLB_->count() > 0) {
    fileLB_->clearSelection();
    // The current entry is selected again only when the list has a focused row.
    if (FocusedRow(fileLB_) >= 0 && InRange(FileIndex, fileLB_->count()))
      SelectRow(fileLB_, FileIndex);
  }
}

// ---- The lists ----

void CFileMusicLists::AddToFileList(const QStringList& entries, bool append) {
  // Appending makes the first added entry current: three entries plus two new ones gives FileIndex
  // 3.
  if (append) {
    FileIndex = static_cast<int>(fileList_.size());
  } else {
    FileIndex = 0;
    fileList_.clear();
    fileKeys_.clear();
  }
  bool added = false;
  for (const QString& entry : entries) {
    // Entries already listed, or repeated within `entries`, are skipped; the first occurrence
    // wins.
    const QString key = platform::SamePathKey(entry);
    if (fileKeys_.contains(key)) continue;
    fileKeys_.insert(key);
    fileList_.append(entry);
    added = true;
  }
  // When every entry was a duplicate, the last existing entry becomes current instead of a row
  // that does not exist.
  if (append && !added) FileIndex = static_cast<int>(fileList_.size()) - 1;
}

int CFileMusicLists::FileListIndexOf(const QString& path) const {
  // The look-up set answers "not there" without a walk through the list.
  if (!fileKeys_.contains(platform::SamePathKey(path))) return -1;
  // The key set has said the path is listed; the walk finds its row.
  for (qsizetype i = 0; i < fileList_.size(); ++i)
    if (platform::SamePath(fileList_[i], path)) return static_cast<int>(i);
  return -1;
}

bool CFileMusicLists::InsertIntoFileList(int pos, const QString& path) {
  const QString key = platform::SamePathKey(path);
  if (fileKeys_.contains(key)) return false;
  fileKeys_.insert(key);
  // The position is clamped: -5 inserts at the front, 100 in a three-entry list appends. A
  // duplicate leaves the list untouched and gives false.
  fileList_.insert(std::clamp<qsizetype>(pos, 0, fileList_.size()), path);
  return true;
}

void CFileMusicLists::MakeFileEntryCurrent(int index) {
  FileIndex = index;
  SetFocusedRow(fileLB_, index);
  SelectOnlyRow(fileLB_, index);
}

void CFileMusicLists::RemoveFileEntries(const QList<int>& rows, int& index) {
  // Keys are dropped first, while the rows still name the entries being removed.
  for (int row : rows) fileKeys_.remove(platform::SamePathKey(fileList_[row]));
  RemoveEntries(fileList_, rows, index);
  QList<int> shown;
  // Only rows the widget actually has are taken out of it.
  for (int row : rows)
    if (row < fileLB_->count()) shown.append(row);
  RemoveRows(fileLB_, shown);
}

QList<int> CFileMusicLists::SelectedEntryRows() const {
  QList<int> rows = SelectedRows(fileLB_);
  while (!rows.isEmpty() && rows.last() >= fileList_.size()) rows.removeLast();
  return rows;
}

void CFileMusicLists::ClearFileList() {
  fileList_.clear();
  fileKeys_.clear();
  fileLB_->clear();
}

void CFileMusicLists::ClearMusicList() {
  MusicList.clear();
  musicLB_->clear();
  MusicIndex = -1;
}

bool CFileMusicLists::LoadMusicList() {
  IListTransport& transport = Transport();
  // Read before anything changes, so playback can be restarted on the new tracks.
  const bool wasPlaying = transport.Playing();
  // Whatever happens, the rows of MusicLB keep mirroring MusicList: a failed load shows an
  // empty list rather than the tracks of the album before.
  MusicList.clear();
  if (!InRange(FileIndex, fileList_.size())) {
    ClearMusicList();
    return false;
  }
  if (!platform::FileExists(fileList_[FileIndex])) {
    // A copy is adjusted, so FileIndex keeps its position, which now holds the next entry.
    int unchanged = FileIndex;  // the next entry moves up into the current place
    RemoveFileEntries({FileIndex}, unchanged);
    // The removed entry was the last one, so the new last entry becomes current.
    if (FileIndex >= fileList_.size()) {
      if (fileList_.isEmpty()) {
        ClearMusicList();
        return false;
      }
      FileIndex = static_cast<int>(fileList_.size()) - 1;
      SetFocusedRow(fileLB_, FileIndex);
      SelectOnlyRow(fileLB_, FileIndex);
    }
    // The entry that took its place is loaded as it is; a missing one is caught next time.
  }
  // The player is closed only once an entry to load is settled.
  if (wasPlaying) transport.PlayerClose();

  const QString entry = fileList_[FileIndex];
  QStringList tracks = Playlists().ReadPlaylist(entry);
  CurrentAlbumPath = entry;
  // Shuffled before the media mask is applied, so the kept tracks come in random order too.
  if (settings_.RandomMusic) ShuffleList(tracks);
  // Sheet references are matched by the audio file they play; a reference whose track is gone
  // yields an empty path for the mask.
  const QStringList files = MediaFilesOf(tracks);
  for (qsizetype i = 0; i < tracks.size(); ++i)
    if (MatchesMaskList(files[i], settings_.MediaMask)) MusicList.append(tracks[i]);
  MusicIndex = MusicList.isEmpty() ? -1 : 0;
  ShowMusicList();
  if (wasPlaying) transport.PlayFromStart();
  return true;
}

void CFileMusicLists::LoadCurrentEntry() {
  // A FileIndex of -1 still passes, and LoadMusicList then clears the music list.
  if (fileLB_->count() > FileIndex)
    LoadMusicList();
  else
    fileLB_->clearSelection();
}

bool CFileMusicLists::ShuffleFileList() {
  if (fileList_.isEmpty()) return false;
  const ListOrder order = ShuffleOrder(static_cast<int>(fileList_.size()));
  ApplyOrder(fileList_, order);
  // The current entry stays current wherever the shuffle puts it.
  FileIndex = IndexAfterOrder(order, FileIndex);
  ShowFileList();
  return true;
}

bool CFileMusicLists::ShuffleMusicList() {
  if (MusicList.isEmpty()) return false;
  const ListOrder order = ShuffleOrder(static_cast<int>(MusicList.size()));
  ApplyOrder(MusicList, order);
  MusicIndex = IndexAfterOrder(order, MusicIndex);
  ShowMusicList();
  return true;
}

// ---- File-list commands ----

void CFileMusicLists::FileLBDblClick() {
  const int row = FocusedRow(fileLB_);
  if (!InRange(row, fileList_.size())) return;
  FileIndex = row;
  SelectOnlyRow(fileLB_, row);
  IListTransport& transport = Transport();
  // Stopping before the load keeps the old track from playing on; the new track plays only when
  // PlayWhenOpen asks.
  transport.StopTrack();
  LoadMusicList();
  transport.OpenCurrentTrack();
  if (!transport.Playing() && settings_.PlayWhenOpen) transport.PlayFromStart();
}

bool CFileMusicLists::FileLBKeyDown(int key) {
  ListKeyActions actions;
  // HandleListKey decides which keys trigger which of these actions.
  actions.Move = [this](int delta) { MoveSelectedFileEntries(delta); };
  actions.Delete = [this] { DeleteSelectedFileEntries(); };
  actions.Activate = [this] { FileLBDblClick(); };
  actions.PlayPause = [this] { Transport().PlayPauseSBClick(); };
  return HandleListKey(key, actions);
}

void CFileMusicLists::DeleteSelectedFileEntries() {
  IListTransport& transport = Transport();
  // Playback stops only when the current entry is among the rows deleted.
  if (transport.Playing() && IsRowSelected(fileLB_, FileIndex)) transport.StopTrack();
  // Deleting the current entry makes the one before it current.
  RemoveFileEntries(SelectedEntryRows(), FileIndex);
  // Deleting the first entry while it was current leaves -1; row 0 becomes current then.
  if (FileIndex < 0 && fileLB_->count() > 0) {
    SelectRow(fileLB_, 0);
    SetFocusedRow(fileLB_, 0);
    FileIndex = 0;
  }
  if (transport.Playing()) SelectRow(fileLB_, FileIndex);
}

void CFileMusicLists::MoveSelectedFileEntries(int delta) {
  if (fileList_.isEmpty()) return;
  QList<int> selected = SelectedRows(fileLB_);
  const int focused = FocusedRow(fileLB_);
  const QList<RowSwap> swaps = MoveSelectedEntries(fileList_, selected, delta);
  // The swaps are replayed on the row texts so the rows keep mirroring fileList_.
  for (const RowSwap& s : swaps) SwapRowTexts(fileLB_, s.from, s.to);
  SetSelectedRows(fileLB_, selected);
  // The current entry stays current wherever the move puts it, also when a neighbour moves
  // onto its position; otherwise the index would designate an album whose tracks are not
  // loaded. The focus likewise stays on its entry.
  FileIndex = IndexAfterSwaps(FileIndex, swaps);
  if (focused >= 0) SetFocusedRow(fileLB_, IndexAfterSwaps(focused, swaps));
}

void CFileMusicLists::MnFileSelectAllClick() { fileLB_->selectAll(); }

void CFileMusicLists::MnFileDeleteClick() {
  // Unlike DeleteSelectedFileEntries, the remaining current entry's tracks are loaded and its
  // track opened.
  RemoveFileEntries(SelectedEntryRows(), FileIndex);
  IListTransport& transport = Transport();
  if (!fileList_.isEmpty()) {
    if (FileIndex < 0) FileIndex = 0;
    SetFocusedRow(fileLB_, FileIndex);
    SelectOnlyRow(fileLB_, FileIndex);
    LoadMusicList();
    transport.OpenCurrentTrack();
  } else {
    ClearMusicList();
    FileIndex = -1;
    transport.StopTrack();
  }
  HighlightCurrent();
}

void CFileMusicLists::MnClearClick() {
  // Cancel or closing the box leaves both lists and playback as they were.
  if (!Dialogs().Confirm(QCoreApplication::translate("CFileMusicLists", kClearQuestion))) return;
  ClearFileList();
  ClearMusicList();
  FileIndex = -1;
  Transport().StopTrack();
  HighlightCurrent();
}

void CFileMusicLists::MnFileSortClick() {
  if (fileList_.isEmpty()) return;
  SortList(fileLB_, fileList_);
  // The entry that had the focus becomes the current one; its tracks are not loaded.
  FileIndex = FocusedRow(fileLB_);
  ShowFileList();
}

void CFileMusicLists::MnFileRandomClick() { ShuffleFileList(); }
void CFileMusicLists::FileRandomSBClick() { ShuffleFileList(); }

void CFileMusicLists::MnFileOpenClick() {
  const QString path =
      Dialogs().OpenFileName(QCoreApplication::translate("CFileMusicLists", kFileListFilter));
  if (path.isEmpty()) return;
  // The chosen file's lines are read as text, then turned into entries by the list-file reader.
  const QStringList entries = ListFiles().ReadFileBlock(TextFiles().LoadTextLines(path));
  // A file that names no existing entry (or cannot be read) leaves the list as it was:
  // replacing would wipe it and appending would still move the current entry to the last.
  if (entries.isEmpty()) return;
  // Holding Control while choosing appends; otherwise the list is replaced.
  AddToFileList(entries, platform::KeyState().ControlDown());
  ShowFileList();
  LoadCurrentEntry();
}

void CFileMusicLists::MnFileSaveClick() { ListFiles().SaveFileListFile(fileList_); }

void CFileMusicLists::SaveSBClick() { MnFileSaveClick(); }

// ---- Music-list commands ----

void CFileMusicLists::MusicLBDblClick() {
  const int row = SelectedRow(musicLB_);
  if (!InRange(row, MusicList.size())) return;
  IListTransport& transport = Transport();
  // The playing media is rewound before the new track is opened.
  if (transport.HasCurrentMedia()) transport.PlayerSetPosition(0.0);
  MusicIndex = row;
  transport.OpenCurrentTrack();
  // A double click always plays, whatever PlayWhenOpen says.
  if (!transport.Playing()) transport.PlayFromStart();
}

bool CFileMusicLists::MusicLBKeyDown(int key) {
  ListKeyActions actions;
  actions.Move = [this](int delta) { MoveSelectedTrack(delta); };
  actions.Delete = [this] { DeleteSelectedTrack(); };
  actions.Activate = [this] { MusicLBDblClick(); };
  actions.PlayPause = [this] { Transport().PlayPauseSBClick(); };
  return HandleListKey(key, actions);
}

void CFileMusicLists::MoveSelectedTrack(int delta) {
  const int i = SelectedRow(musicLB_);
  if (!InRange(i, MusicList.size())) return;
  // A move past either end does nothing: the first track moved up gives j = -1.
  const int j = i + delta;
  if (!InRange(j, MusicList.size())) return;
  SwapRowTexts(musicLB_, i, j);
  SetSelectedRow(musicLB_, j);
  MusicList.swapItemsAt(i, j);
  // The current track stays current, also when the moved track takes its place.
  MusicIndex = IndexAfterSwaps(MusicIndex, {{i, j}});
}

void CFileMusicLists::DeleteSelectedTrack() {
  int row = SelectedRow(musicLB_);
  if (!InRange(row, MusicList.size())) return;
  IListTransport& transport = Transport();
  if (transport.Playing()) transport.StopTrack();
  MusicList.removeAt(row);
  // takeItem hands the item over, so it is deleted here.
  delete musicLB_->takeItem(row);
  // Removing the last row selects the new last one; an empty list gives -1, and MusicIndex follows
  // the selection.
  if (row >= MusicList.size()) row = static_cast<int>(MusicList.size()) - 1;
  SetSelectedRow(musicLB_, row);
  MusicIndex = SelectedRow(musicLB_);
}

void CFileMusicLists::MnMusicDeleteClick() { DeleteSelectedTrack(); }

void CFileMusicLists::MnMusicClearClick() {
  // With no tracks, playback is left alone.
  if (MusicList.isEmpty()) return;
  IListTransport& transport = Transport();
  if (transport.Playing()) transport.StopTrack();
  ClearMusicList();
}

void CFileMusicLists::MnMusicSortByNameClick() {
  if (MusicList.isEmpty()) return;
  // SortList is handed MusicIndex so the current track stays current after sorting.
  SortList(musicLB_, MusicList, &MusicIndex);
  ShowMusicList();
}

void CFileMusicLists::MnMusicRandomClick() { ShuffleMusicList(); }
void CFileMusicLists::MusicRandomSBClick() { ShuffleMusicList(); }
