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
  const QString joined =
      path.startsWith(QLatin1Char('/')) ? path : folder + QLatin1Char('/') + path;
  QStringList kept;
  for (const QString& part : joined.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
    if (part == QLatin1String(".")) continue;
    if (part == QLatin1String("..")) {
      if (!kept.isEmpty()) kept.removeLast();
      continue;
    }
    kept.append(part);
  }
  return QLatin1Char('/') + kept.join(QLatin1Char('/'));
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
