/*
 * Converts between the program's values and the values MPRIS clients see, and keeps no state.
 * Bus-name elements escape each byte that is not a plain ASCII letter, digit or underscore. Volume
 * goes through hundredths of a decibel to a linear gain. VolumeOfMpris inverts that by searching
 * the volumes near the exact inverse. Positions convert between backend units and microseconds.
 */
#include "desktop/mpris_values.h"

#include <QCryptographicHash>
#include <algorithm>
#include <cmath>

#include "platform/dir_enum.h"

namespace desktop {

namespace {

// A bus name is at most 255 characters; the prefix takes 31 of them and a dot one more.
constexpr qsizetype kElementLimit = 200;

// Works on raw bytes, so each byte of 0x80 or above, whether char is signed or not, falls outside
// every range and is escaped.
bool IsPlainAscii(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

QString LastComponentWithoutExtension(const QString& path) {
  // With no '/', lastIndexOf gives -1, so the whole text is kept. A dot at position 0 is no
  // extension: "/m/Album.m3u8" gives "Album", ".mix" stays ".mix".
  QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  if (dot > 0) name.truncate(dot);
  return platform::DisplayFileName(name);
}

}  // namespace

QString BusNameElement(const QString& profile) {
  // The profile's own bytes, the same that name its ini file.
  const QByteArray bytes = platform::EncodeFileName(profile);
  QString element;
  static const char kHex[] = "0123456789abcdef";
  for (const char c : bytes) {
    if (IsPlainAscii(c)) {
      element += QLatin1Char(c);
    } else {
      const auto byte = static_cast<unsigned char>(c);
      // Each escaped byte becomes three characters; the byte 0x20 becomes "-20".
      element += QLatin1Char('-');
      element += QLatin1Char(kHex[byte >> 4]);
      element += QLatin1Char(kHex[byte & 15]);
    }
  }
  // "7th" becomes "_7th", and an empty profile becomes "_".
  if (element.isEmpty() || element.front().isDigit()) element.prepend(QLatin1Char('_'));
  if (element.size() > kElementLimit) {
    const QByteArray hash =
        QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex().left(16);
    // Keeps 183 characters, then "_" and 16 hex digits of SHA-1, exactly 200 in all.
    element = element.left(kElementLimit - 17) + QLatin1Char('_') + QString::fromLatin1(hash);
  }
  return element;
}

QString MprisBusName(const QString& profile) {
  if (profile == kDefaultProfile) return kMprisPrefix;
  return kMprisPrefix + QLatin1Char('.') + BusNameElement(profile);
}

QString LoopStatusOf(int repeatMode) {
  switch (repeatMode) {
    case 0:
      return QStringLiteral("None");
    case 1:
      return QStringLiteral("Track");
    default:
      return QStringLiteral("Playlist");
  }
}

int RepeatModeOf(const QString& loopStatus, int currentRepeatMode) {
  if (loopStatus == QLatin1String("None")) return 0;
  if (loopStatus == QLatin1String("Track")) return 1;
  if (loopStatus == QLatin1String("Playlist"))
    return currentRepeatMode == 2 || currentRepeatMode == 3 ? currentRepeatMode : 3;
  return -1;
}

namespace {

// The same steps as the GStreamer backend's: 1000 × log2(v ÷ 10000), truncated toward zero and
// limited to −10000 to 0, then 10^(dB ÷ 20); −10000 is silence.
int HundredthsOfDecibel(int volume) {
  // 5000 gives log2(0.5) × 1000 = -1000, which is a gain of 10^-0.5 ≈ 0.316. Volumes 1 to 9 fall
  // below -10000, are clamped, and are silent.
  if (volume <= 0) return -10000;
  const double db = std::trunc(1000.0 * std::log2(volume * 0.0001));
  return static_cast<int>(std::clamp(db, -10000.0, 0.0));
}

double Gain(int hundredths) {
  if (hundredths <= -10000) return 0.0;
  return std::pow(10.0, hundredths / 2000.0);
}

}  // namespace

double MprisVolumeOf(int volume) { return Gain(HundredthsOfDecibel(volume)); }

int VolumeOfMpris(double gain) {
  // The negated test also catches negative values.
  if (!(gain > 0.0)) return 0;  // NaN too
  if (gain >= 1.0) return 10000;
  // The exact inverse, then among its neighbours the volume whose gain comes nearest (the
  // decibels are truncated on the way back); of volumes that sound the same, the one nearest
  // the exact inverse.
  const double exact = 10000.0 * std::exp2(2.0 * std::log10(gain));
  const int guess = static_cast<int>(std::lround(exact));
  int best = 0;
  // The starting values are those of volume 0, whose gain is 0, so any candidate that comes nearer
  // replaces it.
  double bestError = gain;
  double bestDistance = exact;
  // Truncating the decibels makes the inverse inexact, so the 17 volumes around the rounded guess
  // are tried.
  for (int v = std::max(guess - 8, 0); v <= std::min(guess + 8, 10000); ++v) {
    const double error = std::abs(MprisVolumeOf(v) - gain);
    const double distance = std::abs(v - exact);
    if (error < bestError || (error == bestError && distance < bestDistance)) {
      best = v;
      bestError = error;
      bestDistance = distance;
    }
  }
  return best;
}

QString TrackTitle(const QString& path) { return LastComponentWithoutExtension(path); }

QString AlbumTitle(const QString& playlistPath) {
  if (playlistPath.isEmpty()) return QString();
  return LastComponentWithoutExtension(playlistPath);
}

QString FileUri(const QString& path) {
  if (path.isEmpty()) return QString();
  const QByteArray bytes = platform::EncodeFileName(path);
  // Every byte but '/' is percent-encoded, so the text is pure ASCII and the raw bytes survive the
  // round trip.
  return QStringLiteral("file://") + QString::fromLatin1(bytes.toPercentEncoding("/"));
}

std::int64_t Microseconds(double position, double unitsPerSecond) {
  // 441000 samples at 44100 units per second gives 10,000,000 µs.
  if (!(unitsPerSecond > 0.0) || !(position > 0.0)) return 0;
  const double us = position / unitsPerSecond * 1e6;
  // Values near the top of the int64 range are clamped before llround, which could not represent
  // them.
  if (us >= 9.2e18) return INT64_MAX;
  return static_cast<std::int64_t>(std::llround(us));
}

double UnitsOfMicroseconds(std::int64_t microseconds, double unitsPerSecond) {
  // 10,000,000 µs at 44100 units per second gives back 441000.
  if (microseconds <= 0 || !(unitsPerSecond > 0.0)) return 0.0;
  return static_cast<double>(microseconds) / 1e6 * unitsPerSecond;
}

QStringList SupportedMimeTypes() {
  return {
      QStringLiteral("audio/x-mpegurl"),       QStringLiteral("audio/mpegurl"),
      QStringLiteral("application/vnd.apple.mpegurl"),
      QStringLiteral("audio/x-scpls"),         QStringLiteral("application/x-cue"),
      QStringLiteral("application/x-quomm3u-file-list"),
      QStringLiteral("application/x-quomm3u-group-list"),
      QStringLiteral("application/x-quomm3u-timer-list"),
      QStringLiteral("audio/mpeg"),            QStringLiteral("audio/mp4"),
      QStringLiteral("audio/x-m4a"),           QStringLiteral("video/mp4"),
      QStringLiteral("audio/flac"),            QStringLiteral("audio/x-flac"),
      QStringLiteral("audio/x-ms-wma"),        QStringLiteral("audio/x-wav"),
      QStringLiteral("audio/wav"),
  };
}

}  // namespace desktop
