// The transport, the position bar and the facade over the real GStreamer backend, playing on
// the test sound server: the commands a user gives while a track plays, each repeated, since
// the faults they guard against came from races with the pipeline's own threads.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "fake_lists.h"
#include "platform/app_events.h"
#include "playback/bars.h"
#include "playback/dshow.h"
#include "playback/dshow_audio.h"
#include "playback/player.h"
#include "playback/transport.h"
#include "support/temp_dir.h"

namespace {

using dshow_testing::WaitUntil;

constexpr int kRuns = 20;
constexpr double kTrackSeconds = 1.5;

// Stands in for the main window: the media events of the open media end its track.
class MediaEventReceiver : public QObject {
 public:
  std::function<void(void*)> onEvents;
  bool event(QEvent* e) override {
    if (!platform::AppEvent::Is(e, platform::AppMessage::MediaEvents)) return QObject::event(e);
    onEvents(static_cast<platform::AppEvent*>(e)->payload());
    return true;
  }
};

class TransportAudioTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!dshow_testing::HaveTestAudio()) return;
    files_ = new testing_support::TempDir;
    for (const char* name : {"t0.flac", "t1.flac"})
      ASSERT_TRUE(dshow_testing::WriteTone(files_->file(name), "flacenc", kTrackSeconds));
    files_->write("A.m3u", "#\n");
  }
  static void TearDownTestSuite() {
    delete files_;
    files_ = nullptr;
  }

  void SetUp() override {
    if (!dshow_testing::HaveTestAudio()) GTEST_SKIP() << "needs scripts/with-test-audio";
    ASSERT_TRUE(probe_.Started());
    ASSERT_TRUE(WaitUntil([&] { return probe_.Listening(); }, 5000));
    settings_.AppName = "quomm3u";
    settings_.Volume = 10000;
    settings_.RepeatMode = 0;
    timer_.setInterval(100);
    receiver_.onEvents = [this](void* payload) {
      IMedia* media = dshow_.FindMedia(payload);
      if (media && media == player_.CurrentMedia()) transport_.CheckMediaEvents(media);
    };
    dshow_.Initialize(&receiver_);
    lists_.transport = &transport_;
    const QString album = files_->file("A.m3u");
    lists_.albums[album] = {files_->file("t0.flac"), files_->file("t1.flac")};
    lists_.files = {album};
    lists_.fileIndex = 0;
    lists_.fileRow = 0;
  }
  void TearDown() override {
    if (transport_.Playing()) transport_.StopTrack();
    player_.PlayerClose();
    dshow_.Finalize();
  }

  // Loads the album and plays its first track from the start.
  bool PlayFirstTrack() {
    lists_.LoadMusicList();
    return transport_.PlayTrack(0.0);
  }
  // Lets the transport run (its position timer, the media events) for `ms`.
  static void Run(int ms) {
    WaitUntil([] { return false; }, ms);
  }
  double Position() { return player_.PlayerGetPosition(); }
  // The position moves on from where it stands.
  bool Advances(double from) {
    return WaitUntil([&] { return Position() > from + 0.1; }, 3000);
  }
  // Sound reaches the default sink (Test Output A) within a second from now.
  bool Heard() {
    probe_.Reset();
    return WaitUntil([&] { return probe_.MaxPeakDb() > -20.0; }, 1000);
  }

  static testing_support::TempDir* files_;
  dshow_testing::LevelProbe probe_{"test_a.monitor"};
  MediaEventReceiver receiver_;
  CDShow dshow_;
  Settings settings_;
  CPlayer player_{settings_, dshow_};
  PositionBarWidgets bar_;
  CBars bars_{settings_, player_, bar_.Widgets()};
  FakeLists lists_;
  QTimer timer_;
  CTransport transport_{settings_, player_, bars_, lists_,
                        TransportWidgets{nullptr, nullptr, nullptr, &timer_, nullptr}};
};

testing_support::TempDir* TransportAudioTest::files_ = nullptr;

TEST_F(TransportAudioTest, ClickOnThePositionBarMovesOnFromThereAndTheNextTrackFollows) {
  for (int run = 0; run < kRuns; ++run) {
    SCOPED_TRACE(run);
    ASSERT_TRUE(PlayFirstTrack());
    Run(200);
    // 60 % of the line: 0.9 s.
    QElapsedTimer clicking;
    clicking.start();
    bars_.TrackShapeMouseDown(384);
    // Read back from the stream once it moves from there, which a busy machine delays.
    EXPECT_GE(settings_.PlayPosition, 0.9 - 0.1);
    EXPECT_LE(settings_.PlayPosition, 0.9 + 0.1 + clicking.elapsed() / 1000.0);
    EXPECT_TRUE(Advances(settings_.PlayPosition)) << Position();
    // The end of the track reaches the transport, which plays the next one.
    ASSERT_TRUE(WaitUntil([&] { return lists_.musicIndex == 1; }, 5000)) << Position();
    EXPECT_TRUE(transport_.Playing());
    EXPECT_TRUE(Advances(0.0));
    transport_.StopSBClick();
  }
}

struct ResumeCase {
  const char* name;
  bool stopWhilePaused;  // the stop button between pause and play
};

class TransportResumeTest : public TransportAudioTest,
                            public testing::WithParamInterface<ResumeCase> {};

TEST_P(TransportResumeTest, PlayAfterPauseGoesOnWithSound) {
  const ResumeCase& c = GetParam();
  for (int run = 0; run < kRuns; ++run) {
    SCOPED_TRACE(run);
    ASSERT_TRUE(PlayFirstTrack());
    EXPECT_TRUE(Heard());
    Run(300);
    transport_.PlayPauseSBClick();
    ASSERT_FALSE(transport_.Playing());
    const double paused = settings_.PlayPosition;
    EXPECT_GT(paused, 0.2);
    Run(150);
    // The position timer goes on while paused; the position stands.
    EXPECT_NEAR(settings_.PlayPosition, paused, 0.01);
    if (c.stopWhilePaused) {
      transport_.StopSBClick();
      EXPECT_EQ(settings_.PlayPosition, 0.0);
    }
    const double expected = c.stopWhilePaused ? 0.0 : paused;
    QElapsedTimer resuming;
    resuming.start();
    transport_.PlayPauseSBClick();
    ASSERT_TRUE(transport_.Playing());
    EXPECT_GE(settings_.PlayPosition, expected - 0.1);
    EXPECT_LE(settings_.PlayPosition, expected + 0.1 + resuming.elapsed() / 1000.0);
    EXPECT_TRUE(Heard());
    EXPECT_TRUE(Advances(expected)) << Position() << " " << settings_.PlayPosition << " "
                                    << lists_.musicIndex << " " << transport_.Playing();
    transport_.StopSBClick();
  }
}

INSTANTIATE_TEST_SUITE_P(Commands, TransportResumeTest,
                         testing::Values(ResumeCase{"PausePlay", false},
                                         ResumeCase{"PauseStopPlay", true}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(TransportAudioTest, AnOutputThatHasGoneKeepsTheTracksAndPlaysNothing) {
  ASSERT_TRUE(dshow_.SetDevice(QStringLiteral("Unplugged Output")));
  lists_.LoadMusicList();
  EXPECT_FALSE(transport_.PlayTrack(0.0));
  EXPECT_FALSE(transport_.Playing());
  EXPECT_FALSE(timer_.isActive());
  EXPECT_EQ(lists_.music.size(), 2);
  transport_.NextTrackSBClick();
  EXPECT_EQ(lists_.musicIndex, 1);
  EXPECT_FALSE(transport_.PlayTrack(0.0));
  EXPECT_EQ(lists_.music.size(), 2);
  // Once an output is there again, the track plays.
  ASSERT_TRUE(dshow_.SetDevice(QStringLiteral("Test Output A")));
  ASSERT_TRUE(transport_.PlayTrack(0.0));
  EXPECT_TRUE(Heard());
}

}  // namespace
