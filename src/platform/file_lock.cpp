/*
 * Takes an exclusive, non-waiting flock on a file opened for reading and writing, retrying open
 * and flock when a signal interrupts them. The descriptor is kept in fd_ until Unlock or the
 * destructor closes it. TryLock maps EWOULDBLOCK to Busy and any other failure to Unavailable,
 * closing the descriptor it opened.
 */
#include "platform/file_lock.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QFileInfo>

#include "platform/dir_enum.h"
#include "platform/files.h"

namespace platform {

CFileLock::Result CFileLock::TryLock(const QString& path) {
  if (fd_ >= 0) return Result::Held;
  ForceDirectories(QFileInfo(path).absolutePath());
  const QByteArray name = EncodeFileName(path);
  int fd = -1;
  do {
    fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0600);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return Result::Unavailable;
  int locked = -1;
  do {
    locked = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  if (locked == 0) {
    fd_ = fd;
    return Result::Held;
  }
  // errno is saved before close, which may overwrite it.
  const int error = errno;
  ::close(fd);
  return error == EWOULDBLOCK ? Result::Busy : Result::Unavailable;
}

void CFileLock::Unlock() {
  if (fd_ < 0) return;
  // Closing the only descriptor of the open file releases its lock.
  ::close(fd_);
  fd_ = -1;
}

}  // namespace platform
