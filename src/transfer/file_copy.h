#pragma once
// Copying one file of a transfer onto a memory card or another folder, so that the target
// name only ever holds a whole file: the bytes go to a hidden temporary file beside the target,
// which reaches the device before it is renamed over the target name. A cancel, a full card, a
// name the card's file system refuses or a card pulled out leave the old file (or none) under
// the target name, never a truncated one.

#include <QString>
#include <QtGlobal>
#include <functional>

enum class FileCopyResult { Copied, Failed, Stopped };

// Copies `source` to `target`, replacing an existing file (a link at the target is replaced,
// not written through). `between` is called after each piece with the bytes of this file
// copied so far; when it returns false the copy stops, its temporary file is removed and the
// result is Stopped. `target`'s folder must exist.
FileCopyResult CopyFileReplacing(const QString& source, const QString& target,
                                 const std::function<bool(qint64 copied)>& between = {});

// Whether two paths name the same file on the disk (both exist).
bool IsSameFile(const QString& a, const QString& b);

// Writes whatever the file system of `folder` still holds in memory to its device and waits
// until it is there. False when the device reports an error.
bool FlushFileSystem(const QString& folder);
