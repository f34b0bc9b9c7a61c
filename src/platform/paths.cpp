#include "platform/paths.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QStandardPaths>
#include <cstdlib>
#include <vector>

#include "platform/dir_enum.h"

namespace platform {

QString LocalAppDataFolder() {
  QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  while (dir.size() > 1 && dir.endsWith(QLatin1Char('/'))) dir.chop(1);
  return dir;
}

QString UserCacheFolder() {
  QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
  while (dir.size() > 1 && dir.endsWith(QLatin1Char('/'))) dir.chop(1);
  return dir;
}

bool SamePath(const QString& a, const QString& b) { return a == b; }
QString SamePathKey(const QString& path) { return path; }

QString StartFolder() {
  const char* logical = std::getenv("PWD");
  struct stat named {};
  struct stat here {};
  if (logical && logical[0] == '/' && ::stat(logical, &named) == 0 && ::stat(".", &here) == 0 &&
      named.st_dev == here.st_dev && named.st_ino == here.st_ino)
    return AbsolutePath(DecodeFileName(QByteArray(logical)), QStringLiteral("/"));
  std::vector<char> buffer(4096);
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return QStringLiteral("/");
    buffer.resize(buffer.size() * 2);
  }
  return DecodeFileName(QByteArray(buffer.data()));
}

QString AbsolutePath(const QString& path, const QString& folder) {
  if (path.isEmpty()) return path;
  constexpr QChar kSlash = u'/';
  const QString joined = path.startsWith(kSlash) ? path : folder + kSlash + path;
  // One pass, so that a path of thousands of components (a garbage playlist line) costs no
  // more than its length.
  QString out;
  out.reserve(joined.size());
  std::vector<qsizetype> starts;  // where each component kept so far begins in `out`
  const qsizetype n = joined.size();
  qsizetype i = 0;
  while (i < n) {
    while (i < n && joined[i] == kSlash) ++i;
    qsizetype j = i;
    while (j < n && joined[j] != kSlash) ++j;
    const QStringView part = QStringView(joined).mid(i, j - i);
    if (part.isEmpty() || part == u".") {
      // nothing to keep
    } else if (part == u"..") {
      // Above the root stays at the root.
      if (!starts.empty()) {
        out.truncate(starts.back());
        starts.pop_back();
      }
    } else {
      starts.push_back(out.size());
      out += kSlash;
      out += part;
    }
    i = j;
  }
  if (out.isEmpty()) out = kSlash;
  return out;
}

QStringList ArgumentsOf(int argc, const char* const* argv) {
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments.append(DecodeFileName(QByteArray(argv[i])));
  return arguments;
}

QString LocalFileOfUrl(const QUrl& url) {
  if (!url.isLocalFile()) return QString();
  // The path as it travelled, percent-encoded: decoding it to text first would replace bytes
  // that are not UTF-8 and name another file.
  const QByteArray encoded = url.path(QUrl::FullyEncoded).toLatin1();
  return DecodeFileName(QByteArray::fromPercentEncoding(encoded));
}

}  // namespace platform
