#include "search/search_page.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLineEdit>
#include <QTimer>
#include <ostream>

#include "library/list_box.h"
#include "platform/codepage.h"
#include "search_fixture.h"

namespace {

using search_testing::SearchFixture;

struct HistoryCase {
  const char* label;
  QStringList before;
  const char* text;
  QStringList after;
  int selected;
};
void PrintTo(const HistoryCase& c, std::ostream* os) { *os << c.label; }

QStringList Numbered(int n, const QString& prefix = "t") {
  QStringList items;
  for (int i = 0; i < n; ++i) items << prefix + QString::number(i);
  return items;
}

class SearchHistory : public testing::TestWithParam<HistoryCase> {};

TEST_P(SearchHistory, KeepsItsOrderAndLength) {
  const HistoryCase& c = GetParam();
  int selected = -2;
  EXPECT_EQ(SearchHistoryAfter(c.before, c.text, selected), c.after);
  EXPECT_EQ(selected, c.selected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SearchHistory,
    testing::Values(HistoryCase{"existing goes second", {"a", "b", "c"}, "c", {"a", "c", "b"}, 1},
                    HistoryCase{"first stays", {"a", "b", "c"}, "a", {"a", "b", "c"}, -1},
                    HistoryCase{"new goes first", {"a", "b", "c"}, "d", {"d", "a", "b", "c"}, -1},
                    HistoryCase{"case ignored", {"a", "Love"}, "LOVE", {"a", "Love"}, 1},
                    HistoryCase{"twentieth falls off", Numbered(20), "new",
                                QStringList{"new"} + Numbered(19), -1},
                    HistoryCase{"empty history", {}, "x", {"x"}, -1}));

TEST(SearchPage, HistoryInTheBoxShowsTheStoredText) {
  SearchFixture f;
  f.Open({f.dir.write("a.m3u", "x.mp3\n")});
  f.searchCB.addItems({"a", "Love", "c"});
  ASSERT_TRUE(f.Search("LOVE"));
  QStringList items;
  for (int i = 0; i < f.searchCB.count(); ++i) items << f.searchCB.itemText(i);
  EXPECT_EQ(items, QStringList({"a", "Love", "c"}));
  EXPECT_EQ(f.searchCB.currentText(), "Love");
  ASSERT_TRUE(f.Search("new"));
  EXPECT_EQ(f.searchCB.itemText(0), "new");
  EXPECT_EQ(f.searchCB.currentText(), "new");
}

TEST(SearchPage, RowsAndTrackPathsOfEveryHit) {
  SearchFixture f;
  // A playlist made on Windows, another in a folder below, and the same track in both.
  const QString rock =
      f.dir.write("Lists/rock.m3u",
                  "#EXTM3U\r\n#EXTINF:215,Love Song\r\n  #EXTINF:1,love\r\nMusic\\Love Song.mp3\r\n"
                  "\r\nother.mp3\r\n");
  const QString pop = f.dir.write("Lists/Sub/pop.m3u", "../Music/Love Song.mp3\n/abs/LOVE.flac\n");
  f.Open({rock, pop});
  ASSERT_TRUE(f.Search("love"));
  EXPECT_EQ(f.Rows(), QStringList({"rock.m3u - Love Song.mp3", "pop.m3u - Love Song.mp3",
                                   "pop.m3u - LOVE.flac"}));
  EXPECT_EQ(f.TrackPaths(),
            QStringList({f.dir.file("Lists/Music/Love Song.mp3"),
                         f.dir.file("Lists/Music/Love Song.mp3"), "/abs/LOVE.flac"}));
  EXPECT_EQ(f.page->SearchResults[0].PlaylistPath, rock);
  EXPECT_EQ(f.page->SearchResults[1].PlaylistPath, pop);
  EXPECT_EQ(f.searchLabel.text(), "終了：3 件みつかりました");
  EXPECT_EQ(f.searchButton.text(), "検索");
  EXPECT_TRUE(f.searchCB.isEnabled());

  // With a display level of 1 the row shows the playlist's folder too.
  f.settings.DisplayLevel = 1;
  ASSERT_TRUE(f.Search("other"));
  EXPECT_EQ(f.Rows(), QStringList({"Lists/rock.m3u - other.mp3"}));
}

// Playlists of one album in every encoding a playlist comes in, UTF-8 without a mark among
// them (as Linux tools write it): the search reads each as the album reader does, so each is
// found by its text, each row names the real track, and a double-click on a row of the UTF-8
// one plays that track. "名前" in UTF-8 also passes the Shift-JIS test: in a playlist of that
// line alone the reading that names the album's files wins, as it does for the album.
TEST(SearchPage, EveryPlaylistThatPlaysIsFoundByItsText) {
  SearchFixture f;
  const QString sakura = f.dir.write(QStringLiteral("Album/01 桜.mp3"), "x");
  f.dir.write(QStringLiteral("Album/02 名前.mp3"), "x");
  const QString lines = QStringLiteral("01 桜.mp3\n02 名前.mp3\n");
  QByteArray utf16("\xFF\xFE");
  for (const QChar c : lines) utf16.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
  const QStringList playlists = {
      f.dir.write("Album/utf8.m3u", lines.toUtf8()),
      f.dir.write("Album/utf8 mark.m3u", "\xEF\xBB\xBF" + lines.toUtf8()),
      f.dir.write("Album/sjis.m3u", platform::Utf16ToCp932(lines)),
      f.dir.write("Album/utf16.m3u", utf16),
      f.dir.write("Album/name only.m3u", QStringLiteral("02 名前.mp3\n").toUtf8()),
  };
  f.Open(playlists);
  const QStringList names = {"utf8.m3u", "utf8 mark.m3u", "sjis.m3u", "utf16.m3u"};
  ASSERT_TRUE(f.Search(QStringLiteral("名前")));
  QStringList rows;
  for (const QString& name : names + QStringList{"name only.m3u"})
    rows << name + QStringLiteral(" - 02 名前.mp3");
  EXPECT_EQ(f.Rows(), rows);

  ASSERT_TRUE(f.Search(QStringLiteral("桜")));
  rows.clear();
  for (const QString& name : names) rows << name + QStringLiteral(" - 01 桜.mp3");
  EXPECT_EQ(f.Rows(), rows);
  f.transport.calls.clear();
  SetFocusedRow(&f.foundLB, 0);
  f.page->FoundLBDblClick();
  EXPECT_EQ(f.lists->FileIndex, 0);
  EXPECT_EQ(f.lists->MusicList.value(f.lists->MusicIndex), sakura);
  EXPECT_EQ(f.transport.calls.mid(f.transport.calls.size() - 2),
            QStringList({"OpenCurrentTrack", "PlayFromStart"}));
}

// "H21" searched while the history begins with "h21": the history is left as it is, and the
// box still shows what was typed, also once it has lost the keyboard to the search.
TEST(SearchPage, TheTypedTextStaysWhenTheHistoryHoldsItInAnotherCase) {
  SearchFixture f;
  f.Open({f.dir.write("a.m3u", "h21 one.mp3\n")});
  f.searchCB.setParent(&f.searchPage);
  f.searchCB.addItems({"h21", "other"});
  f.pages.show();
  f.pages.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&f.pages));
  f.searchCB.setFocus();
  f.searchCB.setEditText("H21");
  QTest::keyClick(f.searchCB.lineEdit(), Qt::Key_Return);
  ASSERT_TRUE(f.WaitForEnd());
  EXPECT_EQ(f.Rows(), QStringList({"a.m3u - h21 one.mp3"}));
  QStringList items;
  for (int i = 0; i < f.searchCB.count(); ++i) items << f.searchCB.itemText(i);
  EXPECT_EQ(items, QStringList({"h21", "other"}));
  EXPECT_EQ(f.searchCB.currentText(), "H21");
  // Leaving the box keeps it too.
  f.searchButton.setParent(&f.searchPage);
  f.searchButton.show();
  f.searchButton.setFocus();
  QCoreApplication::processEvents();
  EXPECT_EQ(f.searchCB.currentText(), "H21");
}

TEST(SearchPage, ButtonDoesNothingWithoutTextOrPlaylists) {
  SearchFixture f;
  f.searchButton.click();  // no text
  f.searchCB.setEditText("x");
  f.searchButton.click();  // empty file list
  EXPECT_FALSE(f.page->SearchThread);
  EXPECT_EQ(f.searchCB.count(), 0);
  EXPECT_EQ(f.searchLabel.text(), "");
}

TEST(SearchPage, BadPlaylistsArePassedOverAndTheEndAlwaysShows) {
  SearchFixture f;
  QByteArray garbage;
  for (int i = 0; i < 4096; ++i) garbage.append(static_cast<char>((i * 37) % 256));
  f.dir.write("folder.m3u/x.mp3", "");
  const QString unreadable = f.dir.write("locked.m3u", "hit.mp3\n");
  QFile::setPermissions(unreadable, QFileDevice::WriteOwner);
  f.Open({f.dir.file("missing.m3u"), f.dir.file("folder.m3u"), unreadable,
          f.dir.write("garbage.m3u", garbage), f.dir.write("bad.m3u", "\x81\xFFhit\x80.mp3\n"),
          f.dir.write("long.m3u", QByteArray(100000, 'a') + "hit.mp3\n"),
          f.dir.write("good.m3u", "hit.mp3\n")});
  ASSERT_TRUE(f.Search("hit"));
  QStringList tails;
  for (const QString& row : f.Rows()) tails << row.section(" - ", 0, 0);
  EXPECT_EQ(tails.mid(tails.size() - 3), QStringList({"bad.m3u", "long.m3u", "good.m3u"}));
  EXPECT_TRUE(f.searchLabel.text().startsWith("終了："));
}

// Playlists deleted while the search runs are passed over like unreadable ones.
TEST(SearchPage, PlaylistsDeletedDuringTheSearchArePassedOver) {
  SearchFixture f;
  f.OpenNumbered(6, "hit.mp3\n");
  f.OnFirstRows([&] {
    for (int i = 2; i < 5; ++i) QFile::remove(f.dir.file(QString("p%1.m3u").arg(i)));
  });
  ASSERT_TRUE(f.Search("hit"));
  QStringList tails;
  for (const QString& row : f.Rows()) tails << row.section(" - ", 0, 0);
  EXPECT_EQ(tails, QStringList({"p0.m3u", "p1.m3u", "p5.m3u"}));
  EXPECT_EQ(f.searchLabel.text(), "終了：3 件みつかりました");
}

TEST(SearchPage, OutcomeLineWhenNothingIsFound) {
  SearchFixture f;
  f.Open({f.dir.write("a.m3u", "a.mp3\n")});
  ASSERT_TRUE(f.Search("zzz"));
  EXPECT_EQ(f.searchLabel.text(), "終了：みつかりませんでした");
  EXPECT_TRUE(f.Rows().isEmpty());
}

TEST(SearchPage, ChangeOfPageStopsAfterThePlaylistUnderWay) {
  SearchFixture f;
  f.OpenNumbered(5, "hit.mp3\nhit2.mp3\n");
  // The user changes the page as the first rows arrive: the second playlist, taken in the same
  // call, is still searched whole, and no third.
  f.OnFirstRows([&] { f.pages.setCurrentWidget(&f.groupPage); });
  ASSERT_TRUE(f.Search("hit"));
  EXPECT_EQ(f.Rows().size(), 4);
  EXPECT_EQ(f.page->SearchResults.size(), 4);
  EXPECT_EQ(f.searchLabel.text(), "キャンセルしました：4 件みつかりました");
}

TEST(SearchPage, ButtonDuringASearchCancelsIt) {
  SearchFixture f;
  f.OpenNumbered(5, "hit.mp3\n");
  f.OnFirstRows([&] {
    EXPECT_EQ(f.searchButton.text(), "キャンセル");
    EXPECT_FALSE(f.searchCB.isEnabled());
    f.searchButton.click();
  });
  ASSERT_TRUE(f.Search("hit"));
  EXPECT_EQ(f.searchLabel.text(), "キャンセルしました：2 件みつかりました");
  EXPECT_EQ(f.searchButton.text(), "検索");
}

TEST(SearchPage, ClearDuringASearchLeavesNoRows) {
  SearchFixture f;
  f.OpenNumbered(5, "hit.mp3\n");
  // Cleared from the event loop, as the menu would, not from inside the list's own signal.
  bool cleared = false;
  f.OnFirstRows([&] {
    cleared = true;
    QTimer::singleShot(0, f.page.get(), [&] { f.page->MnFouldClearClick(); });
  });
  ASSERT_TRUE(f.Search("hit"));
  EXPECT_TRUE(cleared);
  EXPECT_TRUE(f.Rows().isEmpty());
  EXPECT_TRUE(f.page->SearchResults.isEmpty());
  EXPECT_TRUE(f.searchLabel.text().startsWith("キャンセルしました："));
}

TEST(SearchPage, EnterInTheBoxStartsASearch) {
  SearchFixture f;
  f.Open({f.dir.write("a.m3u", "hit.mp3\n")});
  f.searchCB.setParent(&f.searchPage);
  f.pages.show();
  f.pages.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&f.pages));
  f.searchCB.setFocus();
  f.searchCB.setEditText("hit");
  QTest::keyClick(f.searchCB.lineEdit(), Qt::Key_Return);
  ASSERT_TRUE(f.WaitForEnd());
  EXPECT_EQ(f.Rows(), QStringList({"a.m3u - hit.mp3"}));
  // The box, disabled while the search ran, has the keyboard again for the next word.
  EXPECT_TRUE(f.searchCB.hasFocus() || f.searchCB.lineEdit()->hasFocus());
}

TEST(SearchPage, PlayingAResultWhileAnotherAlbumPlays) {
  SearchFixture f;
  const QString other = f.dir.write("other/o.m3u", "o.mp3\n");
  f.dir.write("other/o.mp3", "x");
  const QString album = f.dir.write("album/a.m3u", "01 intro.mp3\nsub\\02 love.mp3\n");
  f.dir.write("album/01 intro.mp3", "x");
  const QString track = f.dir.write("album/sub/02 love.mp3", "x");
  f.Open({other, album});
  f.lists->FileIndex = 0;
  f.lists->LoadMusicList();
  f.transport.playing = true;
  ASSERT_TRUE(f.Search("love"));
  ASSERT_EQ(f.Rows(), QStringList({"a.m3u - 02 love.mp3"}));
  f.transport.calls.clear();
  SetFocusedRow(&f.foundLB, 0);
  f.page->FoundLBKeyDown(Qt::Key_Return);

  EXPECT_EQ(f.lists->FileIndex, 1);
  EXPECT_EQ(SelectedRows(&f.fileLB), QList<int>({1}));
  EXPECT_EQ(f.lists->MusicIndex, 1);
  EXPECT_EQ(f.lists->MusicList.value(1), track);
  EXPECT_EQ(SelectedRow(&f.musicLB), 1);
  EXPECT_EQ(FocusedRow(&f.foundLB), -1);
  EXPECT_EQ(f.pages.currentWidget(), &f.musicPage);
  EXPECT_EQ(f.transport.calls.first(), "StopTrack");
  EXPECT_EQ(f.transport.calls.mid(f.transport.calls.size() - 2),
            QStringList({"OpenCurrentTrack", "PlayFromStart"}));
}

// A CUE sheet's tracks are found by their TITLE and by their FILE line, shown by their title,
// and a double-click plays the track found; lines that are neither (PERFORMER, REM) find
// nothing.
TEST(SearchPage, CueTracksAreFoundByTitleAndFileLine) {
  SearchFixture f;
  f.dir.write("cue/Love Image.mp3", "x");
  f.dir.write("cue/other.mp3", "x");
  const QString sheet = f.dir.write(
      "cue/album.cue",
      "REM COMMENT love\nPERFORMER \"Lovers\"\nFILE \"other.mp3\" MP3\n"
      "TRACK 01 AUDIO\nTITLE \"Intro\"\nINDEX 01 00:00:00\n"
      "TRACK 02 AUDIO\nTITLE \"Love Song\"\nINDEX 01 01:00:00\n"
      "FILE \"Love Image.mp3\" MP3\nTRACK 03 AUDIO\nINDEX 01 00:00:00\n");
  f.Open({sheet});
  ASSERT_TRUE(f.Search("LOVE"));
  EXPECT_EQ(f.Rows(), QStringList({"album.cue - Love Song", "album.cue - トラック 03"}));
  EXPECT_EQ(f.TrackPaths(), QStringList({sheet + "/02", sheet + "/03"}));
  ASSERT_TRUE(f.Search("intro"));
  EXPECT_EQ(f.Rows(), QStringList({"album.cue - Intro"}));

  ASSERT_TRUE(f.Search("love"));
  SetFocusedRow(&f.foundLB, 0);
  f.page->FoundLBKeyDown(Qt::Key_Return);
  EXPECT_EQ(f.lists->MusicIndex, 1);
  EXPECT_EQ(f.lists->MusicList.value(1), sheet + "/02");
  // Shown in the file manager: the file the track is a stretch of.
  SetFocusedRow(&f.foundLB, 1);
  f.page->MnFoundExplorerOpenClick();
  EXPECT_EQ(f.shell.shown, QStringList{f.dir.file("cue/Love Image.mp3")});
}

TEST(SearchPage, ResultsThatCannotPlayDoNothingMore) {
  SearchFixture f;
  const QString album = f.dir.write("a.m3u", "gone.mp3\n");
  const QString removed = f.dir.write("b.m3u", "gone too.mp3\n");
  f.Open({album, removed});
  ASSERT_TRUE(f.Search("gone"));
  ASSERT_EQ(f.Rows().size(), 2);
  // A track that does not exist: its album is loaded, nothing plays.
  SetFocusedRow(&f.foundLB, 0);
  f.page->FoundLBDblClick();
  EXPECT_EQ(f.lists->FileIndex, 0);
  EXPECT_FALSE(f.transport.calls.contains("PlayFromStart"));
  // A playlist that has left the file list: nothing at all.
  f.lists->FileIndex = 0;
  f.lists->AddToFileList({album}, false);
  f.transport.calls.clear();
  SetFocusedRow(&f.foundLB, 1);
  f.page->FoundLBDblClick();
  EXPECT_TRUE(f.transport.calls.isEmpty());
  EXPECT_EQ(f.pages.currentWidget(), &f.searchPage);
}

TEST(SearchPage, MenuCommandsActOnTheFocusedRowOnly) {
  SearchFixture f;
  f.Open({f.dir.write("a.m3u", "x/hit.mp3\n")});
  f.lists->MusicList = {"/keep.mp3"};
  const auto runAll = [&] {
    f.page->MnFoundExplorerOpenClick();
    f.page->MnFoundAddClick();
  };
  runAll();  // no results at all
  ASSERT_TRUE(f.Search("hit"));
  SetFocusedRow(&f.foundLB, -1);
  runAll();  // results, but no focused row
  EXPECT_TRUE(f.shell.shown.isEmpty());
  EXPECT_EQ(f.lists->MusicList, QStringList({"/keep.mp3"}));
  EXPECT_EQ(f.saves, 0);

  SetFocusedRow(&f.foundLB, 0);
  runAll();
  const QString track = f.dir.file("x/hit.mp3");
  EXPECT_EQ(f.shell.shown, QStringList({track}));
  // Added as it is: no test that it exists, and again when asked again.
  EXPECT_EQ(f.lists->MusicList, QStringList({"/keep.mp3", track}));
  EXPECT_EQ(f.musicLB.count(), 2);
  EXPECT_EQ(f.saves, 1);

  f.page->MnFouldClearClick();
  EXPECT_TRUE(f.Rows().isEmpty());
  EXPECT_TRUE(f.page->SearchResults.isEmpty());
  EXPECT_EQ(f.searchLabel.text(), "");
}

}  // namespace
