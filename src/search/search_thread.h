#pragma once
// The search through the playlists of the file list, on a worker thread of its own: one
// playlist per step, every line that holds the text (a to z without regard to case) and is no
// comment becomes a result.
//
// The file list and the result list belong to the user-interface thread, which may open,
// sort or clear the file list and clear the results while a search runs. So the worker reads
// the file list and appends results only inside its synchronous calls into that thread, and
// every other piece of its work (reading and matching a playlist) touches nothing shared. A
// result and its row are added together in the same call, so row i always shows result i.
// Results are handed over in batches: one call per hit would make a search that finds
// hundreds of thousands of lines spend its time waiting for the window.

#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <atomic>
#include <functional>

#include "platform/worker_thread.h"
#include "text/encoding.h"

class QObject;

// One result: the file-list entry in which the line was found, and the line as a path. A
// search may keep hundreds of thousands of them, so the path is held as its folder, shared
// with the other results in that folder, and its name.
struct CSearchResult {
  QString PlaylistPath;
  QString TrackFolder;  // ending in "/", or empty
  QString TrackName;
  QString TrackPath() const { return TrackFolder + TrackName; }
};

// What the worker shows on the search page; called on the user-interface thread only.
class ISearchView {
 public:
  virtual ~ISearchView() = default;
  // The worker has begun on the playlist `path`.
  virtual void ShowSearchProgress(const QString& path) = 0;
  // `rows` have just been appended to the results, one row per new result, in order.
  virtual void AddSearchRows(const QStringList& rows) = 0;
  // The search is over; the stop flag still tells whether it was stopped.
  virtual void ShowSearchEnd() = 0;
};

// How the worker paces its calls into the window. Every hand-over of rows makes the result
// list lay out all of its rows again, so handing over per playlist would make a search that
// hits every line quadratic; by time, the rows still appear while the search runs, and the
// row cap bounds how long one hand-over holds the window. Entries of the file list are taken
// several per call, since a thread round trip per small playlist costs more than reading it.
struct CSearchPace {
  qint64 HandOverMs = 60;
  qsizetype BatchRows = 16384;
  qsizetype EntriesPerCall = 64;
};

class CSearchThread final : public platform::CWorkerThread {
 public:
  // Everything given belongs to the user-interface thread and must outlive the worker.
  CSearchThread(std::atomic<bool>& searchStop, std::atomic<bool>& searchRequested,
                const QStringList& fileEntries, const int& displayLevel,
                QList<CSearchResult>& results, ISearchView& view, QObject* window);
  ~CSearchThread() override;

  QString SearchText;
  CSearchPace Pace;
  // The encoding and line end a playlist is read in where its bytes do not decide: the album
  // reader's, from the settings when the search starts.
  TextEncoding FallbackEncoding = TextEncoding::kShiftJis;
  LineEnding FallbackLineEnding = LineEnding::kCrLf;

  // From the user-interface thread, when the results were cleared while this worker ran: what
  // it has not handed over yet is dropped rather than appended, and since nobody will see the
  // rest of the playlist under way, it leaves that playlist at once.
  void DiscardResults() {
    discard_ = true;
    abandon_ = true;
  }

 protected:
  void Execute() override;

 private:
  // One step: true while there is more to do.
  bool SearchStep();
  // Whether the hits gathered so far should go over now.
  bool Due() const;
  // One call into the user-interface thread running `alsoFn`; with `handOver`, the hits
  // gathered so far go over in the same call.
  void Call(bool handOver, const std::function<void()>& alsoFn);
  void SearchPlaylist(const QString& path, int displayLevel);

  std::atomic<bool>& searchStop_;
  std::atomic<bool>& searchRequested_;
  const QStringList& fileEntries_;
  const int& displayLevel_;
  QList<CSearchResult>& results_;
  ISearchView& view_;
  QObject* window_;

  int entryIndex_ = 0;
  QString key_;
  // Hits not yet handed over, with their rows.
  QList<CSearchResult> pending_;
  QStringList pendingRows_;
  QElapsedTimer sinceFlush_;
  QString current_;       // the playlist being read
  QString trackFolder_;   // the folder of the last hit, shared by the hits after it
  bool discard_ = false;  // user-interface thread only
  std::atomic<bool> abandon_{false};
};
