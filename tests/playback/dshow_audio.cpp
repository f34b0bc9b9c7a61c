/*
 * Helpers for audio tests against a PulseAudio server. WriteTone renders a sine tone to a file
 * through a GStreamer pipeline, and WaitUntil polls a condition while keeping Qt events running.
 * LevelProbe reads peak levels of a Pulse source through GStreamer's level element: MaxPeakDb
 * drains pending bus messages into a running maximum, and Reset starts that maximum over.
 * MonitorRecording runs parec as a separate process that writes raw mono 16-bit samples to a
 * temporary file. Stop loads that file into memory, so SoundMs and Peak only see data after Stop
 * has run; the destructor stops the process and deletes the file.
 */
#include "playback/dshow_audio.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QUuid>
#include <QThread>
#include <algorithm>
#include <cmath>

#include "playback/devices.h"

namespace dshow_testing {

// Audio tests need PULSE_SERVER set; an empty value counts as absent.
bool HaveTestAudio() { return !qEnvironmentVariableIsEmpty("PULSE_SERVER"); }

bool WriteTone(const QString& path, const char* encoder, double seconds) {
  if (!playback::EnsureGStreamer()) return false;
  // Each buffer holds 4410 samples at 44100 Hz, which is 0.1 s, so a length of 2.5 s gives 25
  // buffers.
  const int buffers = static_cast<int>(std::lround(seconds * 10));
  const QString description =
      QStringLiteral(
          "audiotestsrc wave=sine freq=440 volume=0.5 samplesperbuffer=4410 num-buffers=%1 ! "
          "audio/x-raw,rate=44100,channels=2 ! audioconvert ! %2 ! filesink location=\"%3\"")
          .arg(buffers)
          .arg(QString::fromLatin1(encoder), path);
  GstElement* pipeline = gst_parse_launch(description.toUtf8().constData(), nullptr);
  if (pipeline == nullptr) return false;
  gst_element_set_state(pipeline, GST_STATE_PLAYING);
  GstBus* bus = gst_element_get_bus(pipeline);
  // Waits up to 30 s for end of stream or an error; a timeout yields a null message and so false.
  GstMessage* message = gst_bus_timed_pop_filtered(
      bus, 30 * GST_SECOND, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
  const bool ok = message != nullptr && GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS;
  if (message != nullptr) gst_message_unref(message);
  gst_object_unref(bus);
  gst_element_set_state(pipeline, GST_STATE_NULL);
  gst_object_unref(pipeline);
  return ok && QFile(path).size() > 0;
}

// A condition that is already true returns true at once, even with a timeout of 0, because the
// clock is checked only after a false result.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > timeoutMs) return false;
    // Processing events between checks lets queued signals and timers move the awaited state
    // forward.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(5);
  }
  return true;
}

LevelProbe::LevelProbe(const char* source) {
  playback::EnsureGStreamer();
  // The level interval is in nanoseconds: 50000000 means one message every 50 ms. With sync=false
  // the sink consumes data without waiting on the clock.
  const QString description =
      QStringLiteral("pulsesrc device=%1 ! level interval=50000000 ! fakesink sync=false")
          .arg(QString::fromLatin1(source));
  pipeline_ = gst_parse_launch(description.toUtf8().constData(), nullptr);
  // If the pipeline cannot start, pipeline_ stays null and MaxPeakDb just returns the stored
  // maximum.
  if (pipeline_ != nullptr &&
      gst_element_set_state(pipeline_, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
    gst_object_unref(pipeline_);
    pipeline_ = nullptr;
  }
}

LevelProbe::~LevelProbe() {
  if (pipeline_ == nullptr) return;
  gst_element_set_state(pipeline_, GST_STATE_NULL);
  gst_object_unref(pipeline_);
}

double LevelProbe::MaxPeakDb() {
  if (pipeline_ == nullptr) return max_peak_db_;
  GstBus* bus = gst_element_get_bus(pipeline_);
  // This pop does not block, so the loop drains only the messages already queued.
  while (GstMessage* message = gst_bus_pop_filtered(bus, GST_MESSAGE_ELEMENT)) {
    const GstStructure* s = gst_message_get_structure(message);
    const GValue* peaks = s != nullptr && gst_structure_has_name(s, "level")
                              ? gst_structure_get_value(s, "peak")
                              : nullptr;
    if (peaks != nullptr) {
      measured_ = true;
      // The array holds one peak in dB per channel; the maximum is taken over all channels and all
      // messages since the last Reset.
      const GValueArray* array = static_cast<const GValueArray*>(g_value_get_boxed(peaks));
      G_GNUC_BEGIN_IGNORE_DEPRECATIONS
      for (guint i = 0; array != nullptr && i < array->n_values; ++i) {
        max_peak_db_ =
            std::max(max_peak_db_,
                     g_value_get_double(g_value_array_get_nth(const_cast<GValueArray*>(array), i)));
      }
      G_GNUC_END_IGNORE_DEPRECATIONS
    }
    gst_message_unref(message);
  }
  gst_object_unref(bus);
  return max_peak_db_;
}

void LevelProbe::Reset() {
  // Queued messages are drained first so that levels measured before the reset are not counted
  // afterwards.
  MaxPeakDb();
  max_peak_db_ = -1000.0;
}

MonitorRecording::MonitorRecording(const char* source)
    : file_(QDir::temp().filePath(QStringLiteral("quomm3u-monitor-%1.raw")
                                      .arg(QUuid::createUuid().toString(QUuid::Id128)))) {
  // A process of its own, so that recording never competes with the playback threads of the
  // program under test for the same process's time.
  parec_ = std::make_unique<QProcess>();
  // Output goes straight to the file, so Listening and SamplesSoFar can read its size while parec
  // is still running.
  parec_->setStandardOutputFile(file_);
  parec_->start(QStringLiteral("parec"),
                {QStringLiteral("-d"), QString::fromLatin1(source), QStringLiteral("--raw"),
                 QStringLiteral("--format=s16le"), QStringLiteral("--rate=%1").arg(kRate),
                 QStringLiteral("--channels=1"), QStringLiteral("--latency-msec=10")});
  // If parec does not start within 5 s, parec_ is dropped, and Stop then does nothing and loads no
  // samples.
  if (!parec_->waitForStarted(5000)) parec_.reset();
}

MonitorRecording::~MonitorRecording() {
  Stop();
  QFile::remove(file_);
}

bool MonitorRecording::Listening() { return QFile(file_).size() > 0; }

// Each mono s16le sample takes two bytes.
qsizetype MonitorRecording::SamplesSoFar() const { return QFile(file_).size() / 2; }

void MonitorRecording::Stop() {
  if (!parec_) return;
  // Asks the process to end first and kills it only after 5 s without an exit; the file is read
  // only once the process is gone.
  parec_->terminate();
  if (!parec_->waitForFinished(5000)) {
    parec_->kill();
    parec_->waitForFinished(5000);
  }
  parec_.reset();
  QFile file(file_);
  if (file.open(QIODevice::ReadOnly)) samples_ = file.readAll();
}

double MonitorRecording::SoundMs(int level) const {
  const auto* s = reinterpret_cast<const qint16*>(samples_.constData());
  const qsizetype count = samples_.size() / 2;
  // The samples are cut into windows of one millisecond each, and the windows whose loudest sample
  // reaches `level` are counted, which is the sound time in ms. A partial window at the end is
  // ignored.
  constexpr int kWindow = kRate / 1000;
  int windows = 0;
  for (qsizetype i = 0; i + kWindow <= count; i += kWindow) {
    int peak = 0;
    for (qsizetype j = i; j < i + kWindow; ++j) peak = std::max(peak, std::abs(int(s[j])));
    if (peak >= level) ++windows;
  }
  return windows;
}

int MonitorRecording::Peak() const {
  const auto* s = reinterpret_cast<const qint16*>(samples_.constData());
  int peak = 0;
  // The largest absolute sample over the whole recording, computed in int so that abs of -32768
  // fits.
  for (qsizetype i = 0; i < samples_.size() / 2; ++i) peak = std::max(peak, std::abs(int(s[i])));
  return peak;
}

}  // namespace dshow_testing
