#include "transfer/transfer_plan.h"

#include <errno.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <QSet>
#include <algorithm>
#include <deque>
#include <optional>
#include <vector>

#include "library/cue_sheet.h"
#include "library/mask_list.h"
#include "library/playlist.h"
#include "platform/dir_enum.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "text/encoding.h"
#include "text/stock.h"
#include "text/text_lines.h"
#include "transfer/file_copy.h"

namespace {

constexpr QChar kSlash = u'/';
constexpr QChar kBackslash = u'\\';

// The size of a regular file (following links). Anything else (a folder, a pipe, a device) is
// no file to copy: opening a pipe would wait for a writer forever.
bool RegularFileSize(const QString& path, qint64& size) {
  struct stat info;
  if (path.isEmpty() || ::stat(platform::EncodeFileName(path).constData(), &info) != 0 ||
      !S_ISREG(info.st_mode))
    return false;
  size = static_cast<qint64>(info.st_size);
  return true;
}

QString FileNameOf(const QString& path) { return path.mid(path.lastIndexOf(kSlash) + 1); }

// The folder part up to and including the last separator.
QString FolderWithSlash(const QString& path) { return path.left(path.lastIndexOf(kSlash) + 1); }

qint64 ExistingFileSize(const QString& path) {
  qint64 size = 0;
  return RegularFileSize(path, size) ? size : 0;
}

QString RealPath(const QString& path) { return platform::CanonicalPath(path); }

}  // namespace

void TransferLists::Clear() {
  PlaylistText.clear();
  Sources.clear();
  SourceFolders.clear();
  Targets.clear();
  KeptLines.clear();
  TargetFolders.clear();
  PlaylistCopies.clear();
}

QString TransferSourceFolder(const QString& path) {
  const qsizetype slash = path.lastIndexOf(kSlash);
  if (slash < 0) return QString();
  return path.left(slash > 0 ? slash : 1);
}

QString TransferFolderTail(const QString& playlistPath, int folderLevel) {
  if (folderLevel <= 0) return QString();
  const QStringList names =
      TransferSourceFolder(playlistPath).split(kSlash, Qt::SkipEmptyParts);
  QString tail;
  for (qsizetype i = std::max<qsizetype>(0, names.size() - folderLevel); i < names.size(); ++i)
    tail += names[i] + kSlash;
  return tail;
}

bool IsAbsoluteLine(const QString& line) {
  return !line.isEmpty() && (line.front() == kSlash || line.front() == kBackslash);
}

bool TransferTargetPlace(const QString& tail, const QString& line, QString& place) {
  if (line.isEmpty() || IsAbsoluteLine(line)) return false;
  QString text = line;
  text.replace(kBackslash, kSlash);
  QStringList names = tail.split(kSlash, Qt::SkipEmptyParts);
  const qsizetype n = text.size();
  qsizetype i = 0;
  // The start of the line is navigation, as the reader of the playlist takes it: "." stays,
  // ".." goes one folder up, "..." two, and so on.
  for (;;) {
    if (i >= n) return false;  // only navigation: a folder, no file
    if (text.at(i) == u'.') {
      qsizetype dots = 0;
      while (i < n && text.at(i) == u'.') {
        ++dots;
        ++i;
      }
      for (qsizetype up = 1; up < dots; ++up) {
        if (names.isEmpty()) return false;
        names.removeLast();
      }
    } else if (text.at(i) == kSlash) {
      ++i;
    } else {
      break;
    }
  }
  // The rest is a path of its own, whose "." and ".." the file system would resolve.
  const QStringList rest = text.mid(i).split(kSlash);
  for (const QString& name : rest) {
    if (name.isEmpty() || name == u".") continue;
    if (name == u"..") {
      if (names.isEmpty()) return false;
      names.removeLast();
      continue;
    }
    names.append(name);
  }
  const QString& last = rest.last();
  if (last.isEmpty() || last == u"." || last == u"..") return false;
  place = names.join(kSlash);
  return !place.isEmpty();
}

QString RealPathOfNewPath(const QString& path) {
  const QString normal = platform::AbsolutePath(path, QStringLiteral("/"));
  QString existing = normal;
  QString rest;
  for (;;) {
    const QString real = RealPath(existing);
    if (!real.isEmpty()) {
      if (rest.isEmpty()) return real;
      return real == u"/" ? QString(kSlash) + rest : real + kSlash + rest;
    }
    if (existing == u"/" || existing.isEmpty()) return QString();
    const qsizetype slash = existing.lastIndexOf(kSlash);
    const QString name = existing.mid(slash + 1);
    rest = rest.isEmpty() ? name : name + kSlash + rest;
    existing = existing.left(slash > 0 ? slash : 1);
  }
}

CTargetGuard::CTargetGuard(const QString& targetFolder) {
  realTarget_ = RealPathOfNewPath(targetFolder);
  if (!realTarget_.endsWith(kSlash)) realTarget_ += kSlash;
}

bool CTargetGuard::Below(const QString& realPath) const {
  if (realPath.isEmpty()) return false;
  return realPath.startsWith(realTarget_) || realPath + kSlash == realTarget_;
}

bool CTargetGuard::FolderInside(const QString& folder) {
  QString key = folder;
  while (key.size() > 1 && key.endsWith(kSlash)) key.chop(1);
  const auto found = folders_.constFind(key);
  if (found != folders_.constEnd()) return *found;
  const bool inside = Below(RealPathOfNewPath(key));
  folders_.insert(key, inside);
  return inside;
}

bool CTargetGuard::Inside(const QString& path) {
  if (!FolderInside(TransferSourceFolder(path))) return false;
  // The file itself may be a link already there; it is followed when it leads somewhere.
  struct stat info;
  if (::lstat(platform::EncodeFileName(path).constData(), &info) != 0 || !S_ISLNK(info.st_mode))
    return true;
  const QString real = RealPath(path);
  // A dangling link is replaced by the new file, not written through.
  return real.isEmpty() || Below(real);
}

QByteArray EncodePlaylistCopy(const QStringList& lines, const QString& characterSet,
                              const QString& crCode) {
  CStock text;
  CStock bytes;
  if (!AppendLinesToText(text, lines)) return QByteArray();
  if (!EncodeText(bytes, text, EncodingFromName(characterSet), LineEndingFromName(crCode)))
    return QByteArray();
  return QByteArray(bytes.data(), bytes.size());
}

namespace {

// A CUE sheet is a few kilobytes; a larger file is read as one without lines.
constexpr qint64 kMaxCueSheetBytes = 16 * 1024 * 1024;

// How often a long playlist or folder asks whether to stop: often enough that a cancel is
// honoured at once, seldom enough that asking costs nothing.
constexpr qsizetype kStopCheckEvery = 2048;

// A playlist as planned, before the names on the target are made.
struct PlannedPlaylist {
  QString Entry;
  QString Tail;             // its folder below the target, as named at the source
  QStringList Lines;        // the kept lines as read
  QList<qsizetype> Sources;  // the source each line names
  QStringList Places;       // where each relative line puts its file below the target
  // A CUE sheet: its lines as read, and for each the index in Lines of the FILE name it
  // holds (-1 for the other lines). Lines then holds the FILE names.
  bool Sheet = false;
  QStringList SheetLines;
  QList<qsizetype> SheetNames;
  // A FLAC file with its sheet inside: copied as a file, with no sheet to write.
  bool NoCopy = false;
};

// The line that names `place` from the folder `tail` (both below the target, as finally
// named), with the separator `line` used.
QString LineFor(const QString& line, const QString& tail, const QString& place) {
  QString text = RelativeTransferPath(tail, place);
  if (line.contains(kBackslash)) text.replace(kSlash, kBackslash);
  return text;
}

}  // namespace

bool PlanTransfer(const QStringList& entries, const TransferOptions& options, TransferLists& lists,
                  TransferTotals& totals, ITransferPlanProgress* progress) {
  lists.Clear();
  totals = TransferTotals{};
  const QString target =
      options.TargetFolder.endsWith(kSlash) ? options.TargetFolder : options.TargetFolder + kSlash;
  // An estimate writes nothing, so where the target folder leads on the disk does not matter.
  std::optional<CTargetGuard> guard;
  if (!options.SizeOnly) guard.emplace(options.TargetFolder);
  QHash<QString, qsizetype> sources;  // SamePathKey of every source, and its index
  QSet<QString> folders;              // SamePathKey of every source folder
  QStringList places;                 // below the target, parallel to Sources ("" when not copied)
  QList<PlannedPlaylist> playlists;
  qsizetype steps = 0;
  auto stop = [&] {
    return progress && ++steps % kStopCheckEvery == 0 && progress->StopPlanning();
  };

  auto addSource = [&](const QString& path, qint64 size, const QString& place, bool copy) {
    sources.insert(platform::SamePathKey(path), lists.Sources.size());
    lists.Sources.append(TransferSource{path, size, copy});
    lists.Targets.append(copy ? target + place : path);
    places.append(copy ? place : QString());
    totals.TotalBytes += size;
    totals.FileCount += 1;
  };

  for (qsizetype i = 0; i < entries.size(); ++i) {
    const QString& entry = entries[i];
    lists.KeptLines.clear();
    if (progress && progress->StopPlanning()) return false;
    if (progress) progress->PlanningEntry(static_cast<int>(i), entry);
    if (platform::KindOfPath(entry) != platform::PathKind::File) {
      if (progress) progress->PlaylistMissing(entry);
      return false;
    }
    lists.PlaylistText.clear();
    PlannedPlaylist planned;
    planned.Entry = entry;
    planned.Tail = TransferFolderTail(entry, options.FolderLevel);
    const QString sourceDir = TransferSourceFolder(entry);
    if (IsCuePath(entry)) {
      // A CUE sheet names its files on its FILE lines; the copy keeps every other line.
      planned.Sheet = true;
      QByteArray bytes;
      if (platform::FileSize(entry) <= kMaxCueSheetBytes && platform::ReadWholeFile(entry, bytes))
        planned.SheetLines = DecodeCueSheet(bytes, sourceDir).split(u'\n');
      if (!planned.SheetLines.isEmpty() && planned.SheetLines.last().isEmpty())
        planned.SheetLines.removeLast();
      for (const QString& line : std::as_const(planned.SheetLines)) {
        const QString name = CueFileLineName(line);
        // -1 for a line that names no file; -2 - i for the name at i of PlaylistText until it is
        // kept, then its place among the kept names.
        planned.SheetNames.append(name.isNull() ? -1 : -2 - lists.PlaylistText.size());
        if (!name.isNull()) lists.PlaylistText.append(name);
      }
    } else if (IsCueSheetHolderPath(entry)) {
      // A FLAC file opened as an album carries its sheet: the file itself is what is copied.
      planned.NoCopy = true;
      lists.PlaylistText.append(FileNameOf(entry));
    } else {
      LoadTextLines(lists.PlaylistText, entry,
                    PlaylistFallbackEncoding(entry, TextEncoding::kShiftJis));
    }
    if (progress && progress->StopPlanning()) return false;

    for (qsizetype index = 0; index < lists.PlaylistText.size(); ++index) {
      const QString& line = lists.PlaylistText[index];
      if (stop()) return false;
      if (line.isEmpty()) continue;
      const QString src = ResolveRelativePath(sourceDir, line);
      qint64 size = 0;
      if (!MatchesMaskList(src, options.MediaMask) || !RegularFileSize(src, size)) continue;
      QString place;
      const bool copy = !IsAbsoluteLine(line);
      if (copy) {
        if (!TransferTargetPlace(planned.Tail, line, place)) continue;
        if (guard && !guard->Inside(target + place)) continue;
      }
      const QString key = platform::SamePathKey(src);
      auto found = sources.constFind(key);
      if (found == sources.constEnd()) {
        addSource(src, size, place, copy);
        found = sources.constFind(key);
        // Accompanying files are looked for only beside files that are copied.
        const QString folder = FolderWithSlash(src);
        if (copy && !folders.contains(platform::SamePathKey(folder))) {
          folders.insert(platform::SamePathKey(folder));
          lists.SourceFolders.append(folder);
          lists.TargetFolders.append(FolderWithSlash(place));
        }
      }
      lists.KeptLines.append(line);
      // A sheet's FILE line refers to its name by the name's place among the kept ones.
      if (planned.Sheet)
        planned.SheetNames.replace(planned.SheetNames.indexOf(-2 - index), planned.Lines.size());
      planned.Lines.append(line);
      planned.Sources.append(*found);
      planned.Places.append(place);
    }
    playlists.append(std::move(planned));
  }

  if (progress) progress->PlanningAccompanying();
  std::vector<platform::DirEntry> names;
  for (qsizetype k = 0; k < lists.SourceFolders.size(); ++k) {
    const QString folder = lists.SourceFolders[k];
    const QString targetFolder = lists.TargetFolders[k];
    names.clear();
    platform::ReadFolder(folder, names);
    for (const platform::DirEntry& e : names) {
      if (stop()) return false;
      if (e.Type != platform::EntryType::File && e.Type != platform::EntryType::Symlink) continue;
      if (!MatchesMaskList(e.Name, options.OtherMask)) continue;
      const QString full = folder + e.Name;
      qint64 size = 0;
      if (sources.contains(platform::SamePathKey(full)) || !RegularFileSize(full, size)) continue;
      const QString place = targetFolder + e.Name;
      if (guard && !guard->Inside(target + place)) continue;
      addSource(full, size, place, true);
    }
  }
  // TargetFolders are folders below the target, as named at the source, until here.
  for (QString& folder : lists.TargetFolders) folder.prepend(target);
  if (options.SizeOnly) return true;

  // The names on the target: every name made one the copies can write and the target can hold,
  // and no two files on one name.
  // Names are kept to what the copies in the chosen encoding can write; copies of M3U8
  // playlists alone write every name.
  const bool onlyM3u8 = std::all_of(playlists.cbegin(), playlists.cend(),
                                    [](const PlannedPlaylist& p) { return IsM3u8Path(p.Entry); });
  CTargetNamer namer(options.Names, onlyM3u8 ? TextEncoding::kUtf8N
                                             : EncodingFromName(options.CharacterSet));
  QStringList seen;
  for (qsizetype k = 0; k < places.size(); ++k)
    if (lists.Sources[k].Copy) seen.append(places[k]);
  for (const PlannedPlaylist& planned : std::as_const(playlists))
    seen.append(planned.Tail + FileNameOf(planned.Entry));
  namer.LearnCharacters(seen, [&] { return progress && progress->StopPlanning(); });
  if (progress && progress->StopPlanning()) return false;
  for (qsizetype k = 0; k < places.size(); ++k) {
    if (stop()) return false;
    if (!lists.Sources[k].Copy) continue;
    places[k] = namer.Claim(namer.CleanPath(places[k]));
    lists.Targets[k] = target + places[k];
  }
  for (QString& folder : lists.TargetFolders)
    folder = target + namer.CleanPath(folder.mid(target.size()));

  for (const PlannedPlaylist& planned : std::as_const(playlists)) {
    if (planned.NoCopy) continue;
    PlaylistCopy copy;
    copy.Entry = planned.Entry;
    const QString tail = namer.CleanPath(planned.Tail);
    copy.Path = target + namer.Claim(tail + namer.CleanName(FileNameOf(planned.Entry)));
    for (qsizetype j = 0; j < planned.Lines.size(); ++j) {
      if (stop()) return false;
      const QString& line = planned.Lines[j];
      const qsizetype k = planned.Sources[j];
      if (!lists.Sources[k].Copy || (tail == planned.Tail && places[k] == planned.Places[j]))
        copy.Lines.append(line);
      else
        copy.Lines.append(LineFor(line, tail, places[k]));
      copy.LineSources.append(k);
    }
    if (planned.Sheet) {
      // The sheet's copy: every line kept, each FILE line naming its file's copy. A line has no
      // source of its own to fail with: a sheet without one of its FILE lines would give the
      // tracks that follow to the file before.
      const QStringList fileNames = copy.Lines;
      copy.Lines.clear();
      copy.LineSources.clear();
      for (qsizetype j = 0; j < planned.SheetLines.size(); ++j) {
        const qsizetype name = planned.SheetNames[j];
        const QString& line = planned.SheetLines[j];
        copy.Lines.append(name >= 0 && name < fileNames.size()
                              ? CueFileLineWithName(line, fileNames[name])
                              : line);
        copy.LineSources.append(-1);
      }
    }
    const bool m3u8 = IsM3u8Path(planned.Entry);
    copy.CharacterSet = m3u8 ? EncodingName(TextEncoding::kUtf8N) : options.CharacterSet;
    copy.CRCode = m3u8 ? LineEndingName(LineEnding::kLf) : options.CRCode;
    copy.Bytes = EncodePlaylistCopy(copy.Lines, copy.CharacterSet, copy.CRCode);
    if (guard && !guard->Inside(copy.Path))
      copy.Kind = PlaylistCopyKind::Outside;
    else if (IsSameFile(copy.Path, planned.Entry))
      copy.Kind = PlaylistCopyKind::SameFile;
    lists.PlaylistCopies.append(std::move(copy));
  }
  return true;
}

qint64 TransferSpaceNeeded(const TransferLists& lists, qint64 blockSize, qint64 groupBytes,
                           qint64 maxFileSize) {
  const qint64 block = std::max<qint64>(blockSize, 1);
  auto blocks = [block](qint64 n) { return n <= 0 ? 0 : (n + block - 1) / block * block; };
  // What is written, in the order of writing, with the size of the file each one replaces.
  std::vector<std::pair<qint64, qint64>> writes;
  for (const PlaylistCopy& copy : lists.PlaylistCopies)
    if (copy.Kind == PlaylistCopyKind::Write)
      writes.emplace_back(blocks(copy.Bytes.size()), blocks(ExistingFileSize(copy.Path)));
  for (qsizetype k = 0; k < lists.Sources.size() && k < lists.Targets.size(); ++k) {
    const TransferSource& source = lists.Sources[k];
    if (!source.Copy || IsSameFile(source.Path, lists.Targets[k])) continue;
    if (maxFileSize >= 0 && source.Size > maxFileSize) continue;
    writes.emplace_back(blocks(source.Size), blocks(ExistingFileSize(lists.Targets[k])));
  }
  qint64 largest = 0;
  if (groupBytes > 0)
    for (const auto& w : writes) largest = std::max(largest, w.first);
  const qint64 window = groupBytes > 0 ? groupBytes + largest : 0;
  qint64 used = 0;
  qint64 peak = 0;
  qint64 written = 0;
  std::deque<std::pair<qint64, qint64>> unnamed;  // (written when it was made, replaced blocks)
  for (const auto& [size, replaced] : writes) {
    used += size;
    written += size;
    peak = std::max(peak, used);
    unnamed.emplace_back(written, replaced);
    while (!unnamed.empty() && written - unnamed.front().first >= window) {
      used -= unnamed.front().second;
      unnamed.pop_front();
    }
  }
  return peak;
}

bool FreeSpaceOf(const QString& folder, qint64& freeBytes, qint64& blockSize) {
  QString at = platform::AbsolutePath(folder, QStringLiteral("/"));
  for (;;) {
    struct statvfs info;
    if (::statvfs(platform::EncodeFileName(at).constData(), &info) == 0) {
      if (info.f_blocks == 0) return false;  // no size reported: the writes will tell
      const qint64 unit = static_cast<qint64>(info.f_frsize ? info.f_frsize : info.f_bsize);
      freeBytes = static_cast<qint64>(info.f_bavail) * unit;
      blockSize = static_cast<qint64>(info.f_bsize ? info.f_bsize : unit);
      return true;
    }
    if (errno != ENOENT || at == u"/") return false;
    at = TransferSourceFolder(at);
  }
}
