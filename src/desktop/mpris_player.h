#pragma once
// What the desktop's media controls reach of the program: the state they show and the commands
// they give. The main window implements it over its transport, its bars and its lists, so that
// a command from the desktop does exactly what the window's own button does.

#include <QString>
#include <QStringList>

namespace desktop {

enum class PlaybackState { Stopped, Paused, Playing };

class IMprisPlayer {
 public:
  virtual ~IMprisPlayer() = default;

  virtual PlaybackState State() = 0;
  // The file open in the player; empty when none.
  virtual QString OpenedFile() = 0;
  // The audio file the open track plays: the opened file itself, or the file a track of a CUE
  // sheet is a stretch of.
  virtual QString MediaFile() { return OpenedFile(); }
  // The title and performers the open track is listed with when it is no file of its own (a
  // CUE sheet's TITLE and PERFORMER); empty to take the file's name and tags.
  virtual QString Title() { return QString(); }
  virtual QStringList Performers() { return QStringList(); }
  // The playlist of the current album; empty when the tracks came without one.
  virtual QString AlbumPlaylist() = 0;
  // Positions and lengths are in the unit of the backend that holds the file; this many of
  // them make a second (0 when not known).
  virtual double UnitsPerSecond() = 0;
  // The length of the open file; 0 when unknown.
  virtual double Length() = 0;
  // The position of the open file; negative when nothing is open.
  virtual double Position() = 0;
  // 0 to 10000.
  virtual int Volume() = 0;
  virtual int RepeatMode() = 0;
  // Whether there are tracks to play.
  virtual bool HasTracks() = 0;
  // The window waits in a dialog of its own: commands wait until it is gone.
  virtual bool Busy() = 0;

  virtual void PlayPause() = 0;
  virtual void Stop() = 0;
  virtual void Next() = 0;
  virtual void Previous() = 0;
  // Moves the open track to `position` (in its backend's unit), as a click on the position bar.
  virtual void SeekTo(double position) = 0;
  // As a move of the volume knob to `volume` (0 to 10000).
  virtual void SetVolume(int volume) = 0;
  // As a click on the repeat mode's option.
  virtual void SetRepeatMode(int mode) = 0;
  // As a drop of the paths on the window (Shift is not looked at).
  virtual void OpenPaths(const QStringList& paths) = 0;
  // As a click on the tray icon.
  virtual void Raise() = 0;
  // As the tray menu's exit.
  virtual void Quit() = 0;
};

}  // namespace desktop
