/*
 * Menu handlers that copy a row of the file, music or group list to the clipboard, or show its
 * file in the file manager. They go through the shell given to the constructor, or the platform's
 * own shell when none was given. Each handler reads the focused or selected row from its list box
 * and checks it against the list it reads; when the row is out of range, the handler does nothing.
 * File rows are turned into display text before copying. Music rows lose their extension unless
 * they refer to a CUE track. Group rows are copied as stored.
 */
#include "library/shell_commands.h"

#include <QListWidget>

#include "library/cue_sheet.h"
#include "library/file_music_lists.h"
#include "library/group_list.h"
#include "library/list_box.h"
#include "platform/shell.h"

namespace {

// Guards every row taken from a list box: a negative row is rejected, and so is a row past the end
// of a list shorter than the box.
bool InRange(int index, qsizetype size) { return index >= 0 && index < size; }

// The text of `row`; false when the list box has no such row.
bool RowText(const QListWidget* listBox, int row, QString& text) {
  if (!InRange(row, listBox->count())) return false;
  text = listBox->item(row)->text();
  return true;
}

}  // namespace

QString RemoveExtension(const QString& text) {
  const qsizetype dot = text.lastIndexOf(QLatin1Char('.'));
  // A dot only counts when no '/' follows it, so "a.b/c" is returned whole while "a/b.mp3" becomes
  // "a/b". Text without a dot is returned unchanged.
  if (dot < 0 || text.indexOf(QLatin1Char('/'), dot) >= 0) return text;
  return text.left(dot);
}

QString FileRowClipboardText(const QString& rowText) {
  QString text = RemoveExtension(rowText);
  // One leading slash is dropped before the remaining slashes become " - ". For example,
  // "/Artist/Album/01.flac" becomes "/Artist/Album/01", then "Artist/Album/01", then "Artist -
  // Album - 01".
  if (text.startsWith(QLatin1Char('/'))) text.remove(0, 1);
  return text.replace(QLatin1Char('/'), QLatin1String(" - "));
}

CShellCommands::CShellCommands(CFileMusicLists& lists, CGroupList& groups, platform::IShell* shell)
    : lists_(lists), groups_(groups), shell_(shell) {}

// A null shell passed to the constructor falls back to platform::Shell() on every call, not just
// once.
platform::IShell& CShellCommands::Shell() { return shell_ ? *shell_ : platform::Shell(); }

void CShellCommands::MnFileCopyClick() {
  QString row;
  // The copied text is the list box's row text, while the explorer handler below indexes FileList
  // with the same row.
  if (RowText(lists_.FileLB(), FocusedRow(lists_.FileLB()), row))
    Shell().SetClipboardText(FileRowClipboardText(row));
}

void CShellCommands::MnFileExplorerOpenClick() {
  const QStringList& list = lists_.FileList();
  const int row = FocusedRow(lists_.FileLB());
  if (InRange(row, list.size())) Shell().ShowInExplorer(list[row]);
}

void CShellCommands::MnMusicCopyClick() {
  QString row;
  const int selected = SelectedRow(lists_.MusicLB());
  if (!RowText(lists_.MusicLB(), selected, row)) return;
  // A CUE sheet's track is shown by its title, which has no extension to remove.
  const bool titled = InRange(selected, lists_.MusicList.size()) &&
                      IsCueTrackReference(lists_.MusicList[selected]);
  Shell().SetClipboardText(titled ? row : RemoveExtension(row));
}

void CShellCommands::MnMusicOpenExplorerClick() {
  const QStringList& list = lists_.MusicList;
  const int row = SelectedRow(lists_.MusicLB());
  if (InRange(row, list.size())) Shell().ShowInExplorer(MediaFileOf(list[row]));
}

void CShellCommands::MnGroupCopyClick() {
  const int row = FocusedRow(groups_.GroupLB());
  // The group entry is copied exactly as stored, with no extension removed, unlike the file and
  // music lists.
  if (InRange(row, groups_.GroupList.size())) Shell().SetClipboardText(groups_.GroupList[row]);
}

void CShellCommands::MnGroupExplorerOpenClick() {
  const int row = FocusedRow(groups_.GroupLB());
  if (InRange(row, groups_.GroupList.size())) Shell().ShowInExplorer(groups_.GroupList[row]);
}
