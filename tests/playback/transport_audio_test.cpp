// The transport, the position bar and the facade over the real backends (GStreamer, and the MP3
// component where a case says so), playing on the test sound server: the commands a user gives
// while a track plays, each repeated, since the faults they guard against came from races with
// the backends' own threads.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QSystemTrayIcon>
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
#include "playback/vbmp3.h"
#include "playback/vbmp3_fixture.h"
#include "support/temp_dir.h"

namespace {

using dshow_testing::WaitUntil;

constexpr int kRuns = 20;
constexpr double kTrackSeconds = 1.5;

// Stands in for the main window: the media events of the open media and the MP3 component's
// end of file end the track.
class MediaEventReceiver : public QObject {
 public:
  std::function<void(void*)> onEvents;
  std::function<void()> onMp3Ended;
  bool event(QEvent* e) override {
    if (platform::AppEvent::Is(e, platform::AppMessage::Mp3Ended)) {
      onMp3Ended();
      return true;
    }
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
    for (const char* name : {"t0.mp3", "t1.mp3"})
      ASSERT_TRUE(dshow_testing::WriteTone(files_->file(name), kMp3Encoder, kTrackSeconds));
    for (const char* name : {"A.m3u", "B.m3u", "F.m3u", "M.m3u"}) files_->write(name, "#\n");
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
    receiver_.onMp3Ended = [this] {
      mp3_.Stop();
      transport_.TrackEnded();
    };
    dshow_.Initialize(&receiver_);
    ASSERT_TRUE(mp3_.Load(vbmp3_testing::LibraryPath()));
    ASSERT_TRUE(mp3_.Init(CVBMP3::PostMp3Ended(&receiver_)));
    player_.SetMp3Library(&mp3_);
    lists_.transport = &transport_;
    // Two albums of two tracks, and two of one track each, in either format.
    lists_.albums[files_->file("A.m3u")] = {files_->file("t0.flac"), files_->file("t1.flac")};
    lists_.albums[files_->file("B.m3u")] = {files_->file("t0.mp3"), files_->file("t1.mp3")};
    lists_.albums[files_->file("F.m3u")] = {files_->file("t0.flac")};
    lists_.albums[files_->file("M.m3u")] = {files_->file("t0.mp3")};
    UseAlbum("A.m3u");
  }
  void UseAlbum(const char* name) {
    lists_.files = {files_->file(QString::fromLatin1(name))};
    lists_.fileIndex = 0;
    lists_.fileRow = 0;
  }
  void TearDown() override {
    if (transport_.Playing()) transport_.StopTrack();
    player_.PlayerClose();
    player_.SetMp3Library(nullptr);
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
  static inline const char* kMp3Encoder = "lamemp3enc target=bitrate cbr=true bitrate=128";
  MediaEventReceiver receiver_;
  CVBMP3 mp3_;
  CDShow dshow_;
  Settings settings_;
  CPlayer player_{settings_, dshow_};
  PositionBarWidgets bar_;
  CBars bars_{settings_, player_, bar_.Widgets()};
  FakeLists lists_;
  QTimer timer_;
  QSystemTrayIcon tray_;  // never shown: it carries the hint
  CTransport transport_{settings_, player_, bars_, lists_,
                        TransportWidgets{nullptr, nullptr, nullptr, &timer_, &tray_}};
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

struct EndClickCase {
  const char* name;
  bool onPanel;  // on the panel, else on the line
  int x;
};

class TransportEndClickTest : public TransportAudioTest,
                              public testing::WithParamInterface<EndClickCase> {};

// A click that leaves (almost) nothing of the track to play: its end still comes, and the next
// track follows.
TEST_P(TransportEndClickTest, TheNextTrackFollows) {
  const EndClickCase& c = GetParam();
  for (int run = 0; run < 5; ++run) {
    SCOPED_TRACE(run);
    ASSERT_TRUE(PlayFirstTrack());
    Run(200);
    if (c.onPanel)
      bars_.TrackPanelMouseDown(c.x);
    else
      bars_.TrackShapeMouseDown(c.x);
    ASSERT_TRUE(WaitUntil([&] { return lists_.musicIndex == 1; }, 5000)) << Position();
    EXPECT_TRUE(transport_.Playing());
    EXPECT_TRUE(Advances(0.0));
    transport_.StopSBClick();
  }
}

INSTANTIATE_TEST_SUITE_P(Clicks, TransportEndClickTest,
                         testing::Values(EndClickCase{"LastPixelOfTheLine", false, 639},
                                         EndClickCase{"RightOfTheLine", true, 655}),
                         [](const auto& p) { return std::string(p.param.name); });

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

// The chosen output unplugged (a name no output has): the tracks play on the default output,
// the hint says so, and once the output is there again the next track plays on it.
TEST_F(TransportAudioTest, AnOutputThatHasGonePlaysOnTheDefaultOneAndSaysSo) {
  const QString gone = QStringLiteral("Unplugged Output");
  ASSERT_TRUE(dshow_.SetDevice(gone));
  lists_.LoadMusicList();
  ASSERT_TRUE(transport_.PlayTrack(0.0));
  EXPECT_TRUE(transport_.Playing());
  EXPECT_TRUE(Heard());
  EXPECT_TRUE(tray_.toolTip().endsWith(DefaultOutputNote(gone))) << tray_.toolTip().toStdString();
  EXPECT_EQ(dshow_.DeviceName(), gone);
  // The next track too.
  transport_.NextTrackSBClick();
  EXPECT_EQ(lists_.musicIndex, 1);
  EXPECT_TRUE(transport_.Playing());
  EXPECT_TRUE(Heard());
  EXPECT_TRUE(tray_.toolTip().endsWith(DefaultOutputNote(gone)));
  EXPECT_EQ(lists_.music.size(), 2);
  // Back on an output that is there, the hint names only the track.
  ASSERT_TRUE(dshow_.SetDevice(QStringLiteral("Test Output A")));
  transport_.PreviousTrackSBClick();
  EXPECT_TRUE(transport_.Playing());
  EXPECT_TRUE(Heard());
  EXPECT_EQ(tray_.toolTip(), QStringLiteral("A\nt0"));
}

struct BackendCase {
  const char* name;
  const char* album;   // two tracks
  const char* single;  // one track
  // The loudest a tone at half scale may sound at Volume=1000: −33 dB below it on GStreamer,
  // 7 of 99 on the MP3 component, with a margin of 4 dB.
  double quietDb;
  bool switchesDevice;  // the MP3 component always plays on the default output
};

class TransportBackendTest : public TransportAudioTest,
                             public testing::WithParamInterface<BackendCase> {};

// Every way a track starts sounding: the first track, the next one at its end, a resume, a play
// after a stop, a move to another device and back. None of them may let a sample through above
// the volume.
TEST_P(TransportBackendTest, TrackStartsAtTheVolumeFromTheFirstSample) {
  const BackendCase& c = GetParam();
  settings_.Volume = 1000;
  UseAlbum(c.album);
  dshow_testing::LevelProbe probeB("test_b.monitor");
  ASSERT_TRUE(probeB.Started());
  for (int run = 0; run < 3; ++run) {
    SCOPED_TRACE(run);
    probe_.Reset();
    probeB.Reset();
    ASSERT_TRUE(PlayFirstTrack());
    ASSERT_TRUE(WaitUntil([&] { return lists_.musicIndex == 1 && Position() > 0.0; }, 5000));
    Run(200);
    transport_.PlayPauseSBClick();
    Run(100);
    transport_.PlayPauseSBClick();
    Run(200);
    transport_.StopSBClick();
    transport_.PlayPauseSBClick();
    ASSERT_TRUE(transport_.Playing());
    Run(200);
    if (c.switchesDevice) {
      ASSERT_TRUE(dshow_.SetDevice(QStringLiteral("Test Output B")));
      Run(300);
      ASSERT_TRUE(dshow_.SetDevice(QStringLiteral("Test Output A")));
      Run(300);
    }
    transport_.StopSBClick();
    Run(100);
    EXPECT_LT(probe_.MaxPeakDb(), c.quietDb);
    EXPECT_GT(probe_.MaxPeakDb(), c.quietDb - 12.0);  // and it was heard
    EXPECT_LT(probeB.MaxPeakDb(), c.quietDb);
    if (c.switchesDevice) {
      EXPECT_GT(probeB.MaxPeakDb(), c.quietDb - 12.0);
    }
  }
}

// A pause in the middle of a track, then play: the rest of the track is heard from the place
// where the sound stopped, nothing skipped and nothing repeated, however busy the machine is.
TEST_P(TransportBackendTest, ResumeAfterPauseGoesOnWhereTheSoundStopped) {
  const BackendCase& c = GetParam();
  UseAlbum(c.single);
  for (int run = 0; run < 5; ++run) {
    SCOPED_TRACE(run);
    dshow_testing::MonitorRecording recording("test_a.monitor");
    ASSERT_TRUE(recording.Started());
    ASSERT_TRUE(WaitUntil([&] { return recording.Listening(); }, 5000));
    ASSERT_TRUE(PlayFirstTrack());
    Run(600);
    transport_.PlayPauseSBClick();
    Run(300);
    transport_.PlayPauseSBClick();
    // The end of the only track stops playback.
    ASSERT_TRUE(WaitUntil([&] { return !transport_.Playing(); }, 10000));
    Run(300);
    recording.Stop();
    // Milliseconds at a quarter of the tone's level and above: the tone's length (an MP3 file
    // also holds the encoder's silent delay and padding, which are not counted).
    EXPECT_NEAR(recording.SoundMs(recording.Peak() / 4), kTrackSeconds * 1000.0, 30.0);
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, TransportBackendTest,
                         testing::Values(BackendCase{"Flac", "A.m3u", "F.m3u", -35.0, true},
                                         BackendCase{"Mp3", "B.m3u", "M.m3u", -25.0, false}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
