#include "transfer/export_thread.h"

#include <algorithm>
#include <limits>

#include "platform/app_events.h"
#include "platform/dir_enum.h"
#include "platform/files.h"
#include "transfer/file_copy.h"

namespace {

QString ShownName(const QString& path) {
  return platform::DisplayFileName(path.mid(path.lastIndexOf(QLatin1Char('/')) + 1));
}

// The bar counts kibibytes in an int; a run of more than 2 TiB stops at its end.
int BarValue(qint64 value) {
  return static_cast<int>(std::clamp<qint64>(value, 0, std::numeric_limits<int>::max()));
}

}  // namespace

CExportThread::CExportThread(const QStringList& entries, TransferLists& lists, IExportView& view,
                             QObject* window)
    : entries_(entries), lists_(lists), view_(view), window_(window) {}

CExportThread::~CExportThread() {
  // A worker held at a pause would never end.
  Resume();
  // Waited for here, while the members it uses still exist.
  WaitServing();
}

void CExportThread::Pause() {
  std::lock_guard lock(pauseMutex_);
  paused_ = true;
}

void CExportThread::Resume() {
  std::lock_guard lock(pauseMutex_);
  paused_ = false;
  resumed_.notify_all();
}

void CExportThread::WaitWhilePaused() {
  std::unique_lock lock(pauseMutex_);
  resumed_.wait(lock, [this] { return !paused_ || Terminated(); });
}

void CExportThread::Execute() {
  CopiedBytes = 0;
  sinceUpdate_.start();
  if (!PlanTransfer()) {
    // The status (a playlist not found) is shown with "閉じる"; nothing is written and no
    // totals follow.
    if (Outcome == TransferOutcome::Running) Outcome = TransferOutcome::Stopped;
    return;
  }
  if (SizeOnly == 0) {
    if (!EnoughRoom()) {
      StatusText = QStringLiteral("空き容量が足りません");
      ButtonText = QStringLiteral("閉じる");
      UpdateTransferWindow();
      Outcome = TransferOutcome::NoRoom;
      return;
    }
    CopyTransferFiles();
  }
  // The totals wait while the user is asked whether to cancel.
  WaitWhilePaused();
  Outcome = TransferOutcome::Completed;
  if (!Aborted) SendMessageAndWait(window_, platform::AppMessage::TransferEnded);
}

bool CExportThread::PlanTransfer() {
  ButtonText = QStringLiteral("キャンセル");
  ProgressMax = BarValue(static_cast<qint64>(entries_.size()) + 1);
  TransferOptions options;
  options.MediaMask = MediaMask;
  options.OtherMask = OtherMask;
  options.TargetFolder = TargetFolder;
  options.CharacterSet = CharacterSet;
  options.CRCode = CRCode;
  options.FolderLevel = FolderLevel;
  options.SizeOnly = SizeOnly != 0;
  TransferTotals totals;
  const bool planned = ::PlanTransfer(entries_, options, lists_, totals, this);
  TotalBytes = totals.TotalBytes;
  FileCount = totals.FileCount;
  if (!planned) return false;
  ProgressMax = BarValue(TotalBytes / 1024);
  UpdateTransferWindow();
  return true;
}

void CExportThread::PlanningEntry(int index, const QString& entry) {
  Phase = 1;
  StatusText = ShownName(entry) + QStringLiteral(" のファイルを検索中・・・");
  ProgressPosition = index;
  UpdateTransferWindow(index == 0);
}

void CExportThread::PlaylistMissing(const QString& entry) {
  StatusText = platform::DisplayFileName(entry) + QStringLiteral(" がみつかりません");
  ButtonText = QStringLiteral("閉じる");
  UpdateTransferWindow();
  Outcome = TransferOutcome::PlaylistMissing;
}

void CExportThread::PlanningAccompanying() {
  StatusText = QStringLiteral("付随メディアの検索中・・・");
  ProgressPosition = ProgressMax - 1;
  UpdateTransferWindow();
}

bool CExportThread::StopPlanning() {
  // Planning writes nothing, so a cancel may end it at once.
  WaitWhilePaused();
  return Terminated();
}

bool CExportThread::EnoughRoom() {
  qint64 freeBytes = 0;
  qint64 blockSize = 0;
  // A file system that does not tell its room is tried; each write then reports for itself.
  if (!FreeSpaceOf(TargetFolder, freeBytes, blockSize)) return true;
  return TransferSpaceNeeded(lists_, blockSize, CCopyFinisher::kDefaultLimit) <= freeBytes;
}

void CExportThread::ShowCopying(const QString& path) {
  StatusText = ShownName(path) + QStringLiteral(" を転送中です・・・");
  // The first file shows at once that the copying has begun.
  UpdateTransferWindow(!copyingShown_);
  copyingShown_ = true;
}

void CExportThread::SetProgressPosition(qint64 kibibytes) {
  ProgressPosition = std::min(BarValue(kibibytes), ProgressMax);
}

bool CExportThread::WritePlaylistCopy(const PlaylistCopy& copy, CTargetGuard& guard,
                                      CCopyFinisher& finisher) {
  if (copy.Kind == PlaylistCopyKind::SameFile) return true;  // the playlist itself: kept
  if (copy.Kind == PlaylistCopyKind::Outside) return false;
  const QString folder = TransferSourceFolder(copy.Path);
  if (!guard.FolderInside(folder) || !platform::ForceDirectories(folder) || !guard.Inside(copy.Path))
    return false;
  PendingCopy pending;
  if (WriteToTemporary(copy.Bytes, copy.Path, pending) != FileCopyResult::Copied) return false;
  finisher.Submit(std::move(pending));
  return true;
}

void CExportThread::CopyTransferFiles() {
  CopiedBytes = 0;
  Phase = 2;
  // Checked again as the folders are made: the disk may have changed since planning.
  CTargetGuard guard(TargetFolder);
  bool stopped = false;
  // Each copy reaches the device on the finisher's thread while the next one is made.
  CCopyFinisher finisher;
  for (const PlaylistCopy& copy : std::as_const(lists_.PlaylistCopies)) {
    WaitWhilePaused();
    if (Terminated()) {
      stopped = true;
      break;
    }
    ShowCopying(copy.Path);
    if (!WritePlaylistCopy(copy, guard, finisher)) ++FailedCount;
  }
  for (qsizetype k = 0; !stopped && k < lists_.Sources.size(); ++k) {
    WaitWhilePaused();
    if (Terminated()) break;
    const TransferSource& source = lists_.Sources[k];
    const QString& target = lists_.Targets[k];
    ShowCopying(source.Path);
    // A file named by an absolute line, or a transfer into the folder the file is in: the
    // file is already where it goes.
    if (source.Copy && !IsSameFile(source.Path, target)) {
      const QString folder = TransferSourceFolder(target);
      FileCopyResult result = FileCopyResult::Failed;
      if (guard.FolderInside(folder) && platform::ForceDirectories(folder) && guard.Inside(target)) {
        PendingCopy pending;
        result = CopyToTemporary(source.Path, target,
                                 [&](qint64 copied) {
                                   WaitWhilePaused();
                                   if (Terminated()) return false;
                                   SetProgressPosition((CopiedBytes + copied) / 1024);
                                   UpdateTransferWindow(false);
                                   return true;
                                 },
                                 pending);
        if (result == FileCopyResult::Copied) finisher.Submit(std::move(pending));
      }
      if (result == FileCopyResult::Stopped) break;
      if (result == FileCopyResult::Failed) ++FailedCount;
    }
    CopiedBytes += source.Size;
    SetProgressPosition(CopiedBytes / 1024);
  }
  finisher.Drain();
  FailedCount += finisher.Failures();
  // What was written reaches the device before the run reports its end, so the card can be
  // taken out as soon as the totals are shown (or the window has closed after a cancel).
  if (platform::KindOfPath(TargetFolder) == platform::PathKind::Folder) FlushFileSystem(TargetFolder);
  ProgressPosition = ProgressMax;
  StatusText = QStringLiteral("終了しました");
  ButtonText = QStringLiteral("閉じる");
  UpdateTransferWindow();
}

void CExportThread::UpdateTransferWindow(bool force) {
  if (!force && sinceUpdate_.isValid() && sinceUpdate_.elapsed() < kUpdateInterval) return;
  sinceUpdate_.restart();
  const QString label = SizeOnly != 0 ? StatusText
                                      : QStringLiteral("PROCESS %1/2 : ").arg(Phase) + StatusText;
  const QString button = ButtonText;
  const int max = ProgressMax;
  const int position = ProgressPosition;
  Synchronize([&] { view_.ShowTransferState(label, button, max, position); });
}
