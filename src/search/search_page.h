#pragma once
// The search page: the search box with its history, the button that starts and cancels, the
// outcome line, the result list FoundLB with its pop-up menu, and the rules that stop a search
// (the button, a change of page, an open, the shutdown). The search itself runs on
// CSearchThread.

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>

#include "search/search_thread.h"

class CFileMusicLists;
class IListTransport;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTabWidget;
class QWidget;
struct Settings;
namespace platform {
class IShell;
}

// The controls of the page and the page control that holds it.
struct SearchPageControls {
  QComboBox* SearchCB = nullptr;
  QPushButton* SearchButton = nullptr;
  QLabel* SearchLabel = nullptr;
  QListWidget* FoundLB = nullptr;
  QTabWidget* PageControl = nullptr;
  QWidget* MusicTS = nullptr;  // shown when a result is played
};

// What the page asks of other parts; null pointers and empty functions do nothing (the shell:
// platform::Shell()). Not owned.
struct SearchPageHooks {
  IListTransport* Transport = nullptr;
  std::function<void()> SaveSettings;
  platform::IShell* Shell = nullptr;
};

// Most texts the history keeps.
inline constexpr int kSearchHistoryMax = 20;

// The history after a search for `text` (its items compared without regard to case): a new
// text goes first; one already there at index 1 or later moves to index 1, not to the first
// place; one at index 0 stays. Then a list of more than kSearchHistoryMax items loses the one
// at that index. `selected` is the index whose item the box then shows (-1: leave the box's
// text alone).
QStringList SearchHistoryAfter(const QStringList& items, const QString& text, int& selected);

class CSearchPage final : public QObject, public ISearchView {
  Q_OBJECT

 public:
  // Takes over the page's controls: the button, Enter in the box and in the list, the double
  // click, the changes of page. `settings` and `lists` must outlive the page.
  CSearchPage(const Settings& settings, CFileMusicLists& lists, const SearchPageControls& controls,
              const SearchPageHooks& hooks = {}, QObject* parent = nullptr);
  ~CSearchPage() override;

  // Result i belongs to row i of FoundLB.
  QList<CSearchResult> SearchResults;
  // True while no search runs, and as the request to stop the one that runs.
  std::atomic<bool> SearchStop{true};
  // Asks the new worker to begin.
  std::atomic<bool> SearchRequested{false};
  // The worker of the last search; lives until the next search or the shutdown.
  std::unique_ptr<CSearchThread> SearchThread;
  // The pace of the next search's worker.
  CSearchPace SearchPace;

  void SearchButtonClick();
  // Enter starts (or cancels); true when the key was used.
  bool SearchCBKeyDown(int key);
  // Plays the focused result: its album becomes current and its track plays from the start.
  void FoundLBDblClick();
  bool FoundLBKeyDown(int key);
  void MnFouldClearClick();
  void MnFoundExplorerOpenClick();
  void MnFoundAddClick();
  // The user changed the page: a running search stops after the playlist under way.
  void PageControlChange();
  // Stops a running search (what it has not shown yet is dropped) and empties the results, the
  // rows and the outcome line. Every open calls it.
  void ClearSearchResults();
  // The shutdown: a running search is stopped, its worker ended, the results emptied.
  void Finalize();

  // ISearchView, on the user-interface thread inside the worker's calls.
  void ShowSearchProgress(const QString& path) override;
  void AddSearchRows(const QStringList& rows) override;
  void ShowSearchEnd() override;

 protected:
  bool event(QEvent* event) override;  // the worker's end message
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  platform::IShell& Shell();
  void ShowPage(QWidget* page);

  // The progress text is drawn at most this often: a search goes through thousands of small
  // playlists a second, far more than anyone reads or than drawing each would cost.
  static constexpr int kProgressInterval = 40;  // ms

  const Settings& settings_;
  CFileMusicLists& lists_;
  SearchPageControls ui_;
  SearchPageHooks hooks_;
  QTimer progressTimer_;
  QString progressText_;
  bool showingPage_ = false;  // the page itself changes the page: no stop
  bool refocus_ = false;      // the box had the focus when the search began
};
