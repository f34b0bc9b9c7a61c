// The real program plays a CUE album of one image, three tones of two seconds each (440, 660 and
// 880 Hz), on the test sound server, a FLAC image through GStreamer and an MP3 image through the
// MP3 component: each track's tone starts at its index and the next follows without a gap;
// restarted on its second track at a place of that track, it goes on from there, and the ini it
// leaves names the track with the track's own position and length.
#include <gtest/gtest.h>
#include <signal.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <ostream>

#include "support/program.h"
#include "support/sound.h"
#include "support/temp_dir.h"
#include "text/text_lines.h"

namespace {

using testing_support::MonitorRecorder;
using testing_support::SoundBlock;

constexpr int kTones[] = {440, 660, 880};
constexpr int kToneSeconds = 2;
constexpr int kQuietSample = 400;  // of the recording: a sample nearer zero is near silence

// An image kind: the file's extension and FILE type, the GStreamer encoder that makes it, and
// the units of a second the program's positions are in for it.
struct ImageKind {
  const char* name;
  const char* extension;
  const char* type;
  const char* encoder;
  double units;
};
void PrintTo(const ImageKind& k, std::ostream* os) { *os << k.name; }

// The image: the three tones one after the other, 44.1 kHz mono, written as WAV and encoded
// by GStreamer.
bool MakeImage(const QString& image, const char* encoder) {
  constexpr int kRate = 44100;
  QByteArray samples;
  for (const int hertz : kTones) {
    for (int i = 0; i < kRate * kToneSeconds; ++i) {
      const auto s = static_cast<std::int16_t>(12000 * std::sin(2 * M_PI * hertz * i / kRate));
      samples.append(static_cast<char>(s & 0xFF)).append(static_cast<char>((s >> 8) & 0xFF));
    }
  }
  auto le32 = [](std::uint32_t v) {
    QByteArray b;
    for (int i = 0; i < 4; ++i) b.append(static_cast<char>((v >> (8 * i)) & 0xFF));
    return b;
  };
  QByteArray wav = "RIFF" + le32(36 + samples.size()) + "WAVEfmt " + le32(16);
  wav += QByteArray::fromHex("01000100") + le32(kRate) + le32(kRate * 2) +
         QByteArray::fromHex("02001000") + "data" + le32(samples.size()) + samples;
  const QString wavPath = image + ".wav";
  QFile file(wavPath);
  if (!file.open(QIODevice::WriteOnly) || file.write(wav) != wav.size()) return false;
  file.close();
  const int rc = QProcess::execute(
      "gst-launch-1.0", {"-q", "filesrc", "location=" + wavPath, "!", "wavparse", "!",
                         "audioconvert", "!", encoder, "!", "filesink", "location=" + image});
  QFile::remove(wavPath);
  return rc == 0 && QFileInfo(image).size() > 0;
}

// Which tone a block of the recording holds: its index in kTones, -1 for none of them (silence,
// or a block that straddles two tones).
int ToneOf(const SoundBlock& block) {
  if (block.Level < MonitorRecorder::kSoundLevel) return -1;
  for (int i = 0; i < 3; ++i)
    if (std::abs(block.Hertz - kTones[i]) <= 30) return i;
  return -1;
}

class CueEndToEnd : public testing::TestWithParam<ImageKind> {
 protected:
  void SetUp() override {
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER")) GTEST_SKIP() << "needs the test sound server";
    ASSERT_TRUE(QDir().mkpath(data_.file("Music/Album")));
    ASSERT_TRUE(QDir().mkpath(data_.file("quomm3u")));
    const QString image = QStringLiteral("image.") + GetParam().extension;
    ASSERT_TRUE(MakeImage(data_.file("Music/Album/" + image), GetParam().encoder));
    sheet_ = data_.write("Music/Album/album.cue",
                         "PERFORMER \"Tones\"\r\nTITLE \"Three\"\r\nFILE \"" + image.toUtf8() +
                             "\" " + GetParam().type + "\r\n"
                         "  TRACK 01 AUDIO\r\n    TITLE \"Low\"\r\n    INDEX 01 00:00:00\r\n"
                         "  TRACK 02 AUDIO\r\n    TITLE \"Middle\"\r\n    INDEX 01 00:02:00\r\n"
                         "  TRACK 03 AUDIO\r\n    TITLE \"High\"\r\n    INDEX 01 00:04:00\r\n");
  }

  QString Ini() const { return data_.file("quomm3u/quomm3u.ini"); }

  // An ini that restores the album on `track` at `position` (seconds of the track) and plays.
  void PrepareIni(const QString& track, double position) {
    ASSERT_TRUE(SaveTextLines(
        {"OutputDeviceName=Default DirectSound Device", "Volume=10000", "RepeatMode=0",
         "PlayWhenExecute=True", "FileList0=" + sheet_, "ActiveFileName=" + sheet_,
         "ActiveMusicName=" + sheet_ + "/" + track,
         "PlayPosition=" + QString::number(position)},
        Ini()));
  }

  // Runs the program while it sounds; `stopWhen` is asked with the blocks so far and ends the
  // program (SIGTERM) when it says so, else the program is ended after two seconds of silence.
  // The blocks from the first sound on; `longestQuiet` is the longest run of near-silent
  // samples (1/8000 s each) between the first sound and the last.
  QList<SoundBlock> Play(const std::function<bool(const QList<SoundBlock>&)>& stopWhen = {},
                         int* longestQuiet = nullptr) {
    MonitorRecorder recorder;
    EXPECT_TRUE(recorder.Started());
    QProcess program;
    if (!testing_support::StartProgram(program, data_.path())) {
      ADD_FAILURE() << "cannot start " << testing_support::ProgramPath().toStdString();
      return {};
    }
    int first = -1;
    QList<SoundBlock> heard;
    QDeadlineTimer deadline(40000);
    while (!deadline.hasExpired() && program.state() == QProcess::Running) {
      const QList<SoundBlock>& blocks = recorder.Blocks();
      if (first < 0) {
        for (int i = 0; i < blocks.size() && first < 0; ++i)
          if (blocks[i].Level >= MonitorRecorder::kSoundLevel) first = i;
        if (first < 0) continue;
      }
      heard = blocks.mid(first);
      if (stopWhen && stopWhen(heard)) break;
      int silent = 0;
      for (qsizetype i = heard.size() - 1; i >= 0 && heard[i].Level < MonitorRecorder::kSoundLevel;
           --i)
        ++silent;
      if (silent > 20) break;
    }
    EXPECT_FALSE(deadline.hasExpired()) << "the sound did not stop";
    EXPECT_EQ(program.state(), QProcess::Running) << "the program ended by itself";
    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    EXPECT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(program.exitCode(), 0);
    while (!heard.isEmpty() && heard.last().Level < MonitorRecorder::kSoundLevel)
      heard.removeLast();
    if (longestQuiet && first >= 0) {
      // A sine of the tones' loudness is near zero for one sample at a time; a run of several
      // is a gap, however short.
      const auto* samples = reinterpret_cast<const std::int16_t*>(recorder.Samples().constData());
      const qsizetype begin = qsizetype(first) * 800;
      const qsizetype end = std::min<qsizetype>(recorder.Samples().size() / 2,
                                                (first + heard.size()) * 800);
      qsizetype from = begin, to = end;
      while (from < to && std::abs(samples[from]) < kQuietSample) ++from;
      while (to > from && std::abs(samples[to - 1]) < kQuietSample) --to;
      int run = 0;
      *longestQuiet = 0;
      for (qsizetype i = from; i < to; ++i) {
        run = std::abs(samples[i]) < kQuietSample ? run + 1 : 0;
        *longestQuiet = std::max(*longestQuiet, run);
      }
    }
    return heard;
  }

  // The tones heard, in order, each with the number of blocks it lasted; blocks between two
  // tones (one that straddles both) are not counted, nor a block that is partly silence (the
  // first or the last of the sound): its zero crossings give half its tone's pitch, or less.
  static QList<std::pair<int, int>> Runs(const QList<SoundBlock>& blocks) {
    double loudest = 0;
    for (const SoundBlock& b : blocks) loudest = std::max(loudest, b.Level);
    QList<std::pair<int, int>> runs;
    for (const SoundBlock& b : blocks) {
      if (b.Level < 0.9 * loudest) continue;
      const int tone = ToneOf(b);
      if (tone < 0) continue;
      if (!runs.isEmpty() && runs.last().first == tone)
        ++runs.last().second;
      else
        runs.append({tone, 1});
    }
    return runs;
  }

  static QString Describe(const QList<SoundBlock>& blocks) {
    QString text;
    for (const SoundBlock& b : blocks) text += QString("%1/%2 ").arg(b.Hertz).arg(int(b.Level));
    return text;
  }

  double IniValue(const QString& key) const {
    QStringList lines;
    LoadTextLines(lines, Ini());
    for (const QString& line : lines)
      if (line.startsWith(key + "=")) return line.mid(key.size() + 1).toDouble();
    return -1;
  }
  QStringList IniLines() const {
    QStringList lines;
    LoadTextLines(lines, Ini());
    return lines;
  }

  testing_support::TempDir data_;
  QString sheet_;
};

TEST_P(CueEndToEnd, EachTrackStartsAtItsIndexAndTheNextFollowsWithoutAGap) {
  PrepareIni("01", 0);
  int longestQuiet = -1;
  const QList<SoundBlock> heard = Play({}, &longestQuiet);
  const QString described = Describe(heard);
  // Sound from the first tone to the last without a silent block, and no run of silent samples
  // (a millisecond is eight): no gap between tracks.
  for (const SoundBlock& b : heard)
    EXPECT_GE(b.Level, MonitorRecorder::kSoundLevel) << described.toStdString();
  EXPECT_GE(longestQuiet, 0);
  EXPECT_LE(longestQuiet, 4) << described.toStdString();
  // Each tone once, in order, for its two seconds (a block that straddles two is not counted):
  // a track that started anywhere but at its index, or played on into the next, or a seek back
  // at the change of track, would lengthen, shorten or repeat a tone.
  const QList<std::pair<int, int>> runs = Runs(heard);
  ASSERT_EQ(runs.size(), 3) << described.toStdString();
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(runs[i].first, i) << described.toStdString();
    EXPECT_GE(runs[i].second, 18) << described.toStdString();
    EXPECT_LE(runs[i].second, 21) << described.toStdString();
  }
  EXPECT_LE(heard.size(), 63) << described.toStdString();
  // After the album the player stands on its first track again.
  EXPECT_TRUE(IniLines().contains("ActiveMusicName=" + sheet_ + "/01"))
      << IniLines().join('\n').toStdString();
}

TEST_P(CueEndToEnd, ARestartComesBackToTheTrackAndKeepsItsOwnTime) {
  // Restored one second into the second track: the rest of its tone, then the third.
  const double units = GetParam().units;
  PrepareIni("02", 1.0 * units);
  const QList<SoundBlock> heard = Play([](const QList<SoundBlock>& blocks) {
    // Ended half a second into the third track.
    int high = 0;
    for (const SoundBlock& b : blocks) high += ToneOf(b) == 2;
    return high >= 5;
  });
  const QString described = Describe(heard);
  const QList<std::pair<int, int>> runs = Runs(heard);
  ASSERT_GE(runs.size(), 2) << described.toStdString();
  EXPECT_EQ(runs[0].first, 1) << described.toStdString();
  EXPECT_GE(runs[0].second, 8) << described.toStdString();
  EXPECT_LE(runs[0].second, 11) << described.toStdString();
  EXPECT_EQ(runs[1].first, 2) << described.toStdString();
  // What the position bar showed is kept: the third track, with its own length and a place
  // counted from its index, not from the start of the image.
  const QStringList lines = IniLines();
  EXPECT_TRUE(lines.contains("ActiveMusicName=" + sheet_ + "/03")) << lines.join('\n').toStdString();
  EXPECT_NEAR(IniValue("MediaLength"), 2.0 * units, 0.05 * units)
      << lines.join('\n').toStdString();
  EXPECT_GT(IniValue("PlayPosition"), 0.2 * units) << lines.join('\n').toStdString();
  EXPECT_LT(IniValue("PlayPosition"), 1.6 * units) << lines.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Images, CueEndToEnd,
    testing::Values(ImageKind{"Flac", "flac", "WAVE", "flacenc", 1.0},
                    ImageKind{"Mp3", "mp3", "MP3", "lamemp3enc", 44100.0}),
    [](const testing::TestParamInfo<ImageKind>& p) { return std::string(p.param.name); });

}  // namespace
