#pragma once
// What a track's own tags say about it besides its pictures (those are in pictures.h), read with
// TagLib.

#include <QString>
#include <QStringList>

namespace platform {

// The artists the tags of the media file `path` name, in their order; none for a file without
// tags, without an artist, or that cannot be read (missing, no regular file, damaged).
QStringList TrackArtists(const QString& path);

}  // namespace platform
