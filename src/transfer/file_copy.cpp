#include "transfer/file_copy.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <memory>

#include "platform/dir_enum.h"
#include "platform/files.h"

namespace {

// Pieces big enough that a copy runs at the device's speed, small enough that a cancel or a
// pause is honoured within a moment.
constexpr qint64 kPiece = qint64{8} << 20;
constexpr size_t kBuffer = size_t{1} << 20;

// The permission bits of a new file: 0666 less the umask, read once from /proc, since setting
// the umask to learn it would race with other threads creating files.
mode_t NewFileMode() {
  static const mode_t mode = [] {
    mode_t mask = 022;
    QByteArray status;
    if (platform::ReadWholeFile(QStringLiteral("/proc/self/status"), status)) {
      const qsizetype at = status.indexOf("\nUmask:");
      if (at >= 0) {
        bool ok = false;
        const uint value =
            status.mid(at + 7, status.indexOf('\n', at + 1) - at - 7).trimmed().toUInt(&ok, 8);
        if (ok) mask = static_cast<mode_t>(value);
      }
    }
    return static_cast<mode_t>(0666 & ~mask);
  }();
  return mode;
}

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

FileCopyResult CopyFileReplacing(const QString& source, const QString& target,
                                 const std::function<bool(qint64)>& between) {
  Fd in(::open(platform::EncodeFileName(source).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  struct stat info;
  if (in.get() < 0 || ::fstat(in.get(), &info) != 0 || !S_ISREG(info.st_mode))
    return FileCopyResult::Failed;
  ::posix_fadvise(in.get(), 0, 0, POSIX_FADV_SEQUENTIAL);

  const QByteArray name = platform::EncodeFileName(target);
  const qsizetype slash = name.lastIndexOf('/');
  if (slash < 0 || slash + 1 >= name.size()) return FileCopyResult::Failed;
  QByteArray temporary = name.left(slash + 1) + '.' + name.mid(slash + 1) + ".XXXXXX";
  Fd out(::mkostemp(temporary.data(), O_CLOEXEC));
  if (out.get() < 0) return FileCopyResult::Failed;
  auto fail = [&](FileCopyResult result) {
    out.Close();
    ::unlink(temporary.constData());
    return result;
  };
  if (::fchmod(out.get(), NewFileMode()) != 0 && errno != EPERM) return fail(FileCopyResult::Failed);
  // The whole size is claimed first where the file system can: a file that cannot fit (or is
  // too large for the card's file system) fails at once instead of after most of its bytes.
  const qint64 size = static_cast<qint64>(info.st_size);
  if (size > 0 && ::fallocate(out.get(), 0, 0, size) != 0 && errno != EOPNOTSUPP &&
      errno != ENOSYS && errno != EINTR)
    return fail(FileCopyResult::Failed);

  bool inKernel = true;
  std::unique_ptr<char[]> buffer;
  qint64 copied = 0;
  for (;;) {
    const qint64 n = CopyPiece(in.get(), out.get(), kPiece, inKernel, buffer);
    if (n < 0) return fail(FileCopyResult::Failed);
    if (n == 0) break;
    // The device starts writing this piece now, while the next one is read, so the wait for
    // the whole file below is short.
    ::sync_file_range(out.get(), copied, n, SYNC_FILE_RANGE_WRITE);
    copied += n;
    if (between && !between(copied)) return fail(FileCopyResult::Stopped);
  }
  // A source that shrank leaves room claimed beyond its end.
  if (copied < size && ::ftruncate(out.get(), copied) != 0) return fail(FileCopyResult::Failed);
  if (::fdatasync(out.get()) != 0 || !out.Close()) return fail(FileCopyResult::Failed);
  if (::rename(temporary.constData(), name.constData()) != 0) {
    ::unlink(temporary.constData());
    return FileCopyResult::Failed;
  }
  return FileCopyResult::Copied;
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
