// The MPRIS2 service on a private bus, seen from a client connection of its own: the properties
// show the player, changes are announced once each and only when there is news, and every
// method reaches the player's own command.
#include "desktop/mpris_service.h"

#include <gtest/gtest.h>

#include <QDBusConnectionInterface>
#include <QDBusObjectPath>
#include <QProcess>
#include <QProcessEnvironment>

#include "bus_spy.h"
#include "desktop/mpris_values.h"
#include "support/pictures.h"
#include "support/session_bus.h"
#include "support/temp_dir.h"

namespace {

using desktop::PlaybackState;
using desktop_test::BusSpy;
using desktop_test::Call;
using desktop_test::GetProperty;
using desktop_test::Serve;
using desktop_test::SetProperty;

// The well-known name the fixture claims on the server connection once the service is registered;
// every client call and property read addresses it.
const QString kName = QStringLiteral("org.mpris.MediaPlayer2.quomm3u.servicetest");
const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kRoot = QStringLiteral("org.mpris.MediaPlayer2");
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");

// Stands in for the player window. Each getter hands back a plain field the test sets, and each
// command only appends its name and arguments to `calls`, so a test checks what the service asked
// for by comparing that list.
class FakePlayer : public desktop::IMprisPlayer {
 public:
  PlaybackState state = PlaybackState::Stopped;
  QString file;
  QString album;
  double rate = 1.0;
  double length = 0.0;
  // -1 until a test sets a place; with nothing open the service still reports Position as 0.
  double position = -1.0;
  int volume = 5000;
  // Only 1 and 2 are traced here: 1 is shown as LoopStatus "Track" and 2 as "Playlist".
  int repeat = 3;
  bool tracks = false;
  bool busy = false;
  // One entry per command in arrival order, such as "SeekTo 5" or "SetVolume 2500".
  QStringList calls;

  // A track that is a stretch of a file (a CUE sheet's): the file, its title and performers.
  QString media;
  QString title;
  QStringList performers;

  PlaybackState State() override { return state; }
  QString OpenedFile() override { return file; }
  // With no separate media file, the opened file is also the file played, so the metadata url of
  // an ordinary track comes from `file`.
  QString MediaFile() override { return media.isEmpty() ? file : media; }
  QString Title() override { return title; }
  QStringList Performers() override { return performers; }
  QString AlbumPlaylist() override { return album; }
  double UnitsPerSecond() override { return rate; }
  double Length() override { return length; }
  double Position() override { return position; }
  int Volume() override { return volume; }
  int RepeatMode() override { return repeat; }
  bool HasTracks() override { return tracks; }
  bool Busy() override { return busy; }

  void PlayPause() override { calls << "PlayPause"; }
  void Stop() override { calls << "Stop"; }
  void Next() override { calls << "Next"; }
  void Previous() override { calls << "Previous"; }
  // Fixed notation with no decimals, so a seek to 40 s at 44100 units a second reads "SeekTo
  // 1764000", and fractions are rounded away before comparing.
  void SeekTo(double p) override { calls << "SeekTo " + QString::number(p, 'f', 0); }
  void SetVolume(int v) override { calls << QStringLiteral("SetVolume %1").arg(v); }
  void SetRepeatMode(int m) override { calls << QStringLiteral("SetRepeatMode %1").arg(m); }
  void OpenPaths(const QStringList& p) override { calls << "OpenPaths " + p.join('|'); }
  void Raise() override { calls << "Raise"; }
  void Quit() override { calls << "Quit"; }

  // A track of the album playing at 30 s of 200 s.
  void PlayingTrack() {
    state = PlaybackState::Playing;
    file = QStringLiteral("/music/Album/02 Second.mp3");
    album = QStringLiteral("/music/Album/The Album.m3u");
    length = 200.0;
    position = 30.0;
    tracks = true;
  }
};

class MprisService : public ::testing::Test {
 protected:
  // Two named connections to the private bus let the client see the service as any outside program
  // would. The service registers its objects before the name is claimed, and the player is
  // attached last.
  void SetUp() override {
    server = testing_support::ConnectToPrivateBus(QStringLiteral("server"));
    client = testing_support::ConnectToPrivateBus(QStringLiteral("client"));
    ASSERT_TRUE(server.isConnected());
    service = std::make_unique<desktop::CMprisService>(server);
    ASSERT_TRUE(service->Register());
    ASSERT_TRUE(server.interface()->registerService(kName).isValid());
    service->SetPlayer(&player);
    Serve(50);
  }
  // The service, which was built on the server connection, is destroyed before the name is dropped
  // and both connections are closed.
  void TearDown() override {
    service.reset();
    server.interface()->unregisterService(kName);
    QDBusConnection::disconnectFromBus(QStringLiteral("server"));
    QDBusConnection::disconnectFromBus(QStringLiteral("client"));
  }

  QVariant Get(const QString& interface, const QString& name) {
    return GetProperty(client, kName, interface, name);
  }
  // Only for Player methods; the root interface's Raise and Quit go through Call directly.
  QDBusMessage Invoke(const QString& method, const QVariantList& args = {}) {
    return Call(client, kName, kPath, kPlayer, method, args);
  }

  // Empty placeholders, replaced in SetUp by the private-bus connections.
  QDBusConnection server{QString()};
  QDBusConnection client{QString()};
  FakePlayer player;
  std::unique_ptr<desktop::CMprisService> service;
};

// Of the mime types only a sample is required, so the list may grow without breaking this check.
TEST_F(MprisService, RootPropertiesDescribeTheProgram) {
  EXPECT_EQ(Get(kRoot, "Identity").toString(), "quomm3u");
  EXPECT_EQ(Get(kRoot, "DesktopEntry").toString(), "quomm3u");
  EXPECT_TRUE(Get(kRoot, "CanQuit").toBool());
  EXPECT_TRUE(Get(kRoot, "CanRaise").toBool());
  EXPECT_FALSE(Get(kRoot, "HasTrackList").toBool());
  EXPECT_EQ(Get(kRoot, "SupportedUriSchemes").toStringList(), QStringList{"file"});
  const QStringList mimes = Get(kRoot, "SupportedMimeTypes").toStringList();
  for (const char* type : {"audio/x-mpegurl", "audio/x-scpls", "audio/mpeg", "audio/flac",
                           "application/x-quomm3u-file-list"})
    EXPECT_TRUE(mimes.contains(QString::fromLatin1(type))) << type;
}

// With volume 10000 the service reports 1.0, and repeat 2 shows as "Playlist". Title and album
// come from the file and playlist names without their extensions, and the url is percent-encoded.
TEST_F(MprisService, PlayerPropertiesShowThePlayer) {
  player.PlayingTrack();
  player.volume = 10000;
  player.repeat = 2;
  EXPECT_EQ(Get(kPlayer, "PlaybackStatus").toString(), "Playing");
  EXPECT_EQ(Get(kPlayer, "LoopStatus").toString(), "Playlist");
  EXPECT_DOUBLE_EQ(Get(kPlayer, "Volume").toDouble(), 1.0);
  EXPECT_EQ(Get(kPlayer, "Position").toLongLong(), 30000000);
  EXPECT_FALSE(Get(kPlayer, "Shuffle").toBool());
  EXPECT_DOUBLE_EQ(Get(kPlayer, "Rate").toDouble(), 1.0);
  for (const char* name : {"CanGoNext", "CanGoPrevious", "CanPlay", "CanPause", "CanSeek",
                           "CanControl"})
    EXPECT_TRUE(Get(kPlayer, QString::fromLatin1(name)).toBool()) << name;

  const QVariantMap m = Get(kPlayer, "Metadata").toMap();
  EXPECT_EQ(m.value("xesam:title").toString(), "02 Second");
  EXPECT_EQ(m.value("xesam:album").toString(), "The Album");
  EXPECT_EQ(m.value("xesam:url").toString(), "file:///music/Album/02%20Second.mp3");
  EXPECT_EQ(m.value("mpris:length").toLongLong(), 200000000);
  EXPECT_TRUE(m.value("mpris:trackid").value<QDBusObjectPath>().path().startsWith("/org/quomm3u/"));
  // No art provider has been set, so the key must be absent rather than empty.
  EXPECT_FALSE(m.contains("mpris:artUrl"));
}

// The provider is asked again on each read: an empty path leaves out artUrl, and a path becomes a
// file URL.
TEST_F(MprisService, TheArtUrlIsThePictureThePanelShows) {
  player.PlayingTrack();
  QString picture;
  service->SetArtPathProvider([&picture] { return picture; });
  EXPECT_FALSE(Get(kPlayer, "Metadata").toMap().contains("mpris:artUrl"));
  picture = QStringLiteral("/music/Album/Folder.jpg");
  EXPECT_EQ(Get(kPlayer, "Metadata").toMap().value("mpris:artUrl").toString(),
            "file:///music/Album/Folder.jpg");
}

// The artist comes from the track's own tags, read once per track opened.
TEST_F(MprisService, TheArtistIsTheOneTheTagsName) {
  // One file carries an artist tag and the other none, so the second read shows the key is dropped
  // rather than kept from the first track.
  testing_support::TempDir dir;
  const QString tagged = dir.file("01.mp3");
  ASSERT_TRUE(testing_support::WriteMp3WithTags(tagged, {}, QStringLiteral("桜 Trio"), 20));
  const QString plain = dir.file("02.mp3");
  ASSERT_TRUE(testing_support::WriteMp3WithPictures(plain, {}));
  player.PlayingTrack();
  player.file = tagged;
  EXPECT_EQ(Get(kPlayer, "Metadata").toMap().value("xesam:artist").toStringList(),
            QStringList{"桜 Trio"});
  player.file = plain;
  EXPECT_FALSE(Get(kPlayer, "Metadata").toMap().contains("xesam:artist"));
}

// Each track of a CUE sheet is a track of its own: a new id, its own length and position, its
// title and performer from the sheet, and the image as its address.
TEST_F(MprisService, TracksOfACueSheetEachHaveTheirOwnIdAndLength) {
  // The opened path names the sheet and the track within it, while the url comes from the image
  // file that `media` names.
  player.PlayingTrack();
  player.file = QStringLiteral("/music/Album/album.cue/01");
  player.media = QStringLiteral("/music/Album/image.flac");
  player.title = QStringLiteral("Morning");
  player.performers = {QStringLiteral("Band")};
  player.length = 180.0;
  const QVariantMap first = Get(kPlayer, "Metadata").toMap();
  EXPECT_EQ(first.value("xesam:title").toString(), "Morning");
  EXPECT_EQ(first.value("xesam:artist").toStringList(), QStringList{"Band"});
  EXPECT_EQ(first.value("xesam:url").toString(), "file:///music/Album/image.flac");
  EXPECT_EQ(first.value("mpris:length").toLongLong(), 180000000);

  player.file = QStringLiteral("/music/Album/album.cue/02");
  player.title = QStringLiteral("Evening");
  player.length = 240.0;
  player.position = 12.0;
  const QVariantMap second = Get(kPlayer, "Metadata").toMap();
  // Only the file changes between the two reads, and that alone is enough for a new track id.
  EXPECT_NE(second.value("mpris:trackid").value<QDBusObjectPath>().path(),
            first.value("mpris:trackid").value<QDBusObjectPath>().path());
  EXPECT_EQ(second.value("xesam:title").toString(), "Evening");
  EXPECT_EQ(second.value("mpris:length").toLongLong(), 240000000);
  EXPECT_EQ(Get(kPlayer, "Position").toLongLong(), 12000000);
}

// The fixture's defaults leave the state Stopped with no file and no tracks. Metadata then holds
// the trackid alone, and the position of -1 is reported as 0.
TEST_F(MprisService, NothingOpenShowsAStoppedPlayerWithoutTrack) {
  EXPECT_EQ(Get(kPlayer, "PlaybackStatus").toString(), "Stopped");
  const QVariantMap m = Get(kPlayer, "Metadata").toMap();
  EXPECT_EQ(m.value("mpris:trackid").value<QDBusObjectPath>().path(),
            "/org/mpris/MediaPlayer2/TrackList/NoTrack");
  EXPECT_EQ(m.size(), 1);
  EXPECT_FALSE(Get(kPlayer, "CanPlay").toBool());
  EXPECT_FALSE(Get(kPlayer, "CanSeek").toBool());
  EXPECT_EQ(Get(kPlayer, "Position").toLongLong(), 0);
}

TEST_F(MprisService, ChangesAreAnnouncedOnceAndOnlyWhenThereIsNews) {
  // The spy listens on the client for signals from the service's name. It is made before the
  // player changes, so the first announcement is caught.
  BusSpy spy(client, kName);
  Serve(50);
  player.PlayingTrack();
  // Several notices of one command make one announcement with what changed.
  service->Changed();
  service->Changed();
  service->Changed();
  Serve(200);
  ASSERT_EQ(spy.Changes.size(), 1);
  const QVariantMap first = spy.Changes[0].Properties;
  EXPECT_EQ(spy.Changes[0].Interface, kPlayer);
  EXPECT_EQ(first.value("PlaybackStatus").toString(), "Playing");
  EXPECT_EQ(first.value("Metadata").toMap().value("xesam:title").toString(), "02 Second");
  EXPECT_TRUE(first.value("CanSeek").toBool());
  // Volume 5000 and repeat 3 are unchanged since registration, so they must not appear.
  EXPECT_FALSE(first.contains("Volume"));
  EXPECT_FALSE(first.contains("LoopStatus"));

  // A notice without news says nothing.
  service->Changed();
  Serve(200);
  EXPECT_EQ(spy.Changes.size(), 1);

  // State, volume and repeat all change here while the track stays the same. Metadata and CanSeek
  // must therefore stay out, and the map's keys come back sorted.
  player.state = PlaybackState::Paused;
  player.volume = 2500;
  player.repeat = 1;
  service->Changed();
  Serve(200);
  ASSERT_EQ(spy.Changes.size(), 2);
  const QVariantMap second = spy.Changes[1].Properties;
  EXPECT_EQ(second.keys(), QStringList({"LoopStatus", "PlaybackStatus", "Volume"}));
  EXPECT_EQ(second.value("PlaybackStatus").toString(), "Paused");
  EXPECT_EQ(second.value("LoopStatus").toString(), "Track");
  // 2500 is shown as about 0.1, while 10000 was 1.0.
  EXPECT_NEAR(second.value("Volume").toDouble(), 0.1, 1e-6);
  // The position never moved, so no Seeked signal may be sent.
  EXPECT_TRUE(spy.Seeks.isEmpty());
}

TEST_F(MprisService, AJumpWithinTheTrackIsSeekedButANewTrackIsNot) {
  player.PlayingTrack();
  service->Changed();
  Serve(100);
  // The spy starts after the first announcement, so only what PositionSet causes is seen.
  BusSpy spy(client, kName);
  Serve(50);
  player.position = 120.0;
  // On the same track, a move from 30 s to 120 s gives one Seeked carrying 120000000 µs.
  service->PositionSet();
  Serve(200);
  EXPECT_EQ(spy.Seeks, QList<qlonglong>({120000000}));
  // A new file with the position at 0 counts as a track change: Metadata is announced instead of a
  // second Seeked.
  player.file = QStringLiteral("/music/Album/03 Third.mp3");
  player.position = 0.0;
  service->PositionSet();
  Serve(200);
  EXPECT_EQ(spy.Seeks.size(), 1);
  ASSERT_FALSE(spy.Changes.isEmpty());
  EXPECT_EQ(spy.Changes.last().Properties.value("Metadata").toMap().value("xesam:title"),
            "03 Third");
}

// One D-Bus method, the state the player is in, and the commands expected in response.
struct MethodCase {
  const char* method;
  PlaybackState state;
  const char* expected;  // the player's calls, "|" between them
};

// The player has only a toggle, so Play and Pause reach PlayPause only when the state calls for
// it; otherwise the call still succeeds but does nothing.
class MprisMethods : public MprisService, public ::testing::WithParamInterface<MethodCase> {};

TEST_P(MprisMethods, GoThroughThePlayersCommands) {
  player.PlayingTrack();
  player.state = GetParam().state;
  const QDBusMessage reply = Invoke(QString::fromLatin1(GetParam().method));
  EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
  EXPECT_EQ(player.calls.join('|').toStdString(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Methods, MprisMethods,
    ::testing::Values(MethodCase{"Play", PlaybackState::Stopped, "PlayPause"},
                      MethodCase{"Play", PlaybackState::Paused, "PlayPause"},
                      MethodCase{"Play", PlaybackState::Playing, ""},
                      MethodCase{"Pause", PlaybackState::Playing, "PlayPause"},
                      MethodCase{"Pause", PlaybackState::Paused, ""},
                      MethodCase{"Pause", PlaybackState::Stopped, ""},
                      MethodCase{"PlayPause", PlaybackState::Playing, "PlayPause"},
                      MethodCase{"PlayPause", PlaybackState::Stopped, "PlayPause"},
                      MethodCase{"Stop", PlaybackState::Playing, "Stop"},
                      MethodCase{"Next", PlaybackState::Playing, "Next"},
                      MethodCase{"Previous", PlaybackState::Paused, "Previous"}));

// While the player is busy, every command, seek and property write is answered without reaching
// the player.
TEST_F(MprisService, CommandsWaitForNoDialog) {
  player.PlayingTrack();
  player.busy = true;
  for (const char* method : {"Play", "Pause", "PlayPause", "Stop", "Next", "Previous"})
    Invoke(QString::fromLatin1(method));
  Invoke("Seek", {qlonglong(1000000)});
  SetProperty(client, kName, kPlayer, "Volume", 0.5);
  SetProperty(client, kName, kPlayer, "LoopStatus", QStringLiteral("None"));
  EXPECT_TRUE(player.calls.isEmpty()) << player.calls.join('|').toStdString();
}

// An offset in microseconds and the command expected for it.
struct SeekCase {
  qlonglong offset;
  const char* expected;
};

class MprisSeek : public MprisService, public ::testing::WithParamInterface<SeekCase> {};

// At 30 s of 200 s, on the MP3 component's samples (44100 a second).
TEST_P(MprisSeek, MovesWithinTheTrackOrGoesOn) {
  // Length is 8820000 units and position 1323000. Moving -60 s is clamped to 0. Moving +170 s
  // lands exactly on the end and still seeks, while +171 s passes the end and goes to the next
  // track.
  player.PlayingTrack();
  player.rate = 44100.0;
  player.length = 200.0 * 44100.0;
  player.position = 30.0 * 44100.0;
  Invoke("Seek", {GetParam().offset});
  EXPECT_EQ(player.calls.join('|').toStdString(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Offsets, MprisSeek,
                         ::testing::Values(SeekCase{10000000, "SeekTo 1764000"},
                                           SeekCase{-10000000, "SeekTo 882000"},
                                           SeekCase{-60000000, "SeekTo 0"},
                                           SeekCase{170000000, "SeekTo 8820000"},
                                           SeekCase{171000000, "Next"}));

// The first three calls are refused: the track id is foreign, the position is negative, and
// 200000001 µs is one past the 200 s length. Only 5000000 µs on the current id reaches the player,
// as 5 s at rate 1.0.
TEST_F(MprisService, SetPositionNeedsTheCurrentTrackAndAPlaceInIt) {
  player.PlayingTrack();
  const QString current = Get(kPlayer, "Metadata")
                              .toMap()
                              .value("mpris:trackid")
                              .value<QDBusObjectPath>()
                              .path();
  Invoke("SetPosition", {QVariant::fromValue(QDBusObjectPath("/org/quomm3u/Track/999")),
                         qlonglong(5000000)});
  Invoke("SetPosition", {QVariant::fromValue(QDBusObjectPath(current)), qlonglong(-1)});
  Invoke("SetPosition", {QVariant::fromValue(QDBusObjectPath(current)), qlonglong(200000001)});
  EXPECT_TRUE(player.calls.isEmpty());
  Invoke("SetPosition", {QVariant::fromValue(QDBusObjectPath(current)), qlonglong(5000000)});
  EXPECT_EQ(player.calls, QStringList{"SeekTo 5"});
}

// "Playlist" matches the current mode and "Sometimes" is no loop status, so neither calls the
// player. "Track" becomes mode 1, 0.1 becomes 2500, and -2.0 is clamped to 0. Shuffle cannot be
// written and stays false.
TEST_F(MprisService, WrittenPropertiesSetVolumeAndRepeatMode) {
  player.PlayingTrack();
  player.repeat = 2;
  SetProperty(client, kName, kPlayer, "LoopStatus", QStringLiteral("Playlist"));
  SetProperty(client, kName, kPlayer, "LoopStatus", QStringLiteral("Sometimes"));
  EXPECT_TRUE(player.calls.isEmpty());  // the album repeat stays
  SetProperty(client, kName, kPlayer, "LoopStatus", QStringLiteral("Track"));
  SetProperty(client, kName, kPlayer, "Volume", 0.1);
  SetProperty(client, kName, kPlayer, "Volume", -2.0);
  SetProperty(client, kName, kPlayer, "Shuffle", true);
  EXPECT_EQ(player.calls,
            QStringList({"SetRepeatMode 1", "SetVolume 2500", "SetVolume 0"}));
  EXPECT_FALSE(Get(kPlayer, "Shuffle").toBool());
}

TEST_F(MprisService, OpenUriOpensLocalFilesAsADrop) {
  // Percent escapes are decoded. Bytes that are not UTF-8, such as %8B and %C8, come out as the
  // characters 0xDC8B and 0xDCC8, one per byte, so the raw bytes still mark the path.
  const QDBusMessage ok = Invoke("OpenUri", {QStringLiteral("file:///music/A%20B/%8B%C8.m3u")});
  EXPECT_EQ(ok.type(), QDBusMessage::ReplyMessage);
  ASSERT_EQ(player.calls.size(), 1);
  EXPECT_EQ(player.calls[0].toUtf8(), QByteArray("OpenPaths /music/A B/") +
                                          QString(QChar(0xDC8B)).toUtf8() +
                                          QString(QChar(0xDCC8)).toUtf8() + ".m3u");
  // A scheme other than file gets an error reply and opens nothing.
  const QDBusMessage refused = Invoke("OpenUri", {QStringLiteral("https://example.org/a.mp3")});
  EXPECT_EQ(refused.type(), QDBusMessage::ErrorMessage);
  EXPECT_EQ(player.calls.size(), 1);
}

TEST_F(MprisService, RaiseAndQuitReachTheWindow) {
  Call(client, kName, kPath, kRoot, "Raise");
  Call(client, kName, kPath, kRoot, "Quit");
  EXPECT_EQ(player.calls, QStringList({"Raise", "Quit"}));
}

// Asked while the window is still starting (the service has no player yet), a quit is done
// once it has started; the other commands have nothing to act on then.
TEST_F(MprisService, AQuitDuringStartIsDoneOnceStarted) {
  // With no player attached, a Quit is held back while Play is dropped. Attaching the player
  // afterwards delivers only the Quit.
  service->SetPlayer(nullptr);
  Call(client, kName, kPath, kRoot, "Quit");
  Invoke("Play");
  EXPECT_TRUE(player.calls.isEmpty());
  service->SetPlayer(&player);
  EXPECT_EQ(player.calls, QStringList{"Quit"});
}

TEST_F(MprisService, IntrospectionPassesGdbus) {
  QProcess gdbus;
  // gdbus queries the session bus by name. The loop below keeps serving while it runs, because the
  // service must answer its introspection request from this process.
  gdbus.start("gdbus", {"introspect", "--session", "--dest", kName, "--object-path", kPath});
  ASSERT_TRUE(gdbus.waitForStarted(5000));
  while (gdbus.state() != QProcess::NotRunning) Serve(20);
  const QString out = QString::fromUtf8(gdbus.readAllStandardOutput());
  EXPECT_EQ(gdbus.exitCode(), 0) << gdbus.readAllStandardError().toStdString();
  // The expected fragments follow gdbus's own layout, double spaces included, for interface
  // headers, method arguments, signals and property access.
  for (const char* text :
       {"interface org.mpris.MediaPlayer2 {", "interface org.mpris.MediaPlayer2.Player {",
        "SetPosition(in  o TrackId,", "Seeked(x Position);", "readonly a{sv} Metadata",
        "readwrite s LoopStatus", "readwrite d Volume", "readonly x Position",
        "readonly as SupportedMimeTypes"})
    EXPECT_TRUE(out.contains(QString::fromLatin1(text))) << text << "\n" << out.toStdString();
}

}  // namespace
