#pragma once
// Sound for the end-to-end tests: tones written as WAV files, and a recorder of a test sink's
// monitor that tells loudness and pitch apart in blocks of 100 ms.

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>

namespace testing_support {

// A sine tone of `hertz` lasting `milliseconds` as a WAV file: 22050 Hz, mono, 16 bits.
QByteArray ToneWav(int hertz, int milliseconds);

// One 100 ms block of what the sink played.
struct SoundBlock {
  double Level = 0;  // RMS of the samples
  int Hertz = 0;     // estimated from the zero crossings; 0 for silence
};

// Records `monitor` (a sink's monitor source, "test_a.monitor") from its construction on.
class MonitorRecorder {
 public:
  explicit MonitorRecorder(const QString& monitor = QStringLiteral("test_a.monitor"));
  ~MonitorRecorder();
  bool Started();
  // Reads what came so far; every complete block.
  const QList<SoundBlock>& Blocks();
  // Every sample of the complete blocks so far (16-bit mono, 8000 a second), for a look finer
  // than a block.
  const QByteArray& Samples() const { return samples_; }

  static constexpr double kSoundLevel = 300.0;  // the level of a block that counts as sound

 private:
  QProcess parec_;
  QByteArray bytes_;
  QByteArray samples_;
  QList<SoundBlock> blocks_;
};

}  // namespace testing_support
