#pragma once
// Whole-file input and output and the few file-system facts the program asks for.

#include <sys/types.h>

#include <QByteArray>
#include <QString>
#include <cstddef>

namespace platform {

// Largest file the program reads into memory in one piece. Sizes are kept in 32-bit signed
// integers by the byte buffer, so a larger file is refused instead of overflowing them.
inline constexpr qint64 kMaxWholeFileSize = 0x7FFFFFFF;

// The permission bits a file made by this program gets: 0666 less the umask.
mode_t NewFileMode();

// Reads the whole file. False when it cannot be opened, is larger than kMaxWholeFileSize, or
// cannot be read completely; `out` is then untouched.
bool ReadWholeFile(const QString& path, QByteArray& out);

// Writes `size` bytes as the whole new contents of `path`. The bytes go to a temporary file in
// the same folder, which is then renamed over the target: a crash, a kill or a full disk leaves
// either the old file or the new one, never a truncated one. False (old file whole) on failure.
bool WriteWholeFile(const QString& path, const char* data, qint64 size);
inline bool WriteWholeFile(const QString& path, const QByteArray& data) {
  return WriteWholeFile(path, data.constData(), data.size());
}

// Copies the regular file `source` over `target` the same way: the copy is made under a
// temporary name beside the target and renamed over it once complete, so an existing target is
// replaced only by a whole copy. False (the old target whole) when the source cannot be read or
// the copy cannot be written.
bool CopyFileReplacing(const QString& source, const QString& target);

// True only for an existing file (or a link to one); false for folders and missing paths.
bool FileExists(const QString& path);
// True only when nothing is at the path for certain (no such entry, or a part of it is no
// folder); false when something is there and when that cannot be told (no permission to look).
bool NothingAtPath(const QString& path);
// True for an existing folder (or a link to one).
bool DirectoryExists(const QString& path);
// The size of a file in bytes, -1 when there is none.
qint64 FileSize(const QString& path);
// True when the path is no folder and can be opened for reading now.
bool FileReadable(const QString& path);
// Creates the folder and every missing parent. True when the folder exists afterwards.
bool ForceDirectories(const QString& path);
// True when the path itself is a symbolic link (dangling or not).
bool IsSymbolicLink(const QString& path);
// The final target of a symbolic link, or the empty text when it dangles or is not a link.
QString ResolveSymbolicLink(const QString& path);
// Folder of the running executable, without a trailing separator.
QString ExecutableFolder();

}  // namespace platform
