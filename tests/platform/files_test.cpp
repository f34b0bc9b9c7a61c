#include "platform/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

#include "platform/dir_enum.h"
#include "support/temp_dir.h"

namespace {

using testing_support::TempDir;

TEST(WholeFile, WriteReplacesAndReadsBack) {
  TempDir dir;
  const QString path = dir.write("a.ini", "old contents");
  ASSERT_TRUE(platform::WriteWholeFile(path, QByteArray("new")));
  QByteArray got;
  ASSERT_TRUE(platform::ReadWholeFile(path, got));
  EXPECT_EQ(got, "new");
  // No temporary file is left beside the target.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"a.ini"});
}

TEST(WholeFile, EmptyWriteGivesEmptyFile) {
  TempDir dir;
  const QString path = dir.write("a.ini", "something");
  ASSERT_TRUE(platform::WriteWholeFile(path, nullptr, 0));
  EXPECT_EQ(QFileInfo(path).size(), 0);
}

TEST(WholeFile, FailedWriteLeavesTheOldFileWhole) {
  TempDir dir;
  // A target that is a folder cannot be replaced, and a target in a missing folder cannot be
  // created; both hold as root, where permissions would not stop the write.
  QDir(dir.path()).mkdir("folder");
  EXPECT_FALSE(platform::WriteWholeFile(dir.file("folder"), QByteArray("x")));
  EXPECT_TRUE(QFileInfo(dir.file("folder")).isDir());
  EXPECT_FALSE(platform::WriteWholeFile(dir.file("missing/a.ini"), QByteArray("x")));
  EXPECT_FALSE(QFile::exists(dir.file("missing/a.ini")));
  EXPECT_FALSE(platform::WriteWholeFile(dir.file("b"), nullptr, 3));
}

TEST(WholeFile, ReadFailuresLeaveTheOutputUntouched) {
  TempDir dir;
  QByteArray out("kept");
  EXPECT_FALSE(platform::ReadWholeFile(dir.file("none"), out));
  EXPECT_FALSE(platform::ReadWholeFile(dir.path(), out));
  // A FIFO without a writer would block the reader for ever; it is refused at once.
  ASSERT_EQ(::mkfifo(QFile::encodeName(dir.file("fifo")).constData(), 0600), 0);
  EXPECT_FALSE(platform::ReadWholeFile(dir.file("fifo"), out));
  EXPECT_EQ(out, "kept");
}

TEST(FileFacts, NamesThatAreNotUtf8StillOpen) {
  TempDir dir;
  // A name with the byte FF, as an old Shift-JIS-era copy can leave behind.
  const QByteArray name = QFile::encodeName(dir.path()) + "/bad\xFFname.m3u";
  {
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "x", 1), 1);
    ::close(fd);
  }
  const QString path = platform::DecodeFileName(name);
  EXPECT_TRUE(platform::FileExists(path));
  QByteArray contents;
  EXPECT_TRUE(platform::ReadWholeFile(path, contents));
  EXPECT_EQ(contents, "x");
  EXPECT_FALSE(platform::DirectoryExists(path));
}

// Every write goes by the name's bytes too, folders included, and keeps what the old file was:
// its permissions, and a link that leads to it.
TEST(WholeFile, WritesByTheNamesBytesKeepingModeAndLinks) {
  TempDir dir;
  const QString folder = platform::DecodeFileName(QFile::encodeName(dir.path()) + "/\x93\xFA\xFF");
  ASSERT_TRUE(platform::ForceDirectories(folder + "/sub"));
  const QString path = folder + "/sub/list\xFE.m3u";
  ASSERT_TRUE(platform::WriteWholeFile(path, QByteArray("one")));
  QByteArray got;
  ASSERT_TRUE(platform::ReadWholeFile(path, got));
  EXPECT_EQ(got, "one");

  const QByteArray bytes = platform::EncodeFileName(path);
  ASSERT_EQ(::chmod(bytes.constData(), 0640), 0);
  const QByteArray link = platform::EncodeFileName(folder + "/link.m3u");
  ASSERT_EQ(::symlink(bytes.constData(), link.constData()), 0);
  ASSERT_TRUE(platform::WriteWholeFile(platform::DecodeFileName(link), QByteArray("two")));
  ASSERT_TRUE(platform::ReadWholeFile(path, got));
  EXPECT_EQ(got, "two");
  struct stat info {};
  ASSERT_EQ(::lstat(link.constData(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  ASSERT_EQ(::stat(bytes.constData(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  // QTemporaryDir cannot remove names that are not UTF-8.
  ::unlink(link.constData());
  ::unlink(bytes.constData());
  ::rmdir(platform::EncodeFileName(folder + "/sub").constData());
  ::rmdir(platform::EncodeFileName(folder).constData());
}

// Only an answer from the file system that nothing is there counts as nothing; a path that
// cannot be looked at counts as something (the caller must not take it for a free name).
TEST(FileFacts, NothingAtPathOnlyWhenTheFileSystemSaysSo) {
  TempDir dir;
  const QString file = dir.write("f.ini", "x");
  ASSERT_TRUE(QDir().mkpath(dir.file("sub")));
  ASSERT_TRUE(QDir().mkpath(dir.file("locked")));
  dir.write("locked/in.ini", "x");
  ASSERT_EQ(::chmod(QFile::encodeName(dir.file("locked")).constData(), 0), 0);
  const struct {
    QString path;
    bool nothing;
  } cases[] = {
      {dir.file("missing.ini"), true},
      {dir.file("missing/in.ini"), true},
      {file + "/in.ini", true},  // a file where a folder should be
      {file, false},
      {dir.file("sub"), false},
      {QString(), false},
      // Root looks into any folder; others are refused and cannot tell.
      {dir.file("locked/in.ini"), false},
      {dir.file("locked/other.ini"), ::geteuid() == 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(platform::NothingAtPath(c.path), c.nothing) << c.path.toStdString();
  ::chmod(QFile::encodeName(dir.file("locked")).constData(), 0755);
}

TEST(FileFacts, ExistenceFoldersAndLinks) {
  TempDir dir;
  const QString file = dir.write("sub/f.mp3", "x");
  EXPECT_TRUE(platform::FileExists(file));
  EXPECT_FALSE(platform::FileExists(dir.file("sub")));
  EXPECT_FALSE(platform::FileExists(QString()));
  EXPECT_TRUE(platform::DirectoryExists(dir.file("sub")));
  EXPECT_FALSE(platform::DirectoryExists(file));

  ASSERT_TRUE(platform::ForceDirectories(dir.file("x/y/z")));
  EXPECT_TRUE(platform::DirectoryExists(dir.file("x/y/z")));
  EXPECT_TRUE(platform::ForceDirectories(dir.file("x/y/z")));  // already there
  EXPECT_FALSE(platform::ForceDirectories(file + "/below"));   // a file is in the way

  ASSERT_TRUE(QFile::link(file, dir.file("link.mp3")));
  ASSERT_TRUE(QFile::link(dir.file("gone.mp3"), dir.file("dangling.mp3")));
  EXPECT_TRUE(platform::IsSymbolicLink(dir.file("link.mp3")));
  EXPECT_FALSE(platform::IsSymbolicLink(file));
  EXPECT_EQ(platform::ResolveSymbolicLink(dir.file("link.mp3")),
            QFileInfo(file).canonicalFilePath());
  EXPECT_EQ(platform::ResolveSymbolicLink(dir.file("dangling.mp3")), QString());
  EXPECT_EQ(platform::ResolveSymbolicLink(file), QString());
}

}  // namespace
