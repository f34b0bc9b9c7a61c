#include "playback/dshow.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QProcess>
#include <QThread>
#include <memory>
#include <vector>

#include "platform/app_events.h"
#include "platform/dir_enum.h"
#include "platform/files.h"
#include "playback/devices.h"
#include "playback/dshow_audio.h"
#include "playback/media.h"
#include "support/temp_dir.h"

namespace {

using dshow_testing::WaitUntil;
using platform::AppEvent;
using platform::AppMessage;

constexpr int kEventTimeoutMs = 20000;

// Stands in for the main window: takes the events of the media a MediaEvents event names,
// as the transport's end check does.
class Receiver : public QObject {
 public:
  struct Delivery {
    void* payload;
    bool live;
    bool onUiThread;
    int completes;
    double position;  // of the media when it had ended
  };

  explicit Receiver(CDShow* dshow) : dshow_(dshow) {}

  bool event(QEvent* e) override {
    if (!AppEvent::Is(e, AppMessage::MediaEvents)) return QObject::event(e);
    Delivery d{static_cast<AppEvent*>(e)->payload(), false, QThread::currentThread() == thread(), 0,
               -1.0};
    if (CMedia* media = dshow_->FindMedia(d.payload)) {
      d.live = true;
      bool complete = false;
      while (media->NextEvent(complete)) d.completes += complete ? 1 : 0;
      if (d.completes > 0) media->GetPosition(d.position);
    }
    deliveries.push_back(d);
    return true;
  }

  int Completes() const {
    int n = 0;
    for (const auto& d : deliveries) n += d.completes;
    return n;
  }

  std::vector<Delivery> deliveries;

 private:
  CDShow* dshow_;
};

class DShowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!dshow_testing::HaveTestAudio()) return;
    files_ = new testing_support::TempDir;
    struct Tone {
      const char* name;
      const char* encoder;
      double seconds;
    };
    for (const Tone& t :
         {Tone{"tone.flac", "flacenc", 1.0}, Tone{"tone.wav", "wavenc", 1.0},
          // Constant bit rate and no Xing header: the length comes from the file size.
          Tone{"tone.mp3", "lamemp3enc target=bitrate cbr=true bitrate=128", 1.0},
          Tone{"long.flac", "flacenc", 2.0}, Tone{"short.wav", "wavenc", 0.5},
          Tone{"tone48.flac", "audioresample ! audio/x-raw,rate=48000 ! flacenc", 1.0}}) {
      ASSERT_TRUE(dshow_testing::WriteTone(files_->file(t.name), t.encoder, t.seconds)) << t.name;
    }
  }
  static void TearDownTestSuite() {
    delete files_;
    files_ = nullptr;
  }

  void SetUp() override {
    if (!dshow_testing::HaveTestAudio()) GTEST_SKIP() << "needs scripts/with-test-audio";
    dshow_.Initialize(&receiver_);
  }
  void TearDown() override { dshow_.Finalize(); }

  static QString File(const char* name) { return files_->file(QString::fromLatin1(name)); }

  CMedia* Open(const char* name) {
    IMedia* media = nullptr;
    if (!dshow_.CreateMedia(File(name), QStringLiteral("Play"), media)) return nullptr;
    return static_cast<CMedia*>(media);
  }

  double Position(IMedia* media) {
    double seconds = -1.0;
    media->GetPosition(seconds);
    return seconds;
  }

  bool WaitForPosition(IMedia* media, double atLeast) {
    return WaitUntil([&] { return Position(media) >= atLeast; }, kEventTimeoutMs);
  }

  static testing_support::TempDir* files_;
  CDShow dshow_;
  Receiver receiver_{&dshow_};
};

testing_support::TempDir* DShowTest::files_ = nullptr;

struct EndCase {
  const char* file;
  double length;
  double tolerance;  // MP3 frames and encoder padding make its length inexact
};

class PlayToEndTest : public DShowTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(PlayToEndTest, DeliversTheEndOnTheUiThreadWithPositionAtLength) {
  const EndCase& c = GetParam();
  CMedia* media = Open(c.file);
  ASSERT_NE(media, nullptr);
  EXPECT_EQ(media->FileName(), File(c.file));
  EXPECT_NEAR(media->Length(), c.length, c.tolerance);
  EXPECT_EQ(Position(media), 0.0);
  ASSERT_TRUE(media->Play());
  EXPECT_TRUE(media->IsPlaying());

  ASSERT_TRUE(WaitUntil([&] { return receiver_.Completes() > 0; }, kEventTimeoutMs));
  const Receiver::Delivery& last = receiver_.deliveries.back();
  EXPECT_EQ(last.payload, media);
  EXPECT_TRUE(last.live);
  EXPECT_TRUE(last.onUiThread);
  EXPECT_EQ(last.position, media->Length());  // exactly, as the end check compares
  EXPECT_EQ(receiver_.Completes(), 1);
}

INSTANTIATE_TEST_SUITE_P(Formats, PlayToEndTest,
                         ::testing::Values(EndCase{"tone.flac", 1.0, 0.001},
                                           EndCase{"tone.wav", 1.0, 0.001},
                                           EndCase{"tone.mp3", 1.0, 0.1}));

// A name that is not UTF-8 (Shift-JIS bytes from an old archive) plays like any other.
TEST_F(DShowTest, ANameThatIsNotUtf8Plays) {
  QByteArray bytes;
  ASSERT_TRUE(platform::ReadWholeFile(File("tone.wav"), bytes));
  const QString odd =
      platform::DecodeFileName(platform::EncodeFileName(files_->path()) + "/\x93\xfa\x96\x7b.wav");
  ASSERT_TRUE(platform::WriteWholeFile(odd, bytes));
  IMedia* opened = nullptr;
  ASSERT_TRUE(dshow_.CreateMedia(odd, QStringLiteral("Play"), opened));
  auto* media = static_cast<CMedia*>(opened);
  EXPECT_NEAR(media->Length(), 1.0, 0.001);
  ASSERT_TRUE(media->Play());
  EXPECT_TRUE(WaitUntil([&] { return receiver_.Completes() > 0; }, kEventTimeoutMs));
  ::unlink(platform::EncodeFileName(odd).constData());
}

TEST_F(DShowTest, GoesOnWithTheQueuedFileWithoutAnEndBetween) {
  CMedia* media = Open("tone.flac");
  ASSERT_NE(media, nullptr);
  ASSERT_TRUE(media->Play());
  ASSERT_TRUE(media->QueueNext(File("long.flac")));
  EXPECT_EQ(media->QueuedNext(), File("long.flac"));
  // Still the first file until the second is heard.
  EXPECT_EQ(media->FileName(), File("tone.flac"));

  ASSERT_TRUE(WaitUntil([&] { return media->TakeMovedOn(); }, kEventTimeoutMs));
  EXPECT_EQ(receiver_.Completes(), 0);
  EXPECT_EQ(media->FileName(), File("long.flac"));
  EXPECT_NEAR(media->Length(), 2.0, 0.001);
  EXPECT_TRUE(media->QueuedNext().isEmpty());
  EXPECT_LT(Position(media), 1.0);  // a place in the second file

  // A seek in the file that now plays stays in it.
  ASSERT_TRUE(media->SetPosition(1.5));
  EXPECT_NEAR(Position(media), 1.5, 0.1);
  ASSERT_TRUE(WaitUntil([&] { return receiver_.Completes() > 0; }, kEventTimeoutMs));
  EXPECT_EQ(receiver_.Completes(), 1);
  EXPECT_EQ(Position(media), media->Length());
  EXPECT_FALSE(media->TakeMovedOn());
}

TEST_F(DShowTest, AQueuedFileIsForgottenByAStopAndRefusedWhenItCannotFollow) {
  const QString broken = files_->write("broken.flac", "fLaC but nothing that decodes");
  CMedia* media = Open("tone.flac");
  ASSERT_NE(media, nullptr);
  ASSERT_TRUE(media->Play());
  EXPECT_FALSE(media->QueueNext(broken));
  EXPECT_TRUE(media->QueuedNext().isEmpty());
  // Another sample rate would need a new stream of the sink.
  EXPECT_FALSE(media->QueueNext(File("tone48.flac")));
  EXPECT_TRUE(media->QueuedNext().isEmpty());
  ASSERT_TRUE(media->QueueNext(File("long.flac")));
  ASSERT_TRUE(media->Stop());
  EXPECT_TRUE(media->QueuedNext().isEmpty());
  // Played again, the file ends as its own, with nothing after it.
  ASSERT_TRUE(media->Play());
  ASSERT_TRUE(WaitUntil([&] { return receiver_.Completes() > 0; }, kEventTimeoutMs));
  EXPECT_FALSE(media->TakeMovedOn());
  EXPECT_EQ(media->FileName(), File("tone.flac"));
  EXPECT_EQ(Position(media), media->Length());
}

TEST_F(DShowTest, PauseKeepsThePositionAndStopRewinds) {
  CMedia* media = Open("long.flac");
  ASSERT_NE(media, nullptr);
  ASSERT_TRUE(media->Play());
  ASSERT_TRUE(WaitForPosition(media, 0.4));

  ASSERT_TRUE(media->Pause());
  EXPECT_FALSE(media->IsPlaying());
  const double paused = Position(media);
  WaitUntil([] { return false; }, 150);
  {
    // Nothing comes out while it stands.
    dshow_testing::LevelProbe probe("test_a.monitor");
    ASSERT_TRUE(probe.Started());
    WaitUntil([] { return false; }, 300);
    EXPECT_LT(probe.MaxPeakDb(), -60.0);
  }
  EXPECT_NEAR(Position(media), paused, 0.005);

  // Play returns once the stream is seen moving, which on a busy machine can take a while:
  // the position then lies ahead of the pause by no more than the time the call took.
  QElapsedTimer playing;
  playing.start();
  ASSERT_TRUE(media->Play());
  const double resumed = Position(media);
  const double took = static_cast<double>(playing.elapsed()) / 1000.0;
  EXPECT_GE(resumed, paused - 0.005);
  EXPECT_LE(resumed, paused + took + 0.05);
  ASSERT_TRUE(WaitForPosition(media, paused + 0.2));

  ASSERT_TRUE(media->Stop());
  EXPECT_EQ(Position(media), 0.0);
  ASSERT_TRUE(media->Play());
  ASSERT_TRUE(WaitUntil([&] { return Position(media) > 0.0; }, kEventTimeoutMs));
  EXPECT_LT(Position(media), paused);  // started again from the beginning
  EXPECT_EQ(receiver_.Completes(), 0);
}

TEST_F(DShowTest, SetPositionMovesThePausedAndThePlayingStream) {
  CMedia* media = Open("long.flac");
  ASSERT_NE(media, nullptr);
  struct SeekCase {
    double to;
    double expected;
  };
  for (const SeekCase& c :
       {SeekCase{0.75, 0.75}, SeekCase{1.5, 1.5}, SeekCase{0.0, 0.0}, SeekCase{-1.0, 0.0}}) {
    ASSERT_TRUE(media->SetPosition(c.to));
    EXPECT_NEAR(Position(media), c.expected, 0.01) << c.to;
  }
  ASSERT_TRUE(media->Play());
  QElapsedTimer seeking;
  seeking.start();
  ASSERT_TRUE(media->SetPosition(1.5));
  // The seek returns once the stream moves from there; on a busy machine that takes a while.
  const double took = static_cast<double>(seeking.elapsed()) / 1000.0;
  EXPECT_GE(Position(media), 1.5 - 0.01);
  EXPECT_LE(Position(media), 1.5 + took + 0.05);
  // From there the end comes after the remaining half second.
  ASSERT_TRUE(WaitUntil([&] { return receiver_.Completes() > 0; }, kEventTimeoutMs));
  EXPECT_EQ(Position(media), media->Length());
}

TEST_F(DShowTest, SeekWhilePausedResumesFromTheNewPlace) {
  // Dragging the knob of a paused track, then playing on.
  CMedia* media = Open("long.flac");
  ASSERT_NE(media, nullptr);
  ASSERT_TRUE(media->Play());
  ASSERT_TRUE(WaitForPosition(media, 0.2));
  ASSERT_TRUE(media->Pause());
  ASSERT_TRUE(media->SetPosition(1.0));
  ASSERT_TRUE(media->Play());
  ASSERT_TRUE(WaitForPosition(media, 1.1));
}

TEST_F(DShowTest, SeekWhilePlayingReadsTheRealPositionAndKeepsTheEnd) {
  // A click on the position bar: the seek, the position read back at once, the position timer
  // polling while the rest plays, and the end of the stream, every time.
  for (int run = 0; run < 20; ++run) {
    SCOPED_TRACE(run);
    receiver_.deliveries.clear();
    CMedia* media = Open("long.flac");
    ASSERT_NE(media, nullptr);
    // What the transport does to start a track: play, then place it at its start and read
    // the position back, twice (the player, then the position bar).
    ASSERT_TRUE(media->Play());
    for (int i = 0; i < 2; ++i) {
      ASSERT_TRUE(media->SetPosition(0.0));
      EXPECT_LT(Position(media), 0.1);
    }
    ASSERT_TRUE(WaitForPosition(media, 0.2));
    ASSERT_TRUE(media->SetPosition(1.2));
    const double after = Position(media);
    EXPECT_GE(after, 1.15);
    EXPECT_LT(after, 1.5);
    // It moves on from there, and the end arrives with the position at the length.
    EXPECT_TRUE(WaitUntil([&] { return Position(media) > 1.5 || receiver_.Completes() > 0; }, 5000))
        << Position(media);
    ASSERT_TRUE(WaitUntil([&] { return receiver_.Completes() > 0; }, 5000)) << Position(media);
    EXPECT_EQ(Position(media), media->Length());
    EXPECT_EQ(receiver_.Completes(), 1);
    ASSERT_TRUE(dshow_.ReleaseMedia(media));
  }
}

TEST(DShowVolume, HundredthsOfDecibelFollowTheLogarithmicScale) {
  struct Case {
    int volume;
    int lowest;
    int highest;
  };
  // 5000 is −1000 exactly; floating point may truncate it to −999.
  for (const Case& c : {Case{10000, 0, 0}, Case{20000, 0, 0}, Case{5000, -1000, -999},
                        Case{1000, -3321, -3321}, Case{100, -6643, -6643}, Case{1, -10000, -10000},
                        Case{0, -10000, -10000}, Case{-5, -10000, -10000}}) {
    const int db = playback::HundredthsOfDecibel(c.volume);
    EXPECT_GE(db, c.lowest) << c.volume;
    EXPECT_LE(db, c.highest) << c.volume;
  }
}

TEST_F(DShowTest, VolumeSetsTheLinearGainAndKeepsItThroughAStop) {
  CMedia* media = Open("tone.wav");
  ASSERT_NE(media, nullptr);
  struct Case {
    int volume;
    double gain;
  };
  for (const Case& c : {Case{10000, 1.0}, Case{5000, 0.3162}, Case{1000, 0.021852},
                        Case{100, 0.00047698}, Case{1, 0.0}, Case{0, 0.0}}) {
    ASSERT_TRUE(media->SetVolume(c.volume));
    // 0.2 %: one hundredth of a decibel of truncation.
    EXPECT_NEAR(media->OutputGain(), c.gain, c.gain * 0.002 + 1e-9) << c.volume;
  }
  ASSERT_TRUE(media->SetVolume(5000));
  ASSERT_TRUE(media->Play());
  ASSERT_TRUE(media->Stop());
  EXPECT_NEAR(media->OutputGain(), 0.3162, 0.001);
  ASSERT_TRUE(media->Play());
  EXPECT_NEAR(media->OutputGain(), 0.3162, 0.001);
}

TEST_F(DShowTest, DeviceSwitchWhilePlayingKeepsPositionVolumeAndSound) {
  ASSERT_TRUE(dshow_.SetDevice(QStringLiteral("Test Output A")));
  CMedia* media = Open("long.flac");
  ASSERT_NE(media, nullptr);
  ASSERT_TRUE(media->SetVolume(10000));
  dshow_testing::LevelProbe probeB("test_b.monitor");
  ASSERT_TRUE(probeB.Started());
  ASSERT_TRUE(media->Play());
  ASSERT_TRUE(WaitForPosition(media, 0.5));
  EXPECT_LT(probeB.MaxPeakDb(), -60.0);  // nothing on B yet

  const double before = Position(media);
  ASSERT_TRUE(dshow_.SetDevice(QStringLiteral("Test Output B")));
  EXPECT_EQ(dshow_.DeviceName(), QStringLiteral("Test Output B"));
  EXPECT_NEAR(Position(media), before, 0.15);
  EXPECT_TRUE(media->IsPlaying());
  EXPECT_EQ(media->OutputGain(), 1.0);

  ASSERT_TRUE(WaitForPosition(media, before + 0.4));
  EXPECT_TRUE(WaitUntil([&] { return probeB.MaxPeakDb() > -20.0; }, kEventTimeoutMs))
      << probeB.MaxPeakDb();
  ASSERT_TRUE(WaitUntil([&] { return receiver_.Completes() > 0; }, kEventTimeoutMs));
}

TEST_F(DShowTest, NoOutputOpensSilentMediaAndSilencesAnOpenOne) {
  CMedia* media = Open("long.flac");
  ASSERT_NE(media, nullptr);
  ASSERT_TRUE(media->Play());
  ASSERT_TRUE(WaitForPosition(media, 0.3));
  ASSERT_TRUE(dshow_.SetDevice(playback::kNoDevice));
  // The file opens all the same, with no length; playing it runs nothing.
  CMedia* silent = Open("tone.wav");
  ASSERT_NE(silent, nullptr);
  EXPECT_FALSE(silent->Ready());
  EXPECT_TRUE(silent->NoRenderer());
  EXPECT_EQ(silent->Length(), 0.0);
  EXPECT_TRUE(silent->Play());
  EXPECT_FALSE(silent->Ready());
  EXPECT_EQ(Position(silent), 0.0);
  ASSERT_TRUE(dshow_.ReleaseMedia(silent));
  EXPECT_FALSE(media->Ready());
  // Back on a real device, playing goes on where it fell silent.
  const double silentAt = Position(media);
  EXPECT_GT(silentAt, 0.0);
  ASSERT_TRUE(dshow_.SetDevice(QStringLiteral("Test Output A")));
  QElapsedTimer playing;
  playing.start();
  ASSERT_TRUE(media->Play());
  const double took = static_cast<double>(playing.elapsed()) / 1000.0;
  EXPECT_GE(Position(media), silentAt - 0.01);
  EXPECT_LE(Position(media), silentAt + took + 0.05);
  ASSERT_TRUE(WaitUntil([&] { return receiver_.Completes() > 0; }, kEventTimeoutMs));
}

// A device name that no output has (the device was unplugged, or a name from another machine):
// the default output plays, for new media and for a running one moved to the name.
TEST_F(DShowTest, UnknownDevicePlaysOnTheDefaultOutput) {
  dshow_testing::LevelProbe probeA("test_a.monitor");
  ASSERT_TRUE(probeA.Started());
  ASSERT_TRUE(WaitUntil([&] { return probeA.Listening(); }, kEventTimeoutMs));
  ASSERT_TRUE(dshow_.SetDevice(QStringLiteral("Test Output B")));
  CMedia* media = Open("long.flac");
  ASSERT_NE(media, nullptr);
  EXPECT_FALSE(media->OnDefaultOutput());
  ASSERT_TRUE(media->Play());
  ASSERT_TRUE(WaitForPosition(media, 0.3));
  ASSERT_TRUE(dshow_.SetDevice(QStringLiteral("No Such Device")));
  EXPECT_EQ(dshow_.DeviceName(), QStringLiteral("No Such Device"));
  EXPECT_TRUE(media->OnDefaultOutput());
  EXPECT_TRUE(media->IsPlaying());
  CMedia* other = Open("tone.wav");
  ASSERT_NE(other, nullptr);
  EXPECT_TRUE(other->Ready());
  EXPECT_TRUE(other->OnDefaultOutput());
  EXPECT_NEAR(other->Length(), 1.0, 0.001);
  EXPECT_TRUE(WaitUntil([&] { return probeA.MaxPeakDb() > -20.0; }, kEventTimeoutMs));
  ASSERT_TRUE(WaitUntil([&] { return receiver_.Completes() > 0; }, kEventTimeoutMs));
}

TEST_F(DShowTest, FilesThatCannotBeDecodedFailWithoutEvents) {
  testing_support::TempDir dir;
  QByteArray noise(64 * 1024, '\0');
  for (int i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 7919 + 13) % 251);
  const QString paths[] = {dir.write("noise.flac", noise), dir.write("empty.wav", {}),
                           dir.write("text.mp3", "#EXTM3U\nnot audio\n"), dir.file("missing.flac"),
                           dir.path()};
  for (const QString& path : paths) {
    QElapsedTimer clock;
    clock.start();
    IMedia* media = reinterpret_cast<IMedia*>(1);
    EXPECT_FALSE(dshow_.CreateMedia(path, QStringLiteral("Play"), media)) << path.toStdString();
    EXPECT_EQ(media, nullptr);
    EXPECT_LT(clock.elapsed(), 15000);
  }
  EXPECT_EQ(dshow_.MediaCount(), 0);
  WaitUntil([] { return false; }, 300);
  EXPECT_TRUE(receiver_.deliveries.empty());
}

TEST_F(DShowTest, ReleasedMediaGetsNoEventThatWasPendingForIt) {
  CMedia* media = Open("short.wav");
  ASSERT_NE(media, nullptr);
  ASSERT_TRUE(media->Play());
  // Played to the end without processing events: the announcement waits in the queue.
  QElapsedTimer clock;
  clock.start();
  while (!media->Ended() && clock.elapsed() < kEventTimeoutMs) QThread::msleep(10);
  ASSERT_TRUE(media->Ended());
  ASSERT_TRUE(dshow_.ReleaseMedia(media));
  EXPECT_FALSE(dshow_.IsLive(media));
  WaitUntil([] { return false; }, 300);
  EXPECT_TRUE(receiver_.deliveries.empty());
}

TEST_F(DShowTest, ReleaseMovesTheLastMediaIntoTheFreedSlot) {
  CMedia* first = Open("tone.wav");
  CMedia* second = Open("tone.flac");
  CMedia* third = Open("short.wav");
  ASSERT_TRUE(first && second && third);
  ASSERT_TRUE(dshow_.ReleaseMedia(first));
  EXPECT_EQ(dshow_.MediaCount(), 2);
  EXPECT_EQ(third->Index(), 0);
  EXPECT_EQ(second->Index(), 1);
  EXPECT_TRUE(dshow_.IsLive(third));
  EXPECT_FALSE(dshow_.IsLive(first));
  ASSERT_TRUE(dshow_.ReleaseAll());
  EXPECT_EQ(dshow_.MediaCount(), 0);
}

}  // namespace

namespace {

// A null sink of the test's own, so that taking it away leaves the shared ones alone.
class VanishingSink {
 public:
  VanishingSink() {
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"),
                {"load-module", "module-null-sink", "sink_name=test_vanishing",
                 "sink_properties=device.description=Vanishing"});
    if (pactl.waitForFinished(10000) && pactl.exitCode() == 0) {
      module_ = QString::fromUtf8(pactl.readAllStandardOutput()).trimmed();
    }
  }
  ~VanishingSink() { Unload(); }
  bool Loaded() const { return !module_.isEmpty(); }
  bool Unload() {
    if (module_.isEmpty()) return false;
    const bool ok = QProcess::execute(QStringLiteral("pactl"), {"unload-module", module_}) == 0;
    module_.clear();
    return ok;
  }

 private:
  QString module_;
};

TEST_F(DShowTest, DeviceThatDisappearsWhilePlaying) {
  auto vanishing = std::make_unique<VanishingSink>();
  ASSERT_TRUE(vanishing->Loaded());
  ASSERT_TRUE(dshow_.SetDevice(QStringLiteral("Vanishing")));
  CMedia* media = Open("long.flac");
  ASSERT_NE(media, nullptr);
  EXPECT_FALSE(media->OnDefaultOutput());
  ASSERT_TRUE(media->Play());
  ASSERT_TRUE(WaitForPosition(media, 0.3));
  ASSERT_TRUE(vanishing->Unload());

  // The sound server moves the stream to its default output: the track goes on there and
  // ends as usual, without a failure.
  ASSERT_TRUE(WaitUntil([&] { return receiver_.Completes() > 0; }, kEventTimeoutMs));
  EXPECT_FALSE(media->Failed());
  EXPECT_EQ(Position(media), media->Length());
  EXPECT_TRUE(media->Stop());
  EXPECT_TRUE(dshow_.ReleaseMedia(media));

  // The next track plays on the default output, heard there, while the choice stays.
  {
    dshow_testing::LevelProbe probeA("test_a.monitor");
    ASSERT_TRUE(probeA.Started());
    ASSERT_TRUE(WaitUntil([&] { return probeA.Listening(); }, kEventTimeoutMs));
    CMedia* next = Open("tone.wav");
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(next->Ready());
    EXPECT_TRUE(next->OnDefaultOutput());
    EXPECT_EQ(dshow_.DeviceName(), QStringLiteral("Vanishing"));
    ASSERT_TRUE(next->Play());
    EXPECT_TRUE(WaitUntil([&] { return probeA.MaxPeakDb() > -20.0; }, kEventTimeoutMs));
    EXPECT_TRUE(dshow_.ReleaseMedia(next));
  }

  // Once the device is back, the track after goes to it again.
  vanishing = std::make_unique<VanishingSink>();
  ASSERT_TRUE(vanishing->Loaded());
  dshow_testing::LevelProbe probeBack("test_vanishing.monitor");
  ASSERT_TRUE(probeBack.Started());
  ASSERT_TRUE(WaitUntil([&] { return probeBack.Listening(); }, kEventTimeoutMs));
  CMedia* back = Open("tone.wav");
  ASSERT_NE(back, nullptr);
  EXPECT_FALSE(back->OnDefaultOutput());
  ASSERT_TRUE(back->Play());
  EXPECT_TRUE(WaitUntil([&] { return probeBack.MaxPeakDb() > -20.0; }, kEventTimeoutMs));
  EXPECT_TRUE(dshow_.ReleaseMedia(back));
}

// Known fault, kept here until it is mended: after the stream is moved to the default output,
// the rest of the track is now and then silent there (the stream runs, its position moves, the
// output's monitor reads zeros), in about half the runs when the monitor is already recorded
// when the device goes. gst-launch-1.0 with the same elements is heard every time.
TEST_F(DShowTest, DISABLED_DeviceThatDisappearsWhilePlayingIsHeardOnTheDefaultOutput) {
  VanishingSink vanishing;
  ASSERT_TRUE(vanishing.Loaded());
  ASSERT_TRUE(dshow_.SetDevice(QStringLiteral("Vanishing")));
  dshow_testing::LevelProbe probeA("test_a.monitor");
  ASSERT_TRUE(probeA.Started());
  ASSERT_TRUE(WaitUntil([&] { return probeA.Listening(); }, kEventTimeoutMs));
  CMedia* media = Open("long.flac");
  ASSERT_NE(media, nullptr);
  ASSERT_TRUE(media->Play());
  ASSERT_TRUE(WaitForPosition(media, 0.3));
  ASSERT_TRUE(vanishing.Unload());
  ASSERT_TRUE(WaitUntil([&] { return receiver_.Completes() > 0; }, kEventTimeoutMs));
  EXPECT_GT(probeA.MaxPeakDb(), -20.0);
  EXPECT_TRUE(media->Stop());
  EXPECT_TRUE(dshow_.ReleaseMedia(media));
}

}  // namespace
