#pragma once
// The program's MPRIS2 service: the object /org/mpris/MediaPlayer2 with the interfaces
// org.mpris.MediaPlayer2 and org.mpris.MediaPlayer2.Player, through which the desktop's media
// keys, sound menu and tools such as playerctl see and control the player.
//
// Nothing is polled. Whoever changes the player calls Changed() (and PositionSet() for a jump
// of the position); the service then looks once, after the change is complete, at what the
// player shows, and announces what differs from its last announcement with PropertiesChanged,
// and a jump with Seeked.

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <cstdint>
#include <functional>

#include "desktop/mpris_player.h"

namespace desktop {

class CMprisRootAdaptor;
class CMprisPlayerAdaptor;

inline const QString kMprisObjectPath = QStringLiteral("/org/mpris/MediaPlayer2");

class CMprisService : public QObject {
  Q_OBJECT

 public:
  explicit CMprisService(const QDBusConnection& bus, QObject* parent = nullptr);
  ~CMprisService() override;

  // Puts the object on the bus; false when the path is taken. Done before the bus name is
  // requested, so that whoever sees the name finds the object.
  bool Register();
  void Unregister();

  // The player whose state is shown; null shows a stopped player that does nothing (but a quit
  // asked for meanwhile reaches the next player given). Not owned.
  void SetPlayer(IMprisPlayer* player);
  // Where the picture of the album-art panel lies (for a picture from the track's tags, its
  // copy in the cache folder); the empty text when none is shown.
  void SetArtPathProvider(std::function<QString()> provider);

  // The org.mpris.MediaPlayer2 properties and methods.
  void Raise();
  void Quit();
  // The org.mpris.MediaPlayer2.Player properties.
  QString PlaybackStatus();
  QString LoopStatus();
  void SetLoopStatus(const QString& status);
  QVariantMap Metadata();
  double Volume();
  void SetVolume(double gain);
  std::int64_t Position();
  bool CanGoNext();
  bool CanGoPrevious();
  bool CanPlay();
  bool CanPause();
  bool CanSeek();
  // Its methods.
  void Next();
  void Previous();
  void Pause();
  void PlayPause();
  void Stop();
  void Play();
  void Seek(std::int64_t offset);
  void SetPosition(const QString& trackId, std::int64_t position);
  // False for a URI that is not a local file.
  bool OpenUri(const QString& uri);

  const QDBusConnection& Bus() const { return bus_; }

  // The track id of the open track; the "no track" path when none is open.
  QString TrackId();

 public slots:
  // The player's state may have changed: one look is taken once the change is complete.
  void Changed();
  // The position was set (a seek): besides the look, clients hear Seeked.
  void PositionSet();

 private:
  // What the properties showed when they were last announced.
  struct Shown {
    QString Status;
    QString Loop;
    double Volume = -1.0;
    QString File;
    QString Media;  // the audio file that plays File
    QString Title;
    QString Album;
    QStringList Artists;
    QString ArtPath;
    std::int64_t Length = -1;
    quint64 Serial = 0;
    bool CanGoNext = false;
    bool CanGoPrevious = false;
    bool CanPlay = false;
    bool CanPause = false;
    bool CanSeek = false;
  };
  Shown Look();
  void Publish();
  // Whether commands can reach the player now.
  bool Ready();
  QVariantMap MetadataOf(const Shown& shown) const;
  void SendPropertiesChanged(const QString& interface, const QVariantMap& changed);

  QDBusConnection bus_;
  CMprisRootAdaptor* root_ = nullptr;
  CMprisPlayerAdaptor* player_ = nullptr;
  IMprisPlayer* target_ = nullptr;
  std::function<QString()> artPath_;
  Shown shown_;
  // The open file seen last and its serial: a track id names one opening of a file.
  QString serialFile_;
  quint64 serial_ = 0;
  // The artists the tags of the track of that serial name.
  quint64 artistsSerial_ = 0;
  QStringList artists_;
  bool registered_ = false;
  bool scheduled_ = false;
  bool positionSet_ = false;
  bool quitAsked_ = false;
};

}  // namespace desktop
