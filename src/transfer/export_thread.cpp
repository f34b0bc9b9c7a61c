#include "transfer/export_thread.h"

#include <errno.h>
#include <string.h>

#include <algorithm>
#include <limits>

#include "platform/app_events.h"
#include "platform/dir_enum.h"
#include "platform/files.h"
#include "transfer/file_copy.h"
#include "transfer/target_names.h"

namespace {

QString ShownName(const QString& path) {
  return platform::DisplayFileName(path.mid(path.lastIndexOf(QLatin1Char('/')) + 1));
}

// The bar counts kibibytes in an int; a run of more than 2 TiB stops at its end.
int BarValue(qint64 value) {
  return static_cast<int>(std::clamp<qint64>(value, 0, std::numeric_limits<int>::max()));
}

// Playlist copies are told from sources in the finisher's failures by negative numbers.
int PlaylistId(qsizetype index) { return -2 - static_cast<int>(index); }

}  // namespace

QString TransferFailureReason(int error) {
  switch (error) {
    case kSourceUnreadable:
      return QCoreApplication::translate("CExportThread", "転送元のファイルを読めません");
    case EFBIG:
      return QCoreApplication::translate("CExportThread",
                                         "転送先のファイルシステムには大きすぎます");
    case ENOSPC:
    case EDQUOT:
      return QCoreApplication::translate("CExportThread", "空き容量が足りません");
    case EROFS:
      return QCoreApplication::translate("CExportThread", "転送先は読み取り専用です");
    case EACCES:
    case EPERM:
      return QCoreApplication::translate("CExportThread", "書き込みが許可されていません");
    case ENAMETOOLONG:
      return QCoreApplication::translate("CExportThread", "名前が長すぎます");
    case EINVAL:
    case EILSEQ:
      return QCoreApplication::translate("CExportThread", "転送先で使えない名前です");
    case EIO:
      return QCoreApplication::translate("CExportThread", "書き込み中にエラーが発生しました");
    case ENOENT:
    case ENODEV:
    case ENXIO:
      return QCoreApplication::translate("CExportThread", "転送先が見つかりません");
    default:
      return QCoreApplication::translate("CExportThread", "書き込めませんでした (%1)")
          .arg(QString::fromLocal8Bit(strerror(error)));
  }
}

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
  // Whoever cancels from now on waits for the worker: what it writes must be whole and on the
  // device before the window closes.
  planning_ = false;
  if (SizeOnly == 0) {
    if (Terminated()) return;
    if (!EnoughRoom()) {
      StatusText = QCoreApplication::translate("CExportThread", "空き容量が足りません");
      ButtonText = QCoreApplication::translate("CExportThread", "閉じる");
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
  ButtonText = QCoreApplication::translate("CExportThread", "キャンセル");
  ProgressMax = BarValue(static_cast<qint64>(entries_.size()) + 1);
  TransferOptions options;
  options.MediaMask = MediaMask;
  options.OtherMask = OtherMask;
  options.TargetFolder = TargetFolder;
  options.CharacterSet = CharacterSet;
  options.CRCode = CRCode;
  options.FolderLevel = FolderLevel;
  options.SizeOnly = SizeOnly != 0;
  if (!options.SizeOnly) {
    // The names are made for what the target takes, so it is tried first. The folder chosen
    // is where the transfer writes; it is made now when it is not there yet.
    if (platform::KindOfPath(TargetFolder) != platform::PathKind::Folder)
      platform::ForceDirectories(TargetFolder);
    if (platform::KindOfPath(TargetFolder) == platform::PathKind::Folder)
      targetRules_ = ProbeTarget(TargetFolder);
    options.Names = targetRules_;
  }
  planning_ = true;
  TransferTotals totals;
  const bool planned = ::PlanTransfer(entries_, options, lists_, totals, this);
  TotalBytes = totals.TotalBytes;
  FileCount = totals.FileCount;
  PlaylistCount = static_cast<int>(entries_.size());
  if (!planned) return false;
  ProgressMax = BarValue(TotalBytes / 1024);
  UpdateTransferWindow();
  return true;
}

void CExportThread::PlanningEntry(int index, const QString& entry) {
  Phase = 1;
  StatusText = QCoreApplication::translate("CExportThread", "%1 のファイルを検索中・・・")
                   .arg(ShownName(entry));
  ProgressPosition = index;
  UpdateTransferWindow(index == 0);
}

void CExportThread::PlaylistMissing(const QString& entry) {
  StatusText = QCoreApplication::translate("CExportThread", "%1 がみつかりません")
                   .arg(platform::DisplayFileName(entry));
  ButtonText = QCoreApplication::translate("CExportThread", "閉じる");
  UpdateTransferWindow();
  Outcome = TransferOutcome::PlaylistMissing;
}

void CExportThread::PlanningAccompanying() {
  StatusText = QCoreApplication::translate("CExportThread", "付随メディアの検索中・・・");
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
  if (!FreeSpaceOf(TargetFolder, freeBytes, blockSize)) {
    groupLimit_ = CCopyFinisher::kDefaultLimit;
    return true;
  }
  const qint64 maxFile = targetRules_.MaxFileSize;
  // With room for every copy beside the files it replaces, the whole transfer reaches the
  // device with one flush at its end; otherwise the old files are freed group by group.
  if (TransferSpaceNeeded(lists_, blockSize, CCopyFinisher::kNoLimit, maxFile) <= freeBytes) {
    groupLimit_ = CCopyFinisher::kNoLimit;
    return true;
  }
  groupLimit_ = CCopyFinisher::kDefaultLimit;
  return TransferSpaceNeeded(lists_, blockSize, CCopyFinisher::kDefaultLimit, maxFile) <= freeBytes;
}

void CExportThread::Fail(const QString& path, const QString& reason) {
  Failures.append(TransferFailure{platform::DisplayFileName(path), reason});
  ++FailedCount;
}


void CExportThread::ShowCopying(const QString& path) {
  StatusText =
      QCoreApplication::translate("CExportThread", "%1 を転送中です・・・").arg(ShownName(path));
  // The first file shows at once that the copying has begun.
  UpdateTransferWindow(!copyingShown_);
  copyingShown_ = true;
}

void CExportThread::SetProgressPosition(qint64 kibibytes) {
  ProgressPosition = std::min(BarValue(kibibytes), ProgressMax);
}

bool CExportThread::WritePlaylistCopy(const PlaylistCopy& copy, const QByteArray& bytes, int id,
                                      CTargetGuard& guard, CCopyFinisher& finisher,
                                      QString& reason) {
  const QString folder = TransferSourceFolder(copy.Path);
  if (!guard.FolderInside(folder) || !guard.Inside(copy.Path)) {
    reason = QCoreApplication::translate("CExportThread", "転送先の外を指すリンクがあります");
    return false;
  }
  if (!platform::ForceDirectories(folder)) {
    reason = QCoreApplication::translate("CExportThread", "フォルダを作成できません");
    return false;
  }
  PendingCopy pending;
  int error = 0;
  if (WriteToTemporary(bytes, copy.Path, pending, error) != FileCopyResult::Copied) {
    reason = TransferFailureReason(error);
    return false;
  }
  pending.Id = id;
  finisher.Submit(std::move(pending));
  return true;
}

void CExportThread::CopyTransferFiles() {
  CopiedBytes = 0;
  Phase = 2;
  // Checked again as the folders are made: the disk may have changed since planning.
  CTargetGuard guard(TargetFolder);
  bool stopped = false;
  std::vector<char> failed(static_cast<size_t>(lists_.Sources.size()), 0);
  auto failSource = [&](qsizetype k, const QString& reason) {
    failed[static_cast<size_t>(k)] = 1;
    Fail(lists_.Sources[k].Path, reason);
  };
  {
    // Each copy reaches the device on the finisher's thread while the next ones are made.
    CCopyFinisher finisher(groupLimit_);
    for (qsizetype k = 0; k < lists_.Sources.size(); ++k) {
      WaitWhilePaused();
      if (Terminated()) {
        stopped = true;
        break;
      }
      const TransferSource& source = lists_.Sources[k];
      const QString& target = lists_.Targets[k];
      ShowCopying(source.Path);
      // A file named by an absolute line, or a transfer into the folder the file is in: the
      // file is already where it goes.
      if (source.Copy && !IsSameFile(source.Path, target)) {
        const QString folder = TransferSourceFolder(target);
        if (targetRules_.MaxFileSize >= 0 && source.Size > targetRules_.MaxFileSize) {
          // Refused before a byte is written: the copy could only fail at its limit.
          failSource(k, TransferFailureReason(EFBIG));
        } else if (!guard.FolderInside(folder) || !guard.Inside(target)) {
          failSource(
              k, QCoreApplication::translate("CExportThread", "転送先の外を指すリンクがあります"));
        } else if (!platform::ForceDirectories(folder)) {
          failSource(k, QCoreApplication::translate("CExportThread", "フォルダを作成できません"));
        } else {
          PendingCopy pending;
          int error = 0;
          const FileCopyResult result = CopyToTemporary(
              source.Path, target,
              [&](qint64 copied) {
                WaitWhilePaused();
                if (Terminated()) return false;
                SetProgressPosition((CopiedBytes + copied) / 1024);
                UpdateTransferWindow(false);
                return true;
              },
              pending, error);
          if (result == FileCopyResult::Stopped) {
            stopped = true;
            break;
          }
          if (result == FileCopyResult::Copied) {
            pending.Id = static_cast<int>(k);
            finisher.Submit(std::move(pending));
          } else {
            failSource(k, TransferFailureReason(error));
          }
        }
      }
      CopiedBytes += source.Size;
      SetProgressPosition(CopiedBytes / 1024);
    }
    finisher.Drain();
    for (const CopyFailure& f : finisher.FailureList())
      if (f.Id >= 0) failSource(f.Id, TransferFailureReason(f.Error));
  }

  // The playlist copies follow the files, so that they name only files that are on the
  // target. A cancelled run writes none.
  if (!stopped) {
    CCopyFinisher finisher(groupLimit_);
    QList<bool> written;
    for (qsizetype i = 0; i < lists_.PlaylistCopies.size(); ++i) {
      const PlaylistCopy& copy = lists_.PlaylistCopies[i];
      written.append(false);
      if (copy.Kind == PlaylistCopyKind::SameFile) {  // the playlist itself: kept
        written[i] = true;
        continue;
      }
      ShowCopying(copy.Path);
      if (copy.Kind == PlaylistCopyKind::Outside) {
        Fail(copy.Entry,
             QCoreApplication::translate("CExportThread", "転送先の外を指すリンクがあります"));
        continue;
      }
      QStringList lines;
      for (qsizetype j = 0; j < copy.Lines.size(); ++j)
        if (copy.LineSources[j] < 0 || !failed[static_cast<size_t>(copy.LineSources[j])])
          lines.append(copy.Lines[j]);
      const QByteArray bytes = lines.size() == copy.Lines.size()
                                   ? copy.Bytes
                                   : EncodePlaylistCopy(lines, copy.CharacterSet, copy.CRCode);
      QString reason;
      if (WritePlaylistCopy(copy, bytes, PlaylistId(i), guard, finisher, reason))
        written[i] = true;
      else
        Fail(copy.Entry, reason);
    }
    finisher.Drain();
    for (const CopyFailure& f : finisher.FailureList()) {
      const qsizetype i = -2 - f.Id;
      if (i < 0 || i >= written.size()) continue;
      written[i] = false;
      Fail(lists_.PlaylistCopies[i].Entry, TransferFailureReason(f.Error));
    }
    PlaylistCount = static_cast<int>(written.count(true));
  }
  // The totals count what is on the target now.
  for (qsizetype k = 0; k < lists_.Sources.size(); ++k) {
    if (!failed[static_cast<size_t>(k)]) continue;
    TotalBytes -= lists_.Sources[k].Size;
    FileCount -= 1;
  }
  // What was written, and its names, reach the device before the run reports its end, so the
  // card can be taken out as soon as the totals are shown (or the window has closed after a
  // cancel).
  if (platform::KindOfPath(TargetFolder) == platform::PathKind::Folder) FlushFileSystem(TargetFolder);
  ProgressPosition = ProgressMax;
  StatusText = QCoreApplication::translate("CExportThread", "終了しました");
  ButtonText = QCoreApplication::translate("CExportThread", "閉じる");
  UpdateTransferWindow();
}

void CExportThread::UpdateTransferWindow(bool force) {
  // A cancelled run's window has closed (and may already show the next run).
  if (Aborted) return;
  if (!force && sinceUpdate_.isValid() && sinceUpdate_.elapsed() < kUpdateInterval) return;
  sinceUpdate_.restart();
  const QString label = SizeOnly != 0 ? StatusText
                                      : QStringLiteral("PROCESS %1/2 : ").arg(Phase) + StatusText;
  const QString button = ButtonText;
  const int max = ProgressMax;
  const int position = ProgressPosition;
  Synchronize([&] { view_.ShowTransferState(label, button, max, position); });
}
#include <QCoreApplication>
