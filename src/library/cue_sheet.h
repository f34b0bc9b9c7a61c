#pragma once
// CUE sheets as albums. A sheet (a .cue file, or the CUESHEET comment of a FLAC file) names one
// or more audio files (FILE) and cuts them into tracks (TRACK), each running from its INDEX 01
// to the INDEX 01 of the next track in the same file, the last one of a file to the file's end.
//
// A track of a sheet stands in the music list, the ini's ActiveMusicName and a saved list as a
// track reference: the path of the file that holds the sheet, "/" and the track's number
// (/music/Album/album.cue/03). No file can have that path, since its parent is a file, so a
// reference is never mistaken for a track file, and it names the same track again after a
// restart for as long as the sheet holds a track of that number.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// Positions in a sheet are CD frames: 75 to the second.
inline constexpr int kCueFramesPerSecond = 75;

struct CueTrack {
  int Number = 0;      // TRACK nn; unique within the sheet
  QString Title;       // TITLE of the track; empty when it has none
  QString Performer;   // PERFORMER of the track, else of the sheet
  QString File;        // the full path of the file it plays
  QString FileLine;    // the FILE line's name as written in the sheet
  qint64 Start = 0;    // INDEX 01 in frames from the start of File
  qint64 End = -1;     // the next track's INDEX 01 in the same file; -1: the end of File
};

struct CueSheet {
  QString Title;      // TITLE before the first TRACK
  QString Performer;  // PERFORMER before the first TRACK
  // The audio tracks that can be played, in the sheet's order: each has an INDEX 01, a number
  // no earlier track has, and an INDEX 01 after that of the track before it in the same file.
  QList<CueTrack> Tracks;
  // The tracks left out: no INDEX 01, a repeated number, an index out of order, not audio, or
  // (after CheckFiles) a file that does not exist.
  int Skipped = 0;
};

// Reads the text of a sheet whose FILE names are resolved against `folder` (absolute). Line
// ends CR LF, CR or LF; keywords in any case; names quoted or not. Lines that are neither
// recognised nor well formed are passed over, so binary junk reads as a sheet of no tracks.
// Files are not looked at.
CueSheet ParseCueSheet(const QString& text, const QString& folder);

// Decodes the bytes of a sheet: a mark decides (and is skipped); bytes that are UTF-8 or
// Shift-JIS (code page 932) by the program's detection are read so; bytes that pass both tests
// are read in the one under which more FILE lines name existing files, UTF-8 on a tie.
QString DecodeCueSheet(const QByteArray& bytes, const QString& folder);

// The name a FILE line of a sheet gives (without its quotes); a null text for any other line.
QString CueFileLineName(const QString& line);
// The FILE line `line` naming `name` instead, quoted, with the rest of the line (its type) as
// it was; `line` itself when it is no FILE line.
QString CueFileLineWithName(const QString& line, const QString& name);

// Whether the file name of `path` ends in ".cue", in any case (sheets made on Windows are
// often named .CUE).
bool IsCuePath(const QString& path);

// The sheet the file `path` holds: a .cue file, or a FLAC file's embedded CUESHEET (whose FILE
// lines all mean the FLAC file itself). Tracks whose file does not exist are left out and
// counted in Skipped. A missing, unreadable or oversized file (sheets are small: more than 16
// MiB is no sheet) gives no tracks. Sheets are kept once read, and read again when their file
// changes (its time or size).
CueSheet ReadCueSheet(const QString& path);

// Whether `path` may hold a sheet: a .cue file, or a FLAC file (in any case).
bool IsCueSheetHolderPath(const QString& path);
// Whether `path` is a FLAC file whose embedded sheet has a track that can be played.
bool HasEmbeddedCueSheet(const QString& path);

// The track references of the playable tracks of the sheet in `path`, in order.
QStringList CueTrackReferences(const QString& path);

// The reference of track `number` of the sheet in `holder`.
QString CueTrackReference(const QString& holder, int number);
// Splits a reference: true when `track` has the form of one (a last component of one to five
// digits below a component ending in ".cue" or ".flac", in any case), with the holder's path and
// the number. The holder is not looked at.
bool SplitCueTrackReference(const QString& track, QString& holder, int& number);
inline bool IsCueTrackReference(const QString& track) {
  QString holder;
  int number = 0;
  return SplitCueTrackReference(track, holder, number);
}

// The track a reference names, looked up in its sheet; false when the sheet or the track is not
// there (any more).
bool FindCueTrack(const QString& reference, CueTrack& track);

// The audio file a music-list entry plays: the file of a sheet's track, the entry itself for
// any other. A reference whose track is gone gives the empty text.
QString MediaFileOf(const QString& track);
// Whether the music-list entry can still be played: an existing file, or a sheet's track whose
// file exists.
bool TrackExists(const QString& track);
// The name the music list shows for a sheet's track: its TITLE, else "Track NN". Empty for an
// entry that is no reference.
QString CueTrackDisplayName(const QString& track);

// MediaFileOf and CueTrackDisplayName of every entry of a list, each sheet looked up once.
QStringList MediaFilesOf(const QStringList& tracks);
QStringList CueTrackDisplayNames(const QStringList& tracks);
