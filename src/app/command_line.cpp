#include "app/command_line.h"

#include "platform/dir_enum.h"
#include "platform/paths.h"

namespace {

bool IsProfileSwitch(const QString& s) {
  if (s.size() < 3 || s.mid(1).contains(u'/')) return false;
  if (s.startsWith(u'-')) return true;
  return s.startsWith(u'/') && platform::KindOfPath(s) == platform::PathKind::None &&
         !platform::IsLinkPath(s);
}

}  // namespace

QStringList ReadCommandLine(const QStringList& arguments, QString& appName,
                            const QString& startFolder) {
  QStringList paths;
  for (const QString& argument : arguments) {
    // The switch is what the user typed; the path goes on absolute, so that what the lists
    // and the ini file keep still names the file when the program starts elsewhere.
    if (IsProfileSwitch(argument)) appName = argument.mid(1);
    QString path = platform::AbsolutePath(argument, startFolder);
    if (platform::IsLinkPath(path)) path = platform::CanonicalPath(path);
    paths.append(path);
  }
  return paths;
}

QStringList PathsToHandOver(const QStringList& paths) {
  QStringList existing;
  for (const QString& path : paths)
    if (!path.isEmpty() && platform::KindOfPath(path) != platform::PathKind::None)
      existing.append(path);
  return existing;
}
