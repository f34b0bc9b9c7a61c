#pragma once
// TExportForm: the window in which a media transfer or a size estimate runs. It holds the
// inputs of the run and the worker's working lists, starts the worker, shows its status line
// and progress, lets the user cancel, and at the end shows the totals and hides itself. It is
// made once at start, stays hidden between runs and is used again for every run. It stays on
// top and has no buttons in its title bar, so it is closed only by the run, by its button or by
// Escape (both of which ask before a running transfer is stopped).

#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "transfer/export_thread.h"
#include "transfer/transfer_plan.h"

class QLabel;
class QProgressBar;
class QPushButton;

// The two boxes of the window; tests put answers of their own in.
class IExportDialogs {
 public:
  virtual ~IExportDialogs() = default;
  // Asks `question` with the buttons OK and No; true only for OK.
  virtual bool ConfirmCancel(QWidget* parent, const QString& question) = 0;
  // Shows the totals with one OK button and returns when it is closed.
  virtual void ShowTotals(QWidget* parent, const QString& text) = 0;
  // The same, with the files that are not on the target and why, in a list below the totals.
  virtual void ShowTotalsAndFailures(QWidget* parent, const QString& text,
                                     const QList<TransferFailure>& failures) {
    Q_UNUSED(failures);
    ShowTotals(parent, text);
  }
};

// The totals box's text: the size and the number of files (the playlists counted besides the
// media and accompanying files), and a third line when some files could not be written.
// After a transfer the size and the number are what is on the target.
QString TransferTotalsText(qint64 totalBytes, int fileCount, int failedCount);

class TExportForm : public QDialog, private IExportView {
  Q_OBJECT

 public:
  explicit TExportForm(QWidget* parent = nullptr);
  ~TExportForm() override;

  // The worker's status line; empty at first.
  QLabel* ProcessLabel() const { return processLabel_; }
  // Progress of the run: the playlists while planning, kibibytes while copying.
  QProgressBar* ProgressBar() const { return progressBar_; }
  // "キャンセル" while a run is under way, "閉じる" once there is nothing left to stop.
  QPushButton* Button() const { return button_; }

  // The inputs of the next run, filled before PrepareTransferWindow.
  QStringList Entries;
  QString MediaMask;
  QString OtherMask;
  QString TargetFolder;
  QString CharacterSet;
  QString CRCode;
  int FolderLevel = 0;
  int SizeOnly = 0;
  // The worker's working lists, lent to it for each run.
  TransferLists Lists;
  // The worker of the last run; lives until the next run starts or the window goes.
  std::unique_ptr<CExportThread> Worker;

  // Turns the main window's two transfer commands on (true) or off; called with true when a
  // run has ended or was cancelled and the window hides.
  std::function<void(bool)> EnableCommands;
  // The boxes; null for the real ones. Not owned.
  void SetDialogs(IExportDialogs* dialogs) { dialogs_ = dialogs; }

  // Readies the window for a new run: empty bar, empty label, "キャンセル", placed near the
  // main window.
  void PrepareTransferWindow();
  // Deletes the previous worker (waiting for it) and starts a new one on the inputs.
  void StartTransfer();
  // The user's request to stop: when the worker has ended, the window just hides; otherwise
  // the worker is paused and the user asked, and on OK the run is stopped.
  void CancelTransfer();
  void ButtonClick();
  // Escape (27) cancels; other keys do nothing here.
  void FormKeyPress(int key);
  // The worker's end message: the totals, then the window hides.
  void TransferFinished();
  void FormDestroy();

 signals:
  // The window has hidden after a run or a cancel.
  void Closed();

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 public slots:
  void reject() override;

 private:
  void ShowTransferState(const QString& label, const QString& button, int progressMax,
                         int progressPosition) override;
  void CloseWindow();
  IExportDialogs& Dialogs();

  QLabel* processLabel_;
  QProgressBar* progressBar_;
  QPushButton* button_;
  // A worker cancelled while it planned, left to end by itself; waited for when the next run
  // starts or the window goes.
  std::unique_ptr<CExportThread> cancelled_;
  IExportDialogs* dialogs_ = nullptr;
  std::unique_ptr<IExportDialogs> realDialogs_;
  bool destroying_ = false;
};
