// One file copied onto a target: whole or not at all under the target name.
#include <gtest/gtest.h>
#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>

#include "transfer/file_copy.h"
#include "transfer_fixture.h"

namespace {

using transfer_test::FilesBelow;
using transfer_test::ScopedTmpfs;

TEST(FileCopy, CopiesTheBytesAndReplacesAnOldFile) {
  testing_support::TempDir dir;
  // 9 << 20 is 9437184 bytes, and the cast keeps the low byte of i * 7 (i = 37 gives 259, stored
  // as 3), so a piece written at the wrong offset shows up in the comparison.
  QByteArray bytes(9 << 20, '\0');  // more than one piece
  for (int i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  const QString source = dir.write("src.mp3", bytes);
  const QString target = dir.write("out/dst.mp3", "old");
  std::vector<qint64> seen;
  // The callback records every progress count and returns true to let the copy go on; the last
  // count must equal the whole size.
  EXPECT_EQ(CopyFileReplacing(source, target,
                              [&](qint64 copied) {
                                seen.push_back(copied);
                                return true;
                              }),
            FileCopyResult::Copied);
  EXPECT_EQ(dir.read("out/dst.mp3"), bytes);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), bytes.size());
  // Only the target name remains under out, so the copy leaves no temporary file behind once it is
  // named.
  EXPECT_EQ(FilesBelow(dir.file("out")), QStringList{"dst.mp3"});
}

TEST(FileCopy, AStoppedCopyLeavesTheOldFileAndNoTemporary) {
  testing_support::TempDir dir;
  const QString source = dir.write("src.mp3", QByteArray(20 << 20, 'n'));
  const QString target = dir.write("out/dst.mp3", "old");
  // Returning false at the first progress report stops the copy, which must report Stopped rather
  // than Failed.
  EXPECT_EQ(CopyFileReplacing(source, target, [](qint64) { return false; }),
            FileCopyResult::Stopped);
  EXPECT_EQ(dir.read("out/dst.mp3"), QByteArray("old"));
  EXPECT_EQ(FilesBelow(dir.file("out")), QStringList{"dst.mp3"});
}

TEST(FileCopy, ALinkAtTheTargetIsReplacedNotWrittenThrough) {
  testing_support::TempDir dir;
  const QString source = dir.write("src.mp3", "new");
  const QString kept = dir.write("elsewhere.mp3", "keep me");
  QDir().mkpath(dir.file("out"));
  // out/dst.mp3 is made a symbolic link to elsewhere.mp3 before the copy.
  ASSERT_EQ(::symlink(kept.toUtf8().constData(), dir.file("out/dst.mp3").toUtf8().constData()), 0);
  EXPECT_EQ(CopyFileReplacing(source, dir.file("out/dst.mp3")), FileCopyResult::Copied);
  // The linked file keeps its bytes, so the copy replaced the link itself instead of opening and
  // writing through it.
  EXPECT_EQ(dir.read("elsewhere.mp3"), QByteArray("keep me"));
  EXPECT_EQ(dir.read("out/dst.mp3"), QByteArray("new"));
}

TEST(FileCopy, FailsForWhatIsNoFile) {
  testing_support::TempDir dir;
  QDir().mkpath(dir.file("out"));
  // Three refusals follow: a source that does not exist, a FIFO that is no regular file, and a
  // target whose folder is missing.
  EXPECT_EQ(CopyFileReplacing(dir.file("missing.mp3"), dir.file("out/a.mp3")),
            FileCopyResult::Failed);
  ASSERT_EQ(::mkfifo(dir.file("pipe.mp3").toUtf8().constData(), 0600), 0);
  EXPECT_EQ(CopyFileReplacing(dir.file("pipe.mp3"), dir.file("out/b.mp3")),
            FileCopyResult::Failed);
  const QString source = dir.write("src.mp3", "x");
  EXPECT_EQ(CopyFileReplacing(source, dir.file("no/such/folder/c.mp3")), FileCopyResult::Failed);
  // None of the failed attempts may leave a file under out.
  EXPECT_TRUE(FilesBelow(dir.file("out")).isEmpty());
}

TEST(FileCopy, AFullCardKeepsTheOldFileWholeAndLeavesNoPart) {
  testing_support::TempDir dir;
  const QString card = dir.file("card");
  QDir().mkpath(card);
  // A 2 MiB tmpfs over card stands in for a small device; the test is skipped where it cannot be
  // mounted.
  ScopedTmpfs mount(card, "size=2m");
  if (!mount.mounted()) GTEST_SKIP() << "cannot mount a file system here";
  const QString old = dir.write("card/dst.mp3", QByteArray(600 << 10, 'o'));
  const QString source = dir.write("src.mp3", QByteArray(3 << 20, 'n'));
  // 3 MiB cannot fit on a 2 MiB file system even without the old file, so the write runs out of
  // space.
  EXPECT_EQ(CopyFileReplacing(source, old), FileCopyResult::Failed);
  EXPECT_EQ(dir.read("card/dst.mp3"), QByteArray(600 << 10, 'o'));
  EXPECT_EQ(FilesBelow(card), QStringList{"dst.mp3"});
  // A file that fits still goes on after one that did not.
  const QString small = dir.write("small.mp3", QByteArray(100 << 10, 's'));
  // 100 KiB fits beside the 600 KiB old file only if the failed copy's temporary was removed and
  // its space freed.
  EXPECT_EQ(CopyFileReplacing(small, card + "/small.mp3"), FileCopyResult::Copied);
  EXPECT_TRUE(FlushFileSystem(card));
}

TEST(CopyFinisher, NamesEachCopyOnceItIsOnTheDeviceAndCountsTheRefused) {
  testing_support::TempDir dir;
  QDir().mkpath(dir.file("out"));
  QStringList expected;
  {
    CCopyFinisher finisher(1);  // a group per copy at most, the worker waiting meanwhile
    for (int i = 0; i < 5; ++i) {
      const QString name = QStringLiteral("%1.mp3").arg(i);
      const QString source = dir.write(name, QByteArray(1000 + i, static_cast<char>('a' + i)));
      PendingCopy pending;
      int error = 0;
      // The empty braces pass no progress callback.
      ASSERT_EQ(CopyToTemporary(source, dir.file("out/" + name), {}, pending, error),
                FileCopyResult::Copied);
      finisher.Submit(std::move(pending));
      expected.append(name);
    }
    PendingCopy list;
    int error = 0;
    ASSERT_EQ(WriteToTemporary("01.mp3\r\n", dir.file("out/list.m3u"), list, error),
              FileCopyResult::Copied);
    finisher.Submit(std::move(list));
    expected.append("list.m3u");
    // A copy whose name is taken by a folder cannot be named.
    QDir().mkpath(dir.file("out/taken.mp3/inside"));
    PendingCopy refused;
    ASSERT_EQ(WriteToTemporary("x", dir.file("out/taken.mp3"), refused, error),
              FileCopyResult::Copied);
    // The Id comes back unchanged in the failure list, which is how a refused copy is matched to
    // what was submitted.
    refused.Id = 7;
    finisher.Submit(std::move(refused));
    finisher.Drain();
    EXPECT_EQ(finisher.Failures(), 1);
    ASSERT_EQ(finisher.FailureList().size(), 1);
    EXPECT_EQ(finisher.FailureList()[0].Id, 7);
    EXPECT_EQ(finisher.FailureList()[0].Error, EISDIR);
  }
  // The listing is taken after the finisher's scope has ended; FilesBelow lists files only, so
  // taken.mp3 and its inside folder do not appear, and the refused temporary must not either.
  QStringList files = FilesBelow(dir.file("out"));
  expected.sort();
  EXPECT_EQ(files, expected);
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(dir.read(QStringLiteral("out/%1.mp3").arg(i)),
              QByteArray(1000 + i, static_cast<char>('a' + i)));
  EXPECT_EQ(dir.read("out/list.m3u"), QByteArray("01.mp3\r\n"));
}

TEST(FileCopy, NamesOfEveryLengthTheFileSystemHoldsAreWritten) {
  testing_support::TempDir dir;
  const QString source = dir.write("src.mp3", "music");
  QDir().mkpath(dir.file("out"));
  // 246 to 255 bytes: the longest names ext4 holds, in kanji of three bytes and ASCII.
  QStringList expected;
  for (int extra = 0; extra <= 9; ++extra) {
    // 82 kanji of three UTF-8 bytes each make 246 bytes, and the ASCII letters add 0 to 9 more.
    const QString name = QString(82, QChar(0x6F22)) + QString(extra, QLatin1Char('a'));
    ASSERT_EQ(name.toUtf8().size(), 246 + extra);
    EXPECT_EQ(CopyFileReplacing(source, dir.file("out/" + name)), FileCopyResult::Copied)
        << name.toUtf8().size() << " bytes";
    expected.append(name);
  }
  // A playlist copy of 255 bytes; one of 256 is refused by its name, and leaves nothing.
  const QString longest = QString(83, QChar(0x6F22)) + QStringLiteral("ab.m3u");
  const QString tooLong = longest + QStringLiteral("x");
  for (const QString& name : {longest, tooLong}) {
    PendingCopy pending;
    int error = 0;
    // Writing the temporary succeeds for both names; only naming it can refuse the long one.
    ASSERT_EQ(WriteToTemporary("list", dir.file("out/" + name), pending, error),
              FileCopyResult::Copied);
    // CompleteCopy returns true only for the 255-byte name and sets error for the other.
    EXPECT_EQ(CompleteCopy(pending, error), name == longest);
    if (name == tooLong) {
      EXPECT_EQ(error, ENAMETOOLONG);
    }
  }
  expected.append(longest);
  expected.sort();
  // Ten copied names plus longest; the refused 256-byte copy left no temporary.
  EXPECT_EQ(FilesBelow(dir.file("out")), expected);
}

TEST(FileCopy, TellsTheSameFileThroughADifferentName) {
  testing_support::TempDir dir;
  const QString file = dir.write("a/x.mp3", "x");
  // b is a link to folder a, so b/x.mp3 reaches the same file as a/x.mp3.
  ASSERT_EQ(::symlink(dir.file("a").toUtf8().constData(), dir.file("b").toUtf8().constData()), 0);
  EXPECT_TRUE(IsSameFile(file, dir.file("b/x.mp3")));
  // A separate file with equal content is not the same file, and a missing path compares false.
  EXPECT_FALSE(IsSameFile(file, dir.write("c/x.mp3", "x")));
  EXPECT_FALSE(IsSameFile(file, dir.file("missing")));
}

}  // namespace
