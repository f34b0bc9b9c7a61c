#include "library/playlist.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QStringView>
#include <algorithm>
#include <climits>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "library/cue_sheet.h"
#include "platform/codepage.h"
#include "platform/dir_enum.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "settings/settings.h"
#include "text/stock.h"
#include "text/text_lines.h"

namespace {

constexpr QChar kSlash = u'/';
constexpr QChar kBackslash = u'\\';

// The longest path the kernel accepts in a file-system call, in bytes without the final zero.
// A longer path names no file that could be opened by it, so it is not even looked up: a
// playlist of very long lines then costs no system call per line.
constexpr qsizetype kMaxPathBytes = PATH_MAX - 1;

// Whether the UTF-8 form of `path` (the form file-system calls take) is too long to name a
// file. Counted low: an unpaired surrogate counts as one byte, so no path that could name a
// file is ever refused.
bool TooLongForFileSystem(const QString& path) {
  if (path.size() > kMaxPathBytes) return true;
  qsizetype bytes = 0;
  for (const QChar c : path) {
    const char16_t u = c.unicode();
    bytes += u < 0x80 ? 1 : u < 0x800 ? 2 : (u >= 0xD800 && u <= 0xDFFF) ? 1 : 3;
  }
  // A surrogate pair is four bytes in UTF-8; counting it as two keeps the count low.
  return bytes > kMaxPathBytes;
}

// Every character of code 32 or less (blanks, tabs, CR, other controls) removed from both ends,
// the trimming the lines themselves get.
QString TrimControls(QStringView text) {
  qsizetype begin = 0;
  qsizetype end = text.size();
  while (begin < end && text[begin].unicode() <= 32) ++begin;
  while (end > begin && text[end - 1].unicode() <= 32) --end;
  return text.mid(begin, end - begin).toString();
}

// An absolute path with its "." and ".." components resolved and empty ones dropped.
QString NormalizeAbsolutePath(const QString& path) {
  return platform::AbsolutePath(path, QString(kSlash));
}

// The folder a playlist lies in, absolute and normalised.
QString PlaylistFolder(const QString& path) {
  return NormalizeAbsolutePath(QFileInfo(path).absolutePath());
}

// Whether the file name of `path` ends exactly in ".pls": the extension from the last "." of the
// name, case included, so list.PLS is read as M3U.
bool IsPlsPath(const QString& path) { return path.endsWith(QLatin1String(".pls")); }

// The PLS entry key expected next, "file" and the entry number.
QString PlsKey(int number) { return QStringLiteral("file") + QString::number(number); }

// File-existence tests for the lines of one playlist. A folder is looked up once a line in it
// names no file, and remembered: the other lines in a missing folder then cost no look-up, so
// a playlist whose album was moved costs one look-up per folder instead of one per line, and
// lines naming existing files still cost one each.
class CTrackLookup {
 public:
  bool Exists(const QString& path) {
    if (TooLongForFileSystem(path)) return false;
    const qsizetype slash = path.lastIndexOf(kSlash);
    const QString folder = path.left(slash > 0 ? slash : 1);
    const auto known = folders_.constFind(folder);
    if (known != folders_.cend() && !known.value()) return false;
    if (platform::FileExists(path)) return true;
    if (known == folders_.cend()) {
      // Garbage gives a new folder on nearly every line; the memory stays bounded.
      if (folders_.size() >= kMaxFolders) folders_.clear();
      folders_.insert(folder, platform::DirectoryExists(folder));
    }
    return false;
  }

 private:
  static constexpr qsizetype kMaxFolders = 4096;
  QHash<QString, bool> folders_;  // folder -> whether it exists
};

}  // namespace

QString PlaylistLinePath(const QString& folder, const QString& line) {
  QString path = line;
  path.replace(kBackslash, kSlash);
  if (!path.startsWith(kSlash)) path = folder + kSlash + path;
  return NormalizeAbsolutePath(path);
}

namespace {

// The lines of a playlist's bytes, read in `encoding` where the bytes do not decide; on return
// `encoding` is the one they were read in.
QStringList DecodeLines(CStock& bytes, TextEncoding& encoding, LineEnding lineEnding) {
  QStringList lines;
  CStock text(CStock::kTextMode);
  if (DecodeText(text, bytes, encoding, lineEnding)) SplitTextLines(lines, text);
  return lines;
}

// The path a line names when its components are taken as code page 932 bytes on disk; empty
// when the line holds characters that code page cannot write.
QString LegacyNamePath(const QString& folder, QString line) {
  line.replace(kBackslash, kSlash);
  if (platform::Utf16ToCp932(line).count('?') != line.count(u'?')) return QString();
  // Each component on its own: a second byte of 5C ("ソ" is 83 5C) is part of a character,
  // never a separator, and code page 932 has no 2F byte but the "/" itself.
  QStringList parts = line.split(kSlash);
  for (QString& part : parts) part = platform::DecodeFileName(platform::Utf16ToCp932(part));
  return platform::AbsolutePath(parts.join(kSlash), folder);
}

// The full paths of the existing files a playlist's lines name, in order. `entries` counts the
// lines taken as entries, existing or not; `direct` those found by the line's text itself,
// not through its code page 932 bytes.
QStringList TracksOf(QStringList& lines, bool pls, const QString& folder, qsizetype& entries,
                     qsizetype& direct) {
  entries = 0;
  direct = 0;
  QStringList tracks;
  CTrackLookup lookup;
  int entry = 1;  // the PLS entry number expected next
  QString key = PlsKey(entry);
  for (QString& line : lines) {
    QString name;
    if (pls) {
      // Entries are taken in increasing order only; the test is on the start of the key, so
      // File10 counts as File1 when File1 is expected.
      if (!line.startsWith(key, Qt::CaseInsensitive)) continue;
      const qsizetype equals = line.indexOf(u'=') + 1;  // position counted from 1, 0 for none
      // A value of one character, or none, is no entry and does not use up the number.
      if (line.size() - 1 <= equals) continue;
      name = TrimControls(QStringView(line).mid(equals));
      key = PlsKey(++entry);
    } else {
      if (line.size() < 5 || line.startsWith(u'#')) continue;
      name = std::move(line);
    }
    ++entries;
    QString full = PlaylistLinePath(folder, name);
    if (lookup.Exists(full)) {
      tracks.append(std::move(full));
      ++direct;
      continue;
    }
    // A music list saved from a CUE album names the sheet's tracks by their references.
    if (IsCueTrackReference(full) && TrackExists(full)) {
      tracks.append(std::move(full));
      ++direct;
      continue;
    }
    // A file copied from an old Japanese archive may keep its name in Shift-JIS bytes, and a
    // playlist made beside it on Windows names it in the same code page: the line's own bytes
    // are then the name on disk.
    if (std::any_of(name.cbegin(), name.cend(), [](QChar c) { return c.unicode() >= 0x80; })) {
      QString legacy = LegacyNamePath(folder, name);
      if (!legacy.isEmpty() && lookup.Exists(legacy)) tracks.append(std::move(legacy));
    }
  }
  return tracks;
}

// Whether the bytes could be text in more than one of the encodings playlists come in: they
// are not UTF-16 (which holds zero bytes), not plain ASCII (which reads the same in all of
// them), and no mark and no pattern test decided them.
bool EncodingIsOpen(const CStock& bytes, TextEncoding fallbackEncoding,
                    LineEnding fallbackLineEnding) {
  const auto* b = reinterpret_cast<const uchar*>(bytes.data());
  const qsizetype n = bytes.size();
  if (n == 0 || std::memchr(b, 0, static_cast<size_t>(n))) return false;
  uchar high = 0;
  for (qsizetype i = 0; i < n; ++i) high |= b[i];
  if (high < 0x80) return false;
  TextEncoding encoding = fallbackEncoding;
  LineEnding lineEnding = fallbackLineEnding;
  return !DetectTextEncoding(bytes, encoding, lineEnding);
}

bool SameDecoding(TextEncoding a, TextEncoding b) {
  auto isUtf8 = [](TextEncoding e) {
    return e == TextEncoding::kUtf8N || e == TextEncoding::kUtf8WithBom;
  };
  return a == b || (isUtf8(a) && isUtf8(b));
}

}  // namespace

namespace {

// The one decision of the encoding a playlist is read in, for every reader of playlists: what
// the bytes decide, and where they leave it open between Shift-JIS and UTF-8 (a playlist made
// on Windows is Shift-JIS, one made on Linux UTF-8, and many lines of either pass both tests),
// the reading under which more of the lines name files that exist; the fallback keeps a tie.
// With `tracks` the files found under the reading taken are appended to it; without, bytes that
// decide are not read any further. `bytes` are let go once nothing needs them, so that a large
// playlist is then held only once as text and once as lines.
TextEncoding DecidePlaylistEncoding(const QString& path, std::unique_ptr<CStock>& bytes,
                                    TextEncoding fallbackEncoding, LineEnding fallbackLineEnding,
                                    QStringList* tracks) {
  // An M3U8 playlist says by its name that it is UTF-8: nothing is left open for it.
  fallbackEncoding = PlaylistFallbackEncoding(path, fallbackEncoding);
  const bool open =
      !IsM3u8Path(path) && EncodingIsOpen(*bytes, fallbackEncoding, fallbackLineEnding);
  if (!open && !tracks) {
    TextEncoding encoding = fallbackEncoding;
    LineEnding lineEnding = fallbackLineEnding;
    DetectTextEncoding(*bytes, encoding, lineEnding);
    return encoding;
  }
  TextEncoding encoding = fallbackEncoding;
  QStringList lines = DecodeLines(*bytes, encoding, fallbackLineEnding);
  if (!open) bytes.reset();

  const bool pls = IsPlsPath(path);
  const QString folder = PlaylistFolder(path);
  qsizetype entries = 0;
  qsizetype direct = 0;
  QStringList found = TracksOf(lines, pls, folder, entries, direct);
  lines.clear();
  // A reading that finds its files only through their code page 932 bytes finds what the
  // reading of those bytes as UTF-8 finds by the text: the tracks are the same, but only the
  // other reading gives the lines' real text. So more files found wins, then more found by the
  // text itself.
  if (open && (found.size() < entries || direct < found.size())) {
    for (const TextEncoding other : {TextEncoding::kShiftJis, TextEncoding::kUtf8N}) {
      if (SameDecoding(other, fallbackEncoding)) continue;
      TextEncoding otherEncoding = other;
      QStringList otherLines = DecodeLines(*bytes, otherEncoding, fallbackLineEnding);
      qsizetype otherEntries = 0;
      qsizetype otherDirect = 0;
      QStringList otherFound = TracksOf(otherLines, pls, folder, otherEntries, otherDirect);
      if (otherFound.size() > found.size() ||
          (otherFound.size() == found.size() && otherDirect > direct)) {
        found = std::move(otherFound);
        direct = otherDirect;
        encoding = otherEncoding;
      }
    }
  }
  if (tracks) tracks->append(found);
  return encoding;
}

}  // namespace

bool IsM3u8Path(const QString& path) { return path.endsWith(QLatin1String(".m3u8")); }

TextEncoding PlaylistFallbackEncoding(const QString& path, TextEncoding setting) {
  return IsM3u8Path(path) ? TextEncoding::kUtf8N : setting;
}

bool ReadPlaylist(const QString& path, QStringList& tracks, TextEncoding fallbackEncoding,
                  LineEnding fallbackLineEnding) {
  // Only regular files: reading a FIFO named as a playlist would block until a writer comes,
  // and a device could be read for ever.
  if (platform::KindOfPath(path) != platform::PathKind::File) return false;
  if (IsCueSheetHolderPath(path)) {
    // A CUE sheet's tracks are references to stretches of its files.
    const QStringList references = CueTrackReferences(path);
    tracks.append(references);
    return !references.isEmpty();
  }
  auto bytes = std::make_unique<CStock>(CStock::kByteMode);
  if (!bytes->LoadFromFile(path)) return false;
  const qsizetype before = tracks.size();
  DecidePlaylistEncoding(path, bytes, fallbackEncoding, fallbackLineEnding, &tracks);
  return tracks.size() > before;
}

std::unique_ptr<CStock> ReadPlaylistBytes(const QString& path, TextEncoding& encoding,
                                          LineEnding fallbackLineEnding) {
  if (platform::KindOfPath(path) != platform::PathKind::File) return nullptr;
  auto bytes = std::make_unique<CStock>(CStock::kByteMode);
  if (!bytes->LoadFromFile(path)) return nullptr;
  encoding = DecidePlaylistEncoding(path, bytes, encoding, fallbackLineEnding, nullptr);
  return bytes;
}

bool ReadPlaylist(const QString& path, QStringList& tracks, const Settings& settings) {
  return ReadPlaylist(path, tracks, EncodingFromName(settings.m3uCharacterSet),
                      LineEndingFromName(settings.m3uCRCode));
}

QStringList CPlaylistReader::ReadPlaylist(const QString& path) {
  QStringList tracks;
  ::ReadPlaylist(path, tracks, settings_);
  return tracks;
}

QString RelativePlaylistLine(const QString& folder, const QString& track) {
  if (!track.startsWith(kSlash) || !folder.startsWith(kSlash)) return track;
  // Both normalised first: an empty or "." component would otherwise be written as a
  // component of its own and the line would name another file.
  const QStringList base = NormalizeAbsolutePath(folder).split(kSlash, Qt::SkipEmptyParts);
  QStringList parts = NormalizeAbsolutePath(track).split(kSlash, Qt::SkipEmptyParts);
  if (parts.isEmpty()) return track;  // the root itself names no file
  const QString fileName = parts.takeLast();
  qsizetype common = 0;
  while (common < base.size() && common < parts.size() && base[common] == parts[common]) ++common;
  QString line;
  for (qsizetype i = common; i < base.size(); ++i) line += QLatin1String("../");
  for (qsizetype i = common; i < parts.size(); ++i) line += parts[i] + kSlash;
  line += fileName;
  // A line that a reader of this format would skip (a "#" comment, one shorter than five
  // characters) or trim (a leading blank) gets "./" in front, which names the same file.
  while (line.startsWith(u'#') || line.at(0).unicode() <= 32 || line.size() < 5)
    line.prepend(QLatin1String("./"));
  return line;
}

QString ParentPath(const QString& path, int levels) {
  if (levels <= 0) return path;
  QString p = path;
  if (p.endsWith(kSlash)) p.chop(1);
  // The root has no parent: it stays the root, as a drive root does.
  if (p.isEmpty()) return path.isEmpty() ? QString() : QString(kSlash);
  // i counts characters from 1; the first character is never examined, so a walk that has
  // used up every separator after it stops at the root "/".
  qsizetype i = p.size();
  while (i > 1 && levels > 0) {
    if (p.at(i - 1) == kSlash) --levels;
    --i;
  }
  return p.left(i);
}

QString ResolveRelativePath(const QString& base, const QString& relative) {
  if (relative.isEmpty()) return QString();
  QString line = relative;
  line.replace(kBackslash, kSlash);
  if (line.startsWith(kSlash)) return line;
  QString folder = base;
  const qsizetype n = line.size();
  qsizetype i = 0;
  for (;;) {
    if (i >= n) return folder;
    if (line.at(i) == u'.') {
      qsizetype dots = 0;
      while (i < n && line.at(i) == u'.') {
        ++dots;
        ++i;
      }
      // ".." goes one folder up, "..." two; a single "." stays.
      if (dots >= 2)
        folder = ParentPath(folder, static_cast<int>(std::min<qsizetype>(
                                        dots - 1, std::numeric_limits<int>::max())));
    } else if (line.at(i) == kSlash) {
      while (i < n && line.at(i) == kSlash) ++i;
    } else {
      return folder + (folder.endsWith(kSlash) ? QString() : QString(kSlash)) + line.mid(i);
    }
  }
}
