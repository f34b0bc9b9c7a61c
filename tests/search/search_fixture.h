#pragma once
// The search page over real widgets, a real file list with the program's playlist reader, a
// transport that records its calls and a shell that records what it was asked to show.

#include <QAbstractItemModel>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <functional>
#include <memory>

#include "library/file_list_hooks.h"
#include "library/file_music_lists.h"
#include "library/playlist.h"
#include "platform/shell.h"
#include "search/search_page.h"
#include "settings/settings.h"
#include "support/temp_dir.h"

namespace search_testing {

class RecordingTransport final : public IListTransport {
 public:
  QStringList calls;
  bool playing = false;
  bool Playing() const override { return playing; }
  bool HasCurrentMedia() const override { return false; }
  void StopTrack() override {
    calls << "StopTrack";
    playing = false;
  }
  void PlayFromStart() override {
    calls << "PlayFromStart";
    playing = true;
  }
  void OpenCurrentTrack() override { calls << "OpenCurrentTrack"; }
  void PlayPauseSBClick() override { calls << "PlayPause"; }
  void PlayerClose() override { calls << "PlayerClose"; }
  void PlayerSetPosition(double) override {}
};

class RecordingShell final : public platform::IShell {
 public:
  QStringList shown;
  void ShowInExplorer(const QString& path) override { shown << path; }
  void SetClipboardText(const QString&) override {}
};

class SearchFixture {
 public:
  SearchFixture() : reader_(settings) {
    settings.DisplayLevel = 0;
    settings.MediaMask = QStringLiteral("*.mp3");
    pages.addTab(&groupPage, "グループ");
    pages.addTab(&musicPage, "ファイル");
    pages.addTab(&searchPage, "検索");
    pages.setCurrentWidget(&searchPage);
    FileListHooks hooks;
    hooks.Transport = &transport;
    hooks.Playlists = &reader_;
    lists = std::make_unique<CFileMusicLists>(settings, &fileLB, &musicLB, hooks);
    searchCB.setEditable(true);
    searchCB.setInsertPolicy(QComboBox::NoInsert);
    SearchPageHooks searchHooks;
    searchHooks.Transport = &transport;
    searchHooks.SaveSettings = [this] { ++saves; };
    searchHooks.Shell = &shell;
    page = std::make_unique<CSearchPage>(
        settings, *lists,
        SearchPageControls{&searchCB, &searchButton, &searchLabel, &foundLB, &pages, &musicPage},
        searchHooks);
    // Rows handed over at every playlist, as soon as they are found, so that a test can act
    // between two playlists.
    page->SearchPace = CSearchPace{0, 2048, 1};
  }

  // Puts `playlists` into the file list, in that order.
  void Open(const QStringList& playlists) {
    lists->AddToFileList(playlists, false);
    lists->ShowFileList();
  }

  // Opens `count` playlists p0.m3u, p1.m3u, … holding `lines` each.
  void OpenNumbered(int count, const QByteArray& lines) {
    QStringList playlists;
    for (int i = 0; i < count; ++i) playlists << dir.write(QString("p%1.m3u").arg(i), lines);
    Open(playlists);
  }

  // Runs `fn` once, when the first rows arrive: inside the worker's call that hands over the
  // first playlist's hits and takes the second playlist.
  void OnFirstRows(std::function<void()> fn) {
    QObject::connect(foundLB.model(), &QAbstractItemModel::rowsInserted, &pages,
                     [this, fn, done = false]() mutable {
                       if (done) return;
                       done = true;
                       fn();
                     });
  }

  // Types `text` and clicks the button, then waits for the search's end.
  bool Search(const QString& text) {
    searchCB.setEditText(text);
    searchButton.click();
    return WaitForEnd();
  }
  bool WaitForEnd() {
    return QTest::qWaitFor([&] { return page->SearchThread && page->SearchThread->Finished(); },
                           20000);
  }

  QStringList Rows() const {
    QStringList rows;
    for (int i = 0; i < foundLB.count(); ++i) rows << foundLB.item(i)->text();
    return rows;
  }
  QStringList TrackPaths() const {
    QStringList paths;
    for (const CSearchResult& r : page->SearchResults) paths << r.TrackPath();
    return paths;
  }

  testing_support::TempDir dir;
  Settings settings;
  RecordingTransport transport;
  RecordingShell shell;
  int saves = 0;
  QTabWidget pages;
  QWidget groupPage, musicPage, searchPage;
  QListWidget fileLB, musicLB, foundLB;
  QComboBox searchCB;
  QPushButton searchButton{QStringLiteral("検索")};
  QLabel searchLabel;
  std::unique_ptr<CFileMusicLists> lists;
  std::unique_ptr<CSearchPage> page;

 private:
  CPlaylistReader reader_;
};

}  // namespace search_testing
