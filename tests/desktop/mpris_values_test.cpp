// The values the desktop sees: bus names per profile, loop status, volume as gain, titles,
// URIs and microseconds.
#include <gtest/gtest.h>

#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QSet>
#include <cmath>

#include "desktop/mpris_values.h"
#include "platform/dir_enum.h"
#include "support/session_bus.h"

namespace {

using namespace desktop;

struct BusNameCase {
  const char* profile;
  const char* name;
};

class BusNames : public ::testing::TestWithParam<BusNameCase> {};

TEST_P(BusNames, ProfileNamesItsOwnBusName) {
  EXPECT_EQ(MprisBusName(QString::fromUtf8(GetParam().profile)).toStdString(), GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(
    Profiles, BusNames,
    ::testing::Values(BusNameCase{"quomm3u", "org.mpris.MediaPlayer2.quomm3u"},
                      BusNameCase{"work", "org.mpris.MediaPlayer2.quomm3u.work"},
                      BusNameCase{"Work_2", "org.mpris.MediaPlayer2.quomm3u.Work_2"},
                      // Case makes two ini files, so two programs.
                      BusNameCase{"Quomm3u", "org.mpris.MediaPlayer2.quomm3u.Quomm3u"},
                      BusNameCase{"2nd", "org.mpris.MediaPlayer2.quomm3u._2nd"},
                      BusNameCase{"my list", "org.mpris.MediaPlayer2.quomm3u.my-20list"},
                      BusNameCase{"a.b", "org.mpris.MediaPlayer2.quomm3u.a-2eb"},
                      BusNameCase{"a-2eb", "org.mpris.MediaPlayer2.quomm3u.a-2d2eb"},
                      BusNameCase{"仕事", "org.mpris.MediaPlayer2.quomm3u.-e4-bb-95-e4-ba-8b"}));

// Every profile, however named, gets a name the bus accepts, and different profiles never
// share one.
TEST(BusNamesOnTheBus, EveryProfileNameIsAcceptedAndDistinct) {
  QDBusConnection bus = testing_support::ConnectToPrivateBus(QStringLiteral("names"));
  ASSERT_TRUE(bus.isConnected());
  const QStringList profiles = {
      QStringLiteral("quomm3u"), QStringLiteral("work"), QStringLiteral("9"),
      QStringLiteral("a b.c-d"), QStringLiteral("仕事"),   QString(300, QLatin1Char('x')),
      QString(299, QLatin1Char('x')) + QLatin1Char('y'),
      // A name that is not UTF-8 on disk: byte 0x93 alone.
      platform::DecodeFileName(QByteArray("old\x93name"))};
  QSet<QString> names;
  for (const QString& profile : profiles) {
    const QString name = MprisBusName(profile);
    EXPECT_LE(name.size(), 255);
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
        bus.interface()->registerService(name);
    EXPECT_TRUE(reply.isValid()) << name.toStdString() << ": "
                                 << reply.error().message().toStdString();
    bus.interface()->unregisterService(name);
    names.insert(name);
  }
  EXPECT_EQ(names.size(), profiles.size());
}

TEST(LoopStatus, RepeatModesShowAsLoopStatus) {
  EXPECT_EQ(LoopStatusOf(0), "None");
  EXPECT_EQ(LoopStatusOf(1), "Track");
  EXPECT_EQ(LoopStatusOf(2), "Playlist");
  EXPECT_EQ(LoopStatusOf(3), "Playlist");
}

struct LoopCase {
  const char* status;
  int current;
  int expected;
};

class LoopStatusWritten : public ::testing::TestWithParam<LoopCase> {};

TEST_P(LoopStatusWritten, GivesTheRepeatMode) {
  const LoopCase& c = GetParam();
  EXPECT_EQ(RepeatModeOf(QString::fromLatin1(c.status), c.current), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LoopStatusWritten,
    ::testing::Values(LoopCase{"None", 3, 0}, LoopCase{"Track", 0, 1},
                      // The album repeat shows as Playlist and stays when Playlist comes back.
                      LoopCase{"Playlist", 2, 2}, LoopCase{"Playlist", 3, 3},
                      LoopCase{"Playlist", 0, 3}, LoopCase{"Playlist", 1, 3},
                      LoopCase{"playlist", 1, -1}, LoopCase{"", 1, -1},
                      LoopCase{"Shuffle", 1, -1}));

struct VolumeCase {
  int volume;
  double gain;
};

class VolumeAsGain : public ::testing::TestWithParam<VolumeCase> {};

// The gain is what the sound is played with: 10000 is full, 5000 is −10 dB, and below −100 dB
// there is silence.
TEST_P(VolumeAsGain, IsTheLinearGainOfTheDecibels) {
  EXPECT_NEAR(MprisVolumeOf(GetParam().volume), GetParam().gain, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Cases, VolumeAsGain,
                         ::testing::Values(VolumeCase{10000, 1.0}, VolumeCase{5000, 0.316228},
                                           VolumeCase{2500, 0.1}, VolumeCase{0, 0.0},
                                           VolumeCase{9, 0.0}, VolumeCase{-3, 0.0},
                                           VolumeCase{12000, 1.0}));

TEST(VolumeFromGain, ComesBackToTheGainItWasSetTo) {
  for (double gain = 0.001; gain < 1.0; gain += 0.0137) {
    const int volume = VolumeOfMpris(gain);
    ASSERT_GE(volume, 0);
    ASSERT_LE(volume, 10000);
    // The volume scale is coarse at its low end (from 156 to 157 is almost 0.1 dB): the gain
    // read back lies within half a percent.
    EXPECT_NEAR(MprisVolumeOf(volume), gain, gain * 0.005) << gain;
  }
}

TEST(VolumeFromGain, EndsAndNonsenseStayWithinTheScale) {
  EXPECT_EQ(VolumeOfMpris(1.0), 10000);
  EXPECT_EQ(VolumeOfMpris(2.5), 10000);
  EXPECT_EQ(VolumeOfMpris(0.0), 0);
  EXPECT_EQ(VolumeOfMpris(-0.5), 0);
  EXPECT_EQ(VolumeOfMpris(std::nan("")), 0);
  // Each volume the program keeps comes back as itself or one with the same sound.
  for (int volume : {10, 100, 1234, 5000, 9999}) {
    const double gain = MprisVolumeOf(volume);
    EXPECT_DOUBLE_EQ(MprisVolumeOf(VolumeOfMpris(gain)), gain) << volume;
  }
}

TEST(Titles, AreNamesWithoutTheirExtension) {
  EXPECT_EQ(TrackTitle(QStringLiteral("/m/Artist/01 Song.mp3")), "01 Song");
  EXPECT_EQ(TrackTitle(QStringLiteral("/m/a.b/Track.v2.flac")), "Track.v2");
  EXPECT_EQ(TrackTitle(QStringLiteral("/m/a.b/NoExtension")), "NoExtension");
  EXPECT_EQ(TrackTitle(QStringLiteral("/m/.hidden")), ".hidden");
  EXPECT_EQ(AlbumTitle(QStringLiteral("/m/Artist/Best Of.m3u")), "Best Of");
  EXPECT_EQ(AlbumTitle(QString()), "");
  // A Shift-JIS name on disk shows as its characters.
  const QString sjis = platform::DecodeFileName(QByteArray("/m/\x8b\xc8.mp3"));
  EXPECT_EQ(TrackTitle(sjis), QStringLiteral("曲"));
}

TEST(FileUris, CarryTheNameBytesExactly) {
  EXPECT_EQ(FileUri(QStringLiteral("/m/A B/曲#1.mp3")),
            "file:///m/A%20B/%E6%9B%B2%231.mp3");
  const QString sjis = platform::DecodeFileName(QByteArray("/m/\x8b\xc8.mp3"));
  EXPECT_EQ(FileUri(sjis), "file:///m/%8B%C8.mp3");
  EXPECT_EQ(FileUri(QString()), "");
}

TEST(Microseconds, ConvertTheBackendsUnits) {
  EXPECT_EQ(Microseconds(1.5, 1.0), 1500000);
  EXPECT_EQ(Microseconds(44100.0, 44100.0), 1000000);
  EXPECT_EQ(Microseconds(-1.0, 1.0), 0);
  EXPECT_EQ(Microseconds(10.0, 0.0), 0);
  EXPECT_DOUBLE_EQ(UnitsOfMicroseconds(2500000, 1.0), 2.5);
  EXPECT_DOUBLE_EQ(UnitsOfMicroseconds(500000, 44100.0), 22050.0);
  EXPECT_DOUBLE_EQ(UnitsOfMicroseconds(-5, 1.0), 0.0);
}

}  // namespace
