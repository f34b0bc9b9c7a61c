/*
 * Wires the file list's two transfer commands to the transfer window. Each command collects the
 * selected entries, each file once, and the saved export settings into the form's inputs, then
 * prepares, shows and starts the run. Folder choice goes through a swappable dialog; a real one is
 * made on first use when none is given. The form gets a callback that re-enables both commands
 * when it closes, and the destructor clears that callback if the form still exists.
 */
#include "transfer/export_commands.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileDialog>
#include <QListWidget>
#include <QSet>
#include <QUrl>
#include <algorithm>

#include "library/file_music_lists.h"
#include "platform/paths.h"
#include "settings/settings.h"
#include "transfer/export_form.h"

bool CExportFolderDialog::SelectFolder(QWidget* parent, const QString& caption,
                                       const QString& start, QString& folder) {
  QFileDialog dialog(parent, caption, start);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  // Files are shown beside the folders, so that the user sees what a folder holds.
  dialog.setOption(QFileDialog::ShowDirsOnly, false);
  if (dialog.exec() != QDialog::Accepted) return false;
  const QList<QUrl> urls = dialog.selectedUrls();
  // A confirmed choice that is not a local path leaves `folder` empty; StartExport treats that
  // like a cancel.
  folder = urls.isEmpty() || !urls.front().isLocalFile() ? QString()
                                                         : platform::LocalFileOfUrl(urls.front());
  // Kept without a trailing separator, as every folder the program names; the root stays "/".
  while (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))) folder.chop(1);
  return true;
}

CExportCommands::CExportCommands(Settings& settings, const CFileMusicLists& lists,
                                 TExportForm& form, QAction* mnFileExport, QAction* mnGetCopySize,
                                 IExportFolderDialog* dialog, QObject* parent)
    : QObject(parent),
      settings_(settings),
      lists_(lists),
      form_(form),
      formAlive_(&form),
      mnFileExport_(mnFileExport),
      mnGetCopySize_(mnGetCopySize),
      dialog_(dialog) {
  // The lambda captures this, so the destructor must clear it before this object goes.
  form_.EnableCommands = [this](bool enabled) { EnableCommands(enabled); };
  if (mnFileExport_)
    connect(mnFileExport_, &QAction::triggered, this, &CExportCommands::MnFileExportClick);
  if (mnGetCopySize_)
    connect(mnGetCopySize_, &QAction::triggered, this, &CExportCommands::MnGetCopySizeClick);
}

CExportCommands::~CExportCommands() {
  if (formAlive_) formAlive_->EnableCommands = nullptr;
}

void CExportCommands::MnFileExportClick() { StartExport(0); }
void CExportCommands::MnGetCopySizeClick() { StartExport(1); }

void CExportCommands::EnableCommands(bool enabled) {
  if (mnFileExport_) mnFileExport_->setEnabled(enabled);
  if (mnGetCopySize_) mnGetCopySize_->setEnabled(enabled);
}

void CExportCommands::StartExport(int sizeOnly) {
  const QStringList& fileList = lists_.FileList();
  // With no files or no current index, neither command does anything.
  if (fileList.isEmpty() || lists_.FileIndex == -1) return;
  QString folder = settings_.ExportFolder;
  // A size estimate (1) skips the dialog and plans against the saved folder.
  if (sizeOnly == 0) {
    if (!dialog_ && !realDialog_) realDialog_ = std::make_unique<CExportFolderDialog>();
    IExportFolderDialog& dialog = dialog_ ? *dialog_ : *realDialog_;
    QWidget* anchor = lists_.FileLB() ? lists_.FileLB()->window() : nullptr;
    QString chosen;
    if (!dialog.SelectFolder(
            anchor,
            QCoreApplication::translate("CExportCommands", "出力するフォルダを選択して下さい"),
            folder, chosen))
      return;
    if (chosen.isEmpty()) return;
    folder = chosen;
    // Saved only after a confirmed, non-empty choice.
    settings_.ExportFolder = folder;
  }

  // The selected rows, each entry once.
  form_.Entries.clear();
  if (QListWidget* box = lists_.FileLB()) {
    QSet<QString> taken;  // SamePathKey of each entry taken
    // Bounded by both lists, so an index never runs past either one.
    const int rows = std::min(box->count(), static_cast<int>(fileList.size()));
    for (int i = 0; i < rows; ++i) {
      if (!box->item(i)->isSelected()) continue;
      const QString& entry = fileList[i];
      // Two spellings of the same file count once; the first selected row is kept, in list order.
      if (taken.contains(platform::SamePathKey(entry))) continue;
      taken.insert(platform::SamePathKey(entry));
      form_.Entries.append(entry);
    }
  }

  form_.TargetFolder = folder;
  form_.MediaMask = settings_.MediaMask;
  form_.FolderLevel = settings_.ExportFolderLevel;
  form_.OtherMask = settings_.ExportOtherExt;
  form_.CharacterSet = settings_.ExportCharacterSet;
  form_.CRCode = settings_.ExportCRCode;
  form_.SizeOnly = sizeOnly;

  // The window is reset before it is shown, and the worker starts only after that.
  form_.PrepareTransferWindow();
  form_.show();
  form_.StartTransfer();
  // Re-enabled by the form's CloseWindow through the callback.
  EnableCommands(false);
}
