#pragma once
// ReplayGain: the loudness corrections that taggers store with a track, and the gain factor the
// player applies for them on top of its volume.
//
// The corrections come from the file's tags: REPLAYGAIN_TRACK_GAIN, REPLAYGAIN_TRACK_PEAK,
// REPLAYGAIN_ALBUM_GAIN and REPLAYGAIN_ALBUM_PEAK as Vorbis comments (FLAC, Ogg), APE items or
// ID3v2 TXXX frames (read with TagLib). An MPEG file without any of them may still carry them in
// the LAME header of its first frame, which the encoder fills in while it encodes.

#include <QByteArray>
#include <QString>
#include <optional>

struct Settings;

namespace playback {

// The corrections of one file. Gains are in dB, peaks linear (1.0 is full scale); a value the
// file does not give (or gives as something that is not a number) is empty.
struct ReplayGainTags {
  std::optional<double> trackGain;
  std::optional<double> trackPeak;
  std::optional<double> albumGain;
  std::optional<double> albumPeak;

  bool Empty() const { return !trackGain && !trackPeak && !albumGain && !albumPeak; }
  bool operator==(const ReplayGainTags&) const = default;
};

// How the gain is chosen. The mode is that of the settings: 0 off, 1 by the track's gain, 2 by
// the album's (each falling back on the other when a file has only one).
struct ReplayGainOptions {
  int mode = 0;
  double preampDb = 0.0;          // added to a file's stored gain
  double untaggedPreampDb = 0.0;  // the whole gain of a file without one
  bool preventClipping = true;    // never raise a file's peak past full scale

  static ReplayGainOptions FromSettings(const Settings& settings);
};

// The most the gain may raise a signal: +20 dB, the most the GStreamer volume element takes.
inline constexpr double kMaxReplayGainFactor = 10.0;

// A stored gain such as "-6.20 dB", "+3.5 dB" or "0" (a decimal comma and a leading U+2212
// minus are taken too); empty for anything else. Values beyond ±51 dB are limited to it.
std::optional<double> ParseGainText(const QString& text);
// A stored peak such as "0.988525" or "1.2"; empty for anything else and for 0 (unknown).
std::optional<double> ParsePeakText(const QString& text);

// The corrections in the LAME header of an MPEG file, given the file's first bytes (an ID3v2
// tag at the start is skipped; the header must lie within `head`). Empty when there is none.
ReplayGainTags ParseLameHeader(const QByteArray& head);

// The corrections of the file `path`: its tags, or where it has none its LAME header. Empty for
// a file without either, and for one that cannot be read.
ReplayGainTags ReadReplayGainTags(const QString& path);

// The linear factor that the options give for a file with these corrections: exactly 1 when
// ReplayGain is off, else 10^(dB ÷ 20) of the chosen gain plus the pre-amplification (or the
// pre-amplification for files without a gain), lowered to 1 ÷ peak when clipping prevention is
// on and the peak is known, and limited to kMaxReplayGainFactor.
double ReplayGainFactor(const ReplayGainTags& tags, const ReplayGainOptions& options);

// The factor for the file `path` under the settings; 1 without reading the file when
// ReplayGain is off.
double FileReplayGain(const QString& path, const Settings& settings);

}  // namespace playback
