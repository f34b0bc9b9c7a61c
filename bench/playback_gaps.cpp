// The silence a listener hears when playback resumes after a pause and when the position bar is
// clicked, through the program's own transport, position bar and backends (the window itself is
// left out), on the default output of the sound server it runs against. bench/playback.sh runs
// it on the test sound server:
//
//   bench_playback_gaps FOLDER_WITH_libvbmp3.so FILE...
//
// For each file: plays it, pauses for 0.5 s, resumes, clicks the bar twice, then pauses, stops
// and plays it from the start. The sink's
// monitor is recorded by parec meanwhile; each chunk's arrival maps samples to the clock of the
// commands. Printed per file, in milliseconds: from the resume to the first sound, the longest
// silence after each click, from the play after the stop to the first sound, and (a check of
// the mapping) the whole silence of the pause.
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "playback/bars.h"
#include "playback/dshow.h"
#include "playback/player.h"
#include "playback/transport.h"
#include "playback/vbmp3.h"

namespace {

constexpr int kRate = 44100;
constexpr int kWindow = 44;  // 1 ms
constexpr int kLoud = 1600;  // a tenth of the tone's peak
constexpr double kPauseMs = 500.0;

// One album of one track.
class OneTrack final : public ITransportLists {
 public:
  explicit OneTrack(const QString& track) : music_{track} {}
  int FileCount() const override { return 1; }
  QString FileEntry(int) const override { return QStringLiteral("/"); }
  int FileIndex() const override { return 0; }
  void SetFileIndex(int) override {}
  void RemoveFileEntry(int) override {}
  void ShowFileList() override {}
  void SelectFileRow(int) override {}
  QString FileRowText() const override { return {}; }
  bool LoadMusicList() override { return true; }
  QStringList& MusicList() override { return music_; }
  int MusicIndex() const override { return music_.isEmpty() ? -1 : 0; }
  void SetMusicIndex(int) override {}
  void ShowMusicList() override {}
  int MusicRow() const override { return MusicIndex(); }
  void SetMusicRow(int) override {}
  void RemoveMusicRow(int) override {}
  QString MusicRowText() const override { return {}; }
  void HighlightCurrent() override {}

 private:
  QStringList music_;
};

// The monitor of the default sink, with the clock time (ms since `clock` started) of every
// sample estimated from when its chunk arrived: the least delayed chunk gives the mapping.
class Monitor {
 public:
  explicit Monitor(const QElapsedTimer& clock) : clock_(clock) {
    parec_.start("parec", {"-d", "@DEFAULT_MONITOR@", "--raw", "--format=s16le",
                           QString("--rate=%1").arg(kRate), "--channels=1", "--latency-msec=5"});
    QObject::connect(&parec_, &QProcess::readyReadStandardOutput, [this] { Read(); });
  }
  ~Monitor() {
    parec_.kill();
    parec_.waitForFinished(3000);
  }
  bool Started() { return parec_.waitForStarted(5000); }
  void Read() {
    const QByteArray bytes = parec_.readAllStandardOutput();
    const qint64 at = clock_.nsecsElapsed();
    const auto* s = reinterpret_cast<const qint16*>(bytes.constData());
    samples_.insert(samples_.end(), s, s + bytes.size() / 2);
    const double startMs = at / 1e6 - samples_.size() * 1000.0 / kRate;
    offsetMs_ = std::max(offsetMs_, startMs);  // later is less delayed
  }
  std::size_t Count() const { return samples_.size(); }
  // Whether the 1 ms window at clock time `ms` is loud.
  bool Loud(double ms) const {
    const auto first = static_cast<long>((ms - offsetMs_) * kRate / 1000.0);
    if (first < 0 || first + kWindow > static_cast<long>(samples_.size())) return false;
    int peak = 0;
    for (long i = first; i < first + kWindow; ++i)
      peak = std::max(peak, std::abs(int(samples_[i])));
    return peak > kLoud;
  }
  // Milliseconds from `fromMs` until the sound is heard (−1 when never before `toMs`).
  double FirstSound(double fromMs, double toMs) const {
    for (double t = fromMs; t < toMs; t += 1.0)
      if (Loud(t)) return t - fromMs;
    return -1.0;
  }
  // The longest silence between `fromMs` and `toMs`, in milliseconds.
  double LongestSilence(double fromMs, double toMs) const {
    double longest = 0.0;
    double run = 0.0;
    for (double t = fromMs; t < toMs; t += 1.0) {
      run = Loud(t) ? 0.0 : run + 1.0;
      longest = std::max(longest, run);
    }
    return longest;
  }

 private:
  const QElapsedTimer& clock_;
  QProcess parec_;
  std::vector<qint16> samples_;
  double offsetMs_ = -1e18;
};

void RunFor(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::msleep(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s FOLDER_WITH_libvbmp3.so FILE...\n", argv[0]);
    return 2;
  }
  CVBMP3 mp3;
  if (!mp3.Load(QString::fromLocal8Bit(argv[1]) + "/libvbmp3.so") || !mp3.Init([](int, int) {})) {
    std::fprintf(stderr, "cannot load libvbmp3.so from %s\n", argv[1]);
    return 2;
  }
  std::printf("%-12s %12s %14s %14s %14s %14s\n", "file", "resume (ms)", "click 1 (ms)",
              "click 2 (ms)", "after stop (ms)", "paused (ms)");
  int status = 0;
  for (int f = 2; f < argc; ++f) {
    const QString path = QString::fromLocal8Bit(argv[f]);
    Settings settings;
    settings.Volume = 10000;
    CDShow dshow;
    dshow.Initialize(&app);
    CPlayer player(settings, dshow, &mp3);
    QWidget panel;
    panel.setGeometry(0, 0, 657, 40);
    QWidget shape(&panel);
    shape.setGeometry(9, 19, 640, 4);
    QWidget knob(&panel);
    knob.setGeometry(1, 5, 14, 31);
    CBars bars(settings, player, BarWidgets{&panel, &shape, &knob, nullptr, nullptr, nullptr});
    OneTrack lists(path);
    QTimer timer;
    timer.setInterval(100);
    CTransport transport(settings, player, bars, lists,
                         TransportWidgets{nullptr, nullptr, nullptr, &timer, nullptr});

    QElapsedTimer clock;
    clock.start();
    Monitor monitor(clock);
    if (!monitor.Started()) {
      std::fprintf(stderr, "parec did not start\n");
      return 2;
    }
    RunFor(300);
    if (!transport.PlayTrack(0.0)) {
      std::fprintf(stderr, "%s did not play\n", argv[f]);
      status = 1;
      continue;
    }
    RunFor(1500);
    const double pauseAt = clock.nsecsElapsed() / 1e6;
    transport.PlayPauseSBClick();
    RunFor(static_cast<int>(kPauseMs));
    const double resumeAt = clock.nsecsElapsed() / 1e6;
    transport.PlayPauseSBClick();
    RunFor(1500);
    double clicks[2];
    const int xs[2] = {160, 480};  // a quarter and three quarters of the line
    for (int i = 0; i < 2; ++i) {
      clicks[i] = clock.nsecsElapsed() / 1e6;
      bars.TrackShapeMouseDown(xs[i]);
      RunFor(1500);
    }
    // Pause, stop, then play: from the start again.
    transport.PlayPauseSBClick();
    transport.StopSBClick();
    RunFor(300);
    const double restartAt = clock.nsecsElapsed() / 1e6;
    transport.PlayPauseSBClick();
    RunFor(1000);
    transport.StopSBClick();
    RunFor(200);
    const double resume = monitor.FirstSound(resumeAt, resumeAt + 2000.0);
    // The whole silence of the pause, as a check of the mapping: about the pause and the resume.
    const double paused = monitor.LongestSilence(pauseAt, resumeAt + 1000.0);
    const double click1 = monitor.LongestSilence(clicks[0] - 20.0, clicks[0] + 1000.0);
    const double click2 = monitor.LongestSilence(clicks[1] - 20.0, clicks[1] + 1000.0);
    const double restart = monitor.FirstSound(restartAt, restartAt + 1000.0);
    std::printf("%-12s %12.0f %14.0f %14.0f %14.0f %14.0f\n",
                QFileInfo(path).fileName().toLocal8Bit().constData(), resume, click1, click2,
                restart, paused);
    std::fflush(stdout);
    player.PlayerClose();
  }
  return status;
}
