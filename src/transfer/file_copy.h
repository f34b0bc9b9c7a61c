#pragma once
// Copying one file of a transfer onto a memory card or another folder, so that the target
// name only ever holds a whole file: the bytes go to a hidden temporary file beside the target,
// which reaches the device before it is renamed over the target name. A cancel, a full card, a
// name the card's file system refuses or a card pulled out leave the old file (or none) under
// the target name, never a truncated one.
//
// The temporary file has a short name of its own (not the target's name with something
// added), so that a target name of any length the file system allows can be written.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <limits>
#include <mutex>
#include <thread>

enum class FileCopyResult { Copied, Failed, Stopped };

// The error of a copy whose source could not be opened or is no regular file.
inline constexpr int kSourceUnreadable = -1;

// Copies `source` to `target`, replacing an existing file (a link at the target is replaced,
// not written through). `between` is called after each piece with the bytes of this file
// copied so far; when it returns false the copy stops, its temporary file is removed and the
// result is Stopped. `target`'s folder must exist. On Failed, `error` (when given) holds the
// errno of the step that failed.
FileCopyResult CopyFileReplacing(const QString& source, const QString& target,
                                 const std::function<bool(qint64 copied)>& between = {},
                                 int* error = nullptr);

// A copy whose bytes are all in its temporary file (closed), not yet under the target name.
struct PendingCopy {
  QByteArray Temporary;
  QByteArray Target;
  qint64 Size = 0;
  int Id = -1;  // the caller's number for it, given back with a failure
};

// The first half of CopyFileReplacing: the bytes into a temporary file beside the target. On
// Copied, `pending` names it for CompleteCopy or a CCopyFinisher; on Failed, `error` holds the
// errno of the step that failed.
FileCopyResult CopyToTemporary(const QString& source, const QString& target,
                               const std::function<bool(qint64 copied)>& between,
                               PendingCopy& pending, int& error);
// The same for bytes in memory (a playlist copy).
FileCopyResult WriteToTemporary(const QByteArray& bytes, const QString& target,
                                PendingCopy& pending, int& error);
// The second half: waits until the bytes are on the device, then gives the file its name.
// False (and no file left, `error` set) when the device refused them or the name was refused.
bool CompleteCopy(const PendingCopy& pending, int& error);
// Removes the temporary file of a copy that is not going to be named.
void DiscardCopy(const PendingCopy& pending);

// A copy the finisher could not complete.
struct CopyFailure {
  int Id = -1;
  int Error = 0;
};

// Completes copies on a thread of its own, in groups: the waiting copies are flushed to their
// devices with one flush per file system, then named. A flush per file would make a card's
// controller commit 500 times for 500 tracks; grouped, the transfer runs at the speed of one
// copy followed by one flush, while each file still gets its name only once it is whole on the
// device. When a group's flush fails, each of its files is flushed on its own to tell which
// ones the device refused.
//
// A group is started once half of `limitBytes` waits, and Submit waits while `limitBytes` or
// more wait (the temporary files and the old files they replace are both on the target until
// then). kNoLimit keeps every copy until Drain: one flush for the whole transfer, for a target
// with room for all of it beside what it replaces.
class CCopyFinisher {
 public:
  explicit CCopyFinisher(qint64 limitBytes = kDefaultLimit);
  // Completes whatever still waits.
  ~CCopyFinisher();
  CCopyFinisher(const CCopyFinisher&) = delete;
  CCopyFinisher& operator=(const CCopyFinisher&) = delete;

  static constexpr qint64 kDefaultLimit = qint64{256} << 20;
  static constexpr qint64 kNoLimit = std::numeric_limits<qint64>::max() / 4;

  // Hands over a copy; waits while the waiting copies hold the limit or more.
  void Submit(PendingCopy pending);
  // Completes every copy handed over and waits until that is done.
  void Drain();
  // Copies that could not be completed so far.
  int Failures() const { return failureCount_; }
  // Their numbers and errors; read after Drain.
  const QList<CopyFailure>& FailureList() const { return failures_; }

 private:
  void Run();
  void Complete(std::deque<PendingCopy>& group);
  const qint64 limit_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<PendingCopy> queue_;
  qint64 waitingBytes_ = 0;
  bool busy_ = false;
  bool draining_ = false;
  bool quit_ = false;
  std::atomic<int> failureCount_{0};
  QList<CopyFailure> failures_;  // written on the finisher's thread under mutex_
  std::thread thread_;
};

// Whether two paths name the same file on the disk (both exist).
bool IsSameFile(const QString& a, const QString& b);

// Writes whatever the file system of `folder` still holds in memory to its device and waits
// until it is there. False when the device reports an error.
bool FlushFileSystem(const QString& folder);
