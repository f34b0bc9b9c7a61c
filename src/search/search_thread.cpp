#include "search/search_thread.h"

#include <algorithm>

#include "library/cue_sheet.h"
#include "library/list_helpers.h"
#include "library/playlist.h"
#include "search/playlist_lines.h"

namespace {

QString PlaylistFolder(const QString& playlistPath) {
  return playlistPath.left(playlistPath.lastIndexOf(QLatin1Char('/')) + 1);
}

}  // namespace

CSearchThread::CSearchThread(std::atomic<bool>& searchStop, std::atomic<bool>& searchRequested,
                             const QStringList& fileEntries, const int& displayLevel,
                             QList<CSearchResult>& results, ISearchView& view, QObject* window)
    : searchStop_(searchStop),
      searchRequested_(searchRequested),
      fileEntries_(fileEntries),
      displayLevel_(displayLevel),
      results_(results),
      view_(view),
      window_(window) {}

CSearchThread::~CSearchThread() {
  // The worker is waited for here, while the members it uses still exist.
  WaitServing();
}

void CSearchThread::Execute() {
  sinceFlush_.start();
  while (SearchStep()) {
  }
  SendMessageAndWait(window_, platform::AppMessage::SearchEnded);
}

bool CSearchThread::SearchStep() {
  // The start: taken on the user-interface thread, so that a stop or a clear that comes
  // between the request and the start is never overridden by it.
  if (searchRequested_ && searchStop_) {
    bool begin = false;
    Synchronize([&] {
      if (searchRequested_ && searchStop_) {
        searchRequested_ = false;
        searchStop_ = false;
        begin = true;
      }
    });
    if (begin) {
      entryIndex_ = 0;
      key_ = UpperAsciiLetters(SearchText);
      return true;
    }
  }

  if (!searchStop_) {
    // The next entries of the file list, read in the window's thread; hits gathered so far go
    // over in the same call when it is time.
    QStringList entries;
    int displayLevel = 0;
    const bool handOver = Due();
    Call(handOver, [&] {
      if (entryIndex_ < 0 || entryIndex_ >= fileEntries_.size()) return;
      entries = fileEntries_.mid(entryIndex_, std::max<qsizetype>(Pace.EntriesPerCall, 1));
      displayLevel = displayLevel_;
      view_.ShowSearchProgress(entries.front());
    });
    if (!entries.isEmpty()) {
      entryIndex_ += static_cast<int>(entries.size());
      for (qsizetype i = 0; i < entries.size(); ++i) {
        // A stop ends the search after the playlist at hand, keeping what it found; the first
        // one taken is at hand already.
        if (i > 0 && searchStop_) break;
        current_ = entries[i];
        SearchPlaylist(entries[i], displayLevel);
      }
      return true;
    }
  }

  // Stopped, or every playlist searched. The stop flag is raised in the same call that shows
  // the end, so the window never sees an ended search that still counts as running.
  Call(true, [&] {
    view_.ShowSearchEnd();
    searchStop_ = true;
  });
  return false;
}

void CSearchThread::SearchPlaylist(const QString& path, int displayLevel) {
  const QString folder = PlaylistFolder(path);
  const QString rowHead = PathTail(path, displayLevel) + QStringLiteral(" - ");
  if (IsCueSheetHolderPath(path)) {
    // A CUE sheet's track is found by its TITLE and by its FILE line, and is shown by its title.
    for (const CueTrack& t : ReadCueSheet(path).Tracks) {
      if (abandon_.load(std::memory_order_relaxed)) return;
      if (!LineMatches(t.Title, key_) && !LineMatches(t.FileLine, key_)) continue;
      const QString reference = CueTrackReference(path, t.Number);
      const qsizetype slash = reference.lastIndexOf(QLatin1Char('/')) + 1;
      const QStringView trackFolder = QStringView(reference).left(slash);
      if (trackFolder != trackFolder_) trackFolder_ = trackFolder.toString();
      pending_.append({path, trackFolder_, reference.mid(slash)});
      pendingRows_.append(rowHead + CueTrackDisplayName(reference));
    }
    return;
  }
  // An unreadable playlist (missing, a folder, a pipe) simply yields nothing.
  ForEachPlaylistLine(
      path,
      [&](QStringView line) {
        if (abandon_.load(std::memory_order_relaxed)) return false;
        if (!LineMatches(line, key_)) return true;
        const QString track = ResolveRelativePath(folder, line.toString());
        const qsizetype slash = track.lastIndexOf(QLatin1Char('/')) + 1;
        const QStringView trackFolder = QStringView(track).left(slash);
        if (trackFolder != trackFolder_) trackFolder_ = trackFolder.toString();
        pending_.append({path, trackFolder_, track.mid(slash)});
        const QStringView name = LineFileName(line);
        QString row;
        row.reserve(rowHead.size() + name.size());
        row.append(rowHead).append(name);
        pendingRows_.append(std::move(row));
        if (pending_.size() % 64 == 0 && Due())
          Call(true, [&] { view_.ShowSearchProgress(current_); });
        return true;
      },
      FallbackEncoding, FallbackLineEnding);
}

bool CSearchThread::Due() const {
  return pending_.size() >= Pace.BatchRows ||
         (!pending_.isEmpty() && sinceFlush_.elapsed() >= Pace.HandOverMs);
}

void CSearchThread::Call(bool handOver, const std::function<void()>& alsoFn) {
  QList<CSearchResult> batch;
  QStringList rows;
  if (handOver) {
    batch.swap(pending_);
    rows.swap(pendingRows_);
  }
  Synchronize([&] {
    if (!batch.isEmpty() && !discard_) {
      results_.append(std::move(batch));
      view_.AddSearchRows(rows);
    }
    if (alsoFn) alsoFn();
  });
  if (handOver) sinceFlush_.restart();
}
