#include "library/cue_sheet.h"

#include <sys/stat.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStringView>
#include <array>
#include <mutex>
#include <taglib/flacfile.h>
#include <taglib/xiphcomment.h>

#include "library/playlist.h"
#include "platform/dir_enum.h"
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

// The first words of one sheet line (the keyword and the two arguments any line that is read
// has at most), a quoted argument taken whole (without its quotes; an unclosed quote runs to
// the end of the line).
struct LineWords {
  std::array<QStringView, 3> words;
  qsizetype count = 0;
  qsizetype size() const { return count; }
  bool isEmpty() const { return count == 0; }
  const QStringView& operator[](qsizetype i) const { return words[static_cast<size_t>(i)]; }
  void append(QStringView word) { words[static_cast<size_t>(count++)] = word; }
};

LineWords Words(QStringView line) {
  LineWords words;
  qsizetype i = 0;
  const qsizetype n = line.size();
  while (i < n && words.size() < 3) {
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

// Whether files exist, each looked up once.
class CFileLookup {
 public:
  bool Exists(const QString& file) {
    // The tracks of one file mostly follow each other.
    if (!last_.isNull() && file == last_) return lastExists_;
    auto it = exists_.constFind(file);
    if (it == exists_.cend()) it = exists_.insert(file, platform::FileExists(file));
    last_ = file;
    lastExists_ = it.value();
    return lastExists_;
  }

 private:
  QHash<QString, bool> exists_;
  QString last_;
  bool lastExists_ = false;
};

// How many of the files a sheet's tracks name exist, and how many files they name.
int ExistingFiles(const CueSheet& sheet, CFileLookup& lookup, int& files) {
  QSet<QString> seen;
  int found = 0;
  const QString* previous = nullptr;
  for (const CueTrack& t : sheet.Tracks) {
    if ((previous && t.File == *previous) || seen.contains(t.File)) continue;
    previous = &t.File;
    seen.insert(t.File);
    if (lookup.Exists(t.File)) ++found;
  }
  files = static_cast<int>(seen.size());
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

// The text and the sheet of a sheet's bytes (below).
void DecideSheet(const QByteArray& bytes, const QString& folder, CFileLookup& lookup,
                 QString& text, CueSheet& sheet);

// The sheets read so far, by path, with the time and size of the file they were read from.
struct CachedSheet {
  qint64 Modified = -1;  // nanoseconds
  qint64 Size = -1;
  CueSheet Sheet;
};

class CSheetCache {
 public:
  CueSheet Get(const QString& path) {
    struct stat info;
    if (::stat(platform::EncodeFileName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
      return CueSheet();
    const qint64 modified = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    const qint64 size = info.st_size;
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
    CFileLookup lookup;
    if (IsCuePath(path)) {
      if (size > kMaxSheetBytes) return sheet;
      QByteArray bytes;
      if (!platform::ReadWholeFile(path, bytes)) return sheet;
      QString text;
      DecideSheet(bytes, folder, lookup, text, sheet);
    } else if (IsFlacPath(path)) {
      sheet = ParseCueSheet(EmbeddedSheet(path), folder);
      // The sheet travels inside the file it describes, whatever name its FILE lines give.
      for (CueTrack& t : sheet.Tracks) t.File = path;
    }
    // Tracks of files that are not there are left out, as missing files are in a playlist.
    for (qsizetype i = sheet.Tracks.size() - 1; i >= 0; --i) {
      if (!lookup.Exists(sheet.Tracks[i].File)) {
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
    const LineWords words = Words(QStringView(text).mid(begin, end - begin));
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
  // The index in Tracks of the last kept track of each file; the file of the last kept track
  // is held apart (tracks of one file mostly follow each other) and joins the others when the
  // file changes.
  QHash<QString, qsizetype> lastOfFile;
  QString currentFile;
  qsizetype currentLast = -1;
  for (RawTrack& t : raw) {
    CueTrack& track = t.Track;
    if (!t.Audio || !t.HasIndex || track.File.isEmpty() || track.Number < 0 ||
        track.Number > kMaxTrackNumber || numbers.contains(track.Number)) {
      ++sheet.Skipped;
      continue;
    }
    qsizetype last = -1;
    if (currentLast >= 0 && track.File == currentFile) {
      last = currentLast;
    } else {
      if (currentLast >= 0) lastOfFile.insert(currentFile, currentLast);
      last = lastOfFile.value(track.File, -1);
    }
    if (last >= 0) {
      CueTrack& before = sheet.Tracks[last];
      if (track.Start <= before.Start) {
        ++sheet.Skipped;
        continue;
      }
      before.End = track.Start;
    }
    numbers.insert(track.Number);
    if (!t.HasPerformer) track.Performer = sheet.Performer;
    currentFile = track.File;
    currentLast = sheet.Tracks.size();
    sheet.Tracks.append(std::move(track));
  }
  return sheet;
}

namespace {

// The text and the sheet of a sheet's bytes, decided as DecodeCueSheet tells.
void DecideSheet(const QByteArray& bytes, const QString& folder, CFileLookup& lookup,
                 QString& text, CueSheet& sheet) {
  CStock probe(CStock::kByteMode);
  if (!bytes.isEmpty() && !probe.Append(bytes.constData(), static_cast<int32_t>(bytes.size())))
    return;
  TextEncoding detected = TextEncoding::kUtf8N;
  LineEnding lineEnding = LineEnding::kCrLf;
  bool highBytes = false;
  for (const char c : bytes) highBytes |= static_cast<unsigned char>(c) >= 0x80;
  const bool decided = DetectTextEncoding(probe, detected, lineEnding);
  if (decided || !highBytes || bytes.contains('\0')) {
    text = Decode(bytes, detected);
    sheet = ParseCueSheet(text, folder);
    return;
  }
  // Both tests passed: the reading whose files are there wins, UTF-8 on a tie (and at once
  // when all of its files are there).
  TextEncoding utf8 = TextEncoding::kUtf8N;
  text = Decode(bytes, utf8);
  sheet = ParseCueSheet(text, folder);
  int files = 0;
  const int found = ExistingFiles(sheet, lookup, files);
  if (found == files) return;
  TextEncoding shiftJis = TextEncoding::kShiftJis;
  QString otherText = Decode(bytes, shiftJis);
  CueSheet other = ParseCueSheet(otherText, folder);
  int otherFiles = 0;
  if (ExistingFiles(other, lookup, otherFiles) > found) {
    text = std::move(otherText);
    sheet = std::move(other);
  }
}

}  // namespace

QString DecodeCueSheet(const QByteArray& bytes, const QString& folder) {
  CFileLookup lookup;
  QString text;
  CueSheet sheet;
  DecideSheet(bytes, folder, lookup, text, sheet);
  return text;
}

namespace {

// Where the name of a FILE line lies (without its quotes); false for any other line.
bool FileLineName(const QString& line, qsizetype& begin, qsizetype& end, bool& quoted) {
  const LineWords words = Words(line);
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

namespace {

QString TrackNumberName(int number) {
  return QCoreApplication::translate("CueSheet", "トラック %1")
      .arg(number, 2, 10, QLatin1Char('0'));
}

// The tracks of the sheets a list's references name, each sheet read once, by holder and number.
class CListSheets {
 public:
  // The track `reference` names; null when it is no reference or its track is not there.
  const CueTrack* Find(const QString& reference, int& number) {
    QString holder;
    if (!SplitCueTrackReference(reference, holder, number)) return nullptr;
    // The tracks of one sheet mostly follow each other in a list.
    if (!last_ || holder != lastHolder_) {
      auto it = sheets_.find(holder);
      if (it == sheets_.end()) it = sheets_.insert(holder, ReadCueSheet(holder).Tracks);
      last_ = &it.value();
      lastHolder_ = holder;
      next_ = 0;
    }
    // And mostly in the sheet's order: the track after the one found last is tried first.
    const QList<CueTrack>& tracks = *last_;
    if (next_ < tracks.size() && tracks[next_].Number == number) return &tracks[next_++];
    for (qsizetype i = 0; i < tracks.size(); ++i) {
      if (tracks[i].Number == number) {
        next_ = i + 1;
        return &tracks[i];
      }
    }
    return nullptr;
  }

 private:
  // An insertion may move the values; last_ is taken again after every one (see Find).
  QHash<QString, QList<CueTrack>> sheets_;
  const QList<CueTrack>* last_ = nullptr;
  QString lastHolder_;
  qsizetype next_ = 0;
};

}  // namespace

QString CueTrackDisplayName(const QString& track) {
  return CueTrackDisplayNames({track}).value(0);
}

QStringList MediaFilesOf(const QStringList& tracks) {
  CListSheets sheets;
  QStringList files;
  files.reserve(tracks.size());
  for (const QString& track : tracks) {
    int number = 0;
    if (!IsCueTrackReference(track)) {
      files.append(track);
    } else {
      const CueTrack* t = sheets.Find(track, number);
      files.append(t ? t->File : QString());
    }
  }
  return files;
}

QStringList CueTrackDisplayNames(const QStringList& tracks) {
  CListSheets sheets;
  QStringList names;
  names.reserve(tracks.size());
  for (const QString& track : tracks) {
    int number = 0;
    if (!IsCueTrackReference(track)) {
      names.append(QString());
      continue;
    }
    const CueTrack* t = sheets.Find(track, number);
    names.append(t && !t->Title.isEmpty() ? t->Title : TrackNumberName(number));
  }
  return names;
}
