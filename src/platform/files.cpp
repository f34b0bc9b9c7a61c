#include "platform/files.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <cstdlib>
#include <functional>
#include <vector>

#include "platform/dir_enum.h"

namespace platform {

bool ReadWholeFile(const QString& path, QByteArray& out) {
  // Opened by its bytes, so that a name holding bytes that are not UTF-8 (kept as they were by
  // the folder scan) still opens. Only regular files: opening a FIFO would wait for a writer
  // and freeze the window, and a device has no length to read.
  const QByteArray name = EncodeFileName(path);
  const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > kMaxWholeFileSize) {
    ::close(fd);
    return false;
  }
  QByteArray bytes;
  try {
    bytes.resize(static_cast<qsizetype>(info.st_size));
  } catch (const std::bad_alloc&) {
    ::close(fd);
    return false;
  }
  qsizetype done = 0;
  while (done < bytes.size()) {
    const ssize_t got = ::read(fd, bytes.data() + done, static_cast<size_t>(bytes.size() - done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += got;
  }
  ::close(fd);
  if (done != bytes.size()) return false;
  out = std::move(bytes);
  return true;
}

// Read once from /proc, since setting the umask to read it back would race with other threads
// creating files; the umask of a running program does not change.
mode_t NewFileMode() {
  static const mode_t mode = [] {
    mode_t mask = 022;
    QByteArray status;
    if (ReadWholeFile(QStringLiteral("/proc/self/status"), status)) {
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

namespace {

bool WriteAll(int fd, const char* data, qint64 size) {
  qint64 done = 0;
  while (done < size) {
    const ssize_t wrote = ::write(fd, data + done, static_cast<size_t>(size - done));
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    done += wrote;
  }
  return true;
}

// Replaces the contents of `path` with what `fill` writes to the descriptor it is given. The
// bytes go to a hidden file beside the target, renamed over it once complete and on disk, so a
// crash, a kill or a full disk leaves either the old file or the new one. A link is written
// through: the file it leads to is replaced and the link stays. The new file keeps the mode of
// the one it replaces.
bool ReplaceFileContents(const QString& path, const std::function<bool(int fd)>& fill) {
  if (path.isEmpty()) return false;
  QByteArray target = EncodeFileName(path);
  if (char* real = ::realpath(target.constData(), nullptr)) {
    struct stat link;
    if (::lstat(target.constData(), &link) == 0 && S_ISLNK(link.st_mode)) target = real;
    std::free(real);
  }
  const qsizetype slash = target.lastIndexOf('/');
  const QByteArray folder = slash < 0 ? QByteArray(".") : target.left(slash > 0 ? slash : 1);
  const QByteArray name = target.mid(slash + 1);
  if (name.isEmpty()) return false;
  // A short name of its own, so that a target name as long as the file system allows still
  // leaves room for it.
  QByteArray temporary = folder + (folder.endsWith('/') ? "" : "/") + ".quomm3u-XXXXXX";
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return false;
  struct stat old;
  const mode_t mode = ::stat(target.constData(), &old) == 0 && S_ISREG(old.st_mode)
                          ? (old.st_mode & 07777)
                          : NewFileMode();
  const bool written = ::fchmod(fd, mode) == 0 && fill(fd) && ::fsync(fd) == 0;
  const bool closed = ::close(fd) == 0;
  if (!written || !closed || ::rename(temporary.constData(), target.constData()) != 0) {
    ::unlink(temporary.constData());
    return false;
  }
  return true;
}

}  // namespace

bool WriteWholeFile(const QString& path, const char* data, qint64 size) {
  if (size < 0 || (size > 0 && data == nullptr)) return false;
  return ReplaceFileContents(path, [data, size](int fd) { return WriteAll(fd, data, size); });
}

bool CopyFileReplacing(const QString& source, const QString& target) {
  // Only a regular file is copied; opening a FIFO would wait for a writer.
  const int in = ::open(EncodeFileName(source).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (in < 0) return false;
  struct stat info;
  bool copied = false;
  if (::fstat(in, &info) == 0 && S_ISREG(info.st_mode)) {
    copied = ReplaceFileContents(target, [in](int out) {
      std::vector<char> buffer(1 << 16);
      for (;;) {
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) return true;
        if (!WriteAll(out, buffer.data(), got)) return false;
      }
    });
  }
  ::close(in);
  return copied;
}

namespace {
// The file-system facts of a path by its bytes; follows links.
bool StatPath(const QString& path, struct stat& info) {
  return !path.isEmpty() && ::stat(EncodeFileName(path).constData(), &info) == 0;
}
}  // namespace

bool FileExists(const QString& path) {
  struct stat info;
  return StatPath(path, info) && !S_ISDIR(info.st_mode);
}

bool NothingAtPath(const QString& path) {
  struct stat info;
  return !path.isEmpty() && ::stat(EncodeFileName(path).constData(), &info) != 0 &&
         (errno == ENOENT || errno == ENOTDIR);
}

bool DirectoryExists(const QString& path) {
  struct stat info;
  return StatPath(path, info) && S_ISDIR(info.st_mode);
}

qint64 FileSize(const QString& path) {
  struct stat info;
  return StatPath(path, info) && !S_ISDIR(info.st_mode) ? static_cast<qint64>(info.st_size) : -1;
}

bool FileReadable(const QString& path) {
  if (path.isEmpty()) return false;
  // Non-blocking, so that a FIFO without a writer does not hold the caller.
  const int fd = ::open(EncodeFileName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat info;
  const bool file = ::fstat(fd, &info) == 0 && !S_ISDIR(info.st_mode);
  ::close(fd);
  return file;
}

bool ForceDirectories(const QString& path) {
  if (path.isEmpty()) return false;
  if (DirectoryExists(path)) return true;
  // Every missing folder from the top down, by the name's bytes.
  const QByteArray bytes = EncodeFileName(path);
  for (qsizetype end = bytes.indexOf('/', 1);; end = bytes.indexOf('/', end + 1)) {
    const QByteArray part = end < 0 ? bytes : bytes.left(end);
    if (!part.isEmpty() && ::mkdir(part.constData(), 0777) != 0 && errno != EEXIST) break;
    if (end < 0) break;
  }
  return DirectoryExists(path);
}

bool IsSymbolicLink(const QString& path) { return IsLinkPath(path); }

QString ResolveSymbolicLink(const QString& path) {
  if (!IsLinkPath(path)) return QString();
  return CanonicalPath(path);  // empty when the chain dangles or loops
}

QString ExecutableFolder() { return QCoreApplication::applicationDirPath(); }

}  // namespace platform
