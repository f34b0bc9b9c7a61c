// Speed of ReadPlaylist on bad and large input, in bytes of playlist file per second. The
// target is at least 10 MB/s for every kind of input (about a second per 10 MB), so that an
// album entry that turns out to be garbage never freezes the window for long.
//   Garbage: 200 MB of random bytes, read as M3U and as PLS.
//   LongLines: 20 MB of 10,000-character path-like lines.
//   MissingTracks: 20 MB of short relative lines naming files that do not exist (a playlist
//   whose album was moved), each line one file-system look-up.
//   ExistingTracks: 10,000 lines naming existing files in 100 folders (items per second).
//   Album: an album of 10,000 lines naming existing files with Japanese names, as .m3u and as
//   .m3u8 of the same bytes (UTF-8 as Linux tools write it: plain, or with the extended header,
//   track information and a mark); the .m3u8 must open as fast as the .m3u.
//   OpenAlbum: what loading an album of 30 tracks into the music list costs (reading it, the
//   media-mask test of each track's file and the name it is shown by): an .m3u of 30 files, a
//   CUE sheet of 30 tracks of one image and one of 30 files, each sheet read anew every time
//   (its file changes between runs, so no kept reading is used); the sheets must open as fast
//   as the .m3u.
#include "library/cue_sheet.h"
#include "library/list_helpers.h"
#include "library/mask_list.h"
#include "library/playlist.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <cstring>
#include <random>

namespace {

bool WriteFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(path.left(path.lastIndexOf(QLatin1Char('/'))));
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray RandomBytes(qsizetype size) {
  std::mt19937_64 random(7);
  QByteArray bytes(size, Qt::Uninitialized);
  char* p = bytes.data();
  for (qsizetype i = 0; i + 8 <= size; i += 8) {
    const std::uint64_t v = random();
    std::memcpy(p + i, &v, 8);
  }
  return bytes;
}

QByteArray LongLines(qsizetype size) {
  QByteArray line;
  for (int i = 0; line.size() < 10000; ++i) line += (i % 9 == 8) ? '/' : char('a' + i % 26);
  line += "\r\n";
  return line.repeated(size / line.size());
}

QByteArray MissingTrackLines(qsizetype size) {
  QByteArray bytes;
  bytes.reserve(size + 64);
  for (int i = 0; bytes.size() < size; ++i)
    bytes +=
        "Album " + QByteArray::number(i % 997) + "\\Track " + QByteArray::number(i) + ".mp3\r\n";
  return bytes;
}

void ReadOnce(benchmark::State& state, const QString& path, qint64 bytes, int expected) {
  for (auto _ : state) {
    QStringList tracks;
    ReadPlaylist(path, tracks, TextEncoding::kShiftJis, LineEnding::kCrLf);
    if (tracks.size() != expected) state.SkipWithError("unexpected tracks");
    benchmark::DoNotOptimize(tracks.data());
  }
  state.SetBytesProcessed(state.iterations() * bytes);
}

void BM_ReadPlaylistGarbage(benchmark::State& state, const char* name) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QString::fromLatin1(name));
  constexpr qint64 kSize = 200 << 20;
  // Written and let go, so that only the reader's own memory is in use while it runs.
  if (!WriteFile(path, RandomBytes(kSize))) return state.SkipWithError("cannot write the playlist");
  ReadOnce(state, path, kSize, 0);
}
BENCHMARK_CAPTURE(BM_ReadPlaylistGarbage, M3u, "list.m3u")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_ReadPlaylistGarbage, Pls, "list.pls")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();

void BM_ReadPlaylistLongLines(benchmark::State& state) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("list.m3u"));
  const QByteArray bytes = LongLines(20 << 20);
  if (!WriteFile(path, bytes)) return state.SkipWithError("cannot write the playlist");
  ReadOnce(state, path, bytes.size(), 0);
}
BENCHMARK(BM_ReadPlaylistLongLines)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadPlaylistMissingTracks(benchmark::State& state) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("list.m3u"));
  const QByteArray bytes = MissingTrackLines(20 << 20);
  if (!WriteFile(path, bytes)) return state.SkipWithError("cannot write the playlist");
  ReadOnce(state, path, bytes.size(), 0);
}
BENCHMARK(BM_ReadPlaylistMissingTracks)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadPlaylistExistingTracks(benchmark::State& state) {
  QTemporaryDir dir;
  constexpr int kTracks = 10000;
  QByteArray bytes;
  for (int i = 0; i < kTracks; ++i) {
    const QByteArray line =
        "Album " + QByteArray::number(i % 100) + "/" + QByteArray::number(i) + " Track.mp3";
    if (!WriteFile(dir.filePath(QString::fromLatin1(line)), "x"))
      return state.SkipWithError("cannot write a track");
    bytes += line + "\r\n";
  }
  const QString path = dir.filePath(QStringLiteral("list.m3u"));
  if (!WriteFile(path, bytes)) return state.SkipWithError("cannot write the playlist");
  ReadOnce(state, path, bytes.size(), kTracks);
  state.SetItemsProcessed(state.iterations() * kTracks);
}
BENCHMARK(BM_ReadPlaylistExistingTracks)->Unit(benchmark::kMillisecond)->UseRealTime();

// 10,000 lines: the paths alone, or (extended) a mark, #EXTM3U and an #EXTINF line before
// each of 4,999 paths.
void BM_ReadPlaylistAlbum(benchmark::State& state, const char* name, bool extended) {
  QTemporaryDir dir;
  constexpr int kLines = 10000;
  const int tracks = extended ? (kLines - 1) / 2 : kLines;
  QByteArray bytes = extended ? QByteArray("\xEF\xBB\xBF#EXTM3U\n") : QByteArray();
  for (int i = 0; i < tracks; ++i) {
    const QByteArray line = QStringLiteral("アルバム %1/%2 夏の曲.flac")
                                .arg(i % 100, 2, 10, QLatin1Char('0'))
                                .arg(i, 5, 10, QLatin1Char('0'))
                                .toUtf8();
    if (!WriteFile(dir.filePath(QString::fromUtf8(line)), "x"))
      return state.SkipWithError("cannot write a track");
    if (extended) bytes += "#EXTINF:215,アーティスト - 夏の曲 " + QByteArray::number(i) + "\n";
    bytes += line + "\n";
  }
  const QString path = dir.filePath(QString::fromLatin1(name));
  if (!WriteFile(path, bytes)) return state.SkipWithError("cannot write the playlist");
  ReadOnce(state, path, bytes.size(), tracks);
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK_CAPTURE(BM_ReadPlaylistAlbum, M3u, "album.m3u", false)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_ReadPlaylistAlbum, M3u8, "album.m3u8", false)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_ReadPlaylistAlbum, M3uExtended, "album.m3u", true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_ReadPlaylistAlbum, M3u8Extended, "album.m3u8", true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

enum class AlbumKind { M3u, CueImage, CueFiles };

void BM_OpenAlbum(benchmark::State& state, AlbumKind kind) {
  QTemporaryDir dir;
  constexpr int kTracks = 30;
  const QString mask = QStringLiteral("*.mp3;*.mp4;*.m4a;*.flac;*.wma;*.wav;");
  QByteArray bytes = "REM GENRE Pop\r\nPERFORMER \"歌手\"\r\nTITLE \"夏のアルバム\"\r\n";
  if (kind == AlbumKind::CueImage) {
    bytes += "FILE \"夏のアルバム.flac\" WAVE\r\n";
    if (!WriteFile(dir.filePath(QStringLiteral("夏のアルバム.flac")), "x"))
      return state.SkipWithError("cannot write the image");
  }
  if (kind == AlbumKind::M3u) bytes.clear();
  for (int i = 1; i <= kTracks; ++i) {
    const QByteArray name = QStringLiteral("%1 夏の曲.flac").arg(i, 2, 10, QLatin1Char('0')).toUtf8();
    if (kind != AlbumKind::CueImage && !WriteFile(dir.filePath(QString::fromUtf8(name)), "x"))
      return state.SkipWithError("cannot write a track");
    if (kind == AlbumKind::M3u) {
      bytes += name + "\r\n";
      continue;
    }
    if (kind == AlbumKind::CueFiles) bytes += "FILE \"" + name + "\" WAVE\r\n";
    const int start = kind == AlbumKind::CueFiles ? 0 : (i - 1) * 200;
    bytes += QStringLiteral("  TRACK %1 AUDIO\r\n    TITLE \"夏の曲 %1\"\r\n"
                            "    INDEX 01 %2:%3:00\r\n")
                 .arg(i, 2, 10, QLatin1Char('0'))
                 .arg(start / 60, 2, 10, QLatin1Char('0'))
                 .arg(start % 60, 2, 10, QLatin1Char('0'))
                 .toUtf8();
  }
  const QString path =
      dir.filePath(kind == AlbumKind::M3u ? QStringLiteral("album.m3u") : QStringLiteral("album.cue"));
  if (!WriteFile(path, bytes)) return state.SkipWithError("cannot write the album");
  QFile album(path);
  QDateTime stamp = QDateTime::currentDateTime();
  for (auto _ : state) {
    if (kind != AlbumKind::M3u) {
      // A sheet whose file changed is read again.
      state.PauseTiming();
      stamp = stamp.addSecs(1);
      if (!album.open(QIODevice::ReadWrite) ||
          !album.setFileTime(stamp, QFileDevice::FileModificationTime))
        return state.SkipWithError("cannot touch the sheet");
      album.close();
      state.ResumeTiming();
    }
    QStringList tracks;
    ReadPlaylist(path, tracks, TextEncoding::kShiftJis, LineEnding::kCrLf);
    // As the music list loads and shows them.
    const QStringList files = MediaFilesOf(tracks);
    QStringList kept;
    for (qsizetype i = 0; i < tracks.size(); ++i)
      if (MatchesMaskList(files[i], mask)) kept.append(tracks[i]);
    const QStringList titles = CueTrackDisplayNames(kept);
    QStringList names;
    for (qsizetype i = 0; i < kept.size(); ++i)
      names.append(titles[i].isEmpty() ? PathFileName(kept[i]) : titles[i]);
    if (names.size() != kTracks) state.SkipWithError("unexpected tracks");
    benchmark::DoNotOptimize(names.data());
  }
  state.SetItemsProcessed(state.iterations() * kTracks);
}
BENCHMARK_CAPTURE(BM_OpenAlbum, M3u, AlbumKind::M3u)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_OpenAlbum, CueImage, AlbumKind::CueImage)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_OpenAlbum, CueFiles, AlbumKind::CueFiles)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
