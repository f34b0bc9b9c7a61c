#include "search/search_thread.h"

#include "library/list_helpers.h"
#include "library/playlist.h"
#include "search/playlist_lines.h"

namespace {

// A batch of hits is handed over when it is this large, or when this much time has passed
// since the last hand-over: the rows then appear while a large playlist is still being read,
// and the window spends a bounded time per call.
constexpr qsizetype kBatchRows = 2048;
constexpr qint64 kFlushMs = 50;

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
    QString path;
    int displayLevel = 0;
    bool found = false;
    // The hits of the playlist before go over in the same call that reads the next entry.
    Flush([&] {
      if (entryIndex_ < 0 || entryIndex_ >= fileEntries_.size()) return;
      path = fileEntries_.at(entryIndex_);
      displayLevel = displayLevel_;
      found = true;
      view_.ShowSearchProgress(path);
    });
    if (found) {
      SearchPlaylist(path, displayLevel);
      ++entryIndex_;
      return true;
    }
  }

  // Stopped, or every playlist searched. The stop flag is raised in the same call that shows
  // the end, so the window never sees an ended search that still counts as running.
  Flush([&] {
    view_.ShowSearchEnd();
    searchStop_ = true;
  });
  return false;
}

void CSearchThread::SearchPlaylist(const QString& path, int displayLevel) {
  const QString folder = PlaylistFolder(path);
  const QString rowHead = PathTail(path, displayLevel) + QStringLiteral(" - ");
  // An unreadable playlist (missing, a folder, a pipe) simply yields nothing.
  ForEachPlaylistLine(path, [&](QStringView line) {
    if (abandon_.load(std::memory_order_relaxed)) return false;
    if (!LineMatches(line, key_)) return true;
    pending_.append({path, ResolveRelativePath(folder, line.toString())});
    const QStringView name = LineFileName(line);
    QString row;
    row.reserve(rowHead.size() + name.size());
    row.append(rowHead).append(name);
    pendingRows_.append(std::move(row));
    if (pending_.size() >= kBatchRows ||
        (pending_.size() % 64 == 0 && sinceFlush_.elapsed() >= kFlushMs))
      Flush();
    return true;
  });
}

void CSearchThread::Flush(const std::function<void()>& alsoFn) {
  QList<CSearchResult> batch;
  QStringList rows;
  batch.swap(pending_);
  rows.swap(pendingRows_);
  Synchronize([&] {
    if (!batch.isEmpty() && !discard_) {
      results_.append(std::move(batch));
      view_.AddSearchRows(rows);
    }
    if (alsoFn) alsoFn();
  });
  sinceFlush_.restart();
}
