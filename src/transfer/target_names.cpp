#include "transfer/target_names.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QFile>
#include <QRandomGenerator>
#include <algorithm>
#include <utility>

#include "platform/codepage.h"
#include "platform/dir_enum.h"

namespace {

constexpr QChar kSlash = u'/';
constexpr char16_t kReplacement = u'_';
// A lone surrogate stands for a byte of a name that is not UTF-8: no encoding writes it.
constexpr char32_t kLoneSurrogate = 0xFFFFFFFF;

// Calls `f` with each code point of `text` and the number of UTF-16 units it takes.
template <typename F>
void ForEachCodePoint(const QString& text, F&& f) {
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n;) {
    const char16_t c = text.at(i).unicode();
    if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
      f(QChar::surrogateToUcs4(c, text.at(i + 1).unicode()), i, 2);
      i += 2;
    } else {
      f(QChar::isSurrogate(c) ? kLoneSurrogate : char32_t(c), i, 1);
      i += 1;
    }
  }
}

QString FromCodePoint(char32_t c) {
  const char32_t units[] = {c};
  return QString::fromUcs4(units, 1);
}

// Characters every file system takes and every encoding writes as themselves.
bool PlainAscii(char32_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
         c == u' ' || c == u'.' || c == u'_' || c == u'-';
}

bool FatRefuses(char32_t c) {
  return c < 0x20 || c == 0x7F || c == u':' || c == u'*' || c == u'?' || c == u'"' || c == u'<' ||
         c == u'>' || c == u'|';
}

// A name refused for what it holds, as opposed to a target where nothing can be made.
bool RefusedName(int error) {
  return error == EINVAL || error == EPERM || error == EILSEQ || error == ENAMETOOLONG;
}

QByteArray RandomLowerLetters(int count) {
  QByteArray letters;
  for (int i = 0; i < count; ++i)
    letters.append(static_cast<char>('a' + QRandomGenerator::global()->bounded(26)));
  return letters;
}

bool Exists(const QByteArray& path) {
  struct stat info;
  return ::lstat(path.constData(), &info) == 0;
}

// Makes the hidden file folder/.quomm3u-probe-<random><suffix> and removes it again.
// 1: made, 0: the name was refused, -1: nothing can be told (nothing can be made there).
int TryName(const QByteArray& folder, const QByteArray& suffix, QByteArray* made = nullptr) {
  for (int attempt = 0; attempt < 4; ++attempt) {
    const QByteArray path = folder + "/.quomm3u-probe-" + RandomLowerLetters(8) + suffix;
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return RefusedName(errno) ? 0 : -1;
    }
    ::close(fd);
    if (made) {
      *made = path;  // the caller looks at it and removes it
    } else {
      ::unlink(path.constData());
    }
    return 1;
  }
  return -1;
}

// The type of the mount holding `folder`, as the kernel's table of mounts names it.
QByteArray MountType(const QByteArray& folder) {
  struct stat info;
  if (::stat(folder.constData(), &info) != 0) return QByteArray();
  // Read as a stream: the kernel's tables report no size.
  QFile file(QStringLiteral("/proc/self/mountinfo"));
  if (!file.open(QIODevice::ReadOnly)) return QByteArray();
  const QByteArray table = file.readAll();
  const QByteArray device =
      QByteArray::number(major(info.st_dev)) + ':' + QByteArray::number(minor(info.st_dev));
  QByteArray type;
  for (const QByteArray& line : table.split('\n')) {
    const QList<QByteArray> fields = line.split(' ');
    if (fields.size() < 3 || fields[2] != device) continue;
    const qsizetype dash = fields.indexOf("-");
    if (dash >= 0 && dash + 1 < fields.size()) type = fields[dash + 1];  // the last one wins
  }
  return type;
}

}  // namespace

TargetNameRules ProbeTarget(const QString& folder) {
  TargetNameRules rules;
  const QByteArray dir = platform::EncodeFileName(folder);
  struct statvfs vfs;
  if (::statvfs(dir.constData(), &vfs) == 0 && vfs.f_namemax > 0)
    rules.MaxNameBytes = static_cast<int>(std::min<unsigned long>(vfs.f_namemax, 255));
  // FAT keeps a file's size in 32 bits.
  struct statfs fs;
  const QByteArray type = MountType(dir);
  if ((::statfs(dir.constData(), &fs) == 0 && fs.f_type == 0x4d44) || type == "vfat" ||
      type == "msdos" || type == "fuse.fusefat")
    rules.MaxFileSize = 0xFFFFFFFFLL;

  // Case: a name in small letters, looked for in capitals.
  QByteArray made;
  if (TryName(dir, QByteArray(), &made) == 1) {
    const qsizetype slash = made.lastIndexOf('/');
    const QByteArray upper = made.left(slash + 1) + made.mid(slash + 1).toUpper();
    rules.IgnoresCase = Exists(upper);
    ::unlink(made.constData());
  } else {
    return rules;  // nothing can be made here: the names stay as they are
  }
  // FAT's rules: "?" refused, or a dot at the end dropped.
  if (TryName(dir, "?") == 0) {
    rules.FatNames = true;
  } else {
    const int dotted = TryName(dir, "x.", &made);
    if (dotted == 0) {
      rules.FatNames = true;
    } else if (dotted == 1) {
      QByteArray bare = made;
      bare.chop(1);
      if (!Exists(made) && Exists(bare)) rules.FatNames = true;
      ::unlink(made.constData());
      ::unlink(bare.constData());
    }
  }
  rules.Takes = [dir](const QString& characters) {
    return TryName(dir, characters.toUtf8()) != 0;
  };
  return rules;
}

CTargetNamer::CTargetNamer(TargetNameRules rules, TextEncoding encoding)
    : rules_(std::move(rules)), encoding_(encoding) {
  rules_.MaxNameBytes = std::clamp(rules_.MaxNameBytes, 16, 255);
}

bool CTargetNamer::Writable(char32_t c) const {
  if (c == kLoneSurrogate) return false;
  if (c < 0x80) return true;
  if (encoding_ != TextEncoding::kShiftJis) return true;  // UTF-8 and UTF-16 write them all
  const auto found = writable_.constFind(c);
  if (found != writable_.constEnd()) return *found;
  // Written and read back as the same character, or not at all ("?" and look-alikes).
  const QString text = FromCodePoint(c);
  const bool same = platform::Cp932ToUtf16(platform::Utf16ToCp932(text)) == text;
  writable_.insert(c, same);
  return same;
}

bool CTargetNamer::Kept(char32_t c) const {
  if (c == u'\\' || c == u'/') return false;  // a playlist line reads both as separators
  if (rules_.FatNames && FatRefuses(c)) return false;
  return Writable(c) && !refused_.contains(c);
}

void CTargetNamer::LearnCharacters(const QStringList& names, const std::function<bool()>& stop) {
  if (!rules_.Takes) return;
  QSet<char32_t> seen;
  QList<char32_t> open;
  for (const QString& name : names)
    ForEachCodePoint(name, [&](char32_t c, qsizetype, qsizetype) {
      if (PlainAscii(c) || seen.contains(c)) return;
      seen.insert(c);
      if (Kept(c)) open.append(c);
    });
  // Sets of characters that make a name of at most 120 bytes; a refused set is halved until
  // the characters it was refused for are found.
  std::vector<QList<char32_t>> sets;
  QList<char32_t> current;
  qsizetype bytes = 0;
  for (char32_t c : std::as_const(open)) {
    const qsizetype size = FromCodePoint(c).toUtf8().size();
    if (bytes + size > 120 && !current.isEmpty()) {
      sets.push_back(std::move(current));
      current.clear();
      bytes = 0;
    }
    current.append(c);
    bytes += size;
  }
  if (!current.isEmpty()) sets.push_back(std::move(current));
  while (!sets.empty()) {
    if (stop && stop()) return;
    QList<char32_t> set = std::move(sets.back());
    sets.pop_back();
    QString text;
    for (char32_t c : std::as_const(set)) text += FromCodePoint(c);
    if (rules_.Takes(text)) continue;
    if (set.size() == 1) {
      refused_.insert(set.front());
      continue;
    }
    const qsizetype half = set.size() / 2;
    sets.push_back(set.mid(half));
    sets.push_back(set.mid(0, half));
  }
}

QString CTargetNamer::CleanName(const QString& name) const {
  QString out;
  out.reserve(name.size());
  ForEachCodePoint(name, [&](char32_t c, qsizetype at, qsizetype units) {
    if (Kept(c))
      out.append(name.mid(at, units));
    else
      out.append(QChar(kReplacement));
  });
  if (rules_.FatNames) {
    for (qsizetype i = out.size() - 1; i >= 0 && (out.at(i) == u'.' || out.at(i) == u' '); --i)
      out[i] = QChar(kReplacement);
  }
  return out;
}

QString CTargetNamer::CleanPath(const QString& relative) const {
  QStringList names = relative.split(kSlash);
  for (QString& name : names)
    if (!name.isEmpty()) name = CleanName(name);
  return names.join(kSlash);
}

QString CTargetNamer::Key(const QString& path) const {
  return rules_.IgnoresCase ? path.toCaseFolded() : path;
}

QString CTargetNamer::Claim(const QString& path) {
  if (!taken_.contains(Key(path))) {
    taken_.insert(Key(path));
    return path;
  }
  const qsizetype slash = path.lastIndexOf(kSlash);
  const QString folder = path.left(slash + 1);
  const QString name = path.mid(slash + 1);
  const qsizetype dot = name.lastIndexOf(u'.');
  const QString extension = dot > 0 ? name.mid(dot) : QString();
  QString stem = dot > 0 ? name.left(dot) : name;
  for (int n = 2;; ++n) {
    const QString mark = QStringLiteral(" (%1)").arg(n);
    // Shortened a character at a time until the name fits the target.
    while (!stem.isEmpty() &&
           (stem + mark + extension).toUtf8().size() > rules_.MaxNameBytes) {
      stem.chop(stem.size() >= 2 && stem.back().isLowSurrogate() ? 2 : 1);
    }
    const QString candidate = folder + stem + mark + extension;
    if (!taken_.contains(Key(candidate))) {
      taken_.insert(Key(candidate));
      return candidate;
    }
  }
}

QString RelativeTransferPath(const QString& from, const QString& to) {
  const QStringList base = from.split(kSlash, Qt::SkipEmptyParts);
  const QStringList names = to.split(kSlash, Qt::SkipEmptyParts);
  qsizetype common = 0;
  while (common < base.size() && common + 1 < names.size() && base[common] == names[common])
    ++common;
  QStringList parts;
  for (qsizetype i = common; i < base.size(); ++i) parts.append(QStringLiteral(".."));
  for (qsizetype i = common; i < names.size(); ++i) parts.append(names[i]);
  return parts.join(kSlash);
}
