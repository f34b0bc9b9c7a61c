#include "library/cue_sheet.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStringView>
#include <mutex>
#include <taglib/flacfile.h>
#include <taglib/xiphcomment.h>

#include "library/playlist.h"
#include "platform/files.h"
#include "text/encoding.h"
#include "text/stock.h"

namespace {

// A real sheet is a few kilobytes; anything much larger is not read at all.
constexpr qint64 kMaxSheetBytes = 16 * 1024 * 1024;
// Track numbers of a CD run from 1 to 99; a reference holds up to five digits.
constexpr int kMaxTrackNumber = 99999;
// Far beyond any recording (about 2,700 hours), and small enough that no sum overflows.
constexpr qint64 kMaxMinutes = 99999;

// The words of one sheet line: the keyword and its arguments, a quoted argument taken whole
// (without its quotes; an unclosed quote runs to the end of the line).
QList<QStringView> Words(QStringView line) {
  QList<QStringView> words;
  qsizetype i = 0;
  const qsizetype n = line.size();
  while (i < n) {
    while (i < n && line[i].unicode() <= 32) ++i;
    if (i >= n) break;
    if (line[i] == u'"') {
      const qsizetype begin = ++i;
      while (i < n && line[i] != u'"') ++i;
      words.append(line.mid(begin, i - begin));
      if (i < n) ++i;
    } else {
      const qsizetype begin = i;
      while (i < n && line[i].unicode() > 32) ++i;
      words.append(line.mid(begin, i - begin));
    }
  }
  return words;
}

// A non-negative decimal number of at most `digits` digits; -1 otherwise.
qint64 Decimal(QStringView text, int digits) {
  if (text.isEmpty() || text.size() > digits) return -1;
  qint64 value = 0;
  for (const QChar c : text) {
    if (c < u'0' || c > u'9') return -1;
    value = value * 10 + (c.unicode() - u'0');
  }
  return value;
}

// mm:ss:ff in frames; -1 when it is not a time (seconds below 60, frames below 75).
qint64 CueTime(QStringView text) {
  const QList<QStringView> parts = text.split(u':');
  if (parts.size() != 3) return -1;
  const qint64 minutes = Decimal(parts[0], 5);
  const qint64 seconds = Decimal(parts[1], 2);
  const qint64 frames = Decimal(parts[2], 2);
  if (minutes < 0 || minutes > kMaxMinutes || seconds < 0 || seconds >= 60 || frames < 0 ||
      frames >= kCueFramesPerSecond)
    return -1;
  return (minutes * 60 + seconds) * kCueFramesPerSecond + frames;
}

bool Is(QStringView word, const char* keyword) {
  return word.compare(QLatin1String(keyword), Qt::CaseInsensitive) == 0;
}

// A track as read, before the checks of the whole sheet.
struct RawTrack {
  CueTrack Track;
  bool Audio = true;
  bool HasIndex = false;
  bool HasPerformer = false;
};

// Whether the undecided bytes were probably written in `encoding`: how many FILE lines of the
// text name existing files.
int ExistingFiles(const QString& text, const QString& folder) {
  const CueSheet sheet = ParseCueSheet(text, folder);
  QSet<QString> files;
  for (const CueTrack& t : sheet.Tracks) files.insert(t.File);
  int found = 0;
  for (const QString& file : files)
    if (platform::FileExists(file)) ++found;
  return found;
}

QString Decode(const QByteArray& bytes, TextEncoding& encoding) {
  CStock in(CStock::kByteMode);
  if (!bytes.isEmpty() && !in.Append(bytes.constData(), static_cast<int32_t>(bytes.size())))
    return QString();
  CStock text(CStock::kTextMode);
  LineEnding lineEnding = LineEnding::kCrLf;
  if (!DecodeText(text, in, encoding, lineEnding)) return QString();
  return QString::fromUtf16(text.text(), text.textLength());
}

bool IsFlacPath(const QString& path) {
  return path.endsWith(QLatin1String(".flac"), Qt::CaseInsensitive);
}

// The CUESHEET comment of a FLAC file; empty when it has none or cannot be read.
QString EmbeddedSheet(const QString& path) {
  TagLib::FLAC::File file(QFile::encodeName(path).constData(), false);
  if (!file.isValid()) return QString();
  TagLib::Ogg::XiphComment* comment = file.xiphComment(false);
  if (!comment) return QString();
  const TagLib::Ogg::FieldListMap& fields = comment->fieldListMap();
  const auto it = fields.find("CUESHEET");
  if (it == fields.end() || it->second.isEmpty()) return QString();
  const TagLib::String& value = it->second.front();
  if (value.size() > kMaxSheetBytes) return QString();
  return QString::fromStdWString(value.toWString());
}

// The sheets read so far, by path, with the time and size of the file they were read from.
struct CachedSheet {
  QDateTime Modified;
  qint64 Size = -1;
  CueSheet Sheet;
};

class CSheetCache {
 public:
  CueSheet Get(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile()) return CueSheet();
    const QDateTime modified = info.lastModified();
    const qint64 size = info.size();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      const auto it = sheets_.constFind(path);
      if (it != sheets_.cend() && it->Modified == modified && it->Size == size) return it->Sheet;
    }
    CachedSheet entry{modified, size, Read(path, size)};
    std::lock_guard<std::mutex> lock(mutex_);
    // A listener who opens thousands of sheets does not keep them all.
    if (sheets_.size() >= kMaxSheets) sheets_.clear();
    sheets_.insert(path, entry);
    return entry.Sheet;
  }

 private:
  static constexpr qsizetype kMaxSheets = 256;

  static CueSheet Read(const QString& path, qint64 size) {
    const QString folder = QFileInfo(path).absolutePath();
    CueSheet sheet;
    if (IsCuePath(path)) {
      if (size > kMaxSheetBytes) return sheet;
      QByteArray bytes;
      if (!platform::ReadWholeFile(path, bytes)) return sheet;
      sheet = ParseCueSheet(DecodeCueSheet(bytes, folder), folder);
    } else if (IsFlacPath(path)) {
      sheet = ParseCueSheet(EmbeddedSheet(path), folder);
      // The sheet travels inside the file it describes, whatever name its FILE lines give.
      for (CueTrack& t : sheet.Tracks) t.File = path;
    }
    // Tracks of files that are not there are left out, as missing files are in a playlist.
    QHash<QString, bool> exists;
    for (qsizetype i = sheet.Tracks.size() - 1; i >= 0; --i) {
      const QString& file = sheet.Tracks[i].File;
      auto it = exists.find(file);
      if (it == exists.end()) it = exists.insert(file, platform::FileExists(file));
      if (!it.value()) {
        sheet.Tracks.removeAt(i);
        ++sheet.Skipped;
      }
    }
    return sheet;
  }

  std::mutex mutex_;
  QHash<QString, CachedSheet> sheets_;
};

CSheetCache& SheetCache() {
  static CSheetCache cache;
  return cache;
}

}  // namespace

CueSheet ParseCueSheet(const QString& text, const QString& folder) {
  CueSheet sheet;
  QList<RawTrack> raw;
  QString file;      // the full path of the FILE in force
  QString fileLine;  // and its name as written
  QHash<QString, QString> paths;  // FILE names resolved so far
  qsizetype begin = 0;
  const qsizetype n = text.size();
  while (begin < n) {
    qsizetype end = begin;
    while (end < n && text[end] != u'\n' && text[end] != u'\r') ++end;
    const QList<QStringView> words = Words(QStringView(text).mid(begin, end - begin));
    begin = end + 1;
    if (words.isEmpty()) continue;
    const QStringView key = words[0];
    RawTrack* track = raw.isEmpty() ? nullptr : &raw.last();
    if (Is(key, "FILE")) {
      if (words.size() < 2 || words[1].isEmpty()) {
        file.clear();  // tracks under a FILE line without a name have no file
        continue;
      }
      fileLine = words[1].toString();
      auto it = paths.constFind(fileLine);
      if (it == paths.cend()) it = paths.insert(fileLine, PlaylistLinePath(folder, fileLine));
      file = it.value();
    } else if (Is(key, "TRACK")) {
      RawTrack t;
      t.Track.Number = words.size() >= 2 ? static_cast<int>(Decimal(words[1], 5)) : -1;
      t.Audio = words.size() < 3 || Is(words[2], "AUDIO");
      t.Track.File = file;
      t.Track.FileLine = fileLine;
      raw.append(std::move(t));
    } else if (Is(key, "INDEX")) {
      if (!track || words.size() < 3 || Decimal(words[1], 2) != 1 || track->HasIndex) continue;
      const qint64 at = CueTime(words[2]);
      if (at < 0) continue;
      track->Track.Start = at;
      // The start's file is the one in force at INDEX 01: a sheet that puts a track's pregap
      // (INDEX 00) at the end of the file before names the track's own file between the two.
      track->Track.File = file;
      track->Track.FileLine = fileLine;
      track->HasIndex = true;
    } else if (Is(key, "TITLE") || Is(key, "PERFORMER")) {
      const QString value = words.size() >= 2 ? words[1].toString() : QString();
      const bool title = Is(key, "TITLE");
      if (!track) {
        (title ? sheet.Title : sheet.Performer) = value;
      } else if (title) {
        track->Track.Title = value;
      } else {
        track->Track.Performer = value;
        track->HasPerformer = true;
      }
    }
    // REM, CATALOG, FLAGS, ISRC, POSTGAP, PREGAP, SONGWRITER and anything else: passed over.
  }

  // The checks over the whole sheet: a playable track has a file, an INDEX 01, a number of its
  // own and starts after the track before it in the same file.
  QSet<int> numbers;
  QHash<QString, qsizetype> lastOfFile;  // file -> the index in Tracks of its last kept track
  for (RawTrack& t : raw) {
    CueTrack& track = t.Track;
    if (!t.Audio || !t.HasIndex || track.File.isEmpty() || track.Number < 0 ||
        track.Number > kMaxTrackNumber || numbers.contains(track.Number)) {
      ++sheet.Skipped;
      continue;
    }
    const auto last = lastOfFile.constFind(track.File);
    if (last != lastOfFile.cend()) {
      CueTrack& before = sheet.Tracks[last.value()];
      if (track.Start <= before.Start) {
        ++sheet.Skipped;
        continue;
      }
      before.End = track.Start;
    }
    numbers.insert(track.Number);
    if (!t.HasPerformer) track.Performer = sheet.Performer;
    lastOfFile.insert(track.File, sheet.Tracks.size());
    sheet.Tracks.append(std::move(track));
  }
  return sheet;
}

QString DecodeCueSheet(const QByteArray& bytes, const QString& folder) {
  CStock probe(CStock::kByteMode);
  if (!bytes.isEmpty() && !probe.Append(bytes.constData(), static_cast<int32_t>(bytes.size())))
    return QString();
  TextEncoding detected = TextEncoding::kUtf8N;
  LineEnding lineEnding = LineEnding::kCrLf;
  bool highBytes = false;
  for (const char c : bytes) highBytes |= static_cast<unsigned char>(c) >= 0x80;
  const bool decided = DetectTextEncoding(probe, detected, lineEnding);
  if (decided || !highBytes || bytes.contains('\0')) return Decode(bytes, detected);
  // Both tests passed: the reading whose files are there wins.
  TextEncoding utf8 = TextEncoding::kUtf8N;
  TextEncoding shiftJis = TextEncoding::kShiftJis;
  const QString asUtf8 = Decode(bytes, utf8);
  const QString asShiftJis = Decode(bytes, shiftJis);
  return ExistingFiles(asShiftJis, folder) > ExistingFiles(asUtf8, folder) ? asShiftJis : asUtf8;
}

namespace {

// Where the name of a FILE line lies (without its quotes); false for any other line.
bool FileLineName(const QString& line, qsizetype& begin, qsizetype& end, bool& quoted) {
  const QList<QStringView> words = Words(line);
  if (words.size() < 2 || !Is(words[0], "FILE")) return false;
  begin = words[1].data() - line.data();
  end = begin + words[1].size();
  quoted = begin > 0 && line[begin - 1] == u'"';
  return true;
}

}  // namespace

QString CueFileLineName(const QString& line) {
  qsizetype begin = 0;
  qsizetype end = 0;
  bool quoted = false;
  if (!FileLineName(line, begin, end, quoted)) return QString();
  return line.mid(begin, end - begin);
}

QString CueFileLineWithName(const QString& line, const QString& name) {
  qsizetype begin = 0;
  qsizetype end = 0;
  bool quoted = false;
  if (!FileLineName(line, begin, end, quoted)) return line;
  if (quoted) {
    --begin;
    if (end < line.size() && line[end] == u'"') ++end;
  }
  return line.left(begin) + u'"' + name + u'"' + line.mid(end);
}

bool IsCuePath(const QString& path) {
  return path.endsWith(QLatin1String(".cue"), Qt::CaseInsensitive);
}

CueSheet ReadCueSheet(const QString& path) { return SheetCache().Get(path); }

bool IsCueSheetHolderPath(const QString& path) { return IsCuePath(path) || IsFlacPath(path); }

bool HasEmbeddedCueSheet(const QString& path) {
  return IsFlacPath(path) && !ReadCueSheet(path).Tracks.isEmpty();
}

QStringList CueTrackReferences(const QString& path) {
  QStringList references;
  for (const CueTrack& t : ReadCueSheet(path).Tracks)
    references.append(CueTrackReference(path, t.Number));
  return references;
}

QString CueTrackReference(const QString& holder, int number) {
  return holder + u'/' + QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
}

bool SplitCueTrackReference(const QString& track, QString& holder, int& number) {
  const qsizetype slash = track.lastIndexOf(u'/');
  if (slash <= 0) return false;
  const qint64 value = Decimal(QStringView(track).mid(slash + 1), 5);
  if (value < 0) return false;
  const QString parent = track.left(slash);
  if (!IsCuePath(parent) && !IsFlacPath(parent)) return false;
  holder = parent;
  number = static_cast<int>(value);
  return true;
}

bool FindCueTrack(const QString& reference, CueTrack& track) {
  QString holder;
  int number = 0;
  if (!SplitCueTrackReference(reference, holder, number)) return false;
  for (const CueTrack& t : ReadCueSheet(holder).Tracks) {
    if (t.Number == number) {
      track = t;
      return true;
    }
  }
  return false;
}

QString MediaFileOf(const QString& track) {
  if (!IsCueTrackReference(track)) return track;
  CueTrack t;
  return FindCueTrack(track, t) ? t.File : QString();
}

bool TrackExists(const QString& track) {
  if (!IsCueTrackReference(track)) return platform::FileExists(track);
  CueTrack t;
  return FindCueTrack(track, t) && platform::FileExists(t.File);
}

QString CueTrackDisplayName(const QString& track) {
  CueTrack t;
  if (!IsCueTrackReference(track)) return QString();
  if (FindCueTrack(track, t) && !t.Title.isEmpty()) return t.Title;
  QString holder;
  int number = 0;
  SplitCueTrackReference(track, holder, number);
  return QCoreApplication::translate("CueSheet", "トラック %1")
      .arg(number, 2, 10, QLatin1Char('0'));
}
