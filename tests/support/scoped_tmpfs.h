#pragma once
// A small tmpfs of a test's own, mounted over a folder for the life of the object: a full disk
// or a read-only file system on demand. Mounting needs privileges; a test checks mounted() and
// skips where it is not allowed.

#include <sys/mount.h>

#include <QByteArray>
#include <QString>

namespace testing_support {

class ScopedTmpfs {
 public:
  // `options` as for mount(8), e.g. "size=64k".
  ScopedTmpfs(const QString& at, const char* options) : at_(at.toUtf8()), options_(options) {
    mounted_ = ::mount("tmpfs", at_.constData(), "tmpfs", 0, options) == 0;
  }
  ~ScopedTmpfs() {
    if (mounted_) ::umount2(at_.constData(), MNT_DETACH);
  }
  ScopedTmpfs(const ScopedTmpfs&) = delete;
  ScopedTmpfs& operator=(const ScopedTmpfs&) = delete;

  bool mounted() const { return mounted_; }
  // Makes the mounted file system read-only (what is on it stays readable); false when refused.
  bool MakeReadOnly() {
    return mounted_ && ::mount(nullptr, at_.constData(), nullptr, MS_REMOUNT | MS_RDONLY,
                               options_.constData()) == 0;
  }

 private:
  QByteArray at_;
  QByteArray options_;
  bool mounted_ = false;
};

}  // namespace testing_support
