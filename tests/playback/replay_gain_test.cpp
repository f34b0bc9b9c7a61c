// ReplayGain: the stored values as text, the choice of gain, and the corrections read from real
// files: FLAC and Ogg Vorbis comments (written by GStreamer's encoders), ID3v2 TXXX frames and
// APE tags (written here) and the LAME header (written here, and by the lame encoder).
#include "playback/replay_gain.h"

#include <gst/gst.h>
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <cmath>
#include <functional>
#include <optional>
#include <ostream>
#include <vector>

#include "fake_backends.h"
#include "playback/devices.h"
#include "playback/player.h"
#include "settings/settings.h"
#include "support/temp_dir.h"

namespace playback {

// How a failed comparison shows the corrections.
void PrintTo(const ReplayGainTags& t, std::ostream* out) {
  auto value = [out](const std::optional<double>& v) {
    if (v) {
      *out << *v;
    } else {
      *out << "none";
    }
  };
  *out << "track ";
  value(t.trackGain);
  *out << " dB / ";
  value(t.trackPeak);
  *out << ", album ";
  value(t.albumGain);
  *out << " dB / ";
  value(t.albumPeak);
}

}  // namespace playback

namespace {

using playback::ReplayGainOptions;
using playback::ReplayGainTags;

// ---- Text values ----

TEST(ReplayGainText, GainsAndPeaks) {
  struct Case {
    const char* text;
    std::optional<double> gain;
    std::optional<double> peak;
  };
  const Case cases[] = {
      {"-6.20 dB", -6.2, std::nullopt},
      {"+3.5 dB", 3.5, std::nullopt},
      {" 0.00 dB ", 0.0, std::nullopt},
      {"-7.1db", -7.1, std::nullopt},
      {"2,75 dB", 2.75, std::nullopt},  // a decimal comma, as some taggers in some locales write
      {"0,75", 0.75, 0.75},
      {"\u22124 dB", -4.0, std::nullopt},
      {"-6.000000", -6.0, std::nullopt},  // GStreamer's form
      {"0.988525", 0.988525, 0.988525},
      {"1.2", 1.2, 1.2},
      {"80 dB", 51.0, std::nullopt},  // beyond what is plausible: limited
      {"-99", -51.0, std::nullopt},
      {"0", 0.0, std::nullopt},  // a peak of 0 is unknown
      {"", std::nullopt, std::nullopt},
      {"dB", std::nullopt, std::nullopt},
      {"-", std::nullopt, std::nullopt},
      {"1.2.3", std::nullopt, std::nullopt},
      {"nan", std::nullopt, std::nullopt},
      {"inf", std::nullopt, std::nullopt},
      {"1e308", std::nullopt, std::nullopt},
      {"six", std::nullopt, std::nullopt},
      {"-3 dB loud", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    const QString text = QString::fromUtf8(c.text);
    EXPECT_EQ(playback::ParseGainText(text), c.gain) << c.text;
    EXPECT_EQ(playback::ParsePeakText(text), c.peak) << c.text;
  }
}

// ---- The factor ----

TEST(ReplayGainFactor, ChoosesTheGainAndLimitsIt) {
  const ReplayGainTags both{-6.0, 0.5, -2.0, 0.9};
  const ReplayGainTags trackOnly{3.0, 0.6, std::nullopt, std::nullopt};
  const ReplayGainTags albumOnly{std::nullopt, std::nullopt, -4.0, 0.8};
  const ReplayGainTags untagged{};
  const ReplayGainTags loudPeak{9.0, 0.5, std::nullopt, std::nullopt};
  struct Case {
    const char* name;
    ReplayGainTags tags;
    ReplayGainOptions options;
    double expectedDb;
  };
  // mode, pre-amp for tagged files, for untagged files, clipping prevention
  const Case cases[] = {
      {"off", both, {0, 6.0, 6.0, true}, 0.0},
      {"off with an unknown mode", both, {7, 6.0, 6.0, true}, 0.0},
      {"track", both, {1, 0.0, 0.0, true}, -6.0},
      {"album", both, {2, 0.0, 0.0, true}, -2.0},
      {"track with pre-amp", both, {1, 2.5, -9.0, true}, -3.5},
      {"album falls back on the track", trackOnly, {2, 0.0, 0.0, false}, 3.0},
      {"track falls back on the album", albumOnly, {1, 1.0, 0.0, false}, -3.0},
      {"untagged takes its own pre-amp", untagged, {1, 6.0, -4.0, true}, -4.0},
      {"untagged above unity without a peak", untagged, {2, 0.0, 3.0, true}, 3.0},
      {"peak limits", loudPeak, {1, 0.0, 0.0, true}, 20.0 * std::log10(1.0 / 0.5)},
      {"peak limits the pre-amp too", trackOnly, {1, 6.0, 0.0, true}, 20.0 * std::log10(1.0 / 0.6)},
      {"no limit without prevention", loudPeak, {1, 0.0, 0.0, false}, 9.0},
      {"at most +20 dB", loudPeak, {1, 15.0, 0.0, false}, 20.0},
      {"album peak limits the album gain", both, {2, 3.0, 0.0, true}, 20.0 * std::log10(1 / 0.9)},
  };
  for (const Case& c : cases) {
    const double factor = playback::ReplayGainFactor(c.tags, c.options);
    EXPECT_NEAR(20.0 * std::log10(factor), c.expectedDb, 1e-9) << c.name;
  }
  // Off is exactly unity, so that nothing changes for a user who never chose ReplayGain.
  EXPECT_EQ(playback::ReplayGainFactor(both, {0, 6.0, 6.0, true}), 1.0);
}

// ---- Files ----

QByteArray LittleEndian32(quint32 v) {
  QByteArray b(4, '\0');
  for (int i = 0; i < 4; ++i) b[i] = char((v >> (8 * i)) & 0xFF);
  return b;
}
QByteArray BigEndian32(quint32 v) {
  QByteArray b(4, '\0');
  for (int i = 0; i < 4; ++i) b[3 - i] = char((v >> (8 * i)) & 0xFF);
  return b;
}
QByteArray SyncSafe(quint32 v) {
  QByteArray b(4, '\0');
  for (int i = 0; i < 4; ++i) b[3 - i] = char((v >> (7 * i)) & 0x7F);
  return b;
}

struct Item {
  const char* key;
  const char* value;
};

// An ID3v2 tag of version 3 or 4 with a TXXX frame per item, its texts in `encoding` (0
// Latin-1, 1 UTF-16 with a byte-order mark, 3 UTF-8), and a title frame.
QByteArray Id3v2(int version, int encoding, const std::vector<Item>& items) {
  auto text = [&](const char* s) {
    if (encoding != 1) return QByteArray(s);
    QByteArray b("\xFF\xFE", 2);
    const QString q = QString::fromLatin1(s);
    b.append(reinterpret_cast<const char*>(q.utf16()), q.size() * 2);
    return b;
  };
  const QByteArray terminator = encoding == 1 ? QByteArray(2, '\0') : QByteArray(1, '\0');
  auto frame = [&](const char* id, const QByteArray& body) {
    return QByteArray(id) + (version == 4 ? SyncSafe(body.size()) : BigEndian32(body.size())) +
           QByteArray(2, '\0') + body;
  };
  QByteArray frames = frame("TIT2", QByteArray(1, char(encoding)) + text("A tone"));
  for (const Item& item : items)
    frames += frame("TXXX",
                    QByteArray(1, char(encoding)) + text(item.key) + terminator + text(item.value));
  frames += QByteArray(64, '\0');  // padding
  return QByteArray("ID3") + char(version) + '\0' + '\0' + SyncSafe(frames.size()) + frames;
}

// An APEv2 tag with a footer, as taggers append it to MP3 files.
QByteArray ApeTag(const std::vector<Item>& items) {
  QByteArray body;
  for (const Item& item : items) {
    const QByteArray value(item.value);
    body += LittleEndian32(value.size()) + LittleEndian32(0) + QByteArray(item.key) + '\0' + value;
  }
  return body + "APETAGEX" + LittleEndian32(2000) + LittleEndian32(body.size() + 32) +
         LittleEndian32(static_cast<quint32>(items.size())) + LittleEndian32(0) +
         QByteArray(8, '\0');
}

// The first frame of a LAME-encoded MPEG-1 layer III file (128 kbit/s, 44.1 kHz, joint stereo):
// the Info header with every field, the encoder's name and the given peak and gain fields.
QByteArray LameFrame(quint32 peak, quint16 radio, quint16 audiophile, bool mono = false) {
  QByteArray frame("\xFF\xFB\x90", 3);
  frame += char(mono ? 0xC4 : 0x64);
  frame += QByteArray(mono ? 17 : 32, '\0');
  frame += QByteArray("Info") + BigEndian32(0x0F) + BigEndian32(100) + BigEndian32(41700) +
           QByteArray(100, '\x01') + BigEndian32(57);
  frame += QByteArray("LAME3.100") + '\x00' + '\x00' + BigEndian32(peak);
  frame += char(radio >> 8);
  frame += char(radio & 0xFF);
  frame += char(audiophile >> 8);
  frame += char(audiophile & 0xFF);
  frame += QByteArray(417 - frame.size(), '\0');
  return frame;
}

// −6.0 dB as the track's gain, −2.5 dB as the album's, both set automatically.
constexpr quint16 kRadioMinus6 = 0x2000 | 0x0C00 | 0x0200 | 60;
constexpr quint16 kAudiophileMinus2_5 = 0x4000 | 0x0C00 | 0x0200 | 25;
constexpr quint32 kPeakHalf = 1u << 22;

TEST(ReplayGainLameHeader, FieldsOfTheFirstFrame) {
  struct Case {
    const char* name;
    QByteArray head;
    ReplayGainTags expected;
  };
  const QByteArray frame = LameFrame(kPeakHalf, kRadioMinus6, kAudiophileMinus2_5);
  QByteArray withCrc = frame;
  withCrc[1] = char(0xFA);  // protected: two bytes of checksum before the side information
  withCrc.insert(4, QByteArray(2, '\0'));
  QByteArray mpeg2 = LameFrame(kPeakHalf, kRadioMinus6, 0);
  mpeg2[1] = char(0xF3);  // MPEG-2: half the side information
  mpeg2.remove(4 + 17, 15);
  QByteArray noInfo = frame;
  noInfo.replace(36, 4, "Abcd");
  const Case cases[] = {
      {"both gains", frame, {-6.0, 0.5, -2.5, std::nullopt}},
      {"after an ID3v2 tag", Id3v2(3, 0, {}) + frame, {-6.0, 0.5, -2.5, std::nullopt}},
      {"after padding", QByteArray(100, '\0') + frame, {-6.0, 0.5, -2.5, std::nullopt}},
      {"protected", withCrc, {-6.0, 0.5, -2.5, std::nullopt}},
      {"mono", LameFrame(kPeakHalf, 0x2C00 | 30, 0, true), {3.0, 0.5, std::nullopt, std::nullopt}},
      {"MPEG-2", mpeg2, {-6.0, 0.5, std::nullopt, std::nullopt}},
      {"gains not set", LameFrame(kPeakHalf, 0, 0), {}},
      {"largest gains",
       LameFrame(kPeakHalf, 0x2000 | 0x1FF, 0x4000 | 0x0200 | 0x1FF),
       {51.0, 0.5, -51.0, std::nullopt}},
      {"names swapped", LameFrame(kPeakHalf, kAudiophileMinus2_5, kRadioMinus6), {}},
      {"no peak", LameFrame(0, kRadioMinus6, 0), {-6.0, std::nullopt, std::nullopt, std::nullopt}},
      {"no Info header", noInfo, {}},
      {"cut short", frame.left(150), {}},
      {"not MPEG", QByteArray("fLaC\0\0\0\x22", 8) + frame.mid(8), {}},
      {"empty", QByteArray(), {}},
  };
  for (const Case& c : cases) EXPECT_EQ(playback::ParseLameHeader(c.head), c.expected) << c.name;
}

bool RunPipeline(const QString& description) {
  GError* error = nullptr;
  GstElement* pipeline = gst_parse_launch(description.toUtf8().constData(), &error);
  if (error != nullptr) g_error_free(error);
  if (pipeline == nullptr) return false;
  gst_element_set_state(pipeline, GST_STATE_PLAYING);
  GstBus* bus = gst_element_get_bus(pipeline);
  GstMessage* message = gst_bus_timed_pop_filtered(
      bus, 30 * GST_SECOND, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
  const bool ok = message != nullptr && GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS;
  if (message != nullptr) gst_message_unref(message);
  gst_object_unref(bus);
  gst_element_set_state(pipeline, GST_STATE_NULL);
  gst_object_unref(pipeline);
  return ok;
}

// A short tone at half of full scale through `encoder`, with GStreamer's tags `tags` (empty for
// none), into `path`.
bool Encode(const QString& path, const char* encoder, const char* tags = "") {
  const QString inject = *tags ? QStringLiteral("taginject tags=\"%1\" ! ").arg(tags) : QString();
  return RunPipeline(QStringLiteral("audiotestsrc wave=sine freq=440 volume=0.5 num-buffers=20 ! "
                                    "audio/x-raw,rate=44100,channels=2 ! audioconvert ! %1%2 ! "
                                    "filesink location=\"%3\"")
                         .arg(inject, QString::fromLatin1(encoder), path));
}

class ReplayGainFiles : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(playback::EnsureGStreamer());
    dir_ = new testing_support::TempDir;
    ASSERT_TRUE(Encode(dir_->file("plain.mp3"), "lamemp3enc"));
    mp3_ = dir_->read("plain.mp3");
    ASSERT_FALSE(mp3_.isEmpty());
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static testing_support::TempDir* dir_;
  static QByteArray mp3_;
};
testing_support::TempDir* ReplayGainFiles::dir_ = nullptr;
QByteArray ReplayGainFiles::mp3_;

TEST_F(ReplayGainFiles, ReadFromEachKindOfTag) {
  const char* gstTags =
      "replaygain-track-gain=-6.0,replaygain-track-peak=0.6,replaygain-album-gain=-2.0,"
      "replaygain-album-peak=0.75";
  ASSERT_TRUE(Encode(dir_->file("tagged.flac"), "flacenc", gstTags));
  ASSERT_TRUE(Encode(dir_->file("tagged.ogg"), "vorbisenc ! oggmux", gstTags));
  ASSERT_TRUE(Encode(dir_->file("plain.flac"), "flacenc"));

  const std::vector<Item> upper = {{"REPLAYGAIN_TRACK_GAIN", "-6.00 dB"},
                                   {"REPLAYGAIN_TRACK_PEAK", "0.600000"},
                                   {"REPLAYGAIN_ALBUM_GAIN", "-2.00 dB"},
                                   {"REPLAYGAIN_ALBUM_PEAK", "0.750000"}};
  const std::vector<Item> lower = {{"replaygain_track_gain", "-6.00 dB"},
                                   {"replaygain_track_peak", "0.6"},
                                   {"replaygain_album_gain", "-2.00 dB"},
                                   {"replaygain_album_peak", "0.75"}};
  const std::vector<Item> trackOnly = {{"REPLAYGAIN_TRACK_GAIN", "+3.00 dB"}};
  const QByteArray lame = LameFrame(kPeakHalf, kRadioMinus6, kAudiophileMinus2_5);
  const ReplayGainTags all{-6.0, 0.6, -2.0, 0.75};
  const ReplayGainTags fromLame{-6.0, 0.5, -2.5, std::nullopt};
  struct Case {
    const char* name;
    QByteArray bytes;  // empty: the file is there already
    ReplayGainTags expected;
  };
  const Case cases[] = {
      {"tagged.flac", {}, all},
      {"tagged.ogg", {}, all},
      {"plain.flac", {}, {}},
      {"plain.mp3", {}, {}},
      {"id3v23-latin1.mp3", Id3v2(3, 0, upper) + mp3_, all},
      {"id3v23-utf16.mp3", Id3v2(3, 1, lower) + mp3_, all},
      {"id3v24-utf8.mp3", Id3v2(4, 3, lower) + mp3_, all},
      {"ape.mp3", mp3_ + ApeTag(upper), all},
      // The tag without gains does not hide the one that has them.
      {"id3v2-and-ape.mp3",
       Id3v2(4, 3, {}) + mp3_ + ApeTag(trackOnly),
       {3.0, std::nullopt, std::nullopt, std::nullopt}},
      {"lame.mp3", Id3v2(3, 0, {}) + lame + mp3_, fromLame},
      // Tags win over the LAME header.
      {"lame-and-tags.mp3",
       Id3v2(3, 0, trackOnly) + lame + mp3_,
       {3.0, std::nullopt, std::nullopt, std::nullopt}},
      {"damaged.mp3", Id3v2(4, 3, upper).left(30) + mp3_.left(100), {}},
      {"missing.mp3", {}, {}},
  };
  for (const Case& c : cases) {
    const QString path = c.bytes.isEmpty() ? dir_->file(c.name) : dir_->write(c.name, c.bytes);
    EXPECT_EQ(playback::ReadReplayGainTags(path), c.expected) << c.name;
  }
}

// The lame encoder's own header: its peak is that of the tone (half of full scale, a little
// less as the encoder measures it on its own decoding), and its gain is there.
TEST_F(ReplayGainFiles, ReadFromTheLameEncodersHeader) {
  const QString lame = QStandardPaths::findExecutable(QStringLiteral("lame"));
  if (lame.isEmpty()) GTEST_SKIP() << "needs the lame encoder (scripts/setup installs it)";
  ASSERT_TRUE(Encode(dir_->file("tone.wav"), "wavenc"));
  const int exitCode =
      QProcess::execute(lame, {QStringLiteral("--quiet"), QStringLiteral("--replaygain-accurate"),
                               dir_->file("tone.wav"), dir_->file("lame.mp3")});
  ASSERT_EQ(exitCode, 0);
  const ReplayGainTags tags = playback::ReadReplayGainTags(dir_->file("lame.mp3"));
  ASSERT_TRUE(tags.trackGain.has_value());
  ASSERT_TRUE(tags.trackPeak.has_value());
  EXPECT_NEAR(*tags.trackPeak, 0.5, 0.05);
  EXPECT_GT(*tags.trackGain, -20.0);
  EXPECT_LT(*tags.trackGain, 20.0);
}

TEST_F(ReplayGainFiles, OffReadsNothingAndTheSettingsChooseTheFactor) {
  const QString path = dir_->write(
      "track.mp3",
      Id3v2(4, 3, {{"REPLAYGAIN_TRACK_GAIN", "-6"}, {"REPLAYGAIN_ALBUM_GAIN", "+2"}}) + mp3_);
  Settings s;
  EXPECT_EQ(playback::FileReplayGain(path, s), 1.0);
  s.ReplayGainMode = 1;
  EXPECT_NEAR(20 * std::log10(playback::FileReplayGain(path, s)), -6.0, 1e-9);
  s.ReplayGainMode = 2;
  s.ReplayGainPreamp = 1.5;
  EXPECT_NEAR(20 * std::log10(playback::FileReplayGain(path, s)), 3.5, 1e-9);
  s.ReplayGainUntaggedPreamp = -3;
  EXPECT_NEAR(20 * std::log10(playback::FileReplayGain(dir_->file("plain.mp3"), s)), -3.0, 1e-9);
}

// A file is queued to follow without a pause only when it would be heard at the level of the one
// playing: the output stream has one gain.
TEST_F(ReplayGainFiles, OnlyAFileAtTheSameLevelFollowsWithoutAPause) {
  const QString tagged =
      dir_->write("gain.mp3", Id3v2(4, 3, {{"REPLAYGAIN_TRACK_GAIN", "-6"}}) + mp3_);
  const QString plain = dir_->file("plain.mp3");
  const QString other = dir_->write("other.mp3", mp3_);
  FakeLog log;
  FakeDShow dshow{log};
  FakeMp3 mp3{log};
  Settings s;
  CPlayer player(s, dshow, &mp3);
  ASSERT_TRUE(player.PlayerOpen(plain));
  EXPECT_TRUE(player.PlayerQueueNext(tagged));  // off: every file at the same level
  s.ReplayGainMode = 1;
  EXPECT_FALSE(player.PlayerQueueNext(tagged));
  EXPECT_TRUE(player.PlayerQueueNext(other));
  EXPECT_EQ(player.PlayerQueuedNext(), other);
}

}  // namespace
