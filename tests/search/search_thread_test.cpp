// The worker against a user-interface thread that keeps changing what it reads: the file list
// opened, sorted and cleared, results cleared, searches started and stopped, over and over.
#include "search/search_thread.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include "library/list_helpers.h"
#include "search_fixture.h"

namespace {

using search_testing::SearchFixture;

// Row i shows result i: the playlist's row text and the file name of its track.
void ExpectRowsMatchResults(const SearchFixture& f) {
  const QList<CSearchResult>& results = f.page->SearchResults;
  ASSERT_EQ(f.foundLB.count(), results.size());
  for (int i = 0; i < results.size(); ++i) {
    const QString expected = PathTail(results[i].PlaylistPath, f.settings.DisplayLevel) + " - " +
                             PathFileName(results[i].TrackPath());
    ASSERT_EQ(f.foundLB.item(i)->text(), expected) << i;
  }
}

TEST(SearchThread, ChangesOfTheFileListWhileSearchesRunAndStop) {
  SearchFixture f;
  QStringList playlists;
  for (int i = 0; i < 60; ++i) {
    QByteArray lines;
    for (int j = 0; j < 200; ++j)
      lines += QByteArray::number(i) + "/hit " + QByteArray::number(j) + ".mp3\n";
    playlists << f.dir.write(QString("p%1.m3u").arg(i, 2, 10, QChar('0')), lines);
  }
  // Undisturbed, with the pace the program uses: every hit, in playlist order, row by row.
  f.page->SearchPace = CSearchPace{};
  f.Open(playlists);
  ASSERT_TRUE(f.Search("HIT"));
  ASSERT_EQ(f.page->SearchResults.size(), 60 * 200);
  EXPECT_EQ(f.page->SearchResults.back().PlaylistPath, playlists.back());
  ExpectRowsMatchResults(f);

  QRandomGenerator random(14);
  for (int round = 0; round < 40; ++round) {
    // Both paces: rows handed over at every playlist, and in batches by time.
    f.page->SearchPace = round % 2 ? CSearchPace{} : CSearchPace{0, 2048, 1};
    f.Open(playlists);
    f.searchCB.setEditText("HIT");
    f.searchButton.click();
    // Let the worker get some way, then disturb it while it runs.
    QTest::qWait(random.bounded(3));
    switch (round % 5) {
      case 0:
        f.lists->MnFileSortClick();
        break;
      case 1:
        f.lists->AddToFileList({playlists.value(round)}, false);
        f.lists->ShowFileList();
        break;
      case 2:
        f.page->ClearSearchResults();
        break;
      case 3:
        f.pages.setCurrentIndex(0);
        f.pages.setCurrentIndex(2);
        break;
      default:
        f.searchButton.click();  // cancel
        break;
    }
    ExpectRowsMatchResults(f);
    if (round % 7 == 6) {
      // A worker deleted while it still runs: the wait serves its calls instead of hanging.
      f.page->Finalize();
      EXPECT_FALSE(f.page->SearchThread);
      EXPECT_TRUE(f.page->SearchStop);
      continue;
    }
    ASSERT_TRUE(f.WaitForEnd()) << round;
    ExpectRowsMatchResults(f);
    EXPECT_EQ(f.searchButton.text(), "検索");
    EXPECT_TRUE(f.page->SearchStop);
    EXPECT_FALSE(f.page->SearchRequested);
  }
}

}  // namespace
