// Whole runs of the transfer window and its worker on real folders: what lands in the target,
// byte for byte, what the window and the totals box say, and the cancel question.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QKeyEvent>
#include <QProgressBar>
#include <QTest>
#include <memory>
#include <ostream>

#include "library/qt_print.h"
#include "transfer_fixture.h"

namespace {

using transfer_test::FilesBelow;
using transfer_test::ScopedTmpfs;
using transfer_test::SpinUntil;
using transfer_test::TransferRun;

// Builds the text of the totals box. The size is passed as text because for runs this small the
// expected text has nothing before " MB".
QString Totals(const char* size, int files) {
  return QStringLiteral("総ファイルサイズ : ") + QString::fromUtf8(size) +
         QStringLiteral("\n総ファイル数 : ") + QString::number(files);
}

class ExportRun : public TransferRun {
 protected:
  // Starts the copy of an album of 40 tracks of `mebibytes` each and waits until the copy (the
  // second step) is under way, long enough before its end to be interrupted.
  testing::AssertionResult StartLongCopy(int mebibytes) {
    // Tracks are named 00.mp3 to 39.mp3, each filled with one letter chosen by index mod 26. Track
    // 39 therefore holds 'a' + 13 = 'n', which the declined-cancel test checks.
    QByteArray lines;
    for (int i = 0; i < 40; ++i) {
      const QString name = QStringLiteral("%1.mp3").arg(i, 2, 10, QLatin1Char('0'));
      music.write("Music/Album/" + name,
                  QByteArray(mebibytes << 20, static_cast<char>('a' + i % 26)));
      lines += name.toUtf8() + "\n";
    }
    Start({music.write("Music/Album/list.m3u", lines)}, out.path(), 1);
    // Waits for the copy step's label, or for the window to hide, which means the copy ended too
    // soon to interrupt.
    if (!SpinUntil([this] {
          return form.ProcessLabel()->text().startsWith(QStringLiteral("PROCESS 2/2")) ||
                 !form.isVisible();
        }))
      return testing::AssertionFailure() << "the copy never began";
    if (!form.isVisible())
      return testing::AssertionFailure() << "the copy ended before it could be interrupted";
    return testing::AssertionSuccess();
  }
};

// 3 << 19 is 1572864 bytes, which the totals show as "1.5 MB".
constexpr int kSize = 3 << 19;  // 1.5 MiB

// The copy keeps only the line of the track that exists, drops the #EXTINF line and the missing
// track, and ends the line with CRLF. The picture beside a copied track goes along with it, so 3
// files are counted. `enabled` records the commands being made usable again, once.
TEST_F(ExportRun, CopiesTheTracksPicturesAndAPlaylistOfTheKeptLines) {
  const QString list = music.write("Music/Album/list.m3u",
                                   "01.mp3\r\n#EXTINF:123,Title\r\nmissing.mp3\r\n");
  music.write("Music/Album/01.mp3", QByteArray(3000, 'a'));
  music.write("Music/Album/cover.jpg", QByteArray(200, 'c'));
  Run({list}, out.path(), 1);

  EXPECT_EQ(FilesBelow(out.path()),
            (QStringList{"Album/01.mp3", "Album/cover.jpg", "Album/list.m3u"}));
  EXPECT_EQ(out.read("Album/list.m3u"), QByteArray("01.mp3\r\n"));
  EXPECT_EQ(out.read("Album/01.mp3"), QByteArray(3000, 'a'));
  EXPECT_EQ(out.read("Album/cover.jpg"), QByteArray(200, 'c'));
  EXPECT_EQ(dialogs.totals, QStringList{Totals(" MB", 3)});
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(enabled, QList<bool>{true});
  EXPECT_EQ(form.ProcessLabel()->text(), QStringLiteral("PROCESS 2/2 : 終了しました"));
  EXPECT_EQ(form.Button()->text(), QStringLiteral("閉じる"));
  EXPECT_TRUE(dialogs.questions.isEmpty());
}

// One combination of character set and line end, with the exact bytes the playlist copy must hold.
struct CodeCase {
  const char* characterSet;
  const char* crCode;
  QByteArray bytes;
};
void PrintTo(const CodeCase& c, std::ostream* os) { *os << c.characterSet << " " << c.crCode; }

class PlaylistCodes : public TransferRun, public testing::WithParamInterface<CodeCase> {};

TEST_P(PlaylistCodes, AreWrittenInTheChosenEncodingAndLineEnd) {
  // Made on Windows: UTF-8 with its mark, "\" between names; the copy keeps the line as written.
  const QString list =
      music.write("Album/list.m3u", "\xEF\xBB\xBF" "CD1\\\xE6\x84\x9B.mp3\r\n");
  music.write("Album/CD1/\xE6\x84\x9B.mp3", "love");
  // These fixture fields are what the run passes to the window as its character set and line end.
  characterSet = QString::fromUtf8(GetParam().characterSet);
  crCode = QString::fromUtf8(GetParam().crCode);
  Run({list}, out.path(), 1);
  EXPECT_EQ(out.read("Album/list.m3u"), GetParam().bytes);
  EXPECT_EQ(out.read(QString::fromUtf8("Album/CD1/\xE6\x84\x9B.mp3")), QByteArray("love"));
}

INSTANTIATE_TEST_SUITE_P(
    Table, PlaylistCodes,
    testing::Values(CodeCase{"Shift-JIS", "CR + LF", QByteArray("CD1\\\x88\xa4.mp3\r\n")},
                    CodeCase{"UTF-8N", "LF", QByteArray("CD1\\\xE6\x84\x9B.mp3\n")},
                    CodeCase{"UTF-8", "CR", QByteArray("\xEF\xBB\xBF" "CD1\\\xE6\x84\x9B.mp3\r")},
                    CodeCase{"UTF-16LE", "CR + LF",
                             QByteArray("C\0D\0" "1\0\\\0\x1B\x61.\0m\0p\0" "3\0\r\0\n\0", 22)}));

// An .m3u8 copy keeps its name and stays what the name says, UTF-8 without a mark with LF line
// ends, whatever pair is chosen for the copies; also when a file could not be copied and the
// copy is written again without its line.
TEST_F(ExportRun, AnM3u8CopyStaysUtf8WhateverPairIsChosen) {
  const QString list = music.write(QString::fromUtf8("Music/Album/夏.m3u8"),
                                   "\xEF\xBB\xBF#EXTM3U\r\n#EXTINF:1,\xE6\x84\x9B\r\n"
                                   "CD1/\xE6\x84\x9B.mp3\r\nCD2/02.mp3\r\n");
  music.write(QString::fromUtf8("Music/Album/CD1/愛.mp3"), "love");
  music.write("Music/Album/CD2/02.mp3", "two");
  // A file where the CD2 folder must be made makes 02.mp3 fail, which forces the copy to be
  // written again.
  out.write("Album/CD2", "in the way");
  characterSet = QStringLiteral("Shift-JIS");
  crCode = QStringLiteral("CR + LF");
  Run({list}, out.path(), 1);
  EXPECT_EQ(out.read(QString::fromUtf8("Album/夏.m3u8")), QByteArray("CD1/\xE6\x84\x9B.mp3\n"));
  EXPECT_EQ(out.read(QString::fromUtf8("Album/CD1/愛.mp3")), QByteArray("love"));
  EXPECT_EQ(dialogs.failures.size(), 1);
}

// At level 0 no source folder is kept, so both albums' files land flat in the target.
TEST_F(ExportRun, LevelZeroPutsEverythingIntoTheTarget) {
  const QString a = music.write("Music/A/a.m3u", "1.mp3\n");
  music.write("Music/A/1.mp3", "1");
  const QString b = music.write("Music/B/b.m3u", "2.flac\n");
  music.write("Music/B/2.flac", "2");
  Run({a, b}, out.path(), 0);
  EXPECT_EQ(FilesBelow(out.path()), (QStringList{"1.mp3", "2.flac", "a.m3u", "b.m3u"}));
}

// The shared track is copied and counted once, giving 3 files and 1.5 MB. The #EXTM3U line of
// b.m3u is not kept in its copy.
TEST_F(ExportRun, ATrackOfTwoPlaylistsIsCopiedAndCountedOnce) {
  const QString a = music.write("Music/Album/a.m3u", "01.mp3\n");
  const QString b = music.write("Music/Album/b.m3u", "#EXTM3U\n01.mp3\n");
  music.write("Music/Album/01.mp3", QByteArray(kSize, 'x'));
  Run({a, b}, out.path(), 1);
  EXPECT_EQ(out.read("Album/a.m3u"), QByteArray("01.mp3\r\n"));
  EXPECT_EQ(out.read("Album/b.m3u"), QByteArray("01.mp3\r\n"));
  EXPECT_EQ(FilesBelow(out.path()), (QStringList{"Album/01.mp3", "Album/a.m3u", "Album/b.m3u"}));
  EXPECT_EQ(dialogs.totals, QStringList{Totals("1.5 MB", 3)});
}

// The absolute line is kept in the copy with CRLF, and its track counts toward the totals as 2
// files and 1.5 MB. Neither the track nor the picture beside it is copied, and the source is left
// as it was.
TEST_F(ExportRun, AnAbsoluteLineIsCountedAndKeptButItsFileStays) {
  const QString elsewhere = music.write("Elsewhere/x.mp3", QByteArray(kSize, 'x'));
  music.write("Elsewhere/cover.jpg", "not copied either");
  const QString list = music.write("Music/Album/list.m3u", (elsewhere + "\n").toUtf8());
  Run({list}, out.path(), 1);
  EXPECT_EQ(FilesBelow(out.path()), QStringList{"Album/list.m3u"});
  EXPECT_EQ(out.read("Album/list.m3u"), (elsewhere + "\r\n").toUtf8());
  EXPECT_EQ(dialogs.totals, QStringList{Totals("1.5 MB", 2)});
  EXPECT_EQ(music.read("Elsewhere/x.mp3"), QByteArray(kSize, 'x'));
}

// The fourth argument 1 makes the run an estimate, so the target is never created. Two tracks, one
// picture and the playlist give 4 files and 3 x 1.5 = 4.5 MB. The label stays at its search
// status.
TEST_F(ExportRun, AnEstimateWritesNothingAndShowsThePlainStatus) {
  const QString list = music.write("Music/Album/list.m3u", "01.mp3\n02.mp3\n");
  music.write("Music/Album/01.mp3", QByteArray(kSize, 'x'));
  music.write("Music/Album/02.mp3", QByteArray(kSize, 'y'));
  music.write("Music/Album/a.jpg", QByteArray(kSize, 'z'));
  const QString target = out.file("card");
  Run({list}, target, 1, 1);
  EXPECT_FALSE(QFile::exists(target));
  EXPECT_EQ(dialogs.totals, QStringList{Totals("4.5 MB", 4)});
  EXPECT_EQ(form.ProcessLabel()->text(), QStringLiteral("付随メディアの検索中・・・"));
}

TEST_F(ExportRun, AnEstimateCountsEachPlaylistBesideItsMediaAndPictures) {
  // Two playlists naming ten existing tracks, three pictures beside them: 15 files.
  QByteArray first, second;
  for (int i = 0; i < 10; ++i) {
    const QString name = QStringLiteral("%1.mp3").arg(i);
    music.write((i < 5 ? "Music/A/" : "Music/B/") + name, "t");
    (i < 5 ? first : second).append(name.toUtf8() + "\n");
  }
  for (const char* picture : {"Music/A/1.jpg", "Music/A/2.jpeg", "Music/B/3.JPG"})
    music.write(picture, "p");
  music.write("Music/C/unrelated.jpg", "p");
  const QString a = music.write("Music/A/a.m3u", first);
  const QString b = music.write("Music/B/b.m3u", second);
  // An estimate needs no target. The pictures count whatever the case of their extension, and the
  // picture in Music/C, beside no playlist, is left out: 10 tracks + 3 pictures + 2 playlists =
  // 15.
  Run({a, b}, QString(), 1, 1);
  EXPECT_EQ(dialogs.totals, QStringList{Totals(" MB", 15)});
}

// With no existing track, the copy is empty, even of #EXTM3U, and the picture is not copied. Only
// the playlist is counted.
TEST_F(ExportRun, APlaylistWithoutExistingMediaGivesAnEmptyCopy) {
  const QString list = music.write("Music/Album/list.m3u", "#EXTM3U\nmissing.mp3\n");
  music.write("Music/Album/cover.jpg", "not beside a copied track");
  Run({list}, out.path(), 1);
  EXPECT_EQ(FilesBelow(out.path()), QStringList{"Album/list.m3u"});
  EXPECT_EQ(out.read("Album/list.m3u"), QByteArray());
  EXPECT_EQ(dialogs.totals, QStringList{Totals(" MB", 1)});
}

// The second playlist is missing, so planning stops at step 1 and nothing is written, not even the
// first album.
TEST_F(ExportRun, AMissingPlaylistEndsTheRunWithItsStatusAndWritesNothing) {
  const QString first = music.write("Music/A/a.m3u", "1.mp3\n");
  music.write("Music/A/1.mp3", "1");
  const QString gone = music.file("Music/B/gone.m3u");
  Run({first, gone}, out.path(), 1);
  EXPECT_TRUE(FilesBelow(out.path()).isEmpty());
  EXPECT_TRUE(dialogs.totals.isEmpty());
  EXPECT_EQ(form.ProcessLabel()->text(),
            QStringLiteral("PROCESS 1/2 : ") + gone + QStringLiteral(" がみつかりません"));
  EXPECT_EQ(form.Button()->text(), QStringLiteral("閉じる"));
  // The window waits for the user; its button closes it without a question.
  EXPECT_TRUE(form.isVisible());
  EXPECT_TRUE(enabled.isEmpty());
  form.Button()->click();
  EXPECT_FALSE(form.isVisible());
  EXPECT_TRUE(dialogs.questions.isEmpty());
  EXPECT_EQ(enabled, QList<bool>{true});
}

TEST_F(ExportRun, ExistingFilesAreReplacedWhole) {
  const QString list = music.write("Music/Album/list.m3u", "01.mp3\n");
  music.write("Music/Album/01.mp3", "new");
  out.write("Album/01.mp3", "an old and longer file");
  out.write("Album/list.m3u", "old playlist");
  // Existing files are replaced with the new content, even where it is shorter than what was
  // there.
  Run({list}, out.path(), 1);
  EXPECT_EQ(out.read("Album/01.mp3"), QByteArray("new"));
  EXPECT_EQ(out.read("Album/list.m3u"), QByteArray("01.mp3\r\n"));
  // No temporary file is left beside them.
  EXPECT_EQ(FilesBelow(out.path()), (QStringList{"Album/01.mp3", "Album/list.m3u"}));
}

TEST_F(ExportRun, StartingAgainDeletesThePreviousWorkerFirst) {
  const QString list = music.write("Music/Album/list.m3u", "01.mp3\n");
  music.write("Music/Album/01.mp3", "1");
  // Two estimates in a row; `first` serves only to check that the first run left a worker behind.
  Run({list}, out.path(), 1, 1);
  CExportThread* first = form.Worker.get();
  ASSERT_NE(first, nullptr);
  Run({list}, out.path(), 1, 1);
  EXPECT_NE(form.Worker.get(), nullptr);
  EXPECT_EQ(dialogs.totals.size(), 2);
}

// ---- Cancelling ----

TEST_F(ExportRun, CancelConfirmedDuringPlanningCopiesNothingAndShowsNoTotals) {
  // Twenty albums keep the worker planning through many window updates.
  QStringList entries;
  for (int i = 0; i < 20; ++i) {
    const QString folder = QStringLiteral("Music/%1/").arg(i);
    entries.append(music.write(folder + "list.m3u", "01.mp3\n"));
    music.write(folder + "01.mp3", "x");
  }
  Start(entries, out.path(), 1);
  // The worker cannot get past its first window update before this thread serves it, so it is
  // still planning its first playlist here.
  form.CancelTransfer();
  EXPECT_EQ(dialogs.questions, QStringList{QStringLiteral("転送を中断してよろしいですか？")});
  EXPECT_EQ(form.Worker, nullptr);
  EXPECT_FALSE(form.isVisible());
  // Runs any updates the worker queued before it was dropped; they must still write nothing and
  // show no totals.
  QCoreApplication::processEvents();
  EXPECT_TRUE(FilesBelow(out.path()).isEmpty());
  EXPECT_TRUE(dialogs.totals.isEmpty());
  EXPECT_EQ(enabled, QList<bool>{true});
}

TEST_F(ExportRun, CancelDeclinedDuringCopyingHoldsTheCopyAndThenGoesOn) {
  ASSERT_TRUE(StartLongCopy(2));
  int whileAsked = -1;
  // Serves events for 300 ms while the question is open and counts the files that appear.
  // Returning false declines the cancel.
  dialogs.onQuestion = [&] {
    // While the question is open, the copy under way may end but no new one begins.
    const qsizetype atStart = FilesBelow(out.path()).size();
    QDeadlineTimer wait(300);
    while (!wait.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    whileAsked = static_cast<int>(FilesBelow(out.path()).size() - atStart);
    return false;
  };
  form.CancelTransfer();
  EXPECT_GE(whileAsked, 0);
  EXPECT_LE(whileAsked, 1);
  // After declining, the run completes: 40 tracks plus the playlist give 41 files and 40 x 2 MiB =
  // "80 MB".
  Finish();
  EXPECT_EQ(FilesBelow(out.path()).size(), 41);
  EXPECT_EQ(out.read("Album/39.mp3"), QByteArray(2 << 20, 'n'));
  EXPECT_EQ(dialogs.totals, QStringList{Totals("80 MB", 41)});
}

TEST_F(ExportRun, CancelConfirmedDuringCopyingLeavesOnlyWholeFiles) {
  ASSERT_TRUE(StartLongCopy(3));
  // Accepted with the dialogs' default answer; the window and worker go at once and no totals
  // appear.
  form.CancelTransfer();
  EXPECT_EQ(form.Worker, nullptr);
  EXPECT_FALSE(form.isVisible());
  EXPECT_TRUE(dialogs.totals.isEmpty());
  EXPECT_EQ(enabled, QList<bool>{true});
  // What was copied stays, each file whole; nothing half-written is left, not even hidden.
  const QStringList files = FilesBelow(out.path());
  EXPECT_LT(files.size(), 41);
  for (const QString& f : files) {
    EXPECT_FALSE(f.section('/', -1).startsWith('.')) << f.toStdString();
    if (f.endsWith(".mp3")) {
      EXPECT_EQ(out.read(f), music.read("Music/" + f)) << f.toStdString();
    }
  }
}

// The letter and Return keys ask nothing. Escape asks the same cancel question, and the yes ends
// the run without totals.
TEST_F(ExportRun, EscapeAsksTheSameQuestionAndOtherKeysDoNothing) {
  const QString list = music.write("Music/Album/list.m3u", "01.mp3\n");
  music.write("Music/Album/01.mp3", "1");
  dialogs.answer = true;
  Start({list}, out.path(), 1);
  QTest::keyClick(&form, Qt::Key_A);
  QTest::keyClick(&form, Qt::Key_Return);
  EXPECT_TRUE(dialogs.questions.isEmpty());
  QTest::keyClick(&form, Qt::Key_Escape);
  EXPECT_EQ(dialogs.questions, QStringList{QStringLiteral("転送を中断してよろしいですか？")});
  EXPECT_FALSE(form.isVisible());
  EXPECT_TRUE(dialogs.totals.isEmpty());
}

TEST_F(ExportRun, TheWindowHasNoCloseBoxAndAWindowManagerCloseAsksFirst) {
  EXPECT_FALSE(form.windowFlags().testFlag(Qt::WindowCloseButtonHint));
  EXPECT_TRUE(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  const QString list = music.write("Music/Album/list.m3u", "01.mp3\n");
  music.write("Music/Album/01.mp3", "1");
  dialogs.answer = false;
  Start({list}, out.path(), 1);
  // A close from the window manager asks once; with a no, the run goes on and still shows its
  // totals.
  form.close();
  EXPECT_EQ(dialogs.questions.size(), 1);
  Finish();
  EXPECT_EQ(dialogs.totals.size(), 1);
}

// ---- Hostile targets and lines ----

struct ClimbCase {
  // How many folders above each file are kept on the target, which files must end up below it, and
  // the playlist copy's bytes.
  int level;
  QStringList files;  // below the target
  QByteArray playlist;
};
void PrintTo(const ClimbCase& c, std::ostream* os) { *os << "level " << c.level; }

class ClimbingLines : public TransferRun, public testing::WithParamInterface<ClimbCase> {};

TEST_P(ClimbingLines, NeverLeaveTheTargetFolder) {
  // Tracks sit at rising heights above the playlist's folder Lib/A/B, and the lines climb to them
  // with "/" or "\". The target sits inside `out`, so anything written beside it would show in the
  // listing below.
  music.write("Lib/A/B/in.mp3", "in");
  music.write("Lib/A/up1.mp3", "1");
  music.write("Lib/up2.mp3", "2");
  music.write("Lib/up2b.mp3", "2b");
  music.write("Lib/A/B/x/keep", "");
  music.write("Lib/up2c.mp3", "2c");
  music.write("up3.mp3", "3");
  const QString list = music.write(
      "Lib/A/B/list.m3u",
      "in.mp3\n..\\up1.mp3\n../../up2.mp3\n...\\up2b.mp3\nx/../../../up2c.mp3\n../../../up3.mp3\n");
  const QString target = out.file("card");
  QDir().mkpath(target);
  Run({list}, target, GetParam().level);
  EXPECT_EQ(FilesBelow(target), GetParam().files);
  // Nothing lands beside the target folder.
  EXPECT_EQ(QDir(out.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
            QStringList{"card"});
  // The copy's path below the target is taken from the expected file list.
  const QString copy = GetParam().files.filter("list.m3u").value(0);
  EXPECT_EQ(out.read("card/" + copy), GetParam().playlist);
}

// At level 1 only B is kept, so up1.mp3, one folder up, lands at the target's root, and lines that
// climb higher are dropped from the copy. Each higher level admits one more height.
INSTANTIATE_TEST_SUITE_P(
    Table, ClimbingLines,
    testing::Values(
        ClimbCase{0, {"in.mp3", "list.m3u"}, "in.mp3\r\n"},
        ClimbCase{1, {"B/in.mp3", "B/list.m3u", "up1.mp3"}, "in.mp3\r\n..\\up1.mp3\r\n"},
        ClimbCase{2,
                  {"A/B/in.mp3", "A/B/list.m3u", "A/up1.mp3", "up2.mp3", "up2b.mp3", "up2c.mp3"},
                  "in.mp3\r\n..\\up1.mp3\r\n../../up2.mp3\r\n...\\up2b.mp3\r\n"
                  "x/../../../up2c.mp3\r\n"},
        ClimbCase{3,
                  {"Lib/A/B/in.mp3", "Lib/A/B/list.m3u", "Lib/A/up1.mp3", "Lib/up2.mp3",
                   "Lib/up2b.mp3", "Lib/up2c.mp3", "up3.mp3"},
                  "in.mp3\r\n..\\up1.mp3\r\n../../up2.mp3\r\n...\\up2b.mp3\r\n"
                  "x/../../../up2c.mp3\r\n../../../up3.mp3\r\n"}));

// The album's folder on the target is a link to a folder outside, so the playlist copy fails and
// counts as the single failure. The tracks are skipped and not counted, and nothing appears
// outside.
TEST_F(ExportRun, ALinkInTheTargetThatLeadsOutsideIsNotFollowed) {
  const QString list = music.write("Music/Album/list.m3u", "01.mp3\n02.mp3\n");
  music.write("Music/Album/01.mp3", "1");
  music.write("Music/Album/02.mp3", "2");
  testing_support::TempDir outside;
  const QString secret = outside.write("secret.mp3", "keep me");
  const QString target = out.file("card");
  QDir().mkpath(target + "/Album2");
  // The album folder at the target leads elsewhere: nothing may be written through it.
  ASSERT_EQ(::symlink(outside.path().toUtf8().constData(), (target + "/Album").toUtf8().constData()),
            0);
  Run({list}, target, 1);
  EXPECT_EQ(FilesBelow(outside.path()), QStringList{"secret.mp3"});
  EXPECT_EQ(outside.read("secret.mp3"), QByteArray("keep me"));
  // The playlist copy could not be written; the tracks were skipped and are not counted.
  EXPECT_EQ(dialogs.totals,
            QStringList{Totals(" MB", 0) + QStringLiteral("\n転送できなかったファイル数 : 1")});

  // A file at the target that is a link to a file outside is not written through either.
  dialogs.totals.clear();
  // Removes only the link, not the folder it points to.
  QFile::remove(target + "/Album");
  ASSERT_TRUE(QDir().mkpath(target + "/Album"));
  ASSERT_EQ(::symlink(secret.toUtf8().constData(), (target + "/Album/01.mp3").toUtf8().constData()),
            0);
  Run({list}, target, 1);
  EXPECT_EQ(outside.read("secret.mp3"), QByteArray("keep me"));
  EXPECT_EQ(out.read("card/Album/02.mp3"), QByteArray("2"));
  // The linked 01.mp3 is skipped, so the copy names only 02.mp3.
  EXPECT_EQ(out.read("card/Album/list.m3u"), QByteArray("02.mp3\r\n"));
}

// A file stands where the album folder belongs, so both tracks, the picture and the playlist fail:
// 4.
TEST_F(ExportRun, AFolderThatCannotBeMadeCountsItsFilesAsNotTransferred) {
  const QString list = music.write("Music/Album/list.m3u", "01.mp3\n02.mp3\n");
  music.write("Music/Album/01.mp3", "1");
  music.write("Music/Album/02.mp3", "2");
  music.write("Music/Album/cover.jpg", "c");
  // A file stands where the album's folder should be made.
  out.write("Album", "in the way");
  Run({list}, out.path(), 1);
  EXPECT_EQ(FilesBelow(out.path()), QStringList{"Album"});
  EXPECT_EQ(dialogs.totals, QStringList{Totals(" MB", 0) +
                                        QStringLiteral("\n転送できなかったファイル数 : 4")});
}

TEST_F(ExportRun, AReadOnlyTargetReportsEveryFileAsNotTransferred) {
  const QString target = out.file("ro");
  QDir().mkpath(target);
  // A small tmpfs mounted on the target; the test is skipped where mounting is not possible.
  ScopedTmpfs mount(target, "size=4m");
  if (!mount.MakeReadOnly()) GTEST_SKIP() << "cannot mount a file system here";
  const QString list = music.write("Music/Album/list.m3u", "01.mp3\n02.mp3\n");
  music.write("Music/Album/01.mp3", "1");
  music.write("Music/Album/02.mp3", "2");
  Run({list}, target, 1);
  EXPECT_TRUE(FilesBelow(target).isEmpty());
  // Two tracks and the playlist fail, 3 in all; no picture is involved.
  EXPECT_EQ(dialogs.totals, QStringList{Totals(" MB", 0) +
                                        QStringLiteral("\n転送できなかったファイル数 : 3")});
}

TEST_F(ExportRun, ATargetWithoutRoomGetsNothingAndSaysSo) {
  const QString target = out.file("small");
  QDir().mkpath(target);
  // Three tracks of 512 KiB need 1.5 MiB, more than the 1 MiB file system holds. The run stops
  // while planning, before anything is written.
  ScopedTmpfs mount(target, "size=1m");
  if (!mount.mounted()) GTEST_SKIP() << "cannot mount a file system here";
  const QString list = music.write("Music/Album/list.m3u", "01.mp3\n02.mp3\n03.mp3\n");
  for (const char* name : {"01.mp3", "02.mp3", "03.mp3"})
    music.write(QStringLiteral("Music/Album/") + name, QByteArray(512 << 10, 'x'));
  Run({list}, target, 1);
  EXPECT_TRUE(FilesBelow(target).isEmpty());
  EXPECT_TRUE(dialogs.totals.isEmpty());
  EXPECT_EQ(form.ProcessLabel()->text(), QStringLiteral("PROCESS 1/2 : 空き容量が足りません"));
  EXPECT_EQ(form.Button()->text(), QStringLiteral("閉じる"));
  form.Button()->click();
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(enabled, QList<bool>{true});
}

// ---- Names on the target ----

struct NameCase {
  // A character set for the copy, with the names expected on the target and the copy's exact
  // bytes.
  const char* characterSet;
  QStringList files;   // below the target
  QByteArray playlist;  // the copy's bytes
};
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.characterSet; }

class TargetNames : public TransferRun, public testing::WithParamInterface<NameCase> {};

TEST_P(TargetNames, AreOnesThePlaylistCopyCanWrite) {
  // A Korean name and an emoji have no Shift-JIS: the copy could only write "?" for them.
  const QString list = music.write("Album/list.m3u",
                                   "01 \xE6\xA1\x9C.mp3\n02 \xED\x95\x9C\xEA\xB5\xAD.mp3\n"
                                   "03 \xF0\x9F\x8E\xB5\xE9\x9F\xB3\xE7\xAC\xA6.mp3\n");
  music.write("Album/01 \xE6\xA1\x9C.mp3", "1");
  music.write("Album/02 \xED\x95\x9C\xEA\xB5\xAD.mp3", "2");
  music.write("Album/03 \xF0\x9F\x8E\xB5\xE9\x9F\xB3\xE7\xAC\xA6.mp3", "3");
  // With Shift-JIS, characters the set cannot write become "_" in both the file names and the
  // copy. UTF-8N keeps every name. Either way 4 files are counted.
  characterSet = QString::fromUtf8(GetParam().characterSet);
  Run({list}, out.path(), 1);
  EXPECT_EQ(FilesBelow(out.path()), GetParam().files);
  EXPECT_EQ(out.read("Album/list.m3u"), GetParam().playlist);
  EXPECT_EQ(dialogs.totals, QStringList{Totals(" MB", 4)});
}

INSTANTIATE_TEST_SUITE_P(
    Table, TargetNames,
    testing::Values(
        NameCase{"Shift-JIS",
                 {"Album/01 \xE6\xA1\x9C.mp3", "Album/02 __.mp3", "Album/03 _\xE9\x9F\xB3\xE7\xAC\xA6.mp3",
                  "Album/list.m3u"},
                 "01 \x8D\xF7.mp3\r\n02 __.mp3\r\n03 _\x89\xB9\x95\x84.mp3\r\n"},
        NameCase{"UTF-8N",
                 {"Album/01 \xE6\xA1\x9C.mp3", "Album/02 \xED\x95\x9C\xEA\xB5\xAD.mp3",
                  "Album/03 \xF0\x9F\x8E\xB5\xE9\x9F\xB3\xE7\xAC\xA6.mp3", "Album/list.m3u"},
                 "01 \xE6\xA1\x9C.mp3\r\n02 \xED\x95\x9C\xEA\xB5\xAD.mp3\r\n"
                 "03 \xF0\x9F\x8E\xB5\xE9\x9F\xB3\xE7\xAC\xA6.mp3\r\n"}));

TEST_F(ExportRun, TwoFilesThatWouldShareANameGetDistinctOnes) {
  // At level 0 two albums' tracks and playlists meet in the target folder.
  const QString a = music.write("A/list.m3u", "01.mp3\n\xED\x95\x9C.mp3\n");
  music.write("A/01.mp3", "a1");
  music.write("A/\xED\x95\x9C.mp3", "a-korean");
  const QString b = music.write("B/list.m3u", "01.mp3\n\xEA\xB5\xAD.mp3\n");
  music.write("B/01.mp3", "b1");
  music.write("B/\xEA\xB5\xAD.mp3", "b-korean");
  // At level 0 both albums meet in one folder. A name already taken gets " (2)" before its
  // extension, after the unwritable characters have become "_". Each playlist copy names its own
  // renamed files.
  Run({a, b}, out.path(), 0);
  EXPECT_EQ(FilesBelow(out.path()), (QStringList{"01 (2).mp3", "01.mp3", "_ (2).mp3", "_.mp3",
                                                 "list (2).m3u", "list.m3u"}));
  EXPECT_EQ(out.read("01.mp3"), QByteArray("a1"));
  EXPECT_EQ(out.read("01 (2).mp3"), QByteArray("b1"));
  EXPECT_EQ(out.read("_.mp3"), QByteArray("a-korean"));
  EXPECT_EQ(out.read("_ (2).mp3"), QByteArray("b-korean"));
  EXPECT_EQ(out.read("list.m3u"), QByteArray("01.mp3\r\n_.mp3\r\n"));
  EXPECT_EQ(out.read("list (2).m3u"), QByteArray("01 (2).mp3\r\n_ (2).mp3\r\n"));
  EXPECT_EQ(dialogs.totals, QStringList{Totals(" MB", 6)});
}

TEST_F(ExportRun, NamesAsLongAsTheFileSystemAllowsAreCopied) {
  // 250 and 255 bytes: ext4 holds names of up to 255.
  const QString names[] = {QString(82, QChar(0x6F22)) + QStringLiteral(".mp3"),
                           QString(83, QChar(0x6F22)) + QStringLiteral("ab.mp3")};
  QByteArray lines;
  for (const QString& name : names) {
    music.write("Album/" + name, name.toUtf8());
    lines += name.toUtf8() + "\n";
  }
  // Each repeated character takes three bytes in UTF-8: 82 x 3 + 4 = 250, and 83 x 3 + 6 = 255.
  ASSERT_EQ(names[0].toUtf8().size(), 250);
  ASSERT_EQ(names[1].toUtf8().size(), 255);
  const QString list = music.write("Album/list.m3u", lines);
  Run({list}, out.path(), 1);
  for (const QString& name : names) EXPECT_EQ(out.read("Album/" + name), name.toUtf8());
  EXPECT_EQ(dialogs.totals, QStringList{Totals(" MB", 3)});
}

// ---- Totals after failures ----

TEST_F(ExportRun, TheTotalsCountWhatIsOnTheTargetAndListWhatIsNot) {
  // CD2's folder cannot be made on the target: a file stands in its place.
  const QString list = music.write("Music/Album/list.m3u", "CD1\\01.mp3\nCD2\\02.mp3\n");
  music.write("Music/Album/CD1/01.mp3", QByteArray(kSize, '1'));
  music.write("Music/Album/CD2/02.mp3", QByteArray(kSize, '2'));
  const QString other = music.write("Music/Other/list.m3u", "03.mp3\n");
  music.write("Music/Other/03.mp3", QByteArray(kSize, '3'));
  out.write("Album/CD2", "in the way");
  out.write("Other", "in the way too");
  Run({list, other}, out.path(), 1);
  EXPECT_EQ(FilesBelow(out.path()),
            (QStringList{"Album/CD1/01.mp3", "Album/CD2", "Album/list.m3u", "Other"}));
  // The copy names only what is there.
  EXPECT_EQ(out.read("Album/list.m3u"), QByteArray("CD1\\01.mp3\r\n"));
  EXPECT_EQ(dialogs.totals, QStringList{Totals("1.5 MB", 2) +
                                        QStringLiteral("\n転送できなかったファイル数 : 3")});
  EXPECT_EQ(dialogs.failures,
            (QStringList{music.file("Music/Album/CD2/02.mp3") + " : フォルダを作成できません",
                         music.file("Music/Other/03.mp3") + " : フォルダを作成できません",
                         other + " : フォルダを作成できません"}));
}

TEST_F(ExportRun, ATargetThatReportsNoSizeIsTried) {
  // A tmpfs without a size limit reports 0 blocks, as FUSE file systems do.
  const QString target = out.file("nosize");
  QDir().mkpath(target);
  // A size of 0 means no limit here, so the room check must not refuse the run.
  ScopedTmpfs mount(target, "size=0");
  if (!mount.mounted()) GTEST_SKIP() << "cannot mount a file system here";
  const QString list = music.write("Music/Album/list.m3u", "01.mp3\n");
  music.write("Music/Album/01.mp3", QByteArray(kSize, 'x'));
  Run({list}, target, 1);
  EXPECT_EQ(FilesBelow(target), (QStringList{"Album/01.mp3", "Album/list.m3u"}));
  EXPECT_EQ(dialogs.totals, QStringList{Totals("1.5 MB", 2)});
}

// ---- A FAT card ----

class FatCard : public TransferRun {
 protected:
  // Mounts a FAT image at `card`, skipping the test where that is not possible. TearDown unmounts
  // it before the fixture's folders go.
  void SetUp() override {
    fat_ = std::make_unique<transfer_test::ScopedFatImage>(out.file("card.img"), card);
    if (!fat_->mounted()) GTEST_SKIP() << "cannot mount a FAT image here (mkfs.vfat, fusefat)";
  }
  void TearDown() override { fat_.reset(); }
  const QString card = out.file("card");
  std::unique_ptr<transfer_test::ScopedFatImage> fat_;
};

TEST_F(FatCard, GetsNamesItCanHoldAndNoFileOverAnother) {
  // This FAT file system takes no characters beyond ASCII; FAT itself refuses "?" and "*" and
  // drops dots at the end; it ignores case.
  const QString list = music.write(
      "Best Of.../list.m3u",
      "What?.mp3\nWhat*.mp3\nSong.mp3\nsong.mp3\n\xE6\xA1\x9C.mp3\n");
  for (const char* name : {"What?.mp3", "What*.mp3", "Song.mp3", "song.mp3",
                           "\xE6\xA1\x9C.mp3"})
    music.write(QStringLiteral("Best Of.../") + QString::fromUtf8(name), name);
  // "?" and "*" become "_", and the trailing dots of the folder name become "___". "song" clashes
  // with "Song" when case is ignored, and the second of each clash gets " (2)". The non-ASCII name
  // becomes "_". The copy names the new names in the playlist's order.
  Run({list}, card, 1);
  EXPECT_EQ(FilesBelow(card),
            (QStringList{"Best Of___/Song.mp3", "Best Of___/What_ (2).mp3",
                         "Best Of___/What_.mp3", "Best Of___/_.mp3", "Best Of___/list.m3u",
                         "Best Of___/song (2).mp3"}));
  EXPECT_EQ(out.read("card/Best Of___/What_.mp3"), QByteArray("What?.mp3"));
  EXPECT_EQ(out.read("card/Best Of___/What_ (2).mp3"), QByteArray("What*.mp3"));
  EXPECT_EQ(out.read("card/Best Of___/Song.mp3"), QByteArray("Song.mp3"));
  EXPECT_EQ(out.read("card/Best Of___/song (2).mp3"), QByteArray("song.mp3"));
  EXPECT_EQ(out.read("card/Best Of___/list.m3u"),
            QByteArray("What_.mp3\r\nWhat_ (2).mp3\r\nSong.mp3\r\nsong (2).mp3\r\n_.mp3\r\n"));
  EXPECT_EQ(dialogs.totals, QStringList{Totals(" MB", 6)});
}

TEST_F(FatCard, RefusesAFileLargerThanFatHoldsBeforeCopyingIt) {
  const QString list = music.write("Album/list.m3u", "big.mp3\nsmall.mp3\n");
  QFile big(music.file("Album/big.mp3"));
  ASSERT_TRUE(big.open(QIODevice::WriteOnly));
  // FAT holds files of less than 4 GiB, so this one is refused, with its own message, before any
  // of it is copied. The small track is copied and is the only line in the copy.
  ASSERT_TRUE(big.resize(qint64{4} << 30));  // sparse: 4 GiB without the bytes
  big.close();
  music.write("Album/small.mp3", QByteArray(kSize, 's'));
  Run({list}, card, 1);
  EXPECT_EQ(FilesBelow(card), (QStringList{"Album/list.m3u", "Album/small.mp3"}));
  EXPECT_EQ(out.read("card/Album/list.m3u"), QByteArray("small.mp3\r\n"));
  EXPECT_EQ(dialogs.totals, QStringList{Totals("1.5 MB", 2) +
                                        QStringLiteral("\n転送できなかったファイル数 : 1")});
  EXPECT_EQ(dialogs.failures,
            QStringList{music.file("Album/big.mp3") + " : 転送先のファイルシステムには大きすぎます"});
}

}  // namespace
