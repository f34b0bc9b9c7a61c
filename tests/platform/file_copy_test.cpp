#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/files.h"
#include "library/qt_print.h"
#include "support/temp_dir.h"

namespace {

using testing_support::TempDir;

// The names of the files in `folder` (hidden ones and FIFOs too), in code-unit order.
QStringList FileNames(const QString& folder) {
  QStringList names =
      QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
  names.sort();
  return names;
}

TEST(FileCopy, ReplacesTheTargetWithAWholeCopy) {
  TempDir dir;
  QByteArray big(300000, '\0');
  for (int i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
  const QString source = dir.write("cover.jpg", big);
  const QString target = dir.write("Folder.jpg", "old picture");
  ASSERT_TRUE(platform::CopyFileReplacing(source, target));
  EXPECT_EQ(dir.read("Folder.jpg"), big);
  EXPECT_EQ(dir.read("cover.jpg"), big);
  // No temporary file is left beside the target.
  EXPECT_EQ(FileNames(dir.path()),
            (QStringList{"Folder.jpg", "cover.jpg"}));

  // A new target is made; a copy onto the source itself keeps it.
  ASSERT_TRUE(platform::CopyFileReplacing(source, dir.file("new.jpg")));
  EXPECT_EQ(dir.read("new.jpg"), big);
  ASSERT_TRUE(platform::CopyFileReplacing(source, source));
  EXPECT_EQ(dir.read("cover.jpg"), big);
}

TEST(FileCopy, WritesNamesAsLongAsTheFileSystemHolds) {
  TempDir dir;
  const QString source = dir.write("cover.jpg", "picture");
  // 248 to 255 bytes: the temporary name beside such a name must still fit.
  QStringList expected{"cover.jpg"};
  for (int extra = 2; extra <= 9; ++extra) {
    const QString name = QString(82, QChar(0x6F22)) + QString(extra, QLatin1Char('a'));
    ASSERT_EQ(name.toUtf8().size(), 246 + extra);
    EXPECT_TRUE(platform::CopyFileReplacing(source, dir.file(name))) << 246 + extra;
    EXPECT_EQ(dir.read(name), QByteArray("picture"));
    EXPECT_TRUE(platform::WriteWholeFile(dir.file(name), QByteArray("text"))) << 246 + extra;
    EXPECT_EQ(dir.read(name), QByteArray("text"));
    expected << name;
  }
  expected.sort();
  EXPECT_EQ(FileNames(dir.path()), expected);
}

struct FailedCopyCase {
  const char* label;
  const char* source;  // inside the folder; "fifo" and "folder" are made by the test
  const char* target;
};

class FailedCopy : public testing::TestWithParam<FailedCopyCase> {};

TEST_P(FailedCopy, LeavesTheOldTargetWhole) {
  const FailedCopyCase& c = GetParam();
  TempDir dir;
  dir.write("cover.jpg", "picture");
  dir.write("Folder.jpg", "old picture");
  QDir(dir.path()).mkdir("folder");
  ASSERT_EQ(::mkfifo(QFile::encodeName(dir.file("fifo")).constData(), 0600), 0);
  EXPECT_FALSE(platform::CopyFileReplacing(dir.file(c.source), dir.file(c.target)));
  EXPECT_EQ(dir.read("Folder.jpg"), "old picture");
  EXPECT_TRUE(QFileInfo(dir.file("folder")).isDir());
  EXPECT_EQ(FileNames(dir.path()),
            (QStringList{"Folder.jpg", "cover.jpg", "fifo"}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailedCopy,
    testing::Values(FailedCopyCase{"vanished source", "gone.jpg", "Folder.jpg"},
                    FailedCopyCase{"source is a folder", "folder", "Folder.jpg"},
                    // A FIFO would hold the copy until a writer came.
                    FailedCopyCase{"source is a fifo", "fifo", "Folder.jpg"},
                    FailedCopyCase{"target is a folder", "cover.jpg", "folder"},
                    FailedCopyCase{"target folder missing", "cover.jpg", "missing/Folder.jpg"}),
    [](const testing::TestParamInfo<FailedCopyCase>& p) {
      std::string name = p.param.label;
      for (char& ch : name)
        if (ch == ' ') ch = '_';
      return name;
    });

}  // namespace
