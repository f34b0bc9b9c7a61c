#pragma once
// The values the desktop's media controls see, made from the program's own: the bus name of a
// profile, the loop status of a repeat mode, the volume as a linear gain, the track's title
// and album, file URIs and microseconds.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace desktop {

// The profile that carries no suffix in the bus name.
inline const QString kDefaultProfile = QStringLiteral("quomm3u");
inline const QString kMprisPrefix = QStringLiteral("org.mpris.MediaPlayer2.quomm3u");

// One element of a bus name for a profile name, which may hold any character: ASCII letters,
// digits and "_" stay, every other byte of the name's UTF-8 becomes "-" and two hex digits, and
// an element that would begin with a digit begins with "_". Different profiles thus never share
// an element. A name too long for the bus keeps its start and ends with a hash of the whole.
QString BusNameElement(const QString& profile);
// org.mpris.MediaPlayer2.quomm3u for the default profile, with ".element" for any other.
QString MprisBusName(const QString& profile);

// LoopStatus for a RepeatMode: 0 "None", 1 "Track", 2 (the album) and 3 (everything)
// "Playlist".
QString LoopStatusOf(int repeatMode);
// The RepeatMode for a LoopStatus written by a client. "Playlist" keeps an album or whole-list
// repeat as it is and otherwise means the whole list. -1 for a value that is no loop status.
int RepeatModeOf(const QString& loopStatus, int currentRepeatMode);

// The program's volume (0 to 10000) becomes hundredths of a decibel and then the linear gain
// the sound is played with; that gain, 0.0 to 1.0, is what the desktop sees and sets.
double MprisVolumeOf(int volume);
// The program's volume whose gain is nearest to `gain`; 0 for silence or less, 10000 for 1.0 or
// more (the program never amplifies).
int VolumeOfMpris(double gain);

// The title of a track: its file name without the extension, as it is shown.
QString TrackTitle(const QString& path);
// The album: the name of its playlist file without the extension; empty for no playlist.
QString AlbumTitle(const QString& playlistPath);
// A file URI whose percent-encoded bytes are the file name's bytes, so that a name that is not
// UTF-8 names the same file again.
QString FileUri(const QString& path);

// A position in the backend's unit as microseconds; `unitsPerSecond` 1 for seconds, the sample
// rate for samples. 0 for an unknown rate or a negative position.
std::int64_t Microseconds(double position, double unitsPerSecond);
// Microseconds in the backend's unit.
double UnitsOfMicroseconds(std::int64_t microseconds, double unitsPerSecond);

// The MIME types the program opens: the playlists, its own list files and the audio files of
// the default media mask. Folders are not among them: a desktop with no default for folders
// would then open every folder, any program's "open folder" included, with this program.
QStringList SupportedMimeTypes();

}  // namespace desktop
