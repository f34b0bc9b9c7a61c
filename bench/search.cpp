// The search page over the playlists of QUOMM3U_SEARCH_TREE (bench/search.sh makes them): the
// time from the button's click to the outcome line, with the longest time the user-interface
// thread did not answer (a 5 ms timer that should tick throughout) and how much the process
// grew, for a text given by QUOMM3U_SEARCH_TEXT.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <cstdio>

#include "library/file_music_lists.h"
#include "search/search_page.h"
#include "settings/settings.h"

namespace {

// main checks that this folder exists before any benchmark runs.
QString TreeFolder() { return qEnvironmentVariable("QUOMM3U_SEARCH_TREE"); }

// The resident size of the process in MB.
double ResidentMb() {
  // VmRSS exists only in Linux's /proc; elsewhere the open fails and 0 is returned, so the growth
  // counter reads 0.
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  // A line like "VmRSS:  204800 kB" gives "204800" after mid, trim and split, which divided by
  // 1024 is 200 MB.
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmRSS:"))
      return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
  return 0;
}

// The widgets follow the window's layout: addTab gives the two pages to the tab widget, and the
// search controls are parented to the search tab. The page is declared last, so it is destroyed
// before the lists and widgets it uses.
void BM_SearchToOutcome(benchmark::State& state) {
  Settings settings;
  settings.DisplayLevel = 0;
  QTabWidget pages;
  auto* music = new QWidget;
  auto* searchTab = new QWidget;
  pages.addTab(music, QStringLiteral("ファイル"));
  pages.addTab(searchTab, QStringLiteral("検索"));
  QListWidget fileLB, musicLB;
  auto* foundLB = new QListWidget(searchTab);
  auto* searchCB = new QComboBox(searchTab);
  searchCB->setEditable(true);
  auto* button = new QPushButton(QStringLiteral("検索"), searchTab);
  auto* label = new QLabel(searchTab);
  pages.setCurrentWidget(searchTab);
  pages.resize(700, 600);
  pages.show();
  CFileMusicLists lists(settings, &fileLB, &musicLB);
  CSearchPage page(settings, lists,
                   SearchPageControls{searchCB, button, label, foundLB, &pages, music});

  QStringList playlists;
  QDirIterator it(TreeFolder(), {QStringLiteral("*.m3u")}, QDir::Files,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) playlists << it.next();
  // Sorting keeps the file list in the same order on every run.
  playlists.sort();
  lists.AddToFileList(playlists, false);
  const QString text = qEnvironmentVariable("QUOMM3U_SEARCH_TEXT", QStringLiteral("zephyr"));

  qint64 longestPause = 0;
  double growth = 0;
  qsizetype hits = 0;
  for (auto _ : state) {
    // Clearing and draining the events first keeps earlier work out of the measured time.
    page.ClearSearchResults();
    QCoreApplication::processEvents();
    const double before = ResidentMb();
    double peak = before;
    QElapsedTimer sinceTick;
    QTimer ticker;
    ticker.setInterval(5);
    // Each tick records the gap since the previous tick and samples the memory, so the longest gap
    // shows how long the thread could not answer.
    QObject::connect(&ticker, &QTimer::timeout, [&] {
      longestPause = std::max(longestPause, sinceTick.restart());
      peak = std::max(peak, ResidentMb());
    });
    QElapsedTimer clock;
    searchCB->setEditText(text);
    clock.start();
    // The tick clock starts just before the click, so the first gap covers the click itself.
    sinceTick.start();
    ticker.start();
    button->click();
    // Waiting up to 5 ms for events lets the ticker and the search's posted events run until a
    // search thread exists and reports that it has finished.
    while (!(page.SearchThread && page.SearchThread->Finished()))
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    ticker.stop();
    // Because of UseManualTime, this is the time that gets reported, not the time of the whole
    // loop body.
    state.SetIterationTime(seconds);
    // If the memory was 120 MB before, peaked at 180 and ended at 150, the growth is 60.
    growth = std::max(growth, std::max(peak, ResidentMb()) - before);
    hits = page.SearchResults.size();
    std::fprintf(stderr, "outcome: %s\n", label->text().toUtf8().constData());
  }
  state.counters["hits"] = static_cast<double>(hits);
  state.counters["playlists"] = static_cast<double>(playlists.size());
  state.counters["longest_pause_ms"] = static_cast<double>(longestPause);
  state.counters["memory_growth_mb"] = growth;
  page.Finalize();
}
// With one iteration, each counter describes that single search.
BENCHMARK(BM_SearchToOutcome)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  // Without a display the program runs offscreen, but a platform the user has set is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (TreeFolder().isEmpty() || !QDir(TreeFolder()).exists()) {
    std::fprintf(stderr,
                 "Set QUOMM3U_SEARCH_TREE to the playlists (bench/search.sh makes them).\n");
    return 2;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
