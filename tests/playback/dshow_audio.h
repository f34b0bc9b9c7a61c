#pragma once
// Helpers for the tests that play through the private sound server of the test command:
// generated tone files, waiting while events are processed, and a level probe on a sink's
// monitor source.

#include <gst/gst.h>

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

class QProcess;

namespace dshow_testing {

// True when the private sound server of scripts/with-test-audio is there.
bool HaveTestAudio();

// Writes `seconds` of a 440 Hz tone through `encoder` ("flacenc", "wavenc", "lamemp3enc").
bool WriteTone(const QString& path, const char* encoder, double seconds);

// Processes events until `done` holds or `timeoutMs` passes; returns `done()`.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs);

// Records the loudest peak on a PulseAudio source while it runs.
class LevelProbe {
 public:
  explicit LevelProbe(const char* source);
  ~LevelProbe();
  bool Started() const { return pipeline_ != nullptr; }
  // Reads the level messages so far; the loudest peak in dB (−1000 before any).
  double MaxPeakDb();
  // Whether the monitor has delivered a measurement yet.
  bool Listening() {
    MaxPeakDb();
    return measured_;
  }
  // Forgets what was measured so far: the next peaks are of what comes from now on.
  void Reset();

 private:
  GstElement* pipeline_ = nullptr;
  double max_peak_db_ = -1000.0;
  bool measured_ = false;
};

// Records a PulseAudio source (16-bit mono at 44.1 kHz, through parec) while it runs, so that a
// test can measure how long something was heard and how loud its parts were.
class MonitorRecording {
 public:
  static constexpr int kRate = 44100;
  explicit MonitorRecording(const char* source);
  ~MonitorRecording();
  bool Started() const { return parec_ != nullptr; }
  // Whether samples have arrived yet.
  bool Listening();
  // How many samples have arrived so far: where what is heard from now on begins in Samples().
  qsizetype SamplesSoFar() const;
  // Ends the recording and takes what was recorded.
  void Stop();
  // Milliseconds (in steps of 1 ms) whose loudest sample is at least `level`.
  double SoundMs(int level) const;
  // The loudest sample of the recording.
  int Peak() const;
  // The recorded samples (16-bit, mono, kRate per second), once stopped.
  const QByteArray& Samples() const { return samples_; }

 private:
  std::unique_ptr<QProcess> parec_;
  QString file_;
  QByteArray samples_;
};

}  // namespace dshow_testing
