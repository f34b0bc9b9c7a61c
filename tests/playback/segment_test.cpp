// Tracks that are stretches of one file (the tracks of a CUE image), on fake backends: the
// player's positions and length count from the stretch, the next stretch of the file goes on
// without reopening or restarting it, and the transport ends a stretch at its end.
#include <gtest/gtest.h>

#include <QAction>
#include <QMap>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolButton>
#include <algorithm>

#include "fake_backends.h"
#include "fake_lists.h"
#include "playback/bars.h"
#include "playback/player.h"
#include "playback/transport.h"
#include "support/temp_dir.h"

namespace {

// The stretches of `image`: "<sheet>/NN" runs from bounds[i] to bounds[i + 1] seconds (-1: the
// file's end).
CPlayer::SegmentResolver Stretches(const QString& sheet, const QString& image,
                                   const QList<double>& bounds) {
  QMap<QString, CPlayer::Segment> map;
  for (qsizetype i = 0; i + 1 < bounds.size(); ++i)
    map.insert(sheet + QStringLiteral("/%1").arg(i + 1, 2, 10, QLatin1Char('0')),
               CPlayer::Segment{image, bounds[i], bounds[i + 1]});
  return [map](const QString& path, CPlayer::Segment& segment) {
    if (!map.contains(path)) return false;
    segment = map.value(path);
    return true;
  };
}

int Count(const QStringList& calls, const QString& start) {
  return static_cast<int>(std::count_if(calls.cbegin(), calls.cend(),
                                        [&](const QString& c) { return c.startsWith(start); }));
}

struct BackendCase {
  const char* name;
  const char* image;
  double units;       // per second
  double fileLength;  // seconds
  const char* open;   // the log entry of an open of the image
  const char* play;   // the log entry of a start
};
void PrintTo(const BackendCase& c, std::ostream* os) { *os << c.name; }

class SegmentPlayerTest : public testing::TestWithParam<BackendCase> {
 protected:
  SegmentPlayerTest() {
    dshow_.length = 100.0;
    player_.SetSegmentResolver(Stretches("/m/a.cue", GetParam().image, {0, 10, 25, -1}));
  }
  // The backend's own position, in its unit.
  double& Raw() { return mp3_.file.isEmpty() ? dshow_.Current()->position : mp3_.position; }

  FakeLog log_;
  FakeDShow dshow_{log_};
  FakeMp3 mp3_{log_};
  Settings settings_;
  CPlayer player_{settings_, dshow_, &mp3_};
};

TEST_P(SegmentPlayerTest, PositionsAndLengthCountFromTheStretch) {
  const BackendCase& c = GetParam();
  const double u = c.units;
  ASSERT_TRUE(player_.PlayerOpen("/m/a.cue/01"));
  EXPECT_EQ(player_.OpenedFile(), "/m/a.cue/01");
  EXPECT_EQ(player_.PlayerMediaName(), "/m/a.cue/01");
  EXPECT_EQ(settings_.MediaLength, 10 * u);
  EXPECT_TRUE(player_.EndsBeforeFile());
  ASSERT_TRUE(player_.PlayerPlay());
  EXPECT_TRUE(player_.Running());

  // The file has run to the end of the first stretch: the second goes on from there.
  Raw() = 10.02 * u;
  log_.calls.clear();
  ASSERT_TRUE(player_.PlayerOpen("/m/a.cue/02"));
  EXPECT_EQ(settings_.MediaLength, 15 * u);
  EXPECT_TRUE(player_.StandsAt(0.0));
  ASSERT_TRUE(player_.PlayerPlay());
  EXPECT_EQ(Count(log_.calls, c.open), 0) << log_.calls.join('\n').toStdString();
  EXPECT_EQ(Count(log_.calls, c.play), 0) << log_.calls.join('\n').toStdString();
  EXPECT_EQ(Count(log_.calls, "media SetPosition") + Count(log_.calls, "mp3 SetPosition"), 0);
  EXPECT_NEAR(player_.PlayerGetPosition(), 0.02 * u, 1e-6 * u);

  // Seeking within the track moves the file within the stretch.
  player_.PlayerSetPosition(5 * u);
  EXPECT_EQ(Raw(), 15 * u);
  EXPECT_EQ(player_.PlayerGetPosition(), 5 * u);
  EXPECT_FALSE(player_.StandsAt(0.0));

  // The last stretch runs to the file's end, which the backend reports itself.
  ASSERT_TRUE(player_.PlayerOpen("/m/a.cue/03"));
  EXPECT_EQ(settings_.MediaLength, (c.fileLength - 25) * u);
  EXPECT_FALSE(player_.EndsBeforeFile());

  // A reopen after a failure keeps the place in the stretch.
  settings_.PlayPosition = 3 * u;
  ASSERT_TRUE(player_.PlayerReopen());
  EXPECT_EQ(Raw(), 28 * u);
  EXPECT_EQ(settings_.MediaLength, (c.fileLength - 25) * u);
}

TEST_P(SegmentPlayerTest, StretchesPastTheFilesEndDoNotOpen) {
  const BackendCase& c = GetParam();
  player_.SetSegmentResolver(Stretches("/m/b.cue", c.image, {5, c.fileLength + 1, -1}));
  ASSERT_TRUE(player_.PlayerOpen("/m/b.cue/01"));
  // An end past the file's end is the file's end.
  EXPECT_EQ(settings_.MediaLength, (c.fileLength - 5) * c.units);
  EXPECT_FALSE(player_.EndsBeforeFile());
  // A start past the end leaves nothing open, as a file no backend takes.
  EXPECT_FALSE(player_.PlayerOpen("/m/b.cue/02"));
  EXPECT_FALSE(player_.HoldsFile());
  // A stretch opened while the file stands is moved to its start at once.
  player_.SetSegmentResolver(Stretches("/m/a.cue", c.image, {0, 10, 25, -1}));
  ASSERT_TRUE(player_.PlayerOpen("/m/a.cue/01"));
  ASSERT_TRUE(player_.PlayerOpen("/m/a.cue/02"));
  EXPECT_EQ(Raw(), 10 * c.units);
  // The MP3 component, not started, only remembers the place; GStreamer stands there.
  EXPECT_EQ(player_.StandsAt(0.0), c.units == 1.0);
}

// A stretch's positions count from its start, which a file queued behind it would not share: the
// last stretch of a file ends the ordinary way.
TEST_P(SegmentPlayerTest, NothingIsQueuedBehindAStretch) {
  const QString image = GetParam().image;
  const QString next = QString(image).replace("image", "next");
  ASSERT_TRUE(player_.PlayerOpen("/m/a.cue/03"));
  EXPECT_FALSE(player_.PlayerQueueNext(next));
  ASSERT_TRUE(player_.PlayerOpen(image));
  EXPECT_TRUE(player_.PlayerQueueNext(next));
}

INSTANTIATE_TEST_SUITE_P(Backends, SegmentPlayerTest,
                         testing::Values(BackendCase{"GStreamer", "/m/image.flac", 1.0, 100.0,
                                                     "CreateMedia", "media Play"},
                                         BackendCase{"Mp3Component", "/m/image.mp3", 44100.0, 60.0,
                                                     "mp3 Open", "mp3 Play"}),
                         [](const testing::TestParamInfo<BackendCase>& p) {
                           return std::string(p.param.name);
                         });

// ---- The transport ----

class SegmentTransportTest : public testing::Test {
 protected:
  SegmentTransportTest() {
    lists_.transport = &transport_;
    settings_.AppName = "quomm3u";
    settings_.RepeatMode = 3;
    dshow_.length = 30.0;
    timer_.setInterval(100);
  }

  // One album: a sheet of stretches of one image, 30 s long.
  void PlayAlbum(const QList<double>& bounds, int track = 0) {
    const QString sheet = dir_.file("a.cue");
    dir_.write("a.cue", "x");
    player_.SetSegmentResolver(Stretches(sheet, dir_.file("image.flac"), bounds));
    QStringList refs;
    for (qsizetype i = 1; i < bounds.size(); ++i)
      refs.append(sheet + QStringLiteral("/%1").arg(i, 2, 10, QLatin1Char('0')));
    lists_.albums[sheet] = refs;
    lists_.playable = refs;
    lists_.files = {sheet};
    lists_.fileIndex = 0;
    lists_.fileRow = 0;
    lists_.LoadMusicList();
    lists_.musicIndex = track;
    lists_.musicRow = track;
    ASSERT_TRUE(transport_.PlayTrack(0.0));
  }
  FakeMedia& Media() { return *dshow_.Current(); }

  testing_support::TempDir dir_;
  FakeLog log_;
  FakeDShow dshow_{log_};
  Settings settings_;
  CPlayer player_{settings_, dshow_};
  PositionBarWidgets bar_;
  CBars bars_{settings_, player_, bar_.Widgets()};
  FakeLists lists_;
  QToolButton button_;
  QAction action_{"再生(&P)"};
  QList<QPixmap> images_;
  QTimer timer_;
  QSystemTrayIcon tray_;
  CTransport transport_{settings_, player_, bars_, lists_,
                        TransportWidgets{&button_, &action_, &images_, &timer_, &tray_}};
};

TEST_F(SegmentTransportTest, TheNextStretchGoesOnWithoutAGap) {
  PlayAlbum({0, 10, 20, -1});
  EXPECT_TRUE(transport_.SegmentEndPending());
  EXPECT_EQ(transport_.SegmentEndInterval(), 10000);

  Media().position = 10.0;
  log_.calls.clear();
  transport_.CheckSegmentEnd();
  EXPECT_EQ(lists_.musicIndex, 1);
  EXPECT_TRUE(transport_.Playing());
  // The file plays on: not made again, not started again, not moved.
  EXPECT_EQ(dshow_.created, 1);
  EXPECT_EQ(Count(log_.calls, "media Play"), 0) << log_.calls.join('\n').toStdString();
  EXPECT_EQ(Count(log_.calls, "media SetPosition"), 0) << log_.calls.join('\n').toStdString();
  EXPECT_EQ(Media().state, FakeMedia::Running);
  EXPECT_EQ(settings_.MediaLength, 10.0);
  EXPECT_EQ(player_.PlayerGetPosition(), 0.0);
  EXPECT_EQ(transport_.SegmentEndInterval(), 10000);

  // A timer that comes early waits for the rest.
  Media().position = 19.5;
  transport_.CheckSegmentEnd();
  EXPECT_EQ(lists_.musicIndex, 1);
  EXPECT_EQ(transport_.SegmentEndInterval(), 500);

  // A pause lets it go; playing on sets it again.
  transport_.PlayPauseSBClick();
  EXPECT_FALSE(transport_.SegmentEndPending());
  transport_.PlayPauseSBClick();
  EXPECT_TRUE(transport_.SegmentEndPending());

  // The last stretch ends with the file, by its end of stream.
  Media().position = 20.0;
  transport_.CheckSegmentEnd();
  EXPECT_EQ(lists_.musicIndex, 2);
  EXPECT_FALSE(transport_.SegmentEndPending());
  EXPECT_EQ(dshow_.created, 1);
  Media().position = 30.0;
  Media().events = {true};
  transport_.CheckMediaEvents(&Media());
  // The album starts over: the file ended, so it is opened again at the first track.
  EXPECT_EQ(lists_.musicIndex, 0);
  EXPECT_TRUE(transport_.Playing());
  EXPECT_EQ(Media().state, FakeMedia::Running);
  EXPECT_EQ(Media().position, 0.0);
}

// A timer that waits for the end of a track takes its turn at the end of a stretch, as at the
// end of a file: one that stops playback ends it there, at the index.
TEST_F(SegmentTransportTest, WaitingTimersTakeTheirTurnAtTheEndOfAStretch) {
  class StoppingTimers final : public IWaitingTimers {
   public:
    explicit StoppingTimers(CTransport& transport) : transport_(transport) {}
    bool HasWaitingTimers() const override { return true; }
    void ProcessWaitingTimers(bool& anyRan, bool& fileOpened) override {
      ++turns;
      transport_.StopSBClick();
      anyRan = true;
      fileOpened = false;
    }
    void ClearWaitingTimers() override {}
    int turns = 0;

   private:
    CTransport& transport_;
  } timers(transport_);
  transport_.SetWaitingTimers(&timers);
  PlayAlbum({0, 10, 20, -1});
  Media().position = 10.0;
  transport_.CheckSegmentEnd();
  EXPECT_EQ(timers.turns, 1);
  EXPECT_FALSE(transport_.Playing());
  EXPECT_NE(Media().state, FakeMedia::Running);
  EXPECT_FALSE(transport_.SegmentEndPending());
  transport_.SetWaitingTimers(nullptr);
}

TEST_F(SegmentTransportTest, RepeatOneAndTheEndOfTheWalkStopAtTheIndex) {
  settings_.RepeatMode = 1;
  PlayAlbum({0, 10, 20});
  Media().position = 10.0;
  log_.calls.clear();
  transport_.CheckSegmentEnd();
  EXPECT_EQ(lists_.musicIndex, 0);
  EXPECT_EQ(Media().position, 0.0);
  EXPECT_TRUE(transport_.Playing());

  // Without repeat, the last track of the last album ends at its index though the file goes on.
  settings_.RepeatMode = 0;
  lists_.musicIndex = 1;
  lists_.musicRow = 1;
  transport_.PlayTrack(0.0);
  EXPECT_EQ(Media().position, 10.0);
  Media().position = 20.0;
  transport_.CheckSegmentEnd();
  EXPECT_FALSE(transport_.Playing());
  EXPECT_NE(Media().state, FakeMedia::Running);
  EXPECT_FALSE(transport_.SegmentEndPending());
}

}  // namespace
