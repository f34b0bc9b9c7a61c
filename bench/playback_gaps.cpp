// The silence a listener hears when playback resumes after a pause and when the position bar is
// clicked, through the program's own transport, position bar and backends (the window itself is
// left out), on the default output of the sound server it runs against. bench/playback.sh runs
// it on the test sound server:
//
//   bench_playback_gaps FOLDER_WITH_libvbmp3.so FILE...
//   bench_playback_gaps FOLDER_WITH_libvbmp3.so --places RUNS SHORT_FILE...
//
// The second form plays each short file (a steady tone of a few seconds) twice through, then
// RUNS times from its start at Volume=1000 with a pause of 0.5 s in its middle. Printed per
// run: the loudest sample of the first 100 ms heard against the loudest of the rest of the
// track (a track start at full volume shows as a ratio far above 1), and how much more or less
// of the track was heard than in the better of the two plays without a pause (a resume that
// skips shows as a negative figure, one that repeats as a positive one).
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
#include <cstdlib>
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
  // The loudest sample between two clock times.
  int Peak(double fromMs, double toMs) const {
    const auto first = std::max<long>(0, static_cast<long>((fromMs - offsetMs_) * kRate / 1000.0));
    const auto last = std::min<long>(static_cast<long>(samples_.size()),
                                     static_cast<long>((toMs - offsetMs_) * kRate / 1000.0));
    int peak = 0;
    for (long i = first; i < last; ++i) peak = std::max(peak, std::abs(int(samples_[i])));
    return peak;
  }
  // Milliseconds of sound between two clock times, at `loud` and above.
  double SoundMs(double fromMs, double toMs, int loud) const {
    const auto first = std::max<long>(0, static_cast<long>((fromMs - offsetMs_) * kRate / 1000.0));
    const auto last = std::min<long>(static_cast<long>(samples_.size()),
                                     static_cast<long>((toMs - offsetMs_) * kRate / 1000.0));
    long windows = 0;
    for (long i = first; i + kWindow <= last; i += kWindow) {
      int peak = 0;
      for (long j = i; j < i + kWindow; ++j) peak = std::max(peak, std::abs(int(samples_[j])));
      if (peak >= loud) ++windows;
    }
    return windows * static_cast<double>(kWindow) * 1000.0 / kRate;
  }
  // Milliseconds from `fromMs` until the sound is heard (−1 when never before `toMs`).
  double FirstSound(double fromMs, double toMs) const {
    for (double t = fromMs; t < toMs; t += 1.0)
      if (Loud(t)) return t - fromMs;
    return -1.0;
  }
  // The same at a level of `loud`.
  double FirstSoundAt(double fromMs, double toMs, int loud) const {
    for (double t = fromMs; t < toMs; t += 1.0)
      if (Peak(t, t + 1.0) >= loud) return t - fromMs;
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

// One bar of 657 pixels, as the window has it.
struct Bar {
  QWidget panel;
  QWidget shape{&panel};
  QWidget knob{&panel};
  Bar() {
    panel.setGeometry(0, 0, 657, 40);
    shape.setGeometry(9, 19, 640, 4);
    knob.setGeometry(1, 5, 14, 31);
  }
};

// The transport over both backends, playing one file on a bar as the window has it.
struct Rig {
  Settings settings;
  CDShow dshow;
  bool initialized;  // the GStreamer backend is ready before the player is made over it
  CPlayer player;
  Bar bar;
  CBars bars;
  OneTrack lists;
  QTimer timer;
  CTransport transport;

  Rig(QApplication& app, CVBMP3& mp3, const QString& path, int volume)
      : settings(WithVolume(volume)),
        initialized(dshow.Initialize(&app)),
        player(settings, dshow, &mp3),
        bars(settings, player,
             BarWidgets{&bar.panel, &bar.shape, &bar.knob, nullptr, nullptr, nullptr}),
        lists(path),
        transport(settings, player, bars, lists,
                  TransportWidgets{nullptr, nullptr, nullptr, &timer, nullptr}) {
    timer.setInterval(100);
  }

 private:
  static Settings WithVolume(int volume) {
    Settings s;
    s.Volume = volume;
    return s;
  }
};

double Median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The second form: the start volume and the place kept by a pause, `runs` times per file.
int MeasurePlaces(QApplication& app, CVBMP3& mp3, int runs, int argc, char** argv, int first) {
  constexpr int kHeardFrom = 50;  // a null sink is digitally silent: anything above is sound
  constexpr int kStartMs = 100;
  std::printf("%-12s %4s %14s %14s %12s\n", "file", "run", "start peak", "rest peak",
              "place (ms)");
  int status = 0;
  for (int f = first; f < argc; ++f) {
    const QString path = QString::fromLocal8Bit(argv[f]);
    const QByteArray name = QFileInfo(path).fileName().toLocal8Bit();
    Rig rig(app, mp3, path, 1000);
    Settings& settings = rig.settings;
    CPlayer& player = rig.player;
    CTransport& transport = rig.transport;
    QElapsedTimer clock;
    clock.start();
    Monitor monitor(clock);
    if (!monitor.Started()) {
      std::fprintf(stderr, "parec did not start\n");
      return 2;
    }
    RunFor(300);
    std::vector<double> places;
    std::vector<double> ratios;
    // Runs −1 and 0 play the track through without a pause: the more they let hear is the
    // reference (an MP3 file's length also counts the encoder's silent delay and padding, and
    // the first stream a process opens may lose its start on a busy machine).
    double reference = -1.0;
    for (int run = -1; run <= runs; ++run) {
      const double playAt = clock.nsecsElapsed() / 1e6;
      if (!transport.PlayTrack(0.0) || player.UnitsPerSecond() <= 0.0) {
        std::fprintf(stderr, "%s did not play\n", argv[f]);
        status = 1;
        break;
      }
      const double lengthMs = settings.MediaLength / player.UnitsPerSecond() * 1000.0;
      double pauseAt = playAt;
      double pausedPlace = 0.0;
      if (run > 0) {
        RunFor(static_cast<int>(lengthMs / 2));
        pauseAt = clock.nsecsElapsed() / 1e6;
        transport.PlayPauseSBClick();
        pausedPlace = settings.PlayPosition / player.UnitsPerSecond() * 1000.0;
        RunFor(static_cast<int>(kPauseMs));
        transport.PlayPauseSBClick();
      }
      RunFor(static_cast<int>(lengthMs / 2) + 1500);
      if (run <= 0) RunFor(static_cast<int>(lengthMs / 2));
      const double endAt = clock.nsecsElapsed() / 1e6;
      transport.StopSBClick();
      player.PlayerClose();
      RunFor(300);
      const double start = monitor.FirstSoundAt(playAt, endAt, kHeardFrom);
      if (start < 0) {
        std::printf("%-12s %4d   nothing heard\n", name.constData(), run);
        status = 1;
        continue;
      }
      const double soundAt = playAt + start;
      const int startPeak = monitor.Peak(soundAt, soundAt + kStartMs);
      const int restPeak = monitor.Peak(soundAt + kStartMs, endAt);
      // Heard at a quarter of the track's own level and above: the fade of a pause or of the
      // end counts for what it is.
      const int level = std::max(kHeardFrom, restPeak / 4);
      const double heard = monitor.SoundMs(playAt, endAt, level);
      if (run <= 0) {
        reference = std::max(reference, heard);
        std::printf("%-12s %4s %14d %14d %12s   (heard %.0f ms of %.0f)\n", name.constData(),
                    "ref", startPeak, restPeak, "-", heard, lengthMs);
        continue;
      }
      const double place = heard - reference;
      places.push_back(place);
      ratios.push_back(restPeak > 0 ? double(startPeak) / restPeak : 0.0);
      // Where the sound stopped against the place the player reported for the pause.
      const double before = monitor.SoundMs(playAt, pauseAt + kPauseMs / 2, level);
      std::printf("%-12s %4d %14d %14d %12.0f   (heard %.0f ms before the pause, paused at %.0f)\n",
                  name.constData(), run, startPeak, restPeak, place, before, pausedPlace);
      std::fflush(stdout);
    }
    if (places.empty()) continue;
    const auto [low, high] = std::minmax_element(places.begin(), places.end());
    int skipped = 0;
    for (double p : places) skipped += p < -50.0 ? 1 : 0;
    std::printf("%-12s  place: median %.0f ms, from %.0f to %.0f ms; %d of %zu runs lost more "
                "than 50 ms; start peak / rest peak at most %.2f\n",
                name.constData(), Median(places), *low, *high, skipped, places.size(),
                *std::max_element(ratios.begin(), ratios.end()));
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr,
                 "usage: %s FOLDER_WITH_libvbmp3.so FILE...\n"
                 "       %s FOLDER_WITH_libvbmp3.so --places RUNS SHORT_FILE...\n",
                 argv[0], argv[0]);
    return 2;
  }
  CVBMP3 mp3;
  if (!mp3.Load(QString::fromLocal8Bit(argv[1]) + "/libvbmp3.so") || !mp3.Init([](int, int) {})) {
    std::fprintf(stderr, "cannot load libvbmp3.so from %s\n", argv[1]);
    return 2;
  }
  if (QByteArray(argv[2]) == "--places") {
    if (argc < 5) return 2;
    return MeasurePlaces(app, mp3, std::max(1, std::atoi(argv[3])), argc, argv, 4);
  }
  std::printf("%-12s %12s %14s %14s %14s %14s\n", "file", "resume (ms)", "click 1 (ms)",
              "click 2 (ms)", "after stop (ms)", "paused (ms)");
  int status = 0;
  for (int f = 2; f < argc; ++f) {
    const QString path = QString::fromLocal8Bit(argv[f]);
    Rig rig(app, mp3, path, 10000);
    CPlayer& player = rig.player;
    CBars& bars = rig.bars;
    CTransport& transport = rig.transport;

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
