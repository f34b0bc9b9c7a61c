#pragma once
// Planning a media transfer: which files the chosen playlists name, which accompanying files lie
// beside them, where each goes under the target folder, what the playlist copies hold, and how
// much it all comes to. The same planning, without writing anything, is the size estimate.
//
// Nothing is ever written outside the folder the user chose. A playlist line that climbs above
// its playlist's folder (..\x.mp3) keeps its relative place at the target; when that place lies
// above the target folder, the line is skipped: its file is neither copied nor counted, and the
// line is left out of the playlist copy. The same holds for a place that lies inside the target
// folder by its name but leads out of it on the disk, through a symbolic link in a folder that
// already exists there. A line that is an absolute path names a file that stays where it is: it
// is counted and kept in the copy as written, and not copied.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include "transfer/target_names.h"

// A file of the transfer. Size is the 64-bit size the file system reports, so files of 4 GiB
// and more count in full.
struct TransferSource {
  QString Path;
  qint64 Size = 0;
  // False for a file named by an absolute line: its target is the file itself.
  bool Copy = true;
};

// What becomes of a planned playlist copy.
enum class PlaylistCopyKind {
  Write,     // written at Path
  SameFile,  // Path is the chosen playlist itself (a transfer into its own folder): kept as is
  Outside,   // Path leads out of the target folder through a symbolic link: not written
};

struct PlaylistCopy {
  QString Path;
  QByteArray Bytes;  // the kept lines in CharacterSet and CRCode
  // The encoding and line-end names the copy is written in: the chosen ones, except for an
  // M3U8 playlist, which stays what its name says: UTF-8 without a mark, LF line ends.
  QString CharacterSet;
  QString CRCode;
  PlaylistCopyKind Kind = PlaylistCopyKind::Write;
  QString Entry;             // the chosen playlist it copies
  QStringList Lines;         // the kept lines as they are written
  QList<qsizetype> LineSources;  // for each line, the source it names (an index of Sources)
};

// The inputs of a run, copied from the settings when it starts.
struct TransferOptions {
  QString MediaMask;
  QString OtherMask;
  QString TargetFolder;
  QString CharacterSet;
  QString CRCode;
  int FolderLevel = 0;
  bool SizeOnly = false;
  // What the target's file system takes in names (a transfer's names are made for it).
  TargetNameRules Names;
};

// The working lists of a run. Sources and Targets run parallel, and so do SourceFolders and
// TargetFolders; folders end in "/". PlaylistCopies holds one copy per planned playlist, in
// order, and is written before the files (nothing is written while planning).
struct TransferLists {
  QStringList PlaylistText;
  QList<TransferSource> Sources;
  QStringList SourceFolders;
  QStringList Targets;
  QStringList KeptLines;
  QStringList TargetFolders;
  QList<PlaylistCopy> PlaylistCopies;

  void Clear();
};

struct TransferTotals {
  qint64 TotalBytes = 0;
  int FileCount = 0;
};

// What planning reports as it goes; the worker shows it in the window.
class ITransferPlanProgress {
 public:
  virtual ~ITransferPlanProgress() = default;
  // Planning begins on entry `index`.
  virtual void PlanningEntry(int index, const QString& entry) = 0;
  // Entry `entry` is not an existing file; planning ends here.
  virtual void PlaylistMissing(const QString& entry) = 0;
  // The playlists are planned; the accompanying files are looked for now.
  virtual void PlanningAccompanying() = 0;
  // Asked before each entry and every few thousand lines or files within one: true ends
  // planning there (the run was cancelled).
  virtual bool StopPlanning() { return false; }
};

// The folder of a path: the path without its last component and separator; the root keeps
// its "/".
QString TransferSourceFolder(const QString& path);

// The part of a playlist's folder that is recreated under the target folder: its last
// `folderLevel` folder names, or all of them when it has fewer, each followed by "/". Level 0
// (or less) and a playlist in the root give the empty text. /Music/Rock/Album/list.m3u with
// level 2 gives "Rock/Album/".
QString TransferFolderTail(const QString& playlistPath, int folderLevel);

// The place below the target folder of the file a relative playlist line names, for a
// playlist whose copy goes to `tail` (a folder tail, "" or ending in "/"). The line is read as
// ResolveRelativePath reads it ("\" or "/" between names; ".", "..", "..." at its start), and
// "." and ".." inside it are resolved by name. False when the place lies above the target
// folder, or the line names no file.
bool TransferTargetPlace(const QString& tail, const QString& line, QString& place);

// Whether a playlist line is an absolute path ("/" or "\" first).
bool IsAbsoluteLine(const QString& line);

// Tells whether paths that lie inside the target folder by their names stay inside it on the
// disk: the existing part of each path is resolved through its symbolic links and must stay
// below the real target folder. Answers for folders are kept until Forget.
class CTargetGuard {
 public:
  explicit CTargetGuard(const QString& targetFolder);
  // For a file path below the target folder.
  bool Inside(const QString& path);
  // For a folder path below (or equal to) the target folder.
  bool FolderInside(const QString& folder);
  // Drops the kept answers, after folders were made or changed.
  void Forget() { folders_.clear(); }

 private:
  bool Below(const QString& realPath) const;
  QString realTarget_;  // with a trailing "/"
  QHash<QString, bool> folders_;
};

// The real path of `path` whose last components need not exist yet: the longest existing part
// resolved through its links, the rest appended by name. Empty when nothing of it resolves.
QString RealPathOfNewPath(const QString& path);

// The playlist copy of `lines`: a text with each line followed by a line feed, encoded by the
// encoding and line-end names. Empty bytes for no lines.
QByteArray EncodePlaylistCopy(const QStringList& lines, const QString& characterSet,
                              const QString& crCode);

// Plans the transfer of `entries` (playlist paths) into the lists and totals. False when an
// entry is not an existing file (planning ends there, with the entries before it planned) or
// when the progress asked to stop.
// The names on the target are made by a CTargetNamer for options.Names (see target_names.h);
// a kept line is written as read when it names its file's place as it is, and otherwise as the
// path from the copy's folder to the file, with the separator the line used.
// With options.SizeOnly the target folder is not looked at on the disk and no copy is encoded.
bool PlanTransfer(const QStringList& entries, const TransferOptions& options, TransferLists& lists,
                  TransferTotals& totals, ITransferPlanProgress* progress = nullptr);

// The room the planned copy takes at its fullest on a file system whose files take whole
// blocks of `blockSize` bytes: every file and playlist copy to write, less what the files they
// replace free. A replaced file is freed only once its new copy is named, which happens after
// up to `groupBytes` of later copies (and the largest copy) have been written.
// Sources larger than `maxFileSize` (when it is not negative) are not written and take no room.
qint64 TransferSpaceNeeded(const TransferLists& lists, qint64 blockSize, qint64 groupBytes = 0,
                           qint64 maxFileSize = -1);

// The room left for this user on the file system of `folder` (or of its nearest existing
// parent), with its block size. False when it cannot be told, as for a file system that
// reports no size at all (many FUSE file systems give 0 blocks of 0 free).
bool FreeSpaceOf(const QString& folder, qint64& freeBytes, qint64& blockSize);
