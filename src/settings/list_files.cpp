/*
 * Builds the six list-file dialog descriptions, applies them to a QFileDialog, and runs the save
 * and open commands for group, file and timer lists through IListFileDialogs, so a test can stand
 * in for the real dialogs. Every save goes through SaveListFile: it asks for a path, writes with
 * SaveTextLines, and reports a failed write through ShowSaveError. The group list is written as it
 * is, while file and timer lists are first turned into blocks by WriteFileBlock and
 * WriteTimerBlock. Opening reads lines with LoadTextLines and either appends them to the group
 * list or hands them to a block reader. Each dialog description is a function-local static, built
 * on first use and then shared by reference.
 */
#include "settings/list_files.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QWidget>
#include <cstdio>

#include "platform/dialog_filter.h"
#include "platform/keystate.h"
#include "settings/list_blocks.h"
#include "text/text_lines.h"

namespace {

// The save-only flags follow from the mode, so a caller names only what differs between dialogs.
// The filter is translated here, so a dialog takes the translation that is installed when it is
// first asked for.
ListFileDialog MakeDialog(const char* name, ListFileDialog::Mode mode, const char* defaultExt,
                          const char* filter, bool multiSelect = false) {
  ListFileDialog d;
  d.Name = QLatin1String(name);
  d.DialogMode = mode;
  d.DefaultExt = QLatin1String(defaultExt);
  d.Filter = QCoreApplication::translate("CListFiles", filter);
  // Every save dialog asks before overwriting and hides the read-only box; every dialog can be
  // resized.
  d.OverwritePrompt = mode == ListFileDialog::Mode::Save;
  d.HideReadOnly = mode == ListFileDialog::Mode::Save;
  d.MultiSelect = multiSelect;
  d.Resizable = true;
  return d;
}

// QT_TRANSLATE_NOOP only marks this text for translation and leaves it unchanged; MakeDialog
// translates it later. Each filter is a caption|pattern pair for the list type, followed by one
// for *.*.
const char kGroupFilter[] =
    QT_TRANSLATE_NOOP("CListFiles", "QUOM Group File(*.qgf)|*.qgf|すべてのファイル(*.*)|*.*");
const char kFileFilter[] =
    QT_TRANSLATE_NOOP("CListFiles", "QUOM List File(*.qlf)|*.qlf|すべてのファイル(*.*)|*.*");
const char kFileOpenFilter[] =
    QT_TRANSLATE_NOOP("CListFiles", "QUOM File List(*.qfl)|*.qfl|すべてのファイル(*.*)|*.*");
const char kTimerFilter[] =
    QT_TRANSLATE_NOOP("CListFiles", "QUOM Timer File(*.qtf)|*.qtf|すべてのファイル(*.*)|*.*");

// A null anchor gives a dialog with no parent window.
QWidget* WindowOf(QWidget* anchor) { return anchor ? anchor->window() : nullptr; }

// Shows a save dialog and writes the lines it was given to the chosen file.
bool SaveListFile(IListFileDialogs& dialogs, const ListFileDialog& dialog,
                  const QStringList& lines) {
  // A cancelled dialog returns false without writing or reporting anything; only a failed write
  // reaches ShowSaveError.
  const QString path = dialogs.SaveFileName(dialog);
  if (path.isEmpty()) return false;
  if (SaveTextLines(lines, path)) return true;
  dialogs.ShowSaveError(path);
  return false;
}

}  // namespace

using Mode = ListFileDialog::Mode;

const ListFileDialog& SaveGroupDialog() {
  static const ListFileDialog d = MakeDialog("SaveGroupDialog", Mode::Save, "qgf", kGroupFilter);
  return d;
}
const ListFileDialog& OpenGroupDialog() {
  static const ListFileDialog d = MakeDialog("OpenGroupDialog", Mode::Open, "quomtl", kGroupFilter);
  return d;
}
const ListFileDialog& SaveFileDialog() {
  static const ListFileDialog d = MakeDialog("SaveFileDialog", Mode::Save, "qlf", kFileFilter);
  return d;
}
const ListFileDialog& OpenFileDialog() {
  // The only dialog that lets several files be chosen, and the only one without a default
  // extension.
  static const ListFileDialog d =
      MakeDialog("OpenFileDialog", Mode::Open, "", kFileOpenFilter, /*multiSelect=*/true);
  return d;
}
const ListFileDialog& SaveTimerDialog() {
  static const ListFileDialog d = MakeDialog("SaveTimerDialog", Mode::Save, "qtf", kTimerFilter);
  return d;
}
const ListFileDialog& OpenTimerDialog() {
  static const ListFileDialog d = MakeDialog("OpenTimerDialog", Mode::Open, "quomtl", kTimerFilter);
  return d;
}

void ConfigureListFileDialog(QFileDialog& fileDialog, const ListFileDialog& dialog) {
  const bool save = dialog.DialogMode == Mode::Save;
  fileDialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // A save dialog accepts any name, including one that does not exist yet. An open dialog accepts
  // only existing files, and several of them only when MultiSelect is set.
  fileDialog.setFileMode(save                 ? QFileDialog::AnyFile
                         : dialog.MultiSelect ? QFileDialog::ExistingFiles
                                              : QFileDialog::ExistingFile);
  SetDialogFilter(fileDialog, dialog.Filter);
  // An empty DefaultExt appends nothing to a typed name.
  fileDialog.setDefaultSuffix(dialog.DefaultExt);
  // Qt's dialogs have no read-only check box, so HideReadOnly holds without a setting.
  fileDialog.setOption(QFileDialog::DontConfirmOverwrite, !dialog.OverwritePrompt);
  fileDialog.setSizeGripEnabled(dialog.Resizable);
}

// Only the first selected file is returned. A rejected dialog or an empty selection gives an empty
// string, which the commands read as a cancel.
QString CListFileDialogs::SaveFileName(const ListFileDialog& dialog) {
  QFileDialog fileDialog(WindowOf(anchor_));
  ConfigureListFileDialog(fileDialog, dialog);
  if (fileDialog.exec() != QDialog::Accepted) return QString();
  const QStringList chosen = fileDialog.selectedFiles();
  return chosen.isEmpty() ? QString() : chosen.first();
}

QString SaveErrorMessage(const QString& path) {
  return QCoreApplication::translate("CListFiles", "ファイルに保存できませんでした。\n") + path;
}

// The fallback for implementations that have no window: the same text the message box shows, one
// line on standard error.
void IListFileDialogs::ShowSaveError(const QString& path) {
  std::fprintf(stderr, "%s\n", qUtf8Printable(SaveErrorMessage(path)));
}

void CListFileDialogs::ShowSaveError(const QString& path) {
  QMessageBox::warning(WindowOf(anchor_), QApplication::applicationDisplayName(),
                       SaveErrorMessage(path));
}

// Every selected path, in the dialog's order; an empty list on cancel.
QStringList CListFileDialogs::OpenFileNames(const ListFileDialog& dialog) {
  QFileDialog fileDialog(WindowOf(anchor_));
  ConfigureListFileDialog(fileDialog, dialog);
  if (fileDialog.exec() != QDialog::Accepted) return {};
  return fileDialog.selectedFiles();
}

bool SaveGroupListFile(IListFileDialogs& dialogs, const QStringList& groupList) {
  return SaveListFile(dialogs, SaveGroupDialog(), groupList);
}

// The list is turned into a file block before it is written, unlike a group file, which holds one
// entry per line.
bool SaveFileListFile(IListFileDialogs& dialogs, const QStringList& fileList) {
  QStringList lines;
  WriteFileBlock(lines, fileList);
  return SaveListFile(dialogs, SaveFileDialog(), lines);
}

bool SaveTimerListFile(IListFileDialogs& dialogs, const TimerList& timers, int rowCount) {
  QStringList lines;
  WriteTimerBlock(lines, timers, rowCount);
  return SaveListFile(dialogs, SaveTimerDialog(), lines);
}

bool OpenGroupListFile(IListFileDialogs& dialogs, QStringList& groupList) {
  // Only the first chosen path is read; OpenGroupDialog does not allow more than one.
  const QStringList chosen = dialogs.OpenFileNames(OpenGroupDialog());
  if (chosen.isEmpty()) return false;
  QStringList lines;
  LoadTextLines(lines, chosen.first());
  // Control is read now, not from the event that started the command.
  if (!platform::KeyState().ControlDown()) groupList.clear();
  // The new lines follow any entries that were kept, in file order.
  groupList.append(lines);
  return true;
}

// No dialog is shown here; the caller supplies the path, and this function does not empty `timers`
// itself.
void ReadTimerListFile(const QString& path, TimerList& timers) {
  QStringList lines;
  LoadTextLines(lines, path);
  ReadTimerBlock(lines, timers);
}

// The leading :: reaches the free function; an unqualified name would find this member and call it
// again. The free function's true or false result is not passed on.
void CListFiles::SaveFileListFile(const QStringList& fileList) {
  ::SaveFileListFile(dialogs_, fileList);
}

// As above, :: picks the free ReadFileBlock, which the member of the same name would otherwise
// hide.
QStringList CListFiles::ReadFileBlock(const QStringList& lines) {
  QStringList files;
  ::ReadFileBlock(lines, files);
  return files;
}
