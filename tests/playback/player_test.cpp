// The player facade over fake backends: which backend takes a file, what it is handed, and the
// reopen-and-retry rule of every operation.
#include "playback/player.h"

#include <gtest/gtest.h>

#include <QFile>
#include <functional>
#include <utility>
#include <vector>

#include "fake_backends.h"
#include "support/temp_dir.h"

namespace {

class PlayerTest : public testing::Test {
 protected:
  void SetUp() override { settings_.Volume = 5000; }
  void UseMp3() { player_.SetMp3Library(&mp3_); }

  FakeLog log_;
  FakeDShow dshow_{log_};
  FakeMp3 mp3_{log_};
  Settings settings_;
  CPlayer player_{settings_, dshow_};
};

struct OpenCase {
  const char* name;
  bool withMp3;
  const char* path;
  bool expectMp3;
  int expectVolume;  // what the backend that took the file was handed
  double expectLength;
};

class PlayerOpenTest : public PlayerTest, public testing::WithParamInterface<OpenCase> {};

TEST_P(PlayerOpenTest, OffersTheFileToTheMp3ComponentFirst) {
  const OpenCase& c = GetParam();
  if (c.withMp3) UseMp3();
  ASSERT_TRUE(player_.PlayerOpen(c.path));
  EXPECT_EQ(player_.MediaIsMp3(), c.expectMp3);
  EXPECT_EQ(player_.OpenedFile(), c.path);
  EXPECT_EQ(player_.PlayerMediaName(), c.path);
  EXPECT_EQ(settings_.MediaLength, c.expectLength);
  if (c.expectMp3) {
    EXPECT_EQ(mp3_.volume, c.expectVolume);
    EXPECT_EQ(player_.CurrentMedia(), nullptr);
  } else {
    ASSERT_NE(dshow_.Current(), nullptr);
    EXPECT_EQ(dshow_.Current()->volume, c.expectVolume);
    EXPECT_TRUE(log_.calls.contains(QStringLiteral("CreateMedia %1 Play").arg(c.path)));
  }
  // A FLAC file reaches GStreamer because the component refuses it, not by its name.
  EXPECT_EQ(log_.calls.contains(QStringLiteral("mp3 Open %1").arg(c.path)), c.withMp3);
  // Opening never starts.
  EXPECT_FALSE(mp3_.started);
  if (dshow_.Current()) {
    EXPECT_EQ(dshow_.Current()->state, FakeMedia::Stopped);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Backends, PlayerOpenTest,
    testing::Values(OpenCase{"Mp3InComponent", true, "/m/a.mp3", true, 3500, 44100.0 * 60},
                    OpenCase{"FlacRefusedByComponent", true, "/m/a.flac", false, 5000, 100.0},
                    OpenCase{"Mp3WithoutComponent", false, "/m/a.mp3", false, 5000, 100.0}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(PlayerTest, OpenRules) {
  UseMp3();
  EXPECT_FALSE(player_.PlayerOpen(QString()));
  EXPECT_EQ(player_.PlayerGetPosition(), -1.0);
  EXPECT_TRUE(player_.PlayerPlay());  // nothing open: nothing to fail
  EXPECT_EQ(player_.PlayerMediaName(), QString());

  ASSERT_TRUE(player_.PlayerOpen("/m/a.flac"));
  FakeMedia* first = dshow_.Current();
  // The same path again leaves the open file untouched.
  EXPECT_TRUE(player_.PlayerOpen("/m/a.flac"));
  EXPECT_EQ(dshow_.Current(), first);
  EXPECT_EQ(dshow_.created, 1);

  // Both backends refuse: the file before is closed, its name stays, nothing is held.
  EXPECT_FALSE(player_.PlayerOpen("/m/bad.mp3"));
  EXPECT_TRUE(dshow_.live.empty());
  EXPECT_EQ(player_.OpenedFile(), "/m/a.flac");
  EXPECT_FALSE(player_.HoldsFile());
  EXPECT_EQ(player_.PlayerGetPosition(), -1.0);
  // Asking for that name succeeds, also when the file cannot be taken up again; when it can,
  // it is open once more.
  log_.failOnce = {"CreateMedia"};
  EXPECT_TRUE(player_.PlayerOpen("/m/a.flac"));
  EXPECT_FALSE(player_.HoldsFile());
  EXPECT_TRUE(player_.PlayerOpen("/m/a.flac"));
  EXPECT_TRUE(player_.HoldsFile());
  EXPECT_EQ(player_.PlayerMediaName(), "/m/a.flac");
}

// Whoever shows the player's state hears of every change, and of nothing else: a query is no
// change.
TEST_F(PlayerTest, ListenersHearEveryChange) {
  UseMp3();
  QStringList heard;
  player_.AddChangeListener([&heard](CPlayer::Change change) {
    static const char* const kNames[] = {"Track", "State", "Position", "Volume"};
    heard << kNames[static_cast<int>(change)];
  });
  const std::pair<std::function<void()>, QStringList> steps[] = {
      {[&] { player_.PlayerOpen("/m/a.mp3"); }, {"Track"}},
      {[&] { player_.PlayerOpen("/m/a.mp3"); }, {}},  // already open: nothing changes
      {[&] { player_.PlayerPlay(); }, {"State"}},
      {[&] { player_.PlayerGetPosition(); }, {}},
      {[&] { player_.PlayerSetPosition(4410); }, {"Position"}},
      {[&] { player_.PlayerSetVolume(2500); }, {"Volume"}},
      {[&] { player_.PlayerPause(); }, {"State"}},
      {[&] { player_.PlayerStop(); }, {"State"}},
      {[&] { player_.PlayerOpen("/m/b.flac"); }, {"Track"}},
      {[&] { player_.PlayerClose(); }, {"Track"}},
  };
  for (const auto& [step, expected] : steps) {
    heard.clear();
    step();
    EXPECT_EQ(heard, expected);
  }
}

TEST_F(PlayerTest, UnitsPerSecondFollowTheBackendThatHoldsTheFile) {
  UseMp3();
  EXPECT_EQ(player_.UnitsPerSecond(), 0.0);
  ASSERT_TRUE(player_.PlayerOpen("/m/a.mp3"));
  EXPECT_EQ(player_.UnitsPerSecond(), 44100.0);  // samples
  ASSERT_TRUE(player_.PlayerOpen("/m/a.flac"));
  EXPECT_EQ(player_.UnitsPerSecond(), 1.0);  // seconds
  player_.PlayerClose();
  EXPECT_EQ(player_.UnitsPerSecond(), 0.0);
}

TEST_F(PlayerTest, CloseStopsFirstAndKeepsTheBackendChoice) {
  UseMp3();
  int hooks = 0;
  player_.SetCloseHook([&] { ++hooks; });
  ASSERT_TRUE(player_.PlayerOpen("/m/a.mp3"));
  ASSERT_TRUE(player_.PlayerPlay());
  mp3_.position = 4410;
  log_.calls.clear();
  EXPECT_TRUE(player_.PlayerClose());
  EXPECT_EQ(hooks, 1);
  EXPECT_EQ(log_.calls, QStringList({"mp3 Stop", "mp3 Close"}));
  EXPECT_TRUE(player_.OpenedFile().isEmpty());
  EXPECT_TRUE(player_.MediaIsMp3());
  // The dispatch still asks the closed component, which answers with the position it kept;
  // there is no file to reopen.
  log_.calls.clear();
  EXPECT_EQ(player_.PlayerGetPosition(), 4410.0);
  EXPECT_FALSE(log_.calls.contains("mp3 Open /m/a.mp3"));
  EXPECT_EQ(player_.PlayerMediaName(), QString());
}

// One failure of a backend call: the file is reopened at the stored position with the current
// volume, then the call is made once more, on the same backend.
struct RetryCase {
  const char* name;
  const char* path;
  const char* failing;  // the call that fails once
  std::function<void(CPlayer&)> operation;
  QStringList expected;  // the calls from the operation on
};

class PlayerRetryTest : public PlayerTest, public testing::WithParamInterface<RetryCase> {};

TEST_P(PlayerRetryTest, ReopensAndRepeatsOnce) {
  const RetryCase& c = GetParam();
  UseMp3();
  settings_.PlayPosition = 12;
  ASSERT_TRUE(player_.PlayerOpen(c.path));
  mp3_.started = true;
  log_.calls.clear();
  log_.failOnce = {c.failing};
  c.operation(player_);
  EXPECT_EQ(log_.calls, c.expected);
  EXPECT_TRUE(log_.failOnce.isEmpty());
  EXPECT_TRUE(player_.HoldsFile());
}

const QStringList kMp3Reopen{"mp3 Close", "mp3 Open /m/a.mp3", "mp3 SetBalance 0",
                             "mp3 SetVolume 3500", "mp3 SetPosition 12"};
const QStringList kMediaReopen{"ReleaseMedia /m/a.wav", "CreateMedia /m/a.wav Play",
                               "media SetBalance 0", "media SetVolume 5000",
                               "media SetPosition 12"};

INSTANTIATE_TEST_SUITE_P(
    Operations, PlayerRetryTest,
    testing::Values(
        RetryCase{"Mp3Play", "/m/a.mp3", "Play", [](CPlayer& p) { EXPECT_TRUE(p.PlayerPlay()); },
                  QStringList{"mp3 Play"} + kMp3Reopen + QStringList{"mp3 Play"}},
        RetryCase{
            "Mp3Volume", "/m/a.mp3", "SetVolume", [](CPlayer& p) { p.PlayerSetVolume(10000); },
            QStringList{"mp3 SetVolume 7000"} + kMp3Reopen + QStringList{"mp3 SetVolume 7000"}},
        RetryCase{
            "Mp3Seek", "/m/a.mp3", "SetPosition", [](CPlayer& p) { p.PlayerSetPosition(99); },
            QStringList{"mp3 SetPosition 99", "mp3 Close", "mp3 Open /m/a.mp3", "mp3 SetBalance 0",
                        "mp3 SetVolume 3500", "mp3 SetPosition 12", "mp3 SetPosition 99"}},
        RetryCase{"MediaPlay", "/m/a.wav", "Play", [](CPlayer& p) { EXPECT_TRUE(p.PlayerPlay()); },
                  QStringList{"media Play"} + kMediaReopen + QStringList{"media Play"}},
        RetryCase{"MediaPause", "/m/a.wav", "Pause", [](CPlayer& p) { p.PlayerPause(); },
                  QStringList{"media Pause"} + kMediaReopen + QStringList{"media Pause"}},
        RetryCase{"MediaStop", "/m/a.wav", "Stop", [](CPlayer& p) { p.PlayerStop(); },
                  QStringList{"media Stop"} + kMediaReopen + QStringList{"media Stop"}},
        RetryCase{"MediaPosition", "/m/a.wav", "GetPosition",
                  [](CPlayer& p) { EXPECT_EQ(p.PlayerGetPosition(), 12.0); }, kMediaReopen}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(PlayerTest, PositionOfAnOpenButUnstartedMp3IsTheStoredOne) {
  UseMp3();
  settings_.PlayPosition = 4410;
  ASSERT_TRUE(player_.PlayerOpen("/m/a.mp3"));
  // The component refuses both queries; the reopen has put the file at the stored position.
  EXPECT_EQ(player_.PlayerGetPosition(), 4410.0);
  EXPECT_EQ(mp3_.position, 4410.0);
}

TEST_F(PlayerTest, FailedReopenGivesUp) {
  ASSERT_TRUE(player_.PlayerOpen("/m/a.wav"));
  log_.failOnce = {"Play", "CreateMedia"};
  // The reopen leaves no media, so the call is not repeated.
  EXPECT_FALSE(player_.PlayerPlay());
  EXPECT_EQ(player_.CurrentMedia(), nullptr);
  EXPECT_EQ(log_.calls.filter("media Play").size(), 1);
}

TEST_F(PlayerTest, ReopenRestoresVolumeAndPositionWithoutStarting) {
  ASSERT_TRUE(player_.PlayerOpen("/m/a.wav"));
  settings_.PlayPosition = 42;
  settings_.Volume = 8000;
  ASSERT_TRUE(player_.PlayerReopen());
  FakeMedia* media = dshow_.Current();
  ASSERT_NE(media, nullptr);
  EXPECT_EQ(dshow_.created, 2);
  EXPECT_EQ(media->position, 42.0);
  EXPECT_EQ(media->volume, 8000);
  EXPECT_EQ(media->state, FakeMedia::Stopped);
  player_.PlayerClose();
  EXPECT_FALSE(player_.PlayerReopen());
}

// Which backend a following file is offered to: only the one holding the open file, and only
// when PlayerOpen would give the file to that backend too.
struct QueueCase {
  bool withMp3;
  const char* open;
  const char* next;
  bool taken;
};

class PlayerQueueTest : public PlayerTest, public testing::WithParamInterface<QueueCase> {};

TEST_P(PlayerQueueTest, OffersTheFollowingFileToTheBackendThatWouldPlayIt) {
  const QueueCase& c = GetParam();
  if (c.withMp3) UseMp3();
  ASSERT_TRUE(player_.PlayerOpen(c.open));
  EXPECT_EQ(player_.PlayerQueueNext(c.next), c.taken);
  EXPECT_EQ(player_.PlayerQueuedNext(), c.taken ? QString(c.next) : QString());
  EXPECT_EQ(mp3_.queued, c.taken && player_.MediaIsMp3() ? QString(c.next) : QString());
}

INSTANTIATE_TEST_SUITE_P(Files, PlayerQueueTest,
                         testing::Values(QueueCase{true, "a.mp3", "b.mp3", true},
                                         QueueCase{true, "a.mp3", "b.flac", false},
                                         QueueCase{true, "a.flac", "b.flac", true},
                                         QueueCase{true, "a.flac", "b.MP3", false},
                                         QueueCase{false, "a.flac", "b.mp3", true},
                                         QueueCase{false, "a.flac", "bad.flac", false}));

// The component starts a file it has not started from the beginning, whatever position it was
// told meanwhile: a start there needs no move afterwards (which would throw away the first
// blocks the output may already play), a start elsewhere does.
TEST_F(PlayerTest, AnMp3FileNotStartedStandsAtItsBeginningOnly) {
  UseMp3();
  ASSERT_TRUE(player_.PlayerOpen("a.mp3"));
  EXPECT_TRUE(player_.StandsAt(0.0));
  player_.PlayerSetPosition(441000.0);
  EXPECT_TRUE(player_.StandsAt(0.0));
  EXPECT_FALSE(player_.StandsAt(441000.0));
  ASSERT_TRUE(player_.PlayerPlay());
  player_.PlayerSetPosition(441000.0);
  EXPECT_TRUE(player_.StandsAt(441000.0));
  EXPECT_FALSE(player_.StandsAt(0.0));
}

// A file for GStreamer after an MP3 file cannot follow in the component's stream; its media is
// built ahead, and the open that asks for it takes that media at the volume of the moment.
TEST_F(PlayerTest, AFileForTheOtherBackendIsMadeReadyWhileTheMp3FilePlays) {
  testing_support::TempDir dir;
  const QString next = dir.write("b.flac", "x");
  UseMp3();
  ASSERT_TRUE(player_.PlayerOpen("a.mp3"));
  ASSERT_TRUE(player_.PlayerPlay());
  EXPECT_FALSE(player_.PlayerQueueNext(next));
  EXPECT_FALSE(player_.PlayerQueueNext(next));
  ASSERT_EQ(dshow_.created, 1);
  FakeMedia* ready = dshow_.Current();
  EXPECT_EQ(ready->state, FakeMedia::Stopped);
  EXPECT_TRUE(mp3_.started);
  EXPECT_EQ(player_.OpenedFile(), "a.mp3");

  settings_.Volume = 3000;
  ASSERT_TRUE(player_.PlayerOpen(next));
  EXPECT_EQ(dshow_.created, 1);
  EXPECT_EQ(player_.CurrentMedia(), ready);
  EXPECT_EQ(ready->volume, 3000);
  EXPECT_FALSE(player_.MediaIsMp3());

  // One made for a file that is not opened after all goes when another file opens or the
  // player closes; one whose file was removed is not taken.
  for (const char* then : {"c.flac", "", "removed"}) {
    ASSERT_TRUE(player_.PlayerOpen("a.mp3"));
    EXPECT_FALSE(player_.PlayerQueueNext(next));
    ASSERT_EQ(dshow_.live.size(), 1u);
    ready = dshow_.Current();
    if (QString(then) == "removed") {
      QFile::remove(next);
      player_.PlayerOpen(next);
      EXPECT_NE(player_.CurrentMedia(), ready);
      EXPECT_EQ(dshow_.live.size(), 1u);
    } else if (*then) {
      ASSERT_TRUE(player_.PlayerOpen(then));
      ASSERT_EQ(dshow_.live.size(), 1u);
      EXPECT_EQ(dshow_.Current()->FileName(), then);
    } else {
      player_.PlayerClose();
      EXPECT_TRUE(dshow_.live.empty());
    }
  }
}

TEST_F(PlayerTest, AMoveToTheQueuedFileMakesItTheOpenOne) {
  std::vector<CPlayer::Change> changes;
  player_.AddChangeListener([&](CPlayer::Change change) { changes.push_back(change); });
  ASSERT_TRUE(player_.PlayerOpen("a.flac"));
  ASSERT_TRUE(player_.PlayerPlay());
  dshow_.length = 30.0;  // not asked again: the media's own length counts
  ASSERT_TRUE(player_.PlayerQueueNext("b.flac"));
  EXPECT_FALSE(player_.PlayerTakeMovedOn());
  changes.clear();
  dshow_.Current()->MoveOn();
  EXPECT_TRUE(player_.PlayerTakeMovedOn());
  EXPECT_FALSE(player_.PlayerTakeMovedOn());
  EXPECT_EQ(player_.OpenedFile(), "b.flac");
  EXPECT_EQ(player_.PlayerMediaName(), "b.flac");
  EXPECT_EQ(dshow_.created, 1);
  EXPECT_EQ(changes, std::vector<CPlayer::Change>{CPlayer::Change::Track});
  // Opening the file that now plays leaves it alone.
  log_.calls.clear();
  EXPECT_TRUE(player_.PlayerOpen("b.flac"));
  EXPECT_TRUE(log_.calls.isEmpty());
}

}  // namespace
