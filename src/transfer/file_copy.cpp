#include "transfer/file_copy.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <algorithm>
#include <memory>
#include <vector>

#include "platform/dir_enum.h"
#include "platform/files.h"

namespace {

// Pieces big enough that a copy runs at the device's speed, small enough that a cancel or a
// pause is honoured within a moment.
constexpr qint64 kPiece = qint64{8} << 20;
constexpr size_t kBuffer = size_t{1} << 20;

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  // Closes and tells whether the close succeeded: on some file systems the last write error
  // shows only here.
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return fd < 0 || ::close(fd) == 0;
  }
  void Reset(int fd) {
    Close();
    fd_ = fd;
  }

 private:
  int fd_;
};

bool WriteAll(int fd, const char* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    const ssize_t wrote = ::write(fd, data + done, size - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    done += static_cast<size_t>(wrote);
  }
  return true;
}

// One piece: at most `want` bytes from `in` to `out` at their current offsets. The number of
// bytes copied, 0 at the end of the source, -1 on an error. The kernel copies without a trip
// through this process where it can; where it cannot (another file system kind, an old
// kernel), the piece goes through `buffer`.
qint64 CopyPiece(int in, int out, qint64 want, bool& inKernel, std::unique_ptr<char[]>& buffer) {
  if (inKernel) {
    for (;;) {
      const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, static_cast<size_t>(want), 0);
      if (n >= 0) return n;
      if (errno == EINTR) continue;
      if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP ||
          errno == EBADF || errno == EPERM) {
        inKernel = false;
        break;
      }
      return -1;
    }
  }
  if (!buffer) buffer = std::make_unique<char[]>(kBuffer);
  qint64 done = 0;
  while (done < want) {
    const ssize_t got = ::read(in, buffer.get(), kBuffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    if (!WriteAll(out, buffer.get(), static_cast<size_t>(got))) return -1;
    done += got;
  }
  return done;
}

}  // namespace

namespace {

// A new hidden temporary file beside `target`, with the permissions of a new file. Its name is
// short and made of plain letters, so that every file system takes it whatever the target's
// name is.
bool OpenTemporary(const QString& target, QByteArray& name, QByteArray& temporary, Fd& out,
                   int& error) {
  name = platform::EncodeFileName(target);
  const qsizetype slash = name.lastIndexOf('/');
  if (slash < 0 || slash + 1 >= name.size()) {
    error = EINVAL;
    return false;
  }
  temporary = name.left(slash + 1) + ".quomm3u-XXXXXX";
  out.Reset(::mkostemp(temporary.data(), O_CLOEXEC));
  if (out.get() < 0) {
    error = errno;
    return false;
  }
  // A file system without permissions (FAT through FUSE) may refuse to set them at all; the
  // file is made all the same.
  if (::fchmod(out.get(), platform::NewFileMode()) != 0 && errno != EPERM && errno != ENOSYS &&
      errno != EOPNOTSUPP) {
    error = errno;
    out.Close();
    ::unlink(temporary.constData());
    return false;
  }
  return true;
}

// Closes a written temporary file; on some file systems the last write error shows only here.
bool CloseWritten(Fd& out, const QByteArray& temporary, int& error) {
  if (out.Close()) return true;
  error = errno;
  ::unlink(temporary.constData());
  return false;
}

}  // namespace

FileCopyResult CopyToTemporary(const QString& source, const QString& target,
                               const std::function<bool(qint64)>& between, PendingCopy& pending,
                               int& error) {
  Fd in(::open(platform::EncodeFileName(source).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  struct stat info;
  if (in.get() < 0 || ::fstat(in.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    error = kSourceUnreadable;
    return FileCopyResult::Failed;
  }
  ::posix_fadvise(in.get(), 0, 0, POSIX_FADV_SEQUENTIAL);

  QByteArray name;
  QByteArray temporary;
  Fd out;
  if (!OpenTemporary(target, name, temporary, out, error)) return FileCopyResult::Failed;
  auto fail = [&](FileCopyResult result) {
    out.Close();
    ::unlink(temporary.constData());
    return result;
  };
  // No room is claimed ahead (fallocate): the extents it leaves have to be converted as they
  // are written, which slows the copy down, and the room was checked before the run.
  bool inKernel = true;
  std::unique_ptr<char[]> buffer;
  qint64 copied = 0;
  for (;;) {
    const qint64 n = CopyPiece(in.get(), out.get(), kPiece, inKernel, buffer);
    if (n < 0) {
      error = errno;
      return fail(FileCopyResult::Failed);
    }
    if (n == 0) break;
    copied += n;
    if (between && !between(copied)) return fail(FileCopyResult::Stopped);
  }
  if (!CloseWritten(out, temporary, error)) return FileCopyResult::Failed;
  pending.Temporary = temporary;
  pending.Target = name;
  pending.Size = copied;
  return FileCopyResult::Copied;
}

FileCopyResult WriteToTemporary(const QByteArray& bytes, const QString& target,
                                PendingCopy& pending, int& error) {
  QByteArray name;
  QByteArray temporary;
  Fd out;
  if (!OpenTemporary(target, name, temporary, out, error)) return FileCopyResult::Failed;
  if (!WriteAll(out.get(), bytes.constData(), static_cast<size_t>(bytes.size()))) {
    error = errno ? errno : EIO;
    out.Close();
    ::unlink(temporary.constData());
    return FileCopyResult::Failed;
  }
  if (!CloseWritten(out, temporary, error)) return FileCopyResult::Failed;
  pending.Temporary = temporary;
  pending.Target = name;
  pending.Size = bytes.size();
  return FileCopyResult::Copied;
}

namespace {

// Names a copy whose bytes are on the device.
bool NameCopy(const PendingCopy& pending, int& error) {
  if (::rename(pending.Temporary.constData(), pending.Target.constData()) == 0) return true;
  error = errno;
  ::unlink(pending.Temporary.constData());
  return false;
}

}  // namespace

bool CompleteCopy(const PendingCopy& pending, int& error) {
  Fd out(::open(pending.Temporary.constData(), O_WRONLY | O_CLOEXEC));
  if (out.get() < 0) {
    error = errno;
    ::unlink(pending.Temporary.constData());
    return false;
  }
  if (::fdatasync(out.get()) != 0) {
    error = errno;
    out.Close();
    ::unlink(pending.Temporary.constData());
    return false;
  }
  if (!CloseWritten(out, pending.Temporary, error)) return false;
  return NameCopy(pending, error);
}

void DiscardCopy(const PendingCopy& pending) {
  if (!pending.Temporary.isEmpty()) ::unlink(pending.Temporary.constData());
}

FileCopyResult CopyFileReplacing(const QString& source, const QString& target,
                                 const std::function<bool(qint64)>& between, int* error) {
  PendingCopy pending;
  int code = 0;
  FileCopyResult result = CopyToTemporary(source, target, between, pending, code);
  if (result == FileCopyResult::Copied && !CompleteCopy(pending, code))
    result = FileCopyResult::Failed;
  if (error) *error = code;
  return result;
}

CCopyFinisher::CCopyFinisher(qint64 limitBytes)
    : limit_(std::max<qint64>(limitBytes, 1)), thread_([this] { Run(); }) {}

CCopyFinisher::~CCopyFinisher() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void CCopyFinisher::Submit(PendingCopy pending) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return queue_.empty() || waitingBytes_ < limit_; });
  waitingBytes_ += pending.Size;
  queue_.push_back(std::move(pending));
  changed_.notify_all();
}

void CCopyFinisher::Drain() {
  std::unique_lock<std::mutex> lock(mutex_);
  draining_ = true;
  changed_.notify_all();
  changed_.wait(lock, [this] { return queue_.empty() && !busy_; });
  draining_ = false;
}

void CCopyFinisher::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    // A group starts once half the limit waits, so that the next copies are made while it
    // reaches the device; the rest waits for Drain.
    changed_.wait(lock, [this] {
      return quit_ || (!queue_.empty() && (draining_ || waitingBytes_ >= limit_ / 2));
    });
    if (queue_.empty()) return;  // asked to quit with nothing left
    std::deque<PendingCopy> group;
    group.swap(queue_);
    busy_ = true;
    lock.unlock();
    Complete(group);
    lock.lock();
    for (const PendingCopy& done : group) waitingBytes_ -= done.Size;
    busy_ = false;
    changed_.notify_all();
  }
}

void CCopyFinisher::Complete(std::deque<PendingCopy>& group) {
  // One flush for each file system the group writes to, through its target folder.
  std::vector<dev_t> flushed;
  bool allFlushed = true;
  for (const PendingCopy& copy : group) {
    const qsizetype slash = copy.Temporary.lastIndexOf('/');
    const QByteArray folder = copy.Temporary.left(slash > 0 ? slash : 1);
    Fd fd(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat info;
    if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0) {
      allFlushed = false;
      continue;
    }
    if (std::find(flushed.begin(), flushed.end(), info.st_dev) != flushed.end()) continue;
    flushed.push_back(info.st_dev);
    if (::syncfs(fd.get()) != 0) allFlushed = false;
  }
  for (const PendingCopy& copy : group) {
    int error = 0;
    const bool named = allFlushed ? NameCopy(copy, error) : CompleteCopy(copy, error);
    if (!named) {
      ++failureCount_;
      std::lock_guard<std::mutex> lock(mutex_);
      failures_.append(CopyFailure{copy.Id, error});
    }
  }
}

bool IsSameFile(const QString& a, const QString& b) {
  struct stat sa;
  struct stat sb;
  return ::stat(platform::EncodeFileName(a).constData(), &sa) == 0 &&
         ::stat(platform::EncodeFileName(b).constData(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

bool FlushFileSystem(const QString& folder) {
  Fd fd(::open(platform::EncodeFileName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() < 0) return false;
  return ::syncfs(fd.get()) == 0;
}
