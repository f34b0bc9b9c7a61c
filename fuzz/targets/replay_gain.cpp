// The ReplayGain reader over media files of any bytes (the first byte picks the kind of file):
// whatever the tags and the LAME header hold, the corrections read are plausible numbers and
// the factor they give stays within what the backends take.
#include <cmath>
#include <iterator>

#include "fuzz_support.h"
#include "playback/replay_gain.h"

namespace {

void CheckTags(const playback::ReplayGainTags& tags) {
  for (const auto& gain : {tags.trackGain, tags.albumGain})
    fuzz::Check(!gain || (std::isfinite(*gain) && std::abs(*gain) <= 51.0), "gain within ±51 dB");
  for (const auto& peak : {tags.trackPeak, tags.albumPeak})
    fuzz::Check(!peak || (std::isfinite(*peak) && *peak > 0.0), "peak positive");
  for (int mode = 1; mode <= 2; ++mode) {
    for (bool prevent : {false, true}) {
      const double factor = playback::ReplayGainFactor(tags, {mode, 15.0, -15.0, prevent});
      fuzz::Check(std::isfinite(factor) && factor >= 0.0 &&
                      factor <= playback::kMaxReplayGainFactor,
                  "factor within range");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Init();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  static const char* const kinds[] = {".mp3", ".flac", ".ogg", ".opus", ".ape", ".wv", ".mpc"};
  const char* kind = kinds[data[0] % std::size(kinds)];
  ++data;
  --size;
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  CheckTags(playback::ParseLameHeader(bytes));
  const QString path = fuzz::Scratch() + "/media" + kind;
  fuzz::WriteBytes(path, bytes);
  CheckTags(playback::ReadReplayGainTags(path));
  const QString text = QString::fromLatin1(bytes.left(64));
  const auto gain = playback::ParseGainText(text);
  fuzz::Check(!gain || (std::isfinite(*gain) && std::abs(*gain) <= 51.0), "gain text in range");
  const auto peak = playback::ParsePeakText(text);
  fuzz::Check(!peak || (std::isfinite(*peak) && *peak > 0.0), "peak text positive");
  return 0;
}
