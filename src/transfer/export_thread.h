#pragma once
// CExportThread: the worker of one media transfer or size estimate. It plans (phase 1), then
// for a transfer copies the files and writes the playlist copies (phase 2), and reports its
// end to the transfer window, which then shows the totals. The playlist copies come last so
// that they leave out the lines of files that could not be copied; a cancelled run writes none.
// A file larger than the target's file system holds (4 GiB and more on FAT) is refused before
// anything of it is written.
//
// The window owns the entries and the working lists and lends them to the worker; it reads
// them, and the worker's counters, only while the worker waits for it (inside a synchronous
// call or the end message) or after the worker has ended. Every change of the window's label,
// button and bar goes through a synchronous call.
//
// The window pauses the worker while it asks whether to cancel: the worker then starts no
// further step (no next playlist, file or piece of a file, and no end message) until it is let
// go on, so that nothing new is written while the question is open.

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <atomic>
#include <condition_variable>
#include <mutex>

#include "platform/worker_thread.h"
#include "transfer/file_copy.h"
#include "transfer/transfer_plan.h"

class QObject;

// How a run ended.
enum class TransferOutcome {
  Running,
  Completed,        // planned (and copied): the end message was sent unless aborted
  PlaylistMissing,  // an entry was not a file: nothing written, no totals
  NoRoom,           // the copy does not fit on the target: nothing written, no totals
  Stopped,          // cancelled while planning
};

// A file or playlist copy that is not on the target after a run, and why.
struct TransferFailure {
  QString Path;    // the source file, or the chosen playlist
  QString Reason;
};

// The reason shown for an errno of a failed write (or kSourceUnreadable).
QString TransferFailureReason(int error);

// What the worker shows in the window; called on the user-interface thread only.
class IExportView {
 public:
  virtual ~IExportView() = default;
  virtual void ShowTransferState(const QString& label, const QString& button, int progressMax,
                                 int progressPosition) = 0;
};

class CExportThread final : public platform::CWorkerThread, private ITransferPlanProgress {
 public:
  // `entries`, `lists` and `view` belong to the window and must outlive the worker; the end
  // message goes to `window`.
  CExportThread(const QStringList& entries, TransferLists& lists, IExportView& view,
                QObject* window);
  ~CExportThread() override;

  // Inputs, set before Start.
  QString MediaMask;
  QString OtherMask;
  QString TargetFolder;
  QString CharacterSet;
  QString CRCode;
  int FolderLevel = 0;
  int SizeOnly = 0;  // 1: plan only, write nothing

  // Results; read while the worker waits for the window or after it has ended. For a
  // transfer they count what is on the target after it: the files copied (and those named by
  // absolute lines, which stay where they are) and the playlist copies written.
  qint64 TotalBytes = 0;
  int FileCount = 0;
  int PlaylistCount = 0;
  // Playlist copies and files that could not be written (a folder not made, a write refused,
  // a full or removed card, a file larger than the target's file system holds).
  int FailedCount = 0;
  QList<TransferFailure> Failures;
  TransferOutcome Outcome = TransferOutcome::Running;

  // Set by the window when the user cancels: no end message is sent then.
  std::atomic<bool> Aborted{false};

  // From the user-interface thread: hold the worker at its next step, and let it go on.
  void Pause();
  void Resume();
  // True while the playlists are planned, once the target has been tried: nothing is on the
  // target then that the worker would still have to finish or remove.
  bool Planning() const { return planning_; }

  // The steps of Execute, on the worker thread.
  bool PlanTransfer();
  void CopyTransferFiles();
  // Hands a playlist copy to `finisher`; false when it cannot be written.
  // Hands a playlist copy of `bytes` to `finisher`; false (and `reason` set) when it cannot
  // be written.
  bool WritePlaylistCopy(const PlaylistCopy& copy, const QByteArray& bytes, int id,
                         CTargetGuard& guard, CCopyFinisher& finisher, QString& reason);
  // Shows the state in the window. Without `force`, at most one update per kUpdateInterval,
  // since a run of many small steps would otherwise spend its time waiting for the window.
  void UpdateTransferWindow(bool force = true);

 protected:
  void Execute() override;

 private:
  void PlanningEntry(int index, const QString& entry) override;
  void PlaylistMissing(const QString& entry) override;
  void PlanningAccompanying() override;
  bool StopPlanning() override;
  bool EnoughRoom();
  void WaitWhilePaused();
  // The status of one file being written.
  void ShowCopying(const QString& path);
  void SetProgressPosition(qint64 kibibytes);
  void Fail(const QString& path, const QString& reason);

  static constexpr qint64 kUpdateInterval = 100;  // ms

  const QStringList& entries_;
  TransferLists& lists_;
  IExportView& view_;
  QObject* window_;

  QString StatusText;
  QString ButtonText;
  int Phase = 1;
  qint64 CopiedBytes = 0;
  int ProgressPosition = 0;
  int ProgressMax = 0;
  QElapsedTimer sinceUpdate_;
  bool copyingShown_ = false;
  // What the target takes; found out before planning a transfer.
  TargetNameRules targetRules_;
  // How many bytes of copies may wait for their flush (see CCopyFinisher).
  qint64 groupLimit_ = CCopyFinisher::kDefaultLimit;

  std::atomic<bool> planning_{false};
  std::mutex pauseMutex_;
  std::condition_variable resumed_;
  bool paused_ = false;
};
