// The media transfer, driven through the file list's menu commands as a user starts it:
//   BM_EstimateToTotals  the size estimate over the first QUOMM3U_TRANSFER_COUNT playlists of
//                        QUOMM3U_TRANSFER_TREE, all selected: from the click to the totals box.
//   BM_TransferToTotals  the transfer of every playlist of QUOMM3U_TRANSFER_TREE into
//                        QUOMM3U_TRANSFER_TARGET (emptied before each run): from the folder's
//                        choice to the totals box, which comes after the target's file system
//                        has been flushed.
// bench/transfer.sh makes the trees and compares the figures with cp -r and sync.
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QListWidget>
#include <QThread>
#include <algorithm>
#include <cstdio>

#include "library/file_music_lists.h"
#include "settings/settings.h"
#include "transfer/export_commands.h"
#include "transfer/export_form.h"

namespace {

class Answers final : public IExportDialogs, public IExportFolderDialog {
 public:
  bool ConfirmCancel(QWidget*, const QString&) override {
    if (confirmed) confirmed->start();
    return confirmed != nullptr;
  }
  void ShowTotals(QWidget*, const QString& text) override {
    totals = text;
    if (loop) loop->quit();
  }
  bool SelectFolder(QWidget*, const QString&, const QString&, QString& folder) override {
    folder = target;
    return true;
  }
  QString totals;
  QString target;
  QEventLoop* loop = nullptr;
  // When set, the cancel question is answered OK and this clock started at the answer.
  QElapsedTimer* confirmed = nullptr;
};

QStringList Playlists(qsizetype count) {
  QStringList found;
  QDirIterator it(qEnvironmentVariable("QUOMM3U_TRANSFER_TREE"), {QStringLiteral("*.m3u")},
                  QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) found.append(it.next());
  found.sort();
  if (count > 0 && count < found.size()) found = found.mid(0, count);
  return found;
}

// The transfer command over a file list of `playlists`, all selected, its folder question
// answered with QUOMM3U_TRANSFER_TARGET, as the window wires them.
struct Rig {
  Settings settings;
  QListWidget fileLB;
  QListWidget musicLB;
  CFileMusicLists lists{settings, &fileLB, &musicLB};
  TExportForm form;
  QAction mnFileExport;
  QAction mnGetCopySize;
  Answers answers;
  CExportCommands commands{settings, lists, form, &mnFileExport, &mnGetCopySize, &answers};

  Rig(const QStringList& playlists, int folderLevel) {
    settings.ExportFolderLevel = folderLevel;
    lists.AddToFileList(playlists, false);
    lists.ShowFileList();
    fileLB.selectAll();
    answers.target = qEnvironmentVariable("QUOMM3U_TRANSFER_TARGET");
    form.SetDialogs(&answers);
  }
};

void Run(benchmark::State& state, int sizeOnly) {
  const QStringList entries = Playlists(qEnvironmentVariableIntValue("QUOMM3U_TRANSFER_COUNT"));
  if (entries.isEmpty()) {
    state.SkipWithError("no playlists: set QUOMM3U_TRANSFER_TREE (bench/transfer.sh makes one)");
    return;
  }
  Rig rig(entries, qEnvironmentVariableIsSet("QUOMM3U_TRANSFER_LEVEL")
                       ? qEnvironmentVariableIntValue("QUOMM3U_TRANSFER_LEVEL")
                       : 2);
  Answers& answers = rig.answers;
  TExportForm& form = rig.form;
  CExportCommands& commands = rig.commands;

  double seconds = 0;
  for (auto _ : state) {
    if (!sizeOnly) {
      state.PauseTiming();
      QDir(answers.target).removeRecursively();
      QDir().mkpath(answers.target);
      ::sync();
      state.ResumeTiming();
    }
    answers.totals.clear();
    QElapsedTimer clock;
    clock.start();
    // The window's thread waits in its event loop, as in the program, until the totals box.
    QEventLoop loop;
    answers.loop = &loop;
    commands.StartExport(sizeOnly);
    if (answers.totals.isEmpty()) loop.exec();
    answers.loop = nullptr;
    seconds = clock.nsecsElapsed() / 1e9;
    // Let the window hide and the worker end before the next run.
    while (form.isVisible()) QCoreApplication::processEvents();
  }
  state.counters["playlists"] = static_cast<double>(entries.size());
  state.counters["seconds"] = seconds;
  // One line for bench/transfer.sh: the seconds of the last run and the totals box's text.
  std::fprintf(stderr, "transfer-seconds %.4f %s\n", seconds,
               qPrintable(QString(answers.totals).replace(QLatin1Char('\n'), QLatin1String(" / "))));
}

// A transfer of one playlist of QUOMM3U_TRANSFER_BIGLIST (a million lines) into
// QUOMM3U_TRANSFER_TARGET, cancelled while it is planned, at several moments after planning
// began: the time from the OK of the cancel question until the window has closed, the longest
// of them.
void BM_CancelWhilePlanning(benchmark::State& state) {
  const QString list = qEnvironmentVariable("QUOMM3U_TRANSFER_BIGLIST");
  if (list.isEmpty()) {
    state.SkipWithError("set QUOMM3U_TRANSFER_BIGLIST (bench/transfer.sh makes one)");
    return;
  }
  Rig rig({list}, 1);
  Answers& answers = rig.answers;
  TExportForm& form = rig.form;
  CExportCommands& commands = rig.commands;
  double longest = 0;
  QString moments;
  for (auto _ : state) {
    for (int after : {20, 100, 250, 500, 1000, 1500}) {
      commands.StartExport(0);
      QElapsedTimer since;
      since.start();
      while (since.elapsed() < after) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      if (!form.isVisible()) break;  // planning was over before this moment
      QElapsedTimer answered;
      answers.confirmed = &answered;
      form.CancelTransfer();
      const double ms = answered.nsecsElapsed() / 1e6;
      answers.confirmed = nullptr;
      longest = std::max(longest, ms);
      moments += QStringLiteral(" %1ms:%2").arg(after).arg(ms, 0, 'f', 1);
      while (form.isVisible()) QCoreApplication::processEvents();
    }
  }
  state.counters["longest_ms"] = longest;
  std::fprintf(stderr, "cancel-ms %.1f%s\n", longest, qPrintable(moments));
}

void BM_EstimateToTotals(benchmark::State& state) { Run(state, 1); }
void BM_TransferToTotals(benchmark::State& state) { Run(state, 0); }

BENCHMARK(BM_EstimateToTotals)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TransferToTotals)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CancelWhilePlanning)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
