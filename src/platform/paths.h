#pragma once
// Path facts that differ between platforms: where per-user data lives and when two paths name
// the same file.

#include <QString>
#include <QStringList>
#include <QUrl>

namespace platform {

// The per-user local application-data folder ($XDG_DATA_HOME, normally ~/.local/share), without
// a trailing separator. The program keeps its ini files in the folder quomm3u below it.
QString LocalAppDataFolder();
// The per-user cache folder ($XDG_CACHE_HOME, normally ~/.cache), without a trailing separator.
QString UserCacheFolder();

// Whether two paths name the same entry of a list. Linux file systems are case-sensitive, so
// A.m3u and a.m3u are two files: the comparison is exact here.
bool SamePath(const QString& a, const QString& b);
// The key under which a path is hashed for SamePath look-ups: equal keys exactly when SamePath.
QString SamePathKey(const QString& path);

// The folder the program was started in, as the user's shell names it: $PWD when it is an
// absolute path to this very folder (so a folder reached through a symbolic link keeps the
// name the user typed), otherwise the folder without links. Without a trailing separator.
QString StartFolder();

// `path` made absolute against `folder` without looking at the file system: a relative path is
// joined to the folder, then empty, "." and ".." components are resolved by their text (".."
// above the root stays at the root). Symbolic links are kept as they are named. The empty
// text stays empty.
QString AbsolutePath(const QString& path, const QString& folder);

// The program's arguments after its own name, each decoded by the same byte-exact mapping as
// every file name (see DecodeFileName), so a name that is not valid UTF-8 opens.
QStringList ArgumentsOf(int argc, const char* const* argv);

// The local path a file URL names, by the same byte-exact mapping: the percent-encoded bytes
// are the name's bytes. Empty for a URL that is not a local file.
QString LocalFileOfUrl(const QUrl& url);

}  // namespace platform
