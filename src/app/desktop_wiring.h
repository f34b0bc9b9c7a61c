#pragma once
// The main window on the desktop: its player as the MPRIS2 service shows and controls it, and
// the paths other starts of the same profile hand over, opened as a drop.

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>

#include "desktop/mpris_player.h"

class TMainForm;
namespace desktop {
class CMprisService;
class CSingleInstance;
}  // namespace desktop

// The window's player, transport, bars and lists behind the desktop's interface. A command does
// what the window's own button, bar or option does. While the window waits in a dialog of its
// own (a question, a scan) the transport commands are refused, as the window's buttons are;
// opening paths waits until the dialog is gone.
class CWindowMprisPlayer final : public QObject, public desktop::IMprisPlayer {
  Q_OBJECT

 public:
  explicit CWindowMprisPlayer(TMainForm& form);

  desktop::PlaybackState State() override;
  QString OpenedFile() override;
  QString MediaFile() override;
  QString Title() override;
  QStringList Performers() override;
  QString AlbumPlaylist() override;
  double UnitsPerSecond() override;
  double Length() override;
  double Position() override;
  int Volume() override;
  int RepeatMode() override;
  bool HasTracks() override;
  bool Busy() override;

  void PlayPause() override;
  void Stop() override;
  void Next() override;
  void Previous() override;
  void SeekTo(double position) override;
  void SetVolume(int volume) override;
  void SetRepeatMode(int mode) override;
  void OpenPaths(const QStringList& paths) override;
  void Raise() override;
  void Quit() override;

 private:
  void RunWhenFree(std::function<void()> action);
  void RunWaiting();

  TMainForm& form_;
  QList<std::function<void()>> waiting_;
  QTimer retry_;
};

// Ties the desktop to the window for as long as it lives: the service shows the window's
// player and hears of every change of it; hand-offs open their paths. Made once the window has
// started, destroyed before the window.
class CDesktopWiring {
 public:
  CDesktopWiring(TMainForm& form, desktop::CSingleInstance& instance);
  ~CDesktopWiring();

  // Where the picture that the album-art panel shows lies; empty while it shows none.
  static QString AlbumArtPath(TMainForm& form);

 private:
  TMainForm& form_;
  desktop::CSingleInstance& instance_;
  std::unique_ptr<CWindowMprisPlayer> player_;
  std::shared_ptr<bool> attached_ = std::make_shared<bool>(true);
  bool detached_ = false;
  void Detach();
};
