// ReplayGain heard on the test sound server: three tagged tones (−6 dB as FLAC, 0 dB as MP3
// through the MP3 component, +3 dB as FLAC), played through the facade in each mode and
// measured on the sink's monitor.
#include <gtest/gtest.h>

#include <QObject>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "playback/dshow.h"
#include "playback/dshow_audio.h"
#include "playback/player.h"
#include "playback/vbmp3.h"
#include "playback/vbmp3_fixture.h"
#include "support/temp_dir.h"

namespace {

using dshow_testing::WaitUntil;

constexpr double kToneSeconds = 0.4;
// The tones are sines at half of full scale: −9.03 dB of full scale as RMS.
const double kToneDb = 20.0 * std::log10(0.5 / std::sqrt(2.0));
// At full volume GStreamer plays at 0 dB, the MP3 component at 70 of 99.
const double kMp3VolumeDb = 20.0 * std::log10(70.0 / 99.0);
// The tags' peaks (0.6, the tones' own is 0.5) allow at most this gain with clipping prevented.
const double kPeakLimitDb = 20.0 * std::log10(1.0 / 0.6);
// Marks a level that is not measured (the tone is clipped).
constexpr double kClipped = 1000.0;

QByteArray SyncSafe(quint32 v) {
  QByteArray b(4, '\0');
  for (int i = 0; i < 4; ++i) b[3 - i] = char((v >> (7 * i)) & 0x7F);
  return b;
}

// An ID3v2.4 tag of UTF-8 TXXX frames.
QByteArray Id3v2Txxx(const std::vector<std::pair<const char*, const char*>>& items) {
  QByteArray frames;
  for (const auto& [key, value] : items) {
    const QByteArray body = QByteArray(1, '\x03') + key + '\0' + value;
    frames += QByteArray("TXXX") + SyncSafe(body.size()) + QByteArray(2, '\0') + body;
  }
  return QByteArray("ID3\x04\0\0", 6) + SyncSafe(frames.size()) + frames;
}

// The longest part of a stretch of a recording where something was heard without a pause of
// 20 ms or more: [first, last] sample indexes. The stretch may begin with the end of what
// played before it, which the sound server delivers a little late.
std::pair<qsizetype, qsizetype> HeardPart(const QByteArray& recording, qsizetype from,
                                          qsizetype to) {
  const auto* s = reinterpret_cast<const qint16*>(recording.constData());
  to = std::min(to, recording.size() / 2);
  constexpr qsizetype kGap = dshow_testing::MonitorRecording::kRate / 50;
  std::pair<qsizetype, qsizetype> longest{0, -1}, part{0, -1};
  for (qsizetype i = from; i < to; ++i) {
    if (std::abs(int(s[i])) <= 1000) continue;
    if (part.second < part.first || i - part.second > kGap) part = {i, i};
    part.second = i;
    if (part.second - part.first > longest.second - longest.first) longest = part;
  }
  return longest;
}

// The RMS level in dB of full scale of the middle half of a part, and its loudest sample.
std::pair<double, int> LevelAndPeak(const QByteArray& recording,
                                    std::pair<qsizetype, qsizetype> part) {
  const auto* s = reinterpret_cast<const qint16*>(recording.constData());
  const auto [first, last] = part;
  const qsizetype from = first + (last - first) / 4;
  const qsizetype to = last - (last - first) / 4;
  double sum = 0.0;
  for (qsizetype i = from; i < to; ++i) sum += double(s[i]) * double(s[i]);
  int peak = 0;
  for (qsizetype i = first; i <= last; ++i) peak = std::max(peak, std::abs(int(s[i])));
  return {20.0 * std::log10(std::sqrt(sum / double(std::max<qsizetype>(to - from, 1))) / 32768.0),
          peak};
}

class ReplayGainAudioTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!dshow_testing::HaveTestAudio()) return;
    files_ = new testing_support::TempDir;
    // GStreamer's encoder writes its tags as Vorbis comments.
    auto flac = [](const char* name, const char* trackGain) {
      const QString path = files_->file(name);
      const QString tags =
          QStringLiteral(
              "taginject tags=\"replaygain-track-gain=%1,replaygain-track-peak="
              "0.6,replaygain-album-gain=-2.0,replaygain-album-peak=0.6\" ! flacenc")
              .arg(trackGain);
      return dshow_testing::WriteTone(path, tags.toUtf8().constData(), kToneSeconds);
    };
    ASSERT_TRUE(flac("minus6.flac", "-6.0"));
    ASSERT_TRUE(flac("plus3.flac", "3.0"));
    ASSERT_TRUE(dshow_testing::WriteTone(
        files_->file("plain.mp3"), "lamemp3enc target=bitrate cbr=true bitrate=192", kToneSeconds));
    files_->write("zero.mp3", Id3v2Txxx({{"REPLAYGAIN_TRACK_GAIN", "0.00 dB"},
                                         {"REPLAYGAIN_TRACK_PEAK", "0.6"},
                                         {"REPLAYGAIN_ALBUM_GAIN", "-2.00 dB"},
                                         {"REPLAYGAIN_ALBUM_PEAK", "0.6"}}) +
                                  files_->read("plain.mp3"));
  }
  static void TearDownTestSuite() {
    delete files_;
    files_ = nullptr;
  }

  void SetUp() override {
    if (!dshow_testing::HaveTestAudio()) GTEST_SKIP() << "needs scripts/with-test-audio";
    settings_.Volume = 10000;
    dshow_.Initialize(&owner_);
    ASSERT_TRUE(mp3_.Load(vbmp3_testing::LibraryPath()));
    ASSERT_TRUE(mp3_.Init(CVBMP3::PostMp3Ended(&owner_)));
    player_.SetMp3Library(&mp3_);
  }
  void TearDown() override {
    player_.PlayerClose();
    player_.SetMp3Library(nullptr);
    dshow_.Finalize();
  }

  // Plays the files one after the other, each to its end, while the sink's monitor is
  // recorded; `starts` receives where each file begins in the recording.
  QByteArray PlayAndRecord(const QStringList& paths, std::vector<qsizetype>& starts) {
    dshow_testing::MonitorRecording recording("test_a.monitor");
    EXPECT_TRUE(recording.Started());
    EXPECT_TRUE(WaitUntil([&] { return recording.Listening(); }, 5000));
    for (const QString& path : paths) {
      starts.push_back(recording.SamplesSoFar());
      EXPECT_TRUE(player_.PlayerOpen(path));
      EXPECT_TRUE(player_.PlayerPlay());
      EXPECT_TRUE(
          WaitUntil([&] { return player_.PlayerGetPosition() >= settings_.MediaLength; }, 10000));
      player_.PlayerClose();
    }
    recording.Stop();
    return recording.Samples();
  }

  static testing_support::TempDir* files_;
  QObject owner_;
  CVBMP3 mp3_;
  CDShow dshow_;
  Settings settings_;
  CPlayer player_{settings_, dshow_};
};
testing_support::TempDir* ReplayGainAudioTest::files_ = nullptr;

TEST_F(ReplayGainAudioTest, EachModeIsHeardAtItsLevel) {
  struct Row {
    const char* name;
    int mode;
    double preamp;
    bool preventClipping;
    // The level expected of each file over its level without ReplayGain, or kClipped.
    double minus6, zero, plus3;
  };
  const Row rows[] = {
      {"off", 0, 6.0, false, 0.0, 0.0, 0.0},
      {"track", 1, 0.0, true, -6.0, 0.0, 3.0},
      {"album", 2, 0.0, true, -2.0, -2.0, -2.0},
      {"track, +6 dB, clipping prevented", 1, 6.0, true, 0.0, kPeakLimitDb, kPeakLimitDb},
      {"track, +6 dB, clipping allowed", 1, 6.0, false, 0.0, 6.0, kClipped},
  };
  struct File {
    const char* name;
    double Row::*expected;
    double volumeDb;
  };
  const File files[] = {{"minus6.flac", &Row::minus6, 0.0},
                        {"zero.mp3", &Row::zero, kMp3VolumeDb},
                        {"plus3.flac", &Row::plus3, 0.0}};
  QStringList paths;
  for (const File& file : files) paths.append(files_->file(file.name));
  for (const Row& row : rows) {
    settings_.ReplayGainMode = row.mode;
    settings_.ReplayGainPreamp = row.preamp;
    settings_.ReplayGainPreventClipping = row.preventClipping;
    std::vector<qsizetype> starts;
    const QByteArray heard = PlayAndRecord(paths, starts);
    starts.push_back(heard.size() / 2);
    for (std::size_t i = 0; i < std::size(files); ++i) {
      const File& file = files[i];
      const auto part = HeardPart(heard, starts[i], starts[i + 1]);
      ASSERT_GT(part.second - part.first, dshow_testing::MonitorRecording::kRate / 5)
          << row.name << ": " << file.name << " not heard";
      const auto [level, peak] = LevelAndPeak(heard, part);
      const double expected = row.*file.expected;
      if (expected == kClipped) {
        EXPECT_GE(peak, 32767) << row.name << ": " << file.name;
        continue;
      }
      EXPECT_NEAR(level, kToneDb + file.volumeDb + expected, 0.5) << row.name << ": " << file.name;
      if (row.preventClipping) {
        EXPECT_LT(peak, 32767) << row.name << ": " << file.name;
      }
    }
  }
  // The volume itself is left as it was.
  EXPECT_EQ(settings_.Volume, 10000);
}

// A changed setting reaches the open file at once, on top of the volume, which stays as it is,
// and stays with the file when it is opened again.
TEST_F(ReplayGainAudioTest, AChangedSettingReachesTheOpenFile) {
  settings_.Volume = 5000;
  ASSERT_TRUE(player_.PlayerOpen(files_->file("minus6.flac")));
  auto* media = dynamic_cast<CMedia*>(player_.CurrentMedia());
  ASSERT_NE(media, nullptr);
  const double volumeGain = playback::LinearGain(playback::HundredthsOfDecibel(5000));
  EXPECT_NEAR(media->OutputGain(), volumeGain, 1e-6);
  struct Step {
    int mode;
    double preamp;
    double expectedDb;
  };
  for (const Step& step :
       {Step{1, 0.0, -6.0}, Step{2, 0.0, -2.0}, Step{2, 9.0, kPeakLimitDb}, Step{0, 9.0, 0.0}}) {
    settings_.ReplayGainMode = step.mode;
    settings_.ReplayGainPreamp = step.preamp;
    player_.PlayerApplyReplayGain();
    EXPECT_NEAR(20.0 * std::log10(media->OutputGain() / volumeGain), step.expectedDb, 1e-6)
        << step.mode << " " << step.preamp;
  }
  EXPECT_NEAR(media->OutputGain(), volumeGain, 1e-6);

  // A reopen (the facade's recovery from a failed call) keeps the file's gain.
  settings_.ReplayGainMode = 1;
  settings_.ReplayGainPreamp = 0.0;
  player_.PlayerApplyReplayGain();
  ASSERT_TRUE(player_.PlayerReopen());
  media = dynamic_cast<CMedia*>(player_.CurrentMedia());
  ASSERT_NE(media, nullptr);
  EXPECT_NEAR(20.0 * std::log10(media->OutputGain() / volumeGain), -6.0, 1e-6);
  EXPECT_EQ(settings_.Volume, 5000);
}

}  // namespace
