/*
 * Makes WAV tones in memory and records a sink by running parec on its monitor. MonitorRecorder
 * starts parec when constructed, Started waits for it, and each Blocks call drains the raw stream
 * into 100 ms blocks, keeping leftover bytes for the next call. Blocks and Samples only grow.
 */
#include "support/sound.h"

#include <cmath>
#include <cstdint>
#include <numbers>

namespace testing_support {

namespace {

constexpr int kWavRate = 22050;
constexpr int kRecordRate = 8000;
// 8000 samples a second over ten gives 800 samples, 1600 bytes, a block.
constexpr int kBlock = kRecordRate / 10;

QByteArray Le(quint32 v, int bytes) {
  QByteArray out;
  for (int i = 0; i < bytes; ++i) out.append(static_cast<char>((v >> (8 * i)) & 0xFF));
  return out;
}

}  // namespace

QByteArray ToneWav(int hertz, int milliseconds) {
  const int samples = kWavRate * milliseconds / 1000;
  QByteArray data;
  data.reserve(samples * 2);
  for (int i = 0; i < samples; ++i) {
    const double v = 8000.0 * std::sin(2 * std::numbers::pi * hertz * i / kWavRate);
    const auto s = static_cast<std::int16_t>(std::lround(v));
    data.append(Le(static_cast<quint16>(s), 2));
  }
  const auto size = static_cast<quint32>(data.size());
  return "RIFF" + Le(36 + size, 4) + "WAVEfmt " + Le(16, 4) + Le(1, 2) + Le(1, 2) +
         Le(kWavRate, 4) + Le(kWavRate * 2, 4) + Le(2, 2) + Le(16, 2) + "data" + Le(size, 4) + data;
}

MonitorRecorder::MonitorRecorder(const QString& monitor) {
  parec_.start("parec",
               {"-d", monitor, "--raw", "--format=s16le", QString("--rate=%1").arg(kRecordRate),
                "--channels=1", "--latency-msec=50"});
}

MonitorRecorder::~MonitorRecorder() {
  parec_.kill();
  parec_.waitForFinished(3000);
}

bool MonitorRecorder::Started() { return parec_.waitForStarted(5000); }

const QList<SoundBlock>& MonitorRecorder::Blocks() {
  parec_.waitForReadyRead(50);
  bytes_ += parec_.readAll();
  while (bytes_.size() >= kBlock * 2) {
    const auto* samples = reinterpret_cast<const std::int16_t*>(bytes_.constData());
    double sum = 0;
    int crossings = 0;
    for (int i = 0; i < kBlock; ++i) {
      sum += double(samples[i]) * samples[i];
      if (i > 0 && (samples[i - 1] < 0) != (samples[i] < 0)) ++crossings;
    }
    SoundBlock block;
    block.Level = std::sqrt(sum / kBlock);
    // Two crossings a period, ten blocks a second.
    if (block.Level >= kSoundLevel) block.Hertz = crossings * 5;
    blocks_.append(block);
    samples_.append(bytes_.constData(), kBlock * 2);
    bytes_.remove(0, kBlock * 2);
  }
  return blocks_;
}

}  // namespace testing_support
