// The position bar of the main window while a track plays, on fake backends whose position the
// test sets: the position timer ticks when the knob can move (never later than a tick of its own
// interval would show it), slowly while nothing can change on screen, and a window shown again
// shows where the track is at once.
#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>
#include <cmath>

#include "app/main_form.h"
#include "app/playback_frame.h"
#include "library/file_music_lists.h"
#include "library/opener.h"
#include "playback/bars.h"
#include "playback/fake_backends.h"
#include "playback/player.h"
#include "playback/transport.h"
#include "support/temp_dir.h"

namespace {

using namespace testing_support;

constexpr double kTrackSeconds = 240.0;
constexpr double kSampleRate = 44100.0;  // the fake MP3 component's

// How the open track's positions count: seconds (GStreamer) or samples (the MP3 component).
struct TrackKind {
  const char* file;
  double unitsPerSecond;
};

class PositionBarWindow : public testing::TestWithParam<TrackKind> {
 protected:
  PositionBarWindow() {
    MainFormParts parts;
    parts.TrayAvailable = [] { return true; };
    parts.MakePlayback = [this](TMainForm& form) {
      PlaybackBackends backends;
      auto dshow = std::make_unique<FakeDShow>(log_);
      dshow->length = kTrackSeconds;
      dshow_ = dshow.get();
      backends.DShow = std::move(dshow);
      backends.FindMedia = [](const void*) -> IMedia* { return nullptr; };
      // Only the test's own folder holds the component: the start-up's look beside the
      // program finds none (and asks no question about the output).
      backends.LoadMp3 = [this](const QString& path, QObject*) -> std::unique_ptr<IMp3Backend> {
        if (!path.startsWith(dir_.path())) return nullptr;
        auto mp3 = std::make_unique<FakeMp3>(log_);
        mp3->samples = kTrackSeconds * kSampleRate;
        mp3_ = mp3.get();
        return mp3;
      };
      return std::make_unique<CPlaybackFrame>(form, std::move(backends));
    };
    parts.MakeOpener = [](TMainForm& form) -> std::unique_ptr<IPathOpener> {
      return std::make_unique<COpener>(form.settings, *form.Lists(), *form.Groups(),
                                       form.OpenerWiring());
    };
    form_ = std::make_unique<TMainForm>(std::move(parts));
    form_->Startup({});
    form_->ui.PageControl->setCurrentWidget(form_->ui.MusicTS);
    form_->resize(form_->minimumSize());
    form_->show();
    QCoreApplication::processEvents();
    dir_.write("libvbmp3.so", "the fake component is made by the test");
    EXPECT_TRUE(Frame().LoadMp3Library(dir_.path()));
  }

  CPlaybackFrame& Frame() { return *form_->PlaybackFrame(); }
  QTimer& Timer() { return *form_->ui.Timer; }
  int KnobX() const { return form_->ui.TrackSB->x(); }
  double Units() const { return GetParam().unitsPerSecond; }

  // Opens the track and plays it from its start.
  void Play() {
    // 2: media added to the music list.
    ASSERT_EQ(form_->Opener().OpenPaths({dir_.write(GetParam().file, "x")}), 2);
    form_->Lists()->MusicIndex = 0;
    form_->Lists()->HighlightCurrent();
    ASSERT_TRUE(Frame().PlayTrack(0.0));
    ASSERT_TRUE(Timer().isActive());
  }
  // The track has played to `seconds`.
  void PlayedTo(double seconds) {
    if (mp3_ && mp3_->started)
      mp3_->position = seconds * kSampleRate;
    else
      dshow_->Current()->position = seconds;
  }
  // A tick of the position timer at `seconds` into the track.
  void TickAt(double seconds) {
    PlayedTo(seconds);
    QMetaObject::invokeMethod(&Timer(), "timeout");
  }
  // Where the knob stands for `seconds` into the track.
  int KnobXFor(double seconds) {
    const QWidget* line = form_->ui.TrackShape;
    return line->x() + static_cast<int>(seconds / kTrackSeconds * line->width()) -
           form_->ui.TrackSB->width() / 2;
  }

  TempDir dir_;
  FakeLog log_;
  FakeDShow* dshow_ = nullptr;
  FakeMp3* mp3_ = nullptr;
  std::unique_ptr<TMainForm> form_;
};

// Plays a minute on a clock of the test's own, ticking whenever the timer asks to: the knob
// stands over the position at every tick, reaches each new pixel no later than a tick of the
// timer's own interval would have shown it, and the position is asked far less often than at
// every such tick.
TEST_P(PositionBarWindow, TicksWhenTheKnobCanMove) {
  Play();
  EXPECT_EQ(Frame().Player().UnitsPerSecond(), Units());
  const int least = 100;
  ASSERT_EQ(Timer().interval(), least);
  const double seconds = 60.0;
  const double pixelSeconds = kTrackSeconds / form_->ui.TrackShape->width();
  double now = 0.0;
  int ticks = 0;
  double latest = 0.0;  // the longest a new pixel waited for its tick
  while (now < seconds) {
    const double next = now + Timer().interval() / 1000.0;
    // The pixels the knob passed since the last tick, and when it reached them.
    for (double reached = (std::floor(now / pixelSeconds) + 1) * pixelSeconds; reached <= next;
         reached += pixelSeconds)
      latest = std::max(latest, next - reached);
    now = next;
    TickAt(now);
    ++ticks;
    ASSERT_EQ(KnobX(), KnobXFor(now)) << now;
    ASSERT_LE(Timer().interval(), 1000);
    ASSERT_GE(Timer().interval(), least);
  }
  EXPECT_LE(latest, least / 1000.0 + 1e-6);
  // At every 100 ms this would have been 600 ticks; the knob moves about 160 times.
  EXPECT_LE(ticks, static_cast<int>(seconds / pixelSeconds) + 20);
  // A wider window has a longer line, whose pixels come sooner: the next tick is not waited for.
  ASSERT_GT(Timer().interval(), least);
  form_->resize(form_->size() + QSize(300, 0));
  EXPECT_EQ(Timer().interval(), least);
}

// While paused nothing moves: the timer ticks once a second. A jump of the position made
// through the player (as the desktop's media controls make it) brings the next tick back to
// its own interval, and that tick shows it.
TEST_P(PositionBarWindow, PausedTicksSlowlyUntilThePlayerChanges) {
  Play();
  TickAt(10.0);
  ASSERT_TRUE(Frame().Transport().PauseTrack());
  TickAt(10.0);
  EXPECT_EQ(Timer().interval(), 1000);
  Frame().PlayerSetPosition(120.0 * Units());
  EXPECT_EQ(Timer().interval(), 100);
  QMetaObject::invokeMethod(&Timer(), "timeout");
  EXPECT_EQ(KnobX(), KnobXFor(120.0));
}

// A hidden or minimised window: the knob is not moved and the timer ticks once a second (the
// stored position stays fresh). Seen again, it shows the position at once, before any tick.
TEST_P(PositionBarWindow, AWindowShownAgainShowsThePositionAtOnce) {
  struct Way {
    const char* name;
    void (QWidget::*away)();
    void (QWidget::*back)();
  };
  Play();
  double at = 0.0;
  for (const Way& way : {Way{"minimise", &QWidget::showMinimized, &QWidget::showNormal},
                         Way{"hide", &QWidget::hide, &QWidget::show}}) {
    SCOPED_TRACE(way.name);
    TickAt(at += 20.0);
    const int before = KnobX();
    ASSERT_EQ(before, KnobXFor(at));
    (form_.get()->*way.away)();
    QCoreApplication::processEvents();
    for (int tick = 0; tick < 2; ++tick) {
      TickAt(at += 20.0);
      EXPECT_EQ(KnobX(), before);
      EXPECT_EQ(Timer().interval(), 1000);
      EXPECT_DOUBLE_EQ(form_->settings.PlayPosition, at * Units());
    }
    PlayedTo(at += 20.0);
    (form_.get()->*way.back)();
    // Seen again once the window system shows it; the timer's next tick is a second away.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
    EXPECT_EQ(KnobX(), KnobXFor(at));
    EXPECT_LT(Timer().interval(), 1000);
  }
}

std::string KindName(const testing::TestParamInfo<TrackKind>& kind) {
  return kind.param.unitsPerSecond == 1.0 ? "Seconds" : "Samples";
}

INSTANTIATE_TEST_SUITE_P(Backends, PositionBarWindow,
                         testing::Values(TrackKind{"A/01.wav", 1.0},
                                         TrackKind{"A/01.mp3", kSampleRate}),
                         KindName);

}  // namespace
