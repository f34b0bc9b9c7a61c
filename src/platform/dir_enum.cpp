/*
 * Converts between Linux file-name bytes and QString so that every name round-trips, and reads
 * folders into sorted entries. DecodeFileName decodes valid UTF-8 and maps each byte of an invalid
 * sequence to a lone surrogate U+DC80..U+DCFF. EncodeFileName reverses that, taking its slow path
 * only when the string holds a surrogate. DisplayFileName uses the same escapes to find the
 * components to show as code page 932 or with U+FFFD. ReadFolder, KindOfPath, IsLinkPath and
 * CanonicalPath encode paths before each system call, and CanonicalPath decodes the path realpath
 * returns.
 */
#include "platform/dir_enum.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <QStringList>
#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "platform/codepage.h"

namespace platform {
namespace {

constexpr char16_t kEscapeBase = 0xDC00;  // U+DC80..U+DCFF stand for the bytes 0x80..0xFF

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// The length of the valid UTF-8 sequence at s[0], or 0 when it is not valid: overlong forms,
// encoded surrogates and code points beyond U+10FFFF are invalid, as the standard says.
int ValidSequenceLength(const unsigned char* s, qsizetype left) {
  const unsigned char b = s[0];
  if (b < 0x80) return 1;
  // C0 and C1 are left out because they could only start overlong two-byte forms of ASCII.
  if (b >= 0xC2 && b <= 0xDF) return left >= 2 && IsContinuation(s[1]) ? 2 : 0;
  if (b >= 0xE0 && b <= 0xEF) {
    // `left` keeps the check inside the name: a sequence cut short at the end is invalid, and its
    // bytes are escaped one by one.
    if (left < 3 || !IsContinuation(s[2])) return 0;
    // For E0 the second byte must be at least A0, which rejects overlong forms. For ED it must be
    // at most 9F, which rejects surrogates: ED A0 80 would encode U+D800 and gives 0.
    const unsigned char lo = b == 0xE0 ? 0xA0 : 0x80;
    const unsigned char hi = b == 0xED ? 0x9F : 0xBF;
    return s[1] >= lo && s[1] <= hi ? 3 : 0;
  }
  // F0 needs a second byte of 90 or more against overlong forms, and F4 at most 8F so the code
  // point stays at or below U+10FFFF. F5..FF and stray continuation bytes fall through to 0.
  if (b >= 0xF0 && b <= 0xF4) {
    if (left < 4 || !IsContinuation(s[2]) || !IsContinuation(s[3])) return 0;
    const unsigned char lo = b == 0xF0 ? 0x90 : 0x80;
    const unsigned char hi = b == 0xF4 ? 0x8F : 0xBF;
    return s[1] >= lo && s[1] <= hi ? 4 : 0;
  }
  return 0;
}

void AppendCodePoint(QString& out, char32_t cp) {
  if (cp < 0x10000) {
    out.append(QChar(static_cast<char16_t>(cp)));
  } else {
    // Supplementary code points become a surrogate pair: U+1F600 minus 0x10000 is 0xF600, which
    // gives D83D then DE00.
    cp -= 0x10000;
    out.append(QChar(static_cast<char16_t>(0xD800 + (cp >> 10))));
    out.append(QChar(static_cast<char16_t>(0xDC00 + (cp & 0x3FF))));
  }
}

// Writes cp as UTF-8 without validation. EncodeFileName calls it for paired surrogates, ordinary
// code units and U+FFFD, never for escaped bytes.
void AppendUtf8(QByteArray& out, char32_t cp) {
  if (cp < 0x80) {
    out.append(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.append(static_cast<char>(0xC0 | (cp >> 6)));
    out.append(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.append(static_cast<char>(0xE0 | (cp >> 12)));
    out.append(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.append(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.append(static_cast<char>(0xF0 | (cp >> 18)));
    out.append(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.append(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.append(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

EntryType TypeFromMode(mode_t mode) {
  if (S_ISREG(mode)) return EntryType::File;
  if (S_ISDIR(mode)) return EntryType::Folder;
  if (S_ISLNK(mode)) return EntryType::Symlink;
  return EntryType::Other;
}

}  // namespace

QString DecodeFileName(const char* bytes, qsizetype size) {
  const auto* s = reinterpret_cast<const unsigned char*>(bytes);
  qsizetype i = 0;
  while (i < size && s[i] < 0x80) ++i;
  // Most names are plain ASCII; the rest are usually valid UTF-8 throughout.
  if (i == size) return QString::fromLatin1(bytes, size);
  QString out;
  out.reserve(size);
  // The ASCII prefix already scanned is copied in one go, and decoding resumes at the first byte
  // of 0x80 or more.
  out.append(QLatin1String(bytes, i));
  while (i < size) {
    const int n = ValidSequenceLength(s + i, size - i);
    if (n == 0) {
      // A lone byte such as 0xE9 becomes U+DCE9 and decoding restarts at the very next byte, so
      // one bad byte cannot swallow valid text after it. Bytes below 0x80 are always valid, so
      // escapes only ever cover 0x80..0xFF.
      out.append(QChar(static_cast<char16_t>(kEscapeBase + s[i])));
      ++i;
      continue;
    }
    char32_t cp;
    switch (n) {
      case 1:
        cp = s[i];
        break;
      case 2:
        // Each case strips the lead byte's marker bits and takes six bits from each continuation
        // byte: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
        cp = ((s[i] & 0x1F) << 6) | (s[i + 1] & 0x3F);
        break;
      case 3:
        cp = ((s[i] & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F);
        break;
      default:
        cp = ((s[i] & 0x07) << 18) | ((s[i + 1] & 0x3F) << 12) | ((s[i + 2] & 0x3F) << 6) |
             (s[i + 3] & 0x3F);
        break;
    }
    AppendCodePoint(out, cp);
    i += n;
  }
  return out;
}

QString DecodeFileName(const QByteArray& bytes) {
  return DecodeFileName(bytes.constData(), bytes.size());
}

QByteArray EncodeFileName(const QString& name) {
  const char16_t* s = reinterpret_cast<const char16_t*>(name.utf16());
  const qsizetype n = name.size();
  bool surrogates = false;
  // The scan stops at the first surrogate. A name without any holds no escaped bytes, so toUtf8
  // gives exactly the bytes.
  for (qsizetype i = 0; i < n && !surrogates; ++i) surrogates = QChar::isSurrogate(s[i]);
  if (!surrogates) return name.toUtf8();
  QByteArray out;
  out.reserve(n * 3);
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t c = s[i];
    if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(s[i + 1])) {
      AppendUtf8(out, QChar::surrogateToUcs4(c, s[i + 1]));
      ++i;
    } else if (c >= kEscapeBase + 0x80 && c <= kEscapeBase + 0xFF) {
      out.append(static_cast<char>(c - kEscapeBase));
    } else if (QChar::isSurrogate(c)) {
      AppendUtf8(out, 0xFFFD);  // a lone surrogate no decoded name holds
    } else {
      AppendUtf8(out, c);
    }
  }
  return out;
}

bool HasUndecodedBytes(const QString& name) {
  for (const QChar c : name)
    if (c.unicode() >= kEscapeBase + 0x80 && c.unicode() <= kEscapeBase + 0xFF) return true;
  return false;
}

QString DisplayFileName(const QString& name) {
  // A name with escapes is judged component by component between slashes, so a valid folder name
  // stays as it is beside a legacy one.
  if (!HasUndecodedBytes(name)) return name;
  QString out;
  out.reserve(name.size());
  bool first = true;
  for (const QString& part : name.split(QLatin1Char('/'))) {
    if (!first) out += QLatin1Char('/');
    first = false;
    if (!HasUndecodedBytes(part)) {
      out += part;
      continue;
    }
    // Re-encoding gives back the component's original bytes, which are then read as code page 932.
    const QByteArray bytes = EncodeFileName(part);
    const QString legacy = Cp932ToUtf16(bytes);
    // Bytes that are not code page 932 come back as "?", and then differently encoded.
    if (legacy.count(QLatin1Char('?')) == bytes.count('?') && Utf16ToCp932(legacy) == bytes) {
      out += legacy;
      continue;
    }
    // A component that fails either check keeps its valid characters and shows U+FFFD for each
    // escaped byte.
    for (const QChar c : part)
      out += (c.unicode() >= kEscapeBase + 0x80 && c.unicode() <= kEscapeBase + 0xFF)
                 ? QChar(QChar::ReplacementCharacter)
                 : c;
  }
  return out;
}

bool ReadFolder(const QString& folder, std::vector<DirEntry>& entries,
                const std::atomic<bool>* stop) {
  DIR* dir = ::opendir(EncodeFileName(folder).constData());
  if (!dir) return false;
  const int fd = ::dirfd(dir);
  // Entries already in the vector are kept, and only those appended from `first` on are sorted.
  // When opendir fails, nothing is appended.
  const std::size_t first = entries.size();
  while (const dirent* e = ::readdir(dir)) {
    const char* name = e->d_name;
    // Only "." and ".." are skipped; other names starting with a dot, hidden ones included, are
    // kept.
    if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
    EntryType type;
    switch (e->d_type) {
      case DT_REG:
        type = EntryType::File;
        break;
      case DT_DIR:
        type = EntryType::Folder;
        break;
      case DT_LNK:
        type = EntryType::Symlink;
        break;
      // When the file system does not record the type, fstatat on the open folder looks at the
      // entry without following a link; a failed look gives Other.
      case DT_UNKNOWN: {
        struct stat st;
        type = ::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 ? TypeFromMode(st.st_mode)
                                                                  : EntryType::Other;
        break;
      }
      default:
        type = EntryType::Other;
        break;
    }
    entries.push_back({DecodeFileName(name, static_cast<qsizetype>(std::strlen(name))), type});
    // The flag is read after the entry is pushed, so a stopped read still returns true with the
    // entries so far, sorted.
    if (stop && stop->load(std::memory_order_relaxed)) break;
  }
  ::closedir(dir);
  // Linux file systems list a folder in hash order, which would start an album in the middle
  // and scatter a collection: entries come in name order without regard to case, as users know
  // it from other systems. Names that differ only in case keep a fixed order between them.
  std::sort(entries.begin() + static_cast<std::ptrdiff_t>(first), entries.end(),
            [](const DirEntry& a, const DirEntry& b) {
              // For example, "b", "A", "a" sort to "A", "a", "b": the two a's are equal when
              // folded, and 'A' (0x41) comes before 'a' (0x61).
              const int folded = a.Name.compare(b.Name, Qt::CaseInsensitive);
              return folded != 0 ? folded < 0 : a.Name < b.Name;
            });
  return true;
}

PathKind KindOfPath(const QString& path) {
  if (path.isEmpty()) return PathKind::None;
  struct stat st;
  // stat follows links, so a dangling link or a link loop gives None, the same as a missing path.
  if (::stat(EncodeFileName(path).constData(), &st) != 0) return PathKind::None;
  if (S_ISREG(st.st_mode)) return PathKind::File;
  if (S_ISDIR(st.st_mode)) return PathKind::Folder;
  return PathKind::Other;
}

bool IsLinkPath(const QString& path) {
  if (path.isEmpty()) return false;
  struct stat st;
  return ::lstat(EncodeFileName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

QString CanonicalPath(const QString& path) {
  if (path.isEmpty()) return QString();
  // With a null buffer, realpath allocates the result, which is freed after decoding.
  char* resolved = ::realpath(EncodeFileName(path).constData(), nullptr);
  if (!resolved) return QString();
  const QString result = DecodeFileName(resolved, static_cast<qsizetype>(std::strlen(resolved)));
  std::free(resolved);
  return result;
}

}  // namespace platform
