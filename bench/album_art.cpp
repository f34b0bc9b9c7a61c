// Showing album art. A 6000 × 4000 photograph-like JPEG (made here, about 6.5 MB at quality 90)
// is the Folder.jpg of an album; the album-art panel of the main window, on a 1920 × 1080
// screen, shows it:
//   BM_ShowMemory      once, first in the process: how much the process grew at its peak and
//                      how much it kept (MB);
//   BM_ShowAgainstDjpeg  djpeg (libjpeg-turbo's own tool) decoding the file at full size to
//                      /dev/null, taking turns with the album art's candidate search,
//                      decoding and drawing into the panel; the best time of each and their
//                      ratio;
//   BM_SwitchTracks    opening the album's tracks in turn, which reads no picture again.
// bench/album_art.sh runs it and checks the limits. QUOMM3U_ART_SCREEN=WxH changes the screen.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

// jpeglib.h needs FILE and size_t declared before it.
#include <jpeglib.h>

#include "app/main_form.h"
#include "library/album_art.h"
#include "library/album_art_panel.h"
#include "platform/pictures.h"

extern char** environ;

namespace {

QTemporaryDir* g_dir = nullptr;
TMainForm* g_form = nullptr;

QString Folder() { return g_dir->path() + QStringLiteral("/Album"); }
QString Picture() { return Folder() + QStringLiteral("/Folder.jpg"); }

// A picture with what makes photographs costly to decode: broad gradients, mid-sized detail
// and fine grain.
bool WriteTestJpeg(const QString& path, int width, int height) {
  FILE* out = std::fopen(QFile::encodeName(path).constData(), "wb");
  if (!out) return false;
  jpeg_compress_struct info{};
  jpeg_error_mgr error{};
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, out);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 90, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<unsigned char> row(static_cast<std::size_t>(width) * 3);
  quint32 seed = 12345;
  auto grain = [&seed] {
    seed ^= seed << 13;
    seed ^= seed >> 17;
    seed ^= seed << 5;
    return static_cast<int>(seed % 25) - 12;
  };
  for (int y = 0; y < height; ++y) {
    const double fy = std::sin(y / 97.0);
    for (int x = 0; x < width; ++x) {
      const double broad = 60 * std::sin(x / 530.0 + fy) + 40 * std::cos((x + y) / 2110.0);
      const double detail = 30 * std::sin(x / 13.0 + 3 * fy) * std::cos(y / 17.0);
      const int v = static_cast<int>(128 + broad + detail);
      unsigned char* p = &row[static_cast<std::size_t>(x) * 3];
      p[0] = static_cast<unsigned char>(std::clamp(v + grain(), 0, 255));
      p[1] = static_cast<unsigned char>(std::clamp(v * 3 / 4 + 40 + grain(), 0, 255));
      p[2] = static_cast<unsigned char>(std::clamp(255 - v + grain(), 0, 255));
    }
    JSAMPROW pointer = row.data();
    jpeg_write_scanlines(&info, &pointer, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return std::fclose(out) == 0;
}

class BenchHost : public IAlbumArtHost {
 public:
  QString OpenedFile() const override { return track; }
  QString CurrentAlbumPath() const override { return Folder() + QStringLiteral("/album.m3u"); }
  QString CurrentTrack() const override { return track; }
  bool CopyFolderJpeg() const override { return false; }
  QString track = Folder() + QStringLiteral("/01.mp3");
};

// The real readers, counting the files they read.
class CountingReader : public platform::IPictureReader {
 public:
  QImage ReadPicture(const QString& path, platform::PictureFormat format,
                     const platform::PictureSizes& sizes) override {
    ++reads;
    return platform::PictureReader().ReadPicture(path, format, sizes);
  }
  QImage ReadEmbeddedPicture(const QString& path, const platform::PictureSizes& sizes,
                             QByteArray* bytes) override {
    ++reads;
    return platform::PictureReader().ReadEmbeddedPicture(path, sizes, bytes);
  }
  int reads = 0;
};

// The album-art panel of the window, as the window itself makes it.
CAlbumArtPanel WindowPanel() {
  TMainFormUi& ui = g_form->ui;
  return CAlbumArtPanel(AlbumArtWidgets{ui.AlbumArtPanel, ui.Image, ui.FileLB, ui.MusicLB},
                        ui.Scale(8));
}

double StatusMb(const char* key) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith(key))
      return line.mid(static_cast<qsizetype>(std::strlen(key))).trimmed().split(' ').value(0).toDouble() /
             1024;
  return 0;
}

void BM_ShowMemory(benchmark::State& state) {
  CAlbumArtPanel panel = WindowPanel();
  BenchHost host;
  double peak = 0, kept = 0;
  QSize keptSize;
  for (auto _ : state) {
    CAlbumArt art(host, panel);
    QCoreApplication::processEvents();
    const double before = StatusMb("VmRSS:");
    // Resets the peak to the present size, so VmHWM tells the peak of what follows.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly)) clear.write("5");
    clear.close();
    art.ShowAlbumArt();
    g_form->ui.Image->repaint();
    peak = StatusMb("VmHWM:") - before;
    kept = StatusMb("VmRSS:") - before;
    keptSize = art.ArtBitmap().size();
    if (!art.ArtLoaded()) state.SkipWithError("the picture was not shown");
  }
  state.counters["peak_growth_mb"] = peak;
  state.counters["kept_growth_mb"] = kept;
  state.counters["kept_width"] = keptSize.width();
  state.counters["kept_height"] = keptSize.height();
}
BENCHMARK(BM_ShowMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

// Runs djpeg on the picture at full size, its output thrown away; its wall time in ms, or a
// negative value when it could not be run.
double DjpegMs() {
  const QByteArray picture = QFile::encodeName(Picture());
  char* argv[] = {const_cast<char*>("djpeg"), const_cast<char*>("-outfile"),
                  const_cast<char*>("/dev/null"), const_cast<char*>(picture.constData()), nullptr};
  QElapsedTimer clock;
  clock.start();
  pid_t pid = 0;
  if (posix_spawnp(&pid, "djpeg", nullptr, nullptr, argv, environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

// djpeg and the album art take turns, so that both meet the same load on the machine; each
// keeps its best time.
void BM_ShowAgainstDjpeg(benchmark::State& state) {
  CAlbumArtPanel panel = WindowPanel();
  BenchHost host;
  double djpeg = 1e9, show = 1e9, decode = 1e9;
  for (auto _ : state) {
    const double peer = DjpegMs();
    if (peer < 0) {
      state.SkipWithError("djpeg cannot be run (libjpeg-turbo-progs)");
      break;
    }
    djpeg = std::min(djpeg, peer);

    // A new album art each time: nothing is shown yet, so the file is read.
    QElapsedTimer clock;
    clock.start();
    CAlbumArt art(host, panel);
    art.ShowAlbumArt();
    g_form->ui.Image->repaint();
    const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    if (!art.ArtLoaded()) state.SkipWithError("the picture was not shown");
    show = std::min(show, ms);
    state.SetIterationTime(ms / 1000);

    // The decoding alone, for the record.
    clock.restart();
    const QImage alone =
        platform::PictureReader().ReadPicture(
            Picture(), platform::PictureFormat::Jpeg,
            platform::PictureSizes(panel.LargestPicture(), panel.PictureBox()));
    decode = std::min(decode, static_cast<double>(clock.nsecsElapsed()) / 1e6);
    benchmark::DoNotOptimize(alone.constBits());
  }
  const QSize largest = panel.LargestPicture();
  const QSize box = panel.PictureBox();
  state.counters["box_width"] = box.width();
  state.counters["box_height"] = box.height();
  state.counters["djpeg_ms"] = djpeg;
  state.counters["show_ms"] = show;
  state.counters["decode_ms"] = decode;
  state.counters["ratio"] = show / djpeg;
  state.counters["bound_width"] = largest.width();
  state.counters["bound_height"] = largest.height();
}
BENCHMARK(BM_ShowAgainstDjpeg)->Iterations(20)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_SwitchTracks(benchmark::State& state) {
  CAlbumArtPanel panel = WindowPanel();
  BenchHost host;
  CountingReader reader;
  CAlbumArt art(host, panel, &reader);
  art.ShowAlbumArt();
  const int first = reader.reads;
  int step = 0;
  for (auto _ : state) {
    host.track = Folder() + (++step % 2 ? QStringLiteral("/02.mp3") : QStringLiteral("/01.mp3"));
    art.ShowAlbumArt();
  }
  state.counters["first_reads"] = first;
  state.counters["reads_after_first"] = reader.reads - first;
}
BENCHMARK(BM_SwitchTracks)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // An offscreen screen of the size asked for (a full-HD desktop unless told otherwise).
  QTemporaryDir dir;
  g_dir = &dir;
  const QStringList screen =
      qEnvironmentVariable("QUOMM3U_ART_SCREEN", QStringLiteral("1920x1080")).split('x');
  QFile config(dir.path() + QStringLiteral("/screen.json"));
  if (!config.open(QIODevice::WriteOnly)) return 2;
  config.write(QStringLiteral("{\"screens\": [{\"name\": \"bench\", \"x\": 0, \"y\": 0, \"width\": "
                              "%1, \"height\": %2, \"logicalDpi\": 96, \"logicalBaseDpi\": 96, "
                              "\"dpr\": 1}]}")
                   .arg(screen.value(0).toInt())
                   .arg(screen.value(1).toInt())
                   .toUtf8());
  config.close();
  qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config.fileName()));
  QApplication app(argc, argv);

  QDir().mkpath(Folder());
  if (!WriteTestJpeg(Picture(), 6000, 4000)) return 2;
  for (const char* track : {"/01.mp3", "/02.mp3"}) {
    QFile f(Folder() + QLatin1String(track));
    if (!f.open(QIODevice::WriteOnly)) return 2;
  }
  std::fprintf(stderr, "picture: %lld bytes; screen %s\n",
               static_cast<long long>(QFile(Picture()).size()),
               qPrintable(screen.join(QLatin1Char('x'))));

  // The main window at its design size, shown, with the file page in front.
  TMainForm form;
  g_form = &form;
  form.ui.PageControl->setCurrentWidget(form.ui.MusicTS);
  form.show();
  QCoreApplication::processEvents();

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
