/*
 * Implements the MPRIS service: the two adaptors hand D-Bus calls to CMprisService, which reads
 * the player through IMprisPlayer and drives it through the same interface. Every read goes
 * through Look(), which builds a Shown snapshot from the player's current state. Changed() merges
 * any number of notifications into one queued Publish(). Publish() compares a fresh Look() with
 * the last announced one, in shown_, and sends PropertiesChanged for the properties that differ,
 * plus Seeked after PositionSet(). Commands reach the player only when Ready(), and each command
 * is followed by Changed().
 */
#include "desktop/mpris_service.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QUrl>
#include <algorithm>

#include "desktop/mpris_adaptors.h"
#include "desktop/mpris_values.h"
#include "platform/paths.h"
#include "platform/track_tags.h"

namespace desktop {

namespace {

const QString kRootInterface = QStringLiteral("org.mpris.MediaPlayer2");
const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kNoTrack = QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack");
// Track ids are this prefix plus the serial from Look(), e.g. /org/quomm3u/Track/3 for the third
// change of opened file seen.
const QString kTrackPrefix = QStringLiteral("/org/quomm3u/Track/");

QString StatusText(PlaybackState state) {
  switch (state) {
    case PlaybackState::Playing:
      return QStringLiteral("Playing");
    case PlaybackState::Paused:
      return QStringLiteral("Paused");
    case PlaybackState::Stopped:
      break;
  }
  return QStringLiteral("Stopped");
}

}  // namespace

CMprisRootAdaptor::CMprisRootAdaptor(CMprisService* service)
    : QDBusAbstractAdaptor(service), service_(service) {}

QStringList CMprisRootAdaptor::SupportedMimeTypes() const { return desktop::SupportedMimeTypes(); }

CMprisPlayerAdaptor::CMprisPlayerAdaptor(CMprisService* service)
    : QDBusAbstractAdaptor(service), service_(service) {}

// A URI that OpenUri rejects gets a NotSupported error; setDelayedReply keeps Qt from also sending
// its automatic empty reply.
void CMprisPlayerAdaptor::OpenUri(const QString& uri, const QDBusMessage& message) {
  if (service_->OpenUri(uri)) return;
  message.setDelayedReply(true);
  service_->Bus().send(message.createErrorReply(
      QStringLiteral("org.freedesktop.DBus.Error.NotSupported"),
      QStringLiteral("Only local files and folders can be opened: ") + uri));
}

CMprisService::CMprisService(const QDBusConnection& bus, QObject* parent)
    : QObject(parent), bus_(bus) {
  root_ = new CMprisRootAdaptor(this);
  player_ = new CMprisPlayerAdaptor(this);
  // target_ is still null here, so shown_ starts as a stopped player with loop "None", volume 0.0
  // and no file, and the first Publish announces only what differs from that.
  shown_ = Look();
}

CMprisService::~CMprisService() { Unregister(); }

bool CMprisService::Register() {
  // Calling it again after success does not register a second time.
  if (registered_) return true;
  registered_ = bus_.registerObject(kMprisObjectPath, this, QDBusConnection::ExportAdaptors);
  return registered_;
}

void CMprisService::Unregister() {
  if (!registered_) return;
  bus_.unregisterObject(kMprisObjectPath);
  registered_ = false;
}

void CMprisService::SetPlayer(IMprisPlayer* player) {
  target_ = player;
  Changed();
  // A quit asked for while the window was still starting is done once it has started.
  if (target_ && quitAsked_) {
    quitAsked_ = false;
    target_->Quit();
  }
}

void CMprisService::SetArtPathProvider(std::function<QString()> provider) {
  artPath_ = std::move(provider);
  Changed();
}

// Commands that arrive while the player is busy do nothing; they are not queued.
bool CMprisService::Ready() { return target_ && !target_->Busy(); }

// ---- The look ----

CMprisService::Shown CMprisService::Look() {
  Shown s;
  if (!target_) {
    s.Status = StatusText(PlaybackState::Stopped);
    s.Loop = LoopStatusOf(0);
    s.Volume = 0.0;
    return s;
  }
  s.Status = StatusText(target_->State());
  s.Loop = LoopStatusOf(target_->RepeatMode());
  s.Volume = MprisVolumeOf(target_->Volume());
  s.File = target_->OpenedFile();
  if (!s.File.isEmpty()) {
    // The serial rises whenever the opened file differs from the last non-empty one seen. a.mp3,
    // b.mp3, a.mp3 gives serials 1, 2, 3. a.mp3, then nothing open, then a.mp3 keeps serial 1,
    // because serialFile_ is not cleared.
    if (s.File != serialFile_) {
      serialFile_ = s.File;
      ++serial_;
    }
    s.Serial = serial_;
    s.Media = target_->MediaFile();
    s.Title = target_->Title();
    // The artist is read from the track's tags once per track opened.
    if (artistsSerial_ != serial_) {
      artistsSerial_ = serial_;
      artists_ = target_->Performers();
      if (artists_.isEmpty()) artists_ = platform::TrackArtists(s.Media);
    }
    s.Artists = artists_;
    s.Album = target_->AlbumPlaylist();
    s.ArtPath = artPath_ ? artPath_() : QString();
    const double rate = target_->UnitsPerSecond();
    const double length = target_->Length();
    // An unknown length (0) or rate gives Length 0, and that alone turns off CanSeek.
    s.Length = length > 0.0 ? Microseconds(length, rate) : 0;
    s.CanSeek = s.Length > 0;
  }
  const bool tracks = target_->HasTracks();
  s.CanGoNext = tracks;
  s.CanGoPrevious = tracks;
  // An open file can be played even when the lists hold no tracks; pausing is offered exactly when
  // playing is.
  s.CanPlay = tracks || !s.File.isEmpty();
  s.CanPause = s.CanPlay;
  return s;
}

QVariantMap CMprisService::MetadataOf(const Shown& s) const {
  QVariantMap m;
  // With no file open, the metadata holds only the "no track" id.
  if (s.File.isEmpty()) {
    m.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(kNoTrack)));
    return m;
  }
  m.insert(QStringLiteral("mpris:trackid"),
           QVariant::fromValue(QDBusObjectPath(kTrackPrefix + QString::number(s.Serial))));
  if (s.Length > 0) m.insert(QStringLiteral("mpris:length"), QVariant::fromValue(qlonglong(s.Length)));
  // An empty Title falls back to the file name, and the URL names the audio file (the one a CUE
  // track is cut from) when there is one.
  m.insert(QStringLiteral("xesam:title"), s.Title.isEmpty() ? TrackTitle(s.File) : s.Title);
  if (!s.Album.isEmpty()) m.insert(QStringLiteral("xesam:album"), AlbumTitle(s.Album));
  if (!s.Artists.isEmpty()) m.insert(QStringLiteral("xesam:artist"), s.Artists);
  m.insert(QStringLiteral("xesam:url"), FileUri(s.Media.isEmpty() ? s.File : s.Media));
  if (!s.ArtPath.isEmpty()) m.insert(QStringLiteral("mpris:artUrl"), FileUri(s.ArtPath));
  return m;
}

void CMprisService::Changed() {
  // Repeated calls before the event loop runs Publish all share one queued call.
  if (scheduled_) return;
  scheduled_ = true;
  // One look after the change has run to its end: the transport changes several things in
  // one command, and only their outcome is news.
  QMetaObject::invokeMethod(this, &CMprisService::Publish, Qt::QueuedConnection);
}

void CMprisService::PositionSet() {
  positionSet_ = true;
  Changed();
}

void CMprisService::Publish() {
  // The flag is cleared first, so a Changed() that comes during Publish schedules another look.
  scheduled_ = false;
  const Shown now = Look();
  const Shown before = shown_;
  shown_ = now;
  const bool seeked = positionSet_;
  positionSet_ = false;

  QVariantMap changed;
  if (now.Status != before.Status) changed.insert(QStringLiteral("PlaybackStatus"), now.Status);
  if (now.Loop != before.Loop) changed.insert(QStringLiteral("LoopStatus"), now.Loop);
  if (now.Volume != before.Volume) changed.insert(QStringLiteral("Volume"), now.Volume);
  // A new serial or a different file counts as a new track, and a new track always resends
  // Metadata.
  const bool newTrack = now.Serial != before.Serial || now.File != before.File;
  if (newTrack || now.Album != before.Album || now.ArtPath != before.ArtPath ||
      now.Artists != before.Artists || now.Length != before.Length)
    changed.insert(QStringLiteral("Metadata"), QVariant::fromValue(MetadataOf(now)));
  if (now.CanGoNext != before.CanGoNext)
    changed.insert(QStringLiteral("CanGoNext"), now.CanGoNext);
  if (now.CanGoPrevious != before.CanGoPrevious)
    changed.insert(QStringLiteral("CanGoPrevious"), now.CanGoPrevious);
  if (now.CanPlay != before.CanPlay) changed.insert(QStringLiteral("CanPlay"), now.CanPlay);
  if (now.CanPause != before.CanPause) changed.insert(QStringLiteral("CanPause"), now.CanPause);
  if (now.CanSeek != before.CanSeek) changed.insert(QStringLiteral("CanSeek"), now.CanSeek);
  // While the service is not registered, shown_ is still updated and nothing is sent, so later
  // announcements compare with the current state.
  if (!registered_) return;
  if (!changed.isEmpty()) SendPropertiesChanged(kPlayerInterface, changed);
  // A new track starts where it starts; only a jump within the same track is a seek.
  if (seeked && !newTrack && !now.File.isEmpty()) emit player_->Seeked(Position());
}

void CMprisService::SendPropertiesChanged(const QString& interface, const QVariantMap& changed) {
  QDBusMessage signal =
      QDBusMessage::createSignal(kMprisObjectPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                 QStringLiteral("PropertiesChanged"));
  // The PropertiesChanged arguments are the interface, the changed values and an empty list of
  // invalidated names.
  signal << interface << changed << QStringList();
  bus_.send(signal);
}

// ---- Properties ----

QString CMprisService::PlaybackStatus() { return Look().Status; }
// Each getter takes a fresh Look() rather than shown_, so a read between a change and its Publish
// already sees the change.
QString CMprisService::LoopStatus() { return Look().Loop; }
QVariantMap CMprisService::Metadata() { return MetadataOf(Look()); }
double CMprisService::Volume() { return Look().Volume; }
bool CMprisService::CanGoNext() { return Look().CanGoNext; }
bool CMprisService::CanGoPrevious() { return Look().CanGoPrevious; }
bool CMprisService::CanPlay() { return Look().CanPlay; }
bool CMprisService::CanPause() { return Look().CanPause; }
bool CMprisService::CanSeek() { return Look().CanSeek; }

QString CMprisService::TrackId() {
  const Shown s = Look();
  return s.File.isEmpty() ? kNoTrack : kTrackPrefix + QString::number(s.Serial);
}

std::int64_t CMprisService::Position() {
  // Negative player positions would also become 0 in Microseconds.
  if (!target_ || target_->OpenedFile().isEmpty()) return 0;
  return Microseconds(target_->Position(), target_->UnitsPerSecond());
}

void CMprisService::SetLoopStatus(const QString& status) {
  if (!Ready()) return;
  // An unknown status gives -1 and is ignored. With the current mode 2, "Playlist" gives 2, so
  // SetRepeatMode is not called.
  const int mode = RepeatModeOf(status, target_->RepeatMode());
  if (mode < 0) return;
  if (mode != target_->RepeatMode()) target_->SetRepeatMode(mode);
  Changed();
}

void CMprisService::SetVolume(double gain) {
  if (!Ready()) return;
  // The gain becomes the player volume whose gain comes nearest, from 0 to 10000.
  target_->SetVolume(VolumeOfMpris(gain));
  Changed();
}

// ---- Methods ----

void CMprisService::Raise() {
  if (target_) target_->Raise();
}

void CMprisService::Quit() {
  if (target_)
    target_->Quit();
  else
    quitAsked_ = true;
}

void CMprisService::Next() {
  if (!Ready()) return;
  target_->Next();
  Changed();
}

void CMprisService::Previous() {
  if (!Ready()) return;
  target_->Previous();
  Changed();
}

void CMprisService::Pause() {
  // The player has only a toggle, so Pause toggles only while playing, and Play (below) only while
  // stopped or paused.
  if (!Ready() || target_->State() != PlaybackState::Playing) return;
  target_->PlayPause();
  Changed();
}

void CMprisService::PlayPause() {
  if (!Ready()) return;
  target_->PlayPause();
  Changed();
}

void CMprisService::Stop() {
  if (!Ready()) return;
  target_->Stop();
  Changed();
}

void CMprisService::Play() {
  if (!Ready() || target_->State() == PlaybackState::Playing) return;
  target_->PlayPause();
  Changed();
}

void CMprisService::Seek(std::int64_t offset) {
  if (!Ready() || !CanSeek()) return;
  const std::int64_t length = Microseconds(target_->Length(), target_->UnitsPerSecond());
  // A backward seek past the start stops at 0: 5 s with an offset of -10 s seeks to 0.
  const std::int64_t target = std::max<std::int64_t>(Position() + offset, 0);
  // Only a forward seek past the end goes to the next track: with length 180 s, position 170 s and
  // an offset of +20 s, 190,000,000 µs > 180,000,000 µs, so Next() runs.
  if (offset > 0 && target > length) {
    Next();
    return;
  }
  target_->SeekTo(UnitsOfMicroseconds(target, target_->UnitsPerSecond()));
  PositionSet();
}

void CMprisService::SetPosition(const QString& trackId, std::int64_t position) {
  // A trackId that is stale (from an earlier opening) or a position outside 0 to length is
  // ignored.
  if (!Ready() || !CanSeek() || trackId != TrackId()) return;
  const std::int64_t length = Microseconds(target_->Length(), target_->UnitsPerSecond());
  if (position < 0 || position > length) return;
  target_->SeekTo(UnitsOfMicroseconds(position, target_->UnitsPerSecond()));
  PositionSet();
}

bool CMprisService::OpenUri(const QString& uri) {
  // StrictMode rejects malformed URIs rather than fixing them up.
  const QUrl url(uri, QUrl::StrictMode);
  if (!url.isValid() || !url.isLocalFile()) return false;
  const QString path = platform::LocalFileOfUrl(url);
  if (path.isEmpty()) return false;
  // With no player set, the URI is accepted but nothing is opened.
  if (target_) target_->OpenPaths({path});
  return true;
}

}  // namespace desktop
