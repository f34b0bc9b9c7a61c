#include "playback/replay_gain.h"

#include <apetag.h>
#include <fcntl.h>
#include <fileref.h>
#include <id3v2tag.h>
#include <mpegfile.h>
#include <sys/stat.h>
#include <tdebuglistener.h>
#include <tfilestream.h>
#include <tpropertymap.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "platform/dir_enum.h"
#include "settings/settings.h"

namespace playback {

namespace {

// Stored gains beyond this are certainly wrong (a silent track asked to play at full loudness);
// they are limited to it, as the format's authors advise.
constexpr double kGainLimitDb = 51.0;

// Up to this many bytes after the tags at the start are searched for the first MPEG frame
// (some taggers pad beyond the size they declare).
constexpr int kFrameSearch = 4096;
// The first frame, wherever the LAME header lies in it, fits in this.
constexpr int kFirstFrameBytes = 4096 + 2048;
// Nested ID3v2 tags at the start are skipped up to this many.
constexpr int kMaxLeadingTags = 8;

// A number with an optional sign, digits and one decimal point or comma; trailing "dB" (any
// case) and white space around it allowed.
std::optional<double> ParseNumber(QString text, bool allowUnit) {
  text = text.trimmed();
  if (allowUnit && text.endsWith(QLatin1String("db"), Qt::CaseInsensitive))
    text = text.chopped(2).trimmed();
  if (text.startsWith(QChar(0x2212))) text[0] = u'-';
  text.replace(u',', u'.');
  if (text.isEmpty()) return std::nullopt;
  int i = 0;
  if (text[0] == u'+' || text[0] == u'-') ++i;
  bool digit = false, point = false;
  for (; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c >= u'0' && c <= u'9') {
      digit = true;
    } else if (c == u'.' && !point) {
      point = true;
    } else {
      return std::nullopt;
    }
  }
  if (!digit) return std::nullopt;
  bool ok = false;
  const double value = text.toDouble(&ok);
  if (!ok || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::uint32_t BigEndian32(const unsigned char* p) {
  return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) |
         p[3];
}

// The size of an ID3v2 tag (header, body and footer) that starts at `p`; 0 when none does.
qint64 Id3v2Size(const unsigned char* p, qint64 available) {
  if (available < 10 || p[0] != 'I' || p[1] != 'D' || p[2] != '3' || p[3] == 0xFF || p[4] == 0xFF)
    return 0;
  qint64 body = 0;
  for (int i = 6; i < 10; ++i) {
    if (p[i] & 0x80) return 0;
    body = (body << 7) | p[i];
  }
  return 10 + body + ((p[5] & 0x10) ? 10 : 0);
}

// One of the LAME header's gain fields: the name code (1 for the track's gain, 2 for the
// album's), the originator, the sign and the gain in tenths of a dB.
std::optional<double> LameGain(std::uint16_t field, int name) {
  if ((field >> 13) != name) return std::nullopt;
  // Nine bits hold up to 51.1 dB, beyond the limit of a plausible gain.
  const double db = std::min((field & 0x1FF) / 10.0, kGainLimitDb);
  return (field & 0x200) ? -db : db;
}

// The LAME header in the first MPEG frame starting at `frame` (within `size` bytes).
ReplayGainTags LameHeaderAt(const unsigned char* frame, qint64 size) {
  ReplayGainTags tags;
  if (size < 4) return tags;
  const unsigned b1 = frame[1], b2 = frame[2], b3 = frame[3];
  const unsigned version = (b1 >> 3) & 3;  // 0 MPEG-2.5, 1 reserved, 2 MPEG-2, 3 MPEG-1
  const unsigned layer = (b1 >> 1) & 3;    // 1 layer III
  if (version == 1 || layer != 1 || (b2 >> 4) == 15 || ((b2 >> 2) & 3) == 3) return tags;
  const bool mono = (b3 >> 6) == 3;
  const qint64 sideInfo = version == 3 ? (mono ? 17 : 32) : (mono ? 9 : 17);
  const qint64 crc = (b1 & 1) ? 0 : 2;
  qint64 at = 4 + crc + sideInfo;
  if (at + 8 > size) return tags;
  const unsigned char* xing = frame + at;
  if (std::string_view(reinterpret_cast<const char*>(xing), 4) != "Xing" &&
      std::string_view(reinterpret_cast<const char*>(xing), 4) != "Info")
    return tags;
  const std::uint32_t flags = BigEndian32(xing + 4);
  at += 8;
  if (flags & 1) at += 4;    // frames
  if (flags & 2) at += 4;    // bytes
  if (flags & 4) at += 100;  // table of contents
  if (flags & 8) at += 4;    // quality
  // The encoder's name (9 bytes), the tag's revision, the low-pass, the peak (4 bytes) and the
  // two gains (2 bytes each).
  if (at + 19 > size) return tags;
  const unsigned char* lame = frame + at;
  for (int i = 0; i < 4; ++i) {
    if (lame[i] < 0x20 || lame[i] > 0x7E) return tags;  // no encoder named: no LAME header
  }
  // The peak is fixed point, 1.0 at 2^23.
  const std::uint32_t peak = BigEndian32(lame + 11);
  const auto radio = static_cast<std::uint16_t>((lame[15] << 8) | lame[16]);
  const auto audiophile = static_cast<std::uint16_t>((lame[17] << 8) | lame[18]);
  tags.trackGain = LameGain(radio, 1);
  tags.albumGain = LameGain(audiophile, 2);
  if (peak != 0 && (tags.trackGain || tags.albumGain)) tags.trackPeak = peak / 8388608.0;
  return tags;
}

bool IsFrameSync(const unsigned char* p) { return p[0] == 0xFF && (p[1] & 0xE0) == 0xE0; }

// The LAME header of the first frame within the bytes that follow the leading tags.
ReplayGainTags LameHeaderAfterTags(const unsigned char* p, qint64 size) {
  const qint64 search = std::min<qint64>(size - 4, kFrameSearch);
  for (qint64 i = 0; i < search; ++i) {
    if (IsFrameSync(p + i)) return LameHeaderAt(p + i, size - i);
  }
  return {};
}

// TagLib reports damaged tags on standard error; a player has no use for that.
class CSilentDebugListener final : public TagLib::DebugListener {
 public:
  void printMessage(const TagLib::String&) override {}
};

void FillFrom(const TagLib::PropertyMap& properties, ReplayGainTags& tags) {
  auto first = [&](const char* key) -> std::optional<QString> {
    const auto found = properties.find(key);
    if (found == properties.end() || found->second.isEmpty()) return std::nullopt;
    return QString::fromStdWString(found->second.front().toWString());
  };
  auto fill = [&](std::optional<double>& field, const char* key, bool gain) {
    if (field) return;
    if (const auto text = first(key)) field = gain ? ParseGainText(*text) : ParsePeakText(*text);
  };
  fill(tags.trackGain, "REPLAYGAIN_TRACK_GAIN", true);
  fill(tags.trackPeak, "REPLAYGAIN_TRACK_PEAK", false);
  fill(tags.albumGain, "REPLAYGAIN_ALBUM_GAIN", true);
  fill(tags.albumPeak, "REPLAYGAIN_ALBUM_PEAK", false);
}

// Only regular files are read: opening a FIFO would wait for a writer.
bool IsRegularFile(const QByteArray& name) {
  struct stat info;
  return !name.isEmpty() && ::stat(name.constData(), &info) == 0 && S_ISREG(info.st_mode);
}

ReplayGainTags FromTags(const QByteArray& name) {
  static CSilentDebugListener silent;
  static const bool quiet = [] {
    TagLib::setDebugListener(&silent);
    return true;
  }();
  (void)quiet;
  ReplayGainTags tags;
  TagLib::FileStream stream(name.constData(), true);
  if (!stream.isOpen()) return tags;
  const TagLib::FileRef ref(&stream, false);
  TagLib::File* file = ref.file();
  if (!file || !file->isValid()) return tags;
  if (auto* mpeg = dynamic_cast<TagLib::MPEG::File*>(file)) {
    // Each tag on its own: the file's merged view shows only the first one it has.
    if (mpeg->hasID3v2Tag()) FillFrom(mpeg->ID3v2Tag()->properties(), tags);
    if (mpeg->hasAPETag()) FillFrom(mpeg->APETag()->properties(), tags);
  } else {
    FillFrom(file->properties(), tags);
  }
  return tags;
}

ReplayGainTags FromLameHeader(const QByteArray& name) {
  const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  ReplayGainTags tags;
  // The tags at the start are skipped by their sizes, so that a large picture in them is never
  // read.
  qint64 offset = 0;
  unsigned char header[10];
  for (int i = 0; i < kMaxLeadingTags; ++i) {
    if (::pread(fd, header, sizeof header, offset) != static_cast<ssize_t>(sizeof header)) break;
    const qint64 tag = Id3v2Size(header, sizeof header);
    if (tag == 0) break;
    offset += tag;
  }
  QByteArray frame(kFirstFrameBytes, '\0');
  const ssize_t got = ::pread(fd, frame.data(), frame.size(), offset);
  ::close(fd);
  if (got > 0)
    tags = LameHeaderAfterTags(reinterpret_cast<const unsigned char*>(frame.constData()), got);
  return tags;
}

double DbToFactor(double db) { return std::pow(10.0, db / 20.0); }

}  // namespace

ReplayGainOptions ReplayGainOptions::FromSettings(const Settings& settings) {
  ReplayGainOptions options;
  options.mode = settings.ReplayGainMode;
  options.preampDb = settings.ReplayGainPreamp;
  options.untaggedPreampDb = settings.ReplayGainUntaggedPreamp;
  options.preventClipping = settings.ReplayGainPreventClipping;
  return options;
}

std::optional<double> ParseGainText(const QString& text) {
  const auto value = ParseNumber(text, true);
  if (!value) return std::nullopt;
  return std::clamp(*value, -kGainLimitDb, kGainLimitDb);
}

std::optional<double> ParsePeakText(const QString& text) {
  const auto value = ParseNumber(text, false);
  if (!value || *value <= 0.0) return std::nullopt;
  return *value;
}

ReplayGainTags ParseLameHeader(const QByteArray& head) {
  const auto* p = reinterpret_cast<const unsigned char*>(head.constData());
  qint64 offset = 0;
  for (int i = 0; i < kMaxLeadingTags; ++i) {
    const qint64 tag = Id3v2Size(p + offset, head.size() - offset);
    if (tag == 0 || tag > head.size() - offset) break;
    offset += tag;
  }
  return LameHeaderAfterTags(p + offset, head.size() - offset);
}

ReplayGainTags ReadReplayGainTags(const QString& path) {
  const QByteArray name = platform::EncodeFileName(path);
  if (!IsRegularFile(name)) return {};
  ReplayGainTags tags = FromTags(name);
  if (tags.Empty()) tags = FromLameHeader(name);
  return tags;
}

double ReplayGainFactor(const ReplayGainTags& tags, const ReplayGainOptions& options) {
  if (options.mode != 1 && options.mode != 2) return 1.0;
  const bool album = options.mode == 2;
  const std::optional<double> gain = album ? (tags.albumGain ? tags.albumGain : tags.trackGain)
                                           : (tags.trackGain ? tags.trackGain : tags.albumGain);
  const std::optional<double> peak = album ? (tags.albumPeak ? tags.albumPeak : tags.trackPeak)
                                           : (tags.trackPeak ? tags.trackPeak : tags.albumPeak);
  double factor = DbToFactor(gain ? *gain + options.preampDb : options.untaggedPreampDb);
  if (options.preventClipping && peak && *peak > 0.0) factor = std::min(factor, 1.0 / *peak);
  return std::clamp(factor, 0.0, kMaxReplayGainFactor);
}

double FileReplayGain(const QString& path, const Settings& settings) {
  const ReplayGainOptions options = ReplayGainOptions::FromSettings(settings);
  if (options.mode != 1 && options.mode != 2) return 1.0;
  return ReplayGainFactor(ReadReplayGainTags(path), options);
}

}  // namespace playback
