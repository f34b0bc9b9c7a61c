// Planning without a window: folder tails, the place of a line under the target, the size
// format, and what a plan holds for a small library.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <ostream>

#include "library/qt_print.h"
#include "support/temp_dir.h"
#include "transfer/size_format.h"
#include "transfer/transfer_plan.h"

namespace {

struct SizeCase {
  qint64 bytes;
  const char* text;
};
void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.bytes; }

class SizeFormat : public testing::TestWithParam<SizeCase> {};

TEST_P(SizeFormat, FollowsTheMegabytePattern) {
  EXPECT_EQ(FormatTransferSize(GetParam().bytes), QString::fromUtf8(GetParam().text));
}

constexpr qint64 kMiB = qint64{1} << 20;
INSTANTIATE_TEST_SUITE_P(
    Table, SizeFormat,
    testing::Values(SizeCase{0, " MB"}, SizeCase{1, " MB"}, SizeCase{kMiB / 2, ".5 MB"},
                    SizeCase{kMiB / 8, ".13 MB"},  // .125 rounds up
                    SizeCase{kMiB, "1 MB"}, SizeCase{kMiB * 5 / 2, "2.5 MB"},
                    SizeCase{kMiB * 5 / 4, "1.25 MB"}, SizeCase{1536 * kMiB, "1,536 MB"},
                    SizeCase{1000 * kMiB, "1,000 MB"}, SizeCase{999 * kMiB, "999 MB"},
                    SizeCase{1000 * kMiB - 1, "1,000 MB"},  // 999.999… rounds to a new thousand
                    SizeCase{(qint64{4} << 30) + 1, "4,096 MB"},
                    SizeCase{1234567 * kMiB + kMiB * 89 / 100 + 1, "1,234,567.89 MB"},
                    SizeCase{-5, " MB"}));

struct TailCase {
  const char* path;
  int level;
  const char* tail;
};
void PrintTo(const TailCase& c, std::ostream* os) { *os << c.path << " @" << c.level; }

class FolderTail : public testing::TestWithParam<TailCase> {};

TEST_P(FolderTail, KeepsTheLastFolderNames) {
  EXPECT_EQ(TransferFolderTail(QString::fromUtf8(GetParam().path), GetParam().level),
            QString::fromUtf8(GetParam().tail));
}

INSTANTIATE_TEST_SUITE_P(Table, FolderTail,
                         testing::Values(TailCase{"/Music/Rock/Album/list.m3u", 0, ""},
                                         TailCase{"/Music/Rock/Album/list.m3u", 1, "Album/"},
                                         TailCase{"/Music/Rock/Album/list.m3u", 2, "Rock/Album/"},
                                         TailCase{"/Music/Rock/Album/list.m3u", 3,
                                                  "Music/Rock/Album/"},
                                         TailCase{"/Music/Rock/Album/list.m3u", 100,
                                                  "Music/Rock/Album/"},
                                         TailCase{"/Music/Rock/Album/list.m3u", -1, ""},
                                         TailCase{"/list.m3u", 3, ""},
                                         TailCase{"/音楽/アルバム/list.m3u", 1, "アルバム/"}));

struct PlaceCase {
  const char* tail;
  const char* line;
  const char* place;  // null: above the target, or no file
};
void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.tail << " + " << c.line; }

class TargetPlace : public testing::TestWithParam<PlaceCase> {};

TEST_P(TargetPlace, StaysBelowTheTargetOrIsRefused) {
  QString place;
  const bool ok =
      TransferTargetPlace(QString::fromUtf8(GetParam().tail), QString::fromUtf8(GetParam().line),
                          place);
  if (!GetParam().place) {
    EXPECT_FALSE(ok) << place.toStdString();
  } else {
    EXPECT_TRUE(ok);
    EXPECT_EQ(place, QString::fromUtf8(GetParam().place));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, TargetPlace,
    testing::Values(PlaceCase{"Album/", "01.mp3", "Album/01.mp3"},
                    PlaceCase{"", "01.mp3", "01.mp3"},
                    PlaceCase{"Album/", "CD1\\01.mp3", "Album/CD1/01.mp3"},
                    PlaceCase{"Album/", "./01.mp3", "Album/01.mp3"},
                    PlaceCase{"Album/", "..\\x.mp3", "x.mp3"},
                    PlaceCase{"Album/", "../../x.mp3", nullptr},
                    PlaceCase{"", "../x.mp3", nullptr},
                    PlaceCase{"Rock/Album/", "...\\x.mp3", "x.mp3"},  // "..." is two up
                    PlaceCase{"Rock/Album/", "....\\x.mp3", nullptr},
                    PlaceCase{"Album/", "sub/../../x.mp3", "x.mp3"},
                    PlaceCase{"Album/", "sub/../../../x.mp3", nullptr},
                    PlaceCase{"Album/", "sub\\..\\..\\..\\..\\etc\\x.mp3", nullptr},
                    PlaceCase{"Album/", "/abs/x.mp3", nullptr},
                    PlaceCase{"Album/", "\\abs\\x.mp3", nullptr},
                    PlaceCase{"Album/", "sub/", nullptr}, PlaceCase{"Album/", "..", nullptr},
                    PlaceCase{"Album/", "", nullptr}));

// A small library planned without a target on the disk.
class PlanTest : public testing::Test {
 protected:
  QString Write(const QString& name, const QByteArray& bytes = "data") {
    return music.write(name, bytes);
  }
  TransferOptions Options(int level, bool sizeOnly) {
    TransferOptions o;
    o.MediaMask = QStringLiteral("*.mp3;*.flac;");
    o.OtherMask = QStringLiteral("*.jpg;*.jpeg;");
    o.TargetFolder = out.path();
    o.CharacterSet = QStringLiteral("Shift-JIS");
    o.CRCode = QStringLiteral("CR + LF");
    o.FolderLevel = level;
    o.SizeOnly = sizeOnly;
    return o;
  }
  testing_support::TempDir music;
  testing_support::TempDir out;
  TransferLists lists;
  TransferTotals totals;
};

TEST_F(PlanTest, KeepsOnlyLinesOfExistingMediaAndFindsThePicturesBesideThem) {
  const QString list =
      Write("Album/list.m3u", "01.mp3\r\n#EXTINF:123,Title\r\nmissing.mp3\r\nnotes.txt\r\n");
  const QString track = Write("Album/01.mp3", QByteArray(3000, 'a'));
  const QString cover = Write("Album/cover.jpg", QByteArray(100, 'c'));
  Write("Album/notes.txt");
  Write("Album/sub/inner.jpg");  // accompanying files are never looked for in subfolders
  ASSERT_TRUE(PlanTransfer({list}, Options(1, false), lists, totals));

  EXPECT_EQ(lists.KeptLines, QStringList{"01.mp3"});
  ASSERT_EQ(lists.Sources.size(), 2);
  EXPECT_EQ(lists.Sources[0].Path, track);
  EXPECT_EQ(lists.Sources[1].Path, cover);
  EXPECT_EQ(lists.Targets, (QStringList{out.file("Album/01.mp3"), out.file("Album/cover.jpg")}));
  EXPECT_EQ(totals.TotalBytes, 3100);
  EXPECT_EQ(totals.FileCount, 2);
  ASSERT_EQ(lists.PlaylistCopies.size(), 1);
  EXPECT_EQ(lists.PlaylistCopies[0].Path, out.file("Album/list.m3u"));
  EXPECT_EQ(lists.PlaylistCopies[0].Bytes, QByteArray("01.mp3\r\n"));
  EXPECT_EQ(lists.PlaylistCopies[0].Kind, PlaylistCopyKind::Write);
}

// An .m3u8 playlist is read as UTF-8 (its mark skipped) and its copy keeps its name and stays
// what the name says, UTF-8 without a mark with LF line ends, whatever encoding the copies of
// other playlists are written in. Names are kept to what those other copies can write, and to
// nothing when only .m3u8 copies name them.
TEST_F(PlanTest, AnM3u8CopyStaysUtf8AndKeepsItsName) {
  const QString yuzu = QString::fromUtf8("01 ゆず.flac");  // its UTF-8 passes the Shift-JIS test
  const QString ete = QString::fromUtf8("été.flac");      // é has no Shift-JIS
  const QString m3u8 = Write(QString::fromUtf8("Album/ゆず.m3u8"),
                             "\xEF\xBB\xBF#EXTM3U\r\n#EXTINF:215,ゆず\r\n" + yuzu.toUtf8() +
                                 "\r\n" + ete.toUtf8() + "\r\n");
  Write("Album/" + yuzu);
  Write("Album/" + ete);
  const QString m3u = Write("Other/list.m3u", "a.mp3\n");
  Write("Other/a.mp3");

  ASSERT_TRUE(PlanTransfer({m3u8}, Options(1, false), lists, totals));
  EXPECT_EQ(totals.FileCount, 2);
  ASSERT_EQ(lists.PlaylistCopies.size(), 1);
  EXPECT_EQ(lists.PlaylistCopies[0].Path, out.file(QString::fromUtf8("Album/ゆず.m3u8")));
  EXPECT_EQ(lists.PlaylistCopies[0].Bytes, (yuzu + "\n" + ete + "\n").toUtf8());
  EXPECT_EQ(lists.Targets, (QStringList{out.file("Album/" + yuzu), out.file("Album/" + ete)}));

  ASSERT_TRUE(PlanTransfer({m3u8, m3u}, Options(1, false), lists, totals));
  ASSERT_EQ(lists.PlaylistCopies.size(), 2);
  const QString renamed = QString::fromUtf8("_t_.flac");
  EXPECT_EQ(lists.PlaylistCopies[0].Bytes, (yuzu + "\n" + renamed + "\n").toUtf8());
  EXPECT_EQ(lists.PlaylistCopies[1].Path, out.file("Other/list.m3u"));
  EXPECT_EQ(lists.PlaylistCopies[1].Bytes, QByteArray("a.mp3\r\n"));
  EXPECT_EQ(lists.Targets[1], out.file("Album/" + renamed));
}

// A CUE sheet's files are its FILE lines' names: the images are copied with the pictures
// beside them, and the sheet's copy keeps every line, re-encoded as playlist copies are, each
// FILE line naming its image's copy (a name the target cannot write is renamed there too). A
// FLAC file that carries its sheet is copied as a file, with no sheet to write.
TEST_F(PlanTest, ACueSheetCopyNamesTheCopiesOfItsImages) {
  const QString yuzu = QString::fromUtf8("ゆず.flac");
  const QString ete = QString::fromUtf8("été.flac");  // é has no Shift-JIS
  const QString sheet =
      Write("Album/album.cue", ("\xEF\xBB\xBFREM DATE 2001\nPERFORMER \"P\"\nFILE \"" + yuzu +
                                "\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\nFILE " + ete +
                                " WAVE\n  TRACK 02 AUDIO\n    INDEX 01 00:00:00\n"
                                "FILE \"gone.flac\" WAVE\n  TRACK 03 AUDIO\n")
                                   .toUtf8());
  Write("Album/" + yuzu, QByteArray(100, 'a'));
  Write("Album/" + ete, QByteArray(10, 'b'));
  Write("Album/cover.jpg", QByteArray(1, 'c'));

  ASSERT_TRUE(PlanTransfer({sheet}, Options(1, false), lists, totals));
  EXPECT_EQ(totals.FileCount, 3);
  EXPECT_EQ(totals.TotalBytes, 111);
  const QString renamed = QStringLiteral("_t_.flac");
  EXPECT_EQ(lists.Targets, QStringList({out.file("Album/" + yuzu), out.file("Album/" + renamed),
                                        out.file("Album/cover.jpg")}));
  ASSERT_EQ(lists.PlaylistCopies.size(), 1);
  const PlaylistCopy& copy = lists.PlaylistCopies[0];
  EXPECT_EQ(copy.Path, out.file("Album/album.cue"));
  const QStringList lines{"REM DATE 2001",
                          "PERFORMER \"P\"",
                          "FILE \"" + yuzu + "\" WAVE",
                          "  TRACK 01 AUDIO",
                          "    INDEX 01 00:00:00",
                          "FILE \"" + renamed + "\" WAVE",
                          "  TRACK 02 AUDIO",
                          "    INDEX 01 00:00:00",
                          "FILE \"gone.flac\" WAVE",
                          "  TRACK 03 AUDIO"};
  EXPECT_EQ(copy.Lines, lines);
  EXPECT_EQ(copy.Bytes, EncodePlaylistCopy(lines, "Shift-JIS", "CR + LF"));
  EXPECT_TRUE(copy.Bytes.contains("FILE \"_t_.flac\" WAVE\r\n"));

  const QString image = Write("Image/image.flac", QByteArray(50, 'd'));
  ASSERT_TRUE(PlanTransfer({image}, Options(1, false), lists, totals));
  EXPECT_EQ(lists.Targets, QStringList{out.file("Image/image.flac")});
  EXPECT_TRUE(lists.PlaylistCopies.isEmpty());
}

TEST_F(PlanTest, AnEstimateEncodesNoCopyAndCountsTheSame) {
  const QString list = Write("Album/list.m3u", "01.mp3\n");
  Write("Album/01.mp3", QByteArray(10, 'a'));
  Write("Album/front.jpeg", QByteArray(5, 'b'));
  ASSERT_TRUE(PlanTransfer({list}, Options(1, true), lists, totals));
  EXPECT_TRUE(lists.PlaylistCopies.isEmpty());
  EXPECT_EQ(totals.TotalBytes, 15);
  EXPECT_EQ(totals.FileCount, 2);
  EXPECT_TRUE(QDir(out.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

TEST_F(PlanTest, AMissingPlaylistEndsPlanningThere) {
  const QString first = Write("A/a.m3u", "1.mp3\n");
  Write("A/1.mp3");
  const QString second = Write("B/b.m3u", "2.mp3\n");
  Write("B/2.mp3");
  struct Progress : ITransferPlanProgress {
    void PlanningEntry(int, const QString& e) override { seen.append(e); }
    void PlaylistMissing(const QString& e) override { missing = e; }
    void PlanningAccompanying() override { accompanying = true; }
    QStringList seen;
    QString missing;
    bool accompanying = false;
  } progress;
  const QString gone = music.file("gone.m3u");
  EXPECT_FALSE(PlanTransfer({first, gone, second}, Options(1, true), lists, totals, &progress));
  EXPECT_EQ(progress.seen, (QStringList{first, gone}));
  EXPECT_EQ(progress.missing, gone);
  EXPECT_FALSE(progress.accompanying);
  // A folder is no playlist either.
  EXPECT_FALSE(PlanTransfer({music.file("A")}, Options(1, true), lists, totals, &progress));
  EXPECT_EQ(progress.missing, music.file("A"));
}

TEST_F(PlanTest, FilesOfFourGibibytesAndMoreCountInFull) {
  const QString list = Write("Big/list.m3u", "big.mp3\n");
  const QString big = music.file("Big/big.mp3");
  QFile file(big);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  ASSERT_TRUE(file.resize((qint64{5} << 30) + 7));  // sparse: no room taken
  file.close();
  ASSERT_TRUE(PlanTransfer({list}, Options(0, true), lists, totals));
  EXPECT_EQ(totals.TotalBytes, (qint64{5} << 30) + 7);
  ASSERT_EQ(lists.Sources.size(), 1);
  EXPECT_EQ(lists.Sources[0].Size, (qint64{5} << 30) + 7);
  EXPECT_EQ(FormatTransferSize(totals.TotalBytes), QStringLiteral("5,120 MB"));
}

TEST_F(PlanTest, ThePlaylistItselfIsNeverOverwritten) {
  // A transfer into the album's own folder at level 0: its copy would be the playlist itself.
  const QString list = Write("Album/list.m3u", "#EXTM3U\r\n01.mp3\r\n");
  Write("Album/01.mp3");
  TransferOptions o = Options(0, false);
  o.TargetFolder = music.file("Album");
  ASSERT_TRUE(PlanTransfer({list}, o, lists, totals));
  ASSERT_EQ(lists.PlaylistCopies.size(), 1);
  EXPECT_EQ(lists.PlaylistCopies[0].Kind, PlaylistCopyKind::SameFile);
}

TEST_F(PlanTest, SpaceNeededCountsWholeBlocksAndWhatReplacedFilesFree) {
  const QString list = Write("A/list.m3u", "1.mp3\n2.mp3\n");
  Write("A/1.mp3", QByteArray(5000, 'a'));
  Write("A/2.mp3", QByteArray(100, 'b'));
  ASSERT_TRUE(PlanTransfer({list}, Options(0, false), lists, totals));
  // The playlist copy (one block), 5000 bytes in two blocks, 100 bytes in one.
  EXPECT_EQ(TransferSpaceNeeded(lists, 4096), 4 * 4096);
  // The same files already there: each new copy exists beside its old one only for a moment.
  out.write("1.mp3", QByteArray(5000, 'x'));
  out.write("2.mp3", QByteArray(100, 'y'));
  out.write("list.m3u", QByteArray(10, 'z'));
  EXPECT_EQ(TransferSpaceNeeded(lists, 4096), 2 * 4096);
  // Named in groups: the old files stay until a group's new copies are on the device.
  EXPECT_EQ(TransferSpaceNeeded(lists, 4096, 1 << 20), 4 * 4096);
}

TEST_F(PlanTest, ACancelIsHonouredWithinAPlaylistOfManyLines) {
  QByteArray lines;
  for (int i = 0; i < 10000; ++i) lines += "#EXTINF:1,x\n01.mp3\n";
  const QString list = Write("Album/list.m3u", lines);
  Write("Album/01.mp3");
  struct Progress : ITransferPlanProgress {
    void PlanningEntry(int, const QString&) override {}
    void PlaylistMissing(const QString&) override {}
    void PlanningAccompanying() override { accompanying = true; }
    // The user cancels once planning has begun.
    bool StopPlanning() override { return ++asked > 1; }
    int asked = 0;
    bool accompanying = false;
  } progress;
  EXPECT_FALSE(PlanTransfer({list}, Options(1, false), lists, totals, &progress));
  EXPECT_FALSE(progress.accompanying);
  EXPECT_LT(lists.KeptLines.size(), 10000);
}

// Names made for a target through its rules, without a real target.
class PlanNames : public PlanTest {
 protected:
  TransferOptions Rules(bool ignoresCase, bool fat, const QString& refused = QString()) {
    TransferOptions o = Options(1, false);
    o.Names.IgnoresCase = ignoresCase;
    o.Names.FatNames = fat;
    if (!refused.isEmpty())
      o.Names.Takes = [this, refused](const QString& characters) {
        ++tries;
        for (QChar c : characters)
          if (refused.contains(c)) return false;
        return true;
      };
    return o;
  }
  QStringList Places() const {
    QStringList places;
    for (const QString& t : lists.Targets) places.append(t.mid(out.path().size() + 1));
    return places;
  }
  int tries = 0;
};

TEST_F(PlanNames, ReplaceWhatTheTargetOrTheCopyCannotHoldAndKeepNamesApart) {
  // é and 한 have no Shift-JIS; 桜 has, but the second target refuses it.
  const QString list = Write(
      "Album/list.m3u",
      "CD1\\A.mp3\nCD1\\a.mp3\nCD1\\b?.mp3\nCD1\\b_.mp3\nCD1\\\xC3\xA9t\xC3\xA9.mp3\n"
      "..\\up.mp3\nCD1\\\xED\x95\x9C.mp3\nCD1/\xE6\xA1\x9C.mp3\n");
  for (const char* name : {"Album/CD1/A.mp3", "Album/CD1/a.mp3", "Album/CD1/b?.mp3",
                           "Album/CD1/b_.mp3", "Album/CD1/\xC3\xA9t\xC3\xA9.mp3", "up.mp3",
                           "Album/CD1/\xED\x95\x9C.mp3", "Album/CD1/\xE6\xA1\x9C.mp3"})
    Write(name);
  Write("Album/CD1/cover?.jpg");
  const QString sakura = QString::fromUtf8("\xE6\xA1\x9C");

  // A plain target: only what Shift-JIS cannot write changes.
  ASSERT_TRUE(PlanTransfer({list}, Rules(false, false), lists, totals));
  EXPECT_EQ(Places(), (QStringList{"Album/CD1/A.mp3", "Album/CD1/a.mp3", "Album/CD1/b?.mp3",
                                   "Album/CD1/b_.mp3", "Album/CD1/_t_.mp3", "up.mp3",
                                   "Album/CD1/_.mp3", "Album/CD1/" + sakura + ".mp3",
                                   "Album/CD1/cover?.jpg"}));
  ASSERT_EQ(lists.PlaylistCopies.size(), 1);
  EXPECT_EQ(lists.PlaylistCopies[0].Lines,
            (QStringList{"CD1\\A.mp3", "CD1\\a.mp3", "CD1\\b?.mp3", "CD1\\b_.mp3",
                         "CD1\\_t_.mp3", "..\\up.mp3", "CD1\\_.mp3", "CD1/" + sakura + ".mp3"}));

  // FAT's rules on a target that ignores case and refuses 桜: names apart, lines naming them.
  ASSERT_TRUE(PlanTransfer({list}, Rules(true, true, sakura), lists, totals));
  EXPECT_EQ(Places(), (QStringList{"Album/CD1/A.mp3", "Album/CD1/a (2).mp3", "Album/CD1/b_.mp3",
                                   "Album/CD1/b_ (2).mp3", "Album/CD1/_t_.mp3", "up.mp3",
                                   "Album/CD1/_.mp3", "Album/CD1/_ (2).mp3",
                                   "Album/CD1/cover_.jpg"}));
  EXPECT_EQ(lists.PlaylistCopies[0].Lines,
            (QStringList{"CD1\\A.mp3", "CD1\\a (2).mp3", "CD1\\b_.mp3", "CD1\\b_ (2).mp3",
                         "CD1\\_t_.mp3", "..\\up.mp3", "CD1\\_.mp3", "CD1/_ (2).mp3"}));
  EXPECT_EQ(lists.PlaylistCopies[0].LineSources, (QList<qsizetype>{0, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_GT(tries, 0);
}

TEST_F(PlanNames, ANumberedNameStillFitsTheLongestName) {
  const QString name = QString(83, QChar(0x6F22)) + QStringLiteral("ab.mp3");  // 255 bytes
  ASSERT_EQ(name.toUtf8().size(), 255);
  // Two names that differ only in case, on a target that ignores case.
  const QString upper = QString(83, QChar(0x6F22)) + QStringLiteral("AB.mp3");
  const QString list = Write("Album2/list.m3u", (name + "\n" + upper + "\n").toUtf8());
  Write("Album2/" + name);
  Write("Album2/" + upper);
  ASSERT_TRUE(PlanTransfer({list}, Rules(true, false), lists, totals));
  const QStringList places = Places();
  ASSERT_EQ(places.size(), 2);
  EXPECT_EQ(places[0], "Album2/" + name);
  const QString second = places[1].mid(7);
  EXPECT_TRUE(second.endsWith(QStringLiteral(" (2).mp3"))) << second.toStdString();
  EXPECT_LE(second.toUtf8().size(), 255);
  EXPECT_TRUE(second.startsWith(QString(80, QChar(0x6F22))));
}

}  // namespace
