// CVBMP3 over the real libvbmp3.so, playing through the test sound server.

#include "playback/vbmp3.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <cmath>

#include "platform/app_events.h"
#include "vbmp3_fixture.h"

using vbmp3_testing::Component;
using vbmp3_testing::EventRecorder;
using vbmp3_testing::Fixtures;
using vbmp3_testing::WaitUntil;

namespace {

constexpr double kRate = 44100;

// A loaded and initialised wrapper with an event recorder, and direct access to the component.
class Vbmp3Test : public ::testing::Test {
 protected:
  // Each step asserts, so a test body never runs against a wrapper that failed to load or
  // initialise; a missing library names its path in the failure.
  void SetUp() override {
    ASSERT_TRUE(mp3.Load(vbmp3_testing::LibraryPath()))
        << "no " << vbmp3_testing::LibraryPath().toStdString();
    ASSERT_TRUE(mp3.Init(events.Callback()));
    // The component handle opens the same library path, so tests can read the component's own
    // state (getState, getPlaySamples, getVolume) next to what the wrapper reports.
    ASSERT_TRUE(component.Loaded());
  }
  // Starts at -1 so a call that writes nothing shows up as -1; GetPosition's result is ignored
  // because, as a later test shows, it can fail and still report the remembered value.
  double Position() {
    double p = -1;
    mp3.GetPosition(p);
    return p;
  }
  void OpenAndPlay(const QString& path) {
    // Fixtures caches an empty path when generation fails, so one failure repeats for every later
    // test in the process instead of being retried.
    ASSERT_FALSE(path.isEmpty()) << "the fixture could not be generated";
    ASSERT_TRUE(mp3.Open(path));
    ASSERT_TRUE(mp3.Play());
  }

  EventRecorder events;  // outlives the wrapper, whose component calls it
  CVBMP3 mp3;
  Component component;
};

TEST(Vbmp3LoadTest, RefusesWhatIsNotTheComponent) {
  testing_support::TempDir dir;
  Dl_info libm{};
  // dladdr on lgamma finds the file of the maths library: a real shared object that loads but
  // lacks the component's entry points. The cast picks the double overload so the address is
  // unambiguous.
  ASSERT_NE(dladdr(reinterpret_cast<void*>(static_cast<double (*)(double)>(&::lgamma)), &libm), 0);
  struct Case {
    const char* what;
    QString path;
  } cases[] = {
      {"missing file", dir.file("libvbmp3.so")},
      {"not a library", dir.write("text.so", "this is not a shared library\n")},
      {"a library without the entry points", QString::fromLocal8Bit(libm.dli_fname)},
  };
  // A valid tone, so Open can fail only because nothing was loaded.
  const QString tone = Fixtures::Get().OneSecond();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CVBMP3 mp3;
    EXPECT_FALSE(mp3.Load(c.path));
    EXPECT_FALSE(mp3.Loaded());
    EXPECT_FALSE(mp3.Init([](int, int) {}));
    EXPECT_FALSE(mp3.Open(tone));
    EXPECT_FALSE(mp3.Play());
    EXPECT_TRUE(mp3.FileName().isEmpty());
  }
}

TEST(Vbmp3LoadTest, ExportsEveryEntryPoint) {
  CVBMP3 mp3;
  ASSERT_TRUE(mp3.Load(vbmp3_testing::LibraryPath()));
  Component component;
  // Every entry the wrapper knows must resolve in the shipped library by its exact exported name.
  for (int e = 0; e < CVBMP3::kEntryCount; ++e) {
    const char* name = CVBMP3::EntryName(CVBMP3::Entry(e));
    EXPECT_NE(component.Get<void*>(name), nullptr) << name;
  }
  // The name is checked verbatim, spelling included, because that string is what dlsym looks up.
  EXPECT_STREQ(CVBMP3::EntryName(CVBMP3::kGetPlayFlames), "vbmp3_getPlayFlames");
}

TEST_F(Vbmp3Test, PlaysToTheEndAndReportsItFromThePlaybackThread) {
  const QString path = Fixtures::Get().OneSecond();
  QElapsedTimer clock;
  clock.start();
  OpenAndPlay(path);
  // WaitForEvent returns on the first event, so elapsed measures when the end was reported.
  ASSERT_TRUE(events.WaitForEvent());
  const qint64 elapsed = clock.elapsed();
  // Played in real time, not decoded to nowhere.
  EXPECT_GE(elapsed, 900);
  auto list = events.Events();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].code, 4);
  EXPECT_EQ(list[0].param, 0);
  // The end comes from a thread other than the test's, so any receiver of the callback must cope
  // with being called off the main thread.
  EXPECT_NE(list[0].thread, std::this_thread::get_id());
  // At the end the position equals the file's total, not a value short by the output's buffer.
  EXPECT_EQ(Position(), mp3.TotalSamples());
  EXPECT_EQ(mp3.FileName(), path);
}

TEST_F(Vbmp3Test, GoesOnWithTheQueuedFileInTheSameOutput) {
  const QString first = Fixtures::Get().OneSecond();
  const QString second = Fixtures::Get().TwoSeconds();
  ASSERT_TRUE(mp3.Open(second));
  // Opening the second file first records its total for comparison after the move; opening the
  // first file then replaces it.
  const double secondTotal = mp3.TotalSamples();
  OpenAndPlay(first);
  ASSERT_TRUE(mp3.QueueNext(second));
  EXPECT_EQ(mp3.QueuedNext(), second);
  // TakeMovedOn reports the switch once: false before it happens, true on the first read
  // afterwards, false again on the next.
  EXPECT_FALSE(mp3.TakeMovedOn());

  ASSERT_TRUE(events.WaitForEvent());
  auto list = events.Events();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].code, 5);  // a move, not an end
  ASSERT_TRUE(mp3.TakeMovedOn());
  EXPECT_FALSE(mp3.TakeMovedOn());
  EXPECT_EQ(mp3.FileName(), second);
  EXPECT_EQ(mp3.TotalSamples(), secondTotal);
  EXPECT_EQ(mp3.SamplesPerSecond(), kRate);
  EXPECT_TRUE(mp3.QueuedNext().isEmpty());
  // Under one second's worth of samples shows the position restarted in the second file rather
  // than adding to the first's total.
  EXPECT_LT(Position(), kRate);  // a place in the second file

  // The second file then ends on its own, giving a second event after the move.
  ASSERT_TRUE(WaitUntil([&] { return events.Events().size() == 2; }));
  EXPECT_EQ(events.Events()[1].code, 4);
  EXPECT_EQ(Position(), mp3.TotalSamples());
}

TEST_F(Vbmp3Test, QueuesOnlyWhatCanFollowInTheSameStream) {
  struct Case {
    const char* what;
    QString path;
    bool taken;
  } cases[] = {
      {"the same shape", Fixtures::Get().TwoSeconds(), true},
      {"another sample rate", Fixtures::Get().Tone("rate48.mp3", 48000, 2, 1.0), false},
      {"mono", Fixtures::Get().Tone("mono.mp3", 44100, 1, 1.0), true},
      {"not MPEG audio", Fixtures::Get().Write("text.mp3", QByteArray(4096, 'x')), false},
      {"missing", Fixtures::Get().OneSecond() + ".absent.mp3", false},
  };
  ASSERT_TRUE(mp3.Open(Fixtures::Get().OneSecond()));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Cases run in order on one wrapper; a refused file expects QueuedNext empty even after an
    // earlier case was accepted, so a failed QueueNext drops what was queued before.
    EXPECT_EQ(mp3.QueueNext(c.path), c.taken);
    EXPECT_EQ(mp3.QueuedNext(), c.taken ? c.path : QString());
  }
  // Stop drops the queue, so the replay after it ends with the end code and no move.
  ASSERT_TRUE(mp3.QueueNext(Fixtures::Get().TwoSeconds()));
  ASSERT_TRUE(mp3.Play());
  ASSERT_TRUE(mp3.Stop());
  EXPECT_TRUE(mp3.QueuedNext().isEmpty());
  // Played again after the stop, the file ends as its own.
  ASSERT_TRUE(mp3.Play());
  ASSERT_TRUE(events.WaitForEvent());
  EXPECT_EQ(events.Events()[0].code, 4);
  EXPECT_FALSE(mp3.TakeMovedOn());
}

TEST_F(Vbmp3Test, EndReachesTheWindowAsAPostedMessage) {
  struct Receiver : QObject {
    int ended = 0;
    bool event(QEvent* e) override {
      if (platform::AppEvent::Is(e, platform::AppMessage::Mp3Ended)) ++ended;
      return QObject::event(e);
    }
  } window;
  // A second Init replaces the recorder's callback, so the end reaches only the window, as a
  // posted event.
  ASSERT_TRUE(mp3.Init(CVBMP3::PostMp3Ended(&window)));
  OpenAndPlay(Fixtures::Get().OneSecond());
  EXPECT_TRUE(WaitUntil([&] {
    // Posted events are dispatched only when this thread delivers them, so each poll sends them
    // before reading the count.
    QCoreApplication::sendPostedEvents(&window);
    return window.ended > 0;
  }));
  // Exactly one: the end must not be posted twice.
  EXPECT_EQ(window.ended, 1);
}

TEST(Vbmp3CallbackTest, PostsOnlyTheEndOfAFileAndTheMoveToTheNext) {
  struct Case {
    int code;
    int posted;
  } cases[] = {{4, 1}, {5, 1}, {0, 0}, {1, 0}, {3, 0}, {6, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    struct Receiver : QObject {
      int ended = 0;
      bool event(QEvent* e) override {
        if (platform::AppEvent::Is(e, platform::AppMessage::Mp3Ended)) ++ended;
        return QObject::event(e);
      }
    } window;
    // The returned callable is invoked directly on this thread with the code; no component is
    // involved.
    CVBMP3::PostMp3Ended (&window)(c.code, 0);
    QCoreApplication::sendPostedEvents(&window);
    EXPECT_EQ(window.ended, c.posted);
  }
}

TEST_F(Vbmp3Test, TotalSamplesMatchTheGeneratedLength) {
  struct Case {
    const char* name;
    int rate;
    int channels;
    double seconds;
    int frameSamples;
  } cases[] = {
      {"stereo44.mp3", 44100, 2, 1.0, 1152},
      {"mono48.mp3", 48000, 1, 0.5, 1152},
      {"mpeg2_22.mp3", 22050, 2, 1.0, 576},
      {"stereo32.mp3", 32000, 2, 2.0, 1152},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = Fixtures::Get().Tone(c.name, c.rate, c.channels, c.seconds);
    ASSERT_FALSE(path.isEmpty());
    ASSERT_TRUE(mp3.Open(path));
    // E.g. mono48: 48000 * 0.5 = 24000 expected samples, and the total must stay below 24000 +
    // 1105 + 1152 = 26257; the 22050 Hz case allows only 576 for its shorter frames.
    const double expected = c.rate * c.seconds;
    // Without a LAME tag the encoder's delay (1105 samples) and the padding of the last frame
    // stay in the file: less than a frame beyond them.
    EXPECT_GE(mp3.TotalSamples(), expected);
    EXPECT_LT(mp3.TotalSamples(), expected + 1105 + c.frameSamples);
    // Positions in samples become seconds by the file's own rate.
    EXPECT_EQ(mp3.SamplesPerSecond(), c.rate);
    EXPECT_EQ(mp3.FileName(), path);
  }
}

// An ID3v2.3 tag holding one frame of `bytes` pseudo-random bytes (a picture, as far as the
// component is concerned: full of false frame syncs).
QByteArray Id3v2Tag(int bytes) {
  // ID3v2.3 frame header: four-character id, a four-byte big-endian size of the payload, then two
  // flag bytes.
  QByteArray frame("PRIV", 4);
  for (int shift : {24, 16, 8, 0}) frame.append(char((bytes >> shift) & 0xFF));
  frame.append(2, '\0');
  // Linear congruential generator with a fixed seed: the same bytes every run, taking the top byte
  // of each step.
  uint32_t x = 777;
  for (int i = 0; i < bytes; ++i) {
    x = x * 1103515245u + 12345u;
    frame.append(char(x >> 24));
  }
  // Tag header: "ID3", version 3, revision 0, no flags; the size after it is synchsafe, 7 bits per
  // byte. E.g. Id3v2Tag(1000) has a 1010-byte frame, written 0, 0, 7, 114 since 7 * 128 + 114 =
  // 1010.
  QByteArray tag("ID3\x03\0\0", 6);
  for (int shift : {21, 14, 7, 0}) tag.append(char((frame.size() >> shift) & 0x7F));
  return tag + frame;
}

TEST_F(Vbmp3Test, TakesFilesBehindTagsOfAnySize) {
  Fixtures& f = Fixtures::Get();
  // Ensures the tone exists before Read, which looks it up by file name in the shared folder.
  f.OneSecond();
  const QByteArray mp3Bytes = f.Read("one.mp3");
  ASSERT_FALSE(mp3Bytes.isEmpty());
  ASSERT_TRUE(mp3.Open(f.OneSecond()));
  // Total of the untagged file, the value every tagged copy must give.
  const double samples = mp3.TotalSamples();
  struct Case {
    const char* name;
    QByteArray tags;
  } cases[] = {
      {"small.mp3", Id3v2Tag(1000)},
      {"cover.mp3", Id3v2Tag(300 * 1024)},
      {"two.mp3", Id3v2Tag(70 * 1024) + Id3v2Tag(200 * 1024)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = f.Write(c.name, c.tags + mp3Bytes);
    ASSERT_TRUE(mp3.Open(path));
    EXPECT_EQ(mp3.TotalSamples(), samples);
  }
  // And it plays as loud as the same file without its tag.
  ASSERT_TRUE(mp3.SetVolume(9900));
  int peak = vbmp3_testing::PeakOnDefaultOutput([&] { ASSERT_TRUE(mp3.Play()); },
                                                [&] { return !events.Events().empty(); });
  EXPECT_GE(peak, 13000);
  EXPECT_LE(peak, 20000);
}

TEST_F(Vbmp3Test, RefusesWhatIsNotMpegAudio) {
  Fixtures& f = Fixtures::Get();
  // 64 KiB of deterministic pseudo-random bytes, from the same generator as the tags.
  QByteArray noise(64 * 1024, '\0');
  uint32_t x = 12345;
  for (char& b : noise) {
    x = x * 1103515245u + 12345u;
    b = char(x >> 24);
  }
  f.OneSecond();  // made on first use; each test may run in a process of its own
  const QByteArray mp3Bytes = f.Read("one.mp3");
  struct Case {
    const char* what;
    QString path;
  } cases[] = {
      {"FLAC", f.Tone("tone.flac", 44100, 2, 0.5, "flacenc")},
      {"WAV", f.Tone("tone.wav", 44100, 2, 0.5, "wavenc")},
      {"Ogg Vorbis", f.Tone("tone.ogg", 44100, 2, 0.5, "vorbisenc ! oggmux")},
      {"random bytes named .mp3", f.Write("noise.mp3", noise)},
      {"zero-length file", f.Write("empty.mp3", QByteArray())},
      {"text", f.Write("text.mp3", "#EXTM3U\nsong.mp3\n")},
      {"MP3 behind a WAV header",
       f.Write("riff.mp3", QByteArray("RIFF\x24\0\0\0WAVEfmt ", 16) + mp3Bytes)},
  };
  // An empty read would leave the RIFF case as a bare header and the loop below meaningless.
  ASSERT_FALSE(mp3Bytes.isEmpty());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_FALSE(c.path.isEmpty());
    // A file open before is closed by the attempt, whatever its outcome.
    ASSERT_TRUE(mp3.Open(f.OneSecond()));
    // Each kind of file must be refused, with the good file opened just before.
    EXPECT_FALSE(mp3.Open(c.path));
    EXPECT_TRUE(mp3.FileName().isEmpty());
    // After each refusal the component itself reports zero total samples, so the earlier file is
    // really closed, not only forgotten by the wrapper.
    EXPECT_EQ(component.Call("vbmp3_getTotalSamples"), 0);
  }
  // A path in a missing folder fails too.
  EXPECT_FALSE(mp3.Open("/nonexistent-folder/none.mp3"));
}

TEST_F(Vbmp3Test, PauseKeepsThePositionAndPlayResumesThere) {
  QElapsedTimer clock;
  clock.start();
  OpenAndPlay(Fixtures::Get().TwoSeconds());
  // Waits until at least 0.4 s has played so the pause lands mid-file.
  ASSERT_TRUE(WaitUntil([&] { return Position() >= 0.4 * kRate; }));
  ASSERT_TRUE(mp3.Pause());
  const double paused = Position();
  // The position is what has been played: never ahead of the clock by more than the output's
  // short buffer.
  EXPECT_LE(paused, (clock.elapsed() / 1000.0 + 0.4) * kRate);
  EXPECT_TRUE(mp3.Started());
  EXPECT_TRUE(mp3.Halted());
  // Sleeping 300 ms shows the paused position stays still.
  QThread::msleep(300);
  EXPECT_EQ(Position(), paused);
  // The component's own state is the paused one, 3, as the state table below lists.
  EXPECT_EQ(component.Call("vbmp3_getState"), 3);
  ASSERT_TRUE(mp3.Play());
  EXPECT_FALSE(mp3.Halted());
  ASSERT_TRUE(WaitUntil([&] { return Position() > paused; }));
  // The resume continues near the paused place, within 0.6 s, instead of rewinding or skipping
  // ahead.
  EXPECT_LT(Position(), paused + 0.6 * kRate);
  ASSERT_TRUE(events.WaitForEvent());
  // Pause and resume add no event; only the end is reported.
  EXPECT_EQ(events.Events().size(), 1u);
}

TEST_F(Vbmp3Test, PositionIsWhatHasBeenHeard) {
  // The output takes a buffer's worth of samples at once; the position counts only what has
  // come out of it, so it never runs ahead of the time played (a resume from the stored
  // position would skip the difference). A small allowance covers the clock's granularity.
  for (const char* when : {"after the start", "after a seek", "after a resume"}) {
    // The three phases run in order on the same playback: the seek and the resume act on the file
    // opened in the first.
    SCOPED_TRACE(when);
    const std::string w = when;
    if (w == "after the start") {
      OpenAndPlay(Fixtures::Get().TwoSeconds());
    } else if (w == "after a seek") {
      ASSERT_TRUE(mp3.SetPosition(0.5 * kRate));
    } else {
      ASSERT_TRUE(mp3.Pause());
      ASSERT_TRUE(mp3.Play());
    }
    // After a seek the baseline is the target itself, so anything beyond it counts as heard.
    const double from = w == "after a seek" ? 0.5 * kRate : Position();
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < 8; ++i) {
      QThread::msleep(25);
      const double heard = (Position() - from) / kRate;
      // E.g. after 100 ms at most 0.12 * 44100 = 5292 samples past the baseline may be counted.
      EXPECT_LE(heard, clock.elapsed() / 1000.0 + 0.02) << i;
    }
    // The position must also move on, so the bound is not met by a frozen position.
    EXPECT_TRUE(WaitUntil([&] { return Position() > from; }));
  }
}

TEST_F(Vbmp3Test, StopEndsPlaybackRewindsAndReportsNoEnd) {
  OpenAndPlay(Fixtures::Get().OneSecond());
  // At least 0.2 s played before the stop.
  ASSERT_TRUE(WaitUntil([&] { return Position() >= 0.2 * kRate; }));
  ASSERT_TRUE(mp3.Stop());
  EXPECT_FALSE(mp3.Started());
  EXPECT_EQ(component.Call("vbmp3_getState"), 1);
  // The component rewinds to zero on stop.
  EXPECT_EQ(component.Call("vbmp3_getPlaySamples"), 0);
  double stored = -1;
  EXPECT_FALSE(mp3.GetPosition(stored));  // stopped: the remembered value, and a failure
  EXPECT_GE(stored, 0.2 * kRate);
  // At most 0.8 s remained of the one-second file, so 1.5 s without an event shows that stop
  // suppresses the end report.
  EXPECT_FALSE(events.WaitForEvent(1500));

  // Played again, the file starts from its beginning and runs to its end.
  ASSERT_TRUE(mp3.Play());
  // A restart from the beginning: under half a second in, although 0.2 s or more had played before
  // the stop.
  EXPECT_LT(Position(), 0.5 * kRate);
  ASSERT_TRUE(events.WaitForEvent());
  EXPECT_EQ(events.Events().size(), 1u);
}

TEST_F(Vbmp3Test, OpeningAnotherFileStopsTheOneThatPlays) {
  OpenAndPlay(Fixtures::Get().TwoSeconds());
  // A position above zero shows playback really ran before the new open.
  ASSERT_TRUE(WaitUntil([&] { return Position() > 0; }));
  const QString next = Fixtures::Get().OneSecond();
  ASSERT_TRUE(mp3.Open(next));
  EXPECT_EQ(mp3.FileName(), next);
  EXPECT_FALSE(mp3.Started());
  // After the replacing open the component is stopped with its position at zero, as after Stop.
  EXPECT_EQ(component.Call("vbmp3_getState"), 1);
  EXPECT_EQ(component.Call("vbmp3_getPlaySamples"), 0);
  EXPECT_FALSE(events.WaitForEvent(2500));  // the first file never reaches its end
}

TEST_F(Vbmp3Test, SeeksWhilePlaying) {
  const QString path = Fixtures::Get().TwoSeconds();
  struct Case {
    double target;
  } cases[] = {{0}, {30000}, {65000.9}, {80000}, {10 * kRate}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    OpenAndPlay(path);
    const double total = mp3.TotalSamples();
    // Targets are truncated and capped at the file's total: 65000.9 expects 65000, and 10 * kRate
    // (441000) expects the total of the two-second file.
    const double expected = std::min(std::trunc(c.target), total);
    // Past 0.3 s first, so even a seek to 0 is a real move backwards.
    ASSERT_TRUE(WaitUntil([&] { return Position() > 0.3 * kRate; }));
    ASSERT_TRUE(mp3.SetPosition(c.target));
    const double at = Position();
    EXPECT_GE(at, expected);
    // Up to 0.3 s of slack for what plays between the seek and the reading.
    EXPECT_LE(at, expected + 0.3 * kRate);
    // From anywhere, the file still plays to its end and says so once.
    ASSERT_TRUE(events.WaitForEvent());
    EXPECT_EQ(Position(), total);
    // Close and Clear reset for the next case, which reopens the file and counts its end afresh.
    ASSERT_TRUE(mp3.Close());
    EXPECT_EQ(events.Events().size(), 1u);
    events.Clear();
  }
}

TEST_F(Vbmp3Test, PositionBeforeStartIsOnlyRemembered) {
  ASSERT_TRUE(mp3.Open(Fixtures::Get().TwoSeconds()));
  // Before Play the seek fails, but the truncated value is stored for later while the component
  // stays at zero.
  EXPECT_FALSE(mp3.SetPosition(30000.7));
  EXPECT_EQ(component.Call("vbmp3_getPlaySamples"), 0);
  double p = -1;
  EXPECT_FALSE(mp3.GetPosition(p));
  // 30000.7 became 30000, the same truncation as during playback.
  EXPECT_EQ(p, 30000);
  // The component itself moves exactly to a sample while stopped.
  EXPECT_EQ(component.Call("vbmp3_setPlaySamples", 12345), 1);
  EXPECT_EQ(component.Call("vbmp3_getPlaySamples"), 12345);
}

TEST_F(Vbmp3Test, VolumeIsHandedOverPerChannel) {
  ASSERT_TRUE(mp3.Open(Fixtures::Get().OneSecond()));
  struct Case {
    int volume;
    int channel;
  } cases[] = {{0, 0},     {99, 0},    {100, 1},   {3500, 35},
               {5099, 50}, {7000, 70}, {9900, 99}, {12000, 99}};
  // Wrapper volume against per-channel value: 3500 gives 35, 5099 gives 50 and 12000 is capped at
  // 99, matching a division by 100 with a cap.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.volume);
    EXPECT_TRUE(mp3.SetVolume(c.volume));
    EXPECT_EQ(component.Volume(), std::make_pair(c.channel, c.channel));
  }
  // The balance goes through the last volume.
  ASSERT_TRUE(mp3.SetVolume(5000));
  // Changes the component's volume directly, so SetBalance can restore 50 per channel only from
  // the wrapper's remembered 5000.
  component.Call("vbmp3_setVolume", 1, 1);
  EXPECT_TRUE(mp3.SetBalance(0));
  EXPECT_EQ(component.Volume(), std::make_pair(50, 50));
  // Closing gives the component its full volume back.
  ASSERT_TRUE(mp3.Close());
  EXPECT_EQ(component.Volume(), std::make_pair(99, 99));
}

TEST_F(Vbmp3Test, StateFollowsTheOperations) {
  // Operations are applied in order; only the result of the last one is checked.
  enum Op { kPlay, kPause, kStop, kClose };
  struct Case {
    const char* what;
    std::vector<Op> ops;
    bool lastResult;
    bool started;
    bool halted;
    int state;  // the component's own
  } cases[] = {
      {"play", {kPlay}, true, true, false, 2},
      {"pause", {kPlay, kPause}, true, true, true, 3},
      {"resume", {kPlay, kPause, kPlay}, true, true, false, 2},
      {"play twice", {kPlay, kPlay}, true, true, false, 2},
      {"stop", {kPlay, kStop}, true, false, true, 1},
      {"stop while paused", {kPlay, kPause, kStop}, true, false, true, 1},
      {"pause while stopped fails", {kPause}, false, false, true, 1},
      {"close", {kPlay, kClose}, true, false, true, 0},
  };
  const QString path = Fixtures::Get().TwoSeconds();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(mp3.Open(path));
    bool result = false;
    for (Op op : c.ops) {
      // The chain picks the call for each op; Close is the fallback for kClose.
      result = op == kPlay    ? mp3.Play()
               : op == kPause ? mp3.Pause()
               : op == kStop  ? mp3.Stop()
                              : mp3.Close();
    }
    EXPECT_EQ(result, c.lastResult);
    EXPECT_EQ(mp3.Started(), c.started);
    EXPECT_EQ(mp3.Halted(), c.halted);
    EXPECT_EQ(component.Call("vbmp3_getState"), c.state);
    // FileName empties only where the component reports state 0, after Close.
    EXPECT_EQ(mp3.FileName().isEmpty(), c.state == 0);
    // Closing between cases so each starts from a freshly opened file.
    mp3.Close();
  }
  // No sequence runs long enough for the two-second file to end, and play, pause, stop and close
  // add no events of their own.
  EXPECT_TRUE(events.Events().empty());
}

TEST_F(Vbmp3Test, TruncatedFilePlaysWhatItHasAndEnds) {
  Fixtures& f = Fixtures::Get();
  f.OneSecond();
  const QByteArray whole = f.Read("one.mp3");
  // Cut in the middle of a frame.
  const QString path = f.Write("cut.mp3", whole.left(whole.size() * 55 / 100 + 77));
  ASSERT_TRUE(mp3.Open(path));
  // About 0.55 s of audio is kept, so the total must fall between 0.4 and 0.7 s.
  EXPECT_GT(mp3.TotalSamples(), 0.4 * kRate);
  EXPECT_LT(mp3.TotalSamples(), 0.7 * kRate);
  ASSERT_TRUE(mp3.Play());
  ASSERT_TRUE(events.WaitForEvent());
  // The cut file ends with the end code, like a whole one.
  EXPECT_EQ(events.Events()[0].code, 4);
}

TEST_F(Vbmp3Test, FileRemovedWhilePlayingPlaysOnToTheEnd) {
  Fixtures& f = Fixtures::Get();
  f.TwoSeconds();
  // A copy, so removing it leaves the cached two.mp3 for other tests.
  const QString path = f.Write("doomed.mp3", f.Read("two.mp3"));
  OpenAndPlay(path);
  ASSERT_TRUE(WaitUntil([&] { return Position() > 0.2 * kRate; }));
  ASSERT_TRUE(QFile::remove(path));
  ASSERT_TRUE(events.WaitForEvent());
  // Playback still reaches the full total after the file is removed.
  EXPECT_EQ(Position(), mp3.TotalSamples());
  // Reopening is refused now that the file is gone.
  EXPECT_FALSE(mp3.Open(path));
}

TEST_F(Vbmp3Test, SoundReachesTheDefaultOutputAtTheSetVolume) {
  // The tone is generated at half of full scale.
  struct Case {
    int volume;
    // Bounds on the peak in 16-bit sample units; at volume 0 at most 8 is allowed.
    int lowest;
    int highest;
  } cases[] = {{9900, 13000, 20000}, {3500, 4400, 7200}, {0, 0, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.volume);
    // Cleared each case so the finished check waits for this case's end, not one left from the
    // previous case.
    events.Clear();
    ASSERT_TRUE(mp3.Open(Fixtures::Get().OneSecond()));
    ASSERT_TRUE(mp3.SetVolume(c.volume));
    int peak = vbmp3_testing::PeakOnDefaultOutput([&] { ASSERT_TRUE(mp3.Play()); },
                                                  [&] { return !events.Events().empty(); });
    EXPECT_GE(peak, c.lowest);
    EXPECT_LE(peak, c.highest);
  }
}

}  // namespace
