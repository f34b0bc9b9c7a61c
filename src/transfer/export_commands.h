#pragma once
// The two transfer commands of the file list's pop-up menu: "メディア転送(&X)" asks for a
// target folder and copies the selected albums there; "転送に必要な容量(&V)" plans the same
// copy without writing anything and reports its size. Both run in the transfer window, and
// both commands stay disabled until that run has ended or been cancelled, so that only one
// run exists at a time.

#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

class CFileMusicLists;
class QAction;
class QWidget;
class TExportForm;
struct Settings;

// The folder selection dialog; tests put a choice of their own in.
class IExportFolderDialog {
 public:
  virtual ~IExportFolderDialog() = default;
  // Shows the dialog with `caption`, starting in `start`, over `parent`. True when the user
  // confirmed; `folder` is then the chosen folder's path, or empty when the choice has none
  // (a place that is not on the local file system).
  virtual bool SelectFolder(QWidget* parent, const QString& caption, const QString& start,
                            QString& folder) = 0;
};

// The real dialog: the toolkit's folder dialog, which can make a new folder and take a typed
// path, and shows the files beside the folders.
class CExportFolderDialog final : public IExportFolderDialog {
 public:
  bool SelectFolder(QWidget* parent, const QString& caption, const QString& start,
                    QString& folder) override;
};

class CExportCommands final : public QObject {
  Q_OBJECT

 public:
  // Everything given must outlive this object. A null dialog means the real one.
  CExportCommands(Settings& settings, const CFileMusicLists& lists, TExportForm& form,
                  QAction* mnFileExport, QAction* mnGetCopySize,
                  IExportFolderDialog* dialog = nullptr, QObject* parent = nullptr);
  ~CExportCommands() override;

  void MnFileExportClick();
  void MnGetCopySizeClick();
  // 0: a transfer, 1: a size estimate.
  void StartExport(int sizeOnly);
  // Replaces the folder dialog; null for the real one. Not owned.
  void SetFolderDialog(IExportFolderDialog* dialog) { dialog_ = dialog; }

 private:
  void EnableCommands(bool enabled);

  Settings& settings_;
  const CFileMusicLists& lists_;
  TExportForm& form_;
  QPointer<TExportForm> formAlive_;  // the window may go first at shutdown
  QAction* mnFileExport_;
  QAction* mnGetCopySize_;
  IExportFolderDialog* dialog_;
  std::unique_ptr<IExportFolderDialog> realDialog_;
};
