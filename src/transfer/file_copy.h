#pragma once
// Copying one file of a transfer onto a memory card or another folder, so that the target
// name only ever holds a whole file: the bytes go to a hidden temporary file beside the target,
// which reaches the device before it is renamed over the target name. A cancel, a full card, a
// name the card's file system refuses or a card pulled out leave the old file (or none) under
// the target name, never a truncated one.

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

enum class FileCopyResult { Copied, Failed, Stopped };

// Copies `source` to `target`, replacing an existing file (a link at the target is replaced,
// not written through). `between` is called after each piece with the bytes of this file
// copied so far; when it returns false the copy stops, its temporary file is removed and the
// result is Stopped. `target`'s folder must exist.
FileCopyResult CopyFileReplacing(const QString& source, const QString& target,
                                 const std::function<bool(qint64 copied)>& between = {});

// A copy whose bytes are all in its temporary file, not yet under the target name.
struct PendingCopy {
  int Fd = -1;
  QByteArray Temporary;
  QByteArray Target;
  qint64 Size = 0;
};

// The first half of CopyFileReplacing: the bytes into a temporary file beside the target. On
// Copied, `pending` holds the open file for CompleteCopy or a CCopyFinisher.
FileCopyResult CopyToTemporary(const QString& source, const QString& target,
                               const std::function<bool(qint64 copied)>& between,
                               PendingCopy& pending);
// The same for bytes in memory (a playlist copy).
FileCopyResult WriteToTemporary(const QByteArray& bytes, const QString& target,
                                PendingCopy& pending);
// The second half: waits until the bytes are on the device, then gives the file its name.
// False (and no file left) when the device refused them.
bool CompleteCopy(PendingCopy& pending);

// Completes copies on a thread of its own, in groups: whatever copies wait are flushed to
// their devices together with one flush per file system, then named. A flush per file would
// make a card's controller commit 500 times for 500 tracks; grouped, the transfer runs at the
// speed of one copy followed by one flush, while each file still gets its name only once it is
// whole on the device. When a group's flush fails, each of its files is flushed on its own to
// tell which ones the device refused. Copies wait until `limitBytes` of them are waiting
// (their temporary files and the old files they replace are both on the target until then).
class CCopyFinisher {
 public:
  explicit CCopyFinisher(qint64 limitBytes = kDefaultLimit);
  // Completes whatever still waits.
  ~CCopyFinisher();
  CCopyFinisher(const CCopyFinisher&) = delete;
  CCopyFinisher& operator=(const CCopyFinisher&) = delete;

  static constexpr qint64 kDefaultLimit = qint64{256} << 20;

  // Hands over a copy; waits while the waiting copies hold `limitBytes` or more.
  void Submit(PendingCopy pending);
  // Waits until every copy handed over is complete.
  void Drain();
  // Copies that could not be completed so far.
  int Failures() const { return failures_; }

 private:
  void Run();
  void Complete(std::deque<PendingCopy>& group);
  const qint64 limit_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<PendingCopy> queue_;
  qint64 waitingBytes_ = 0;
  bool busy_ = false;
  bool quit_ = false;
  std::atomic<int> failures_{0};
  std::thread thread_;
};

// Whether two paths name the same file on the disk (both exist).
bool IsSameFile(const QString& a, const QString& b);

// Writes whatever the file system of `folder` still holds in memory to its device and waits
// until it is there. False when the device reports an error.
bool FlushFileSystem(const QString& folder);
