#pragma once
// An exclusive lock on a file (flock) for as long as a process needs it. The kernel lets the
// lock go when the process ends, however it ends, so a program that crashed never leaves it
// held; and the descriptor is closed across exec, so that no program started from this one
// keeps it after this one is gone.

#include <QString>

namespace platform {

class CFileLock {
 public:
  enum class Result {
    Held,         // this object holds the lock
    Busy,         // another open of the file (another process, or another object) holds it
    Unavailable,  // the file cannot be made or locked here (no folder, no locks on the mount)
  };

  CFileLock() = default;
  ~CFileLock() { Unlock(); }
  CFileLock(const CFileLock&) = delete;
  CFileLock& operator=(const CFileLock&) = delete;

  // Makes the file (and its folder) when missing and takes the lock without waiting. Taking it
  // again while held changes nothing.
  Result TryLock(const QString& path);
  void Unlock();
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace platform
