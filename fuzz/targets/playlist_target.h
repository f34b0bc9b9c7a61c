#pragma once
// The album reader over a playlist of any bytes, shared by the M3U and PLS targets: every track
// it gives is an existing file named by a clean absolute path; and the path functions over the
// input's lines: a line resolved against a folder, written back relative to that folder and
// resolved again, names the same path.
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include "fuzz_support.h"
#include "library/playlist.h"

namespace fuzz {

inline bool CleanAbsolutePath(const QString& path) {
  if (!path.startsWith(u'/')) return false;
  if (path == QStringLiteral("/")) return true;
  if (path.endsWith(u'/')) return false;
  const QStringList parts = path.mid(1).split(u'/');
  for (const QString& part : parts) {
    if (part.isEmpty() || part == u"." || part == u"..") return false;
  }
  return true;
}

inline void RunPlaylist(const char* extension, const std::uint8_t* data, std::size_t size) {
  const QString folder = Scratch() + "/album";
  static const bool made = [&folder] {
    for (const char* name : {"a.mp3", "sub/b.mp3", "sub/c d.mp3", "../x.mp3"}) {
      WriteBytes(folder + "/" + name, QByteArray("ID3"));
    }
    return true;
  }();
  (void)made;
  if (size < 1) return;
  auto encoding = static_cast<TextEncoding>(data[0] % kTextEncodingCount);
  auto lineEnding = static_cast<LineEnding>((data[0] / kTextEncodingCount) % kLineEndingCount);
  const QString path = folder + "/list" + extension;
  WriteBytes(path, data + 1, size - 1);

  QStringList tracks;
  const bool found = ReadPlaylist(path, tracks, encoding, lineEnding);
  Check(found == !tracks.isEmpty(), "true exactly when a track was found");
  for (const QString& track : tracks) {
    Check(CleanAbsolutePath(track), "clean absolute track", track);
    Check(QFileInfo(track).isFile(), "track exists", track);
  }

  const QString base = QStringLiteral("/music/rock/album");
  const QStringList lines =
      QString::fromUtf8(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1))
          .split(u'\n');
  for (const QString& line : lines) {
    const QString full = PlaylistLinePath(base, line);
    Check(full.startsWith(u'/'), "line path is absolute", line, full);
    Check(!full.contains(u'\\'), "line path has no backslash", line, full);
    if (CleanAbsolutePath(full) && full != QStringLiteral("/")) {
      const QString relative = RelativePlaylistLine(base, full);
      Check(PlaylistLinePath(base, relative) == full, "relative line round trip", full, relative);
    }
    const QString resolved = ResolveRelativePath(base, line);
    Check(line.isEmpty() == resolved.isEmpty(), "resolved empty only for the empty line", line,
          resolved);
    for (int levels = -1; levels < 5; ++levels) (void)ParentPath(line, levels);
  }
}

}  // namespace fuzz
