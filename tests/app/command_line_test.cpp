#include "app/command_line.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include "platform/dir_enum.h"
#include "platform/paths.h"
#include "support/temp_dir.h"

namespace {

const QString kStart = QStringLiteral("/start/here");

struct CommandLineCase {
  QStringList arguments;
  QString profile;    // the profile afterwards, starting from "quomm3u"
  QStringList paths;  // what goes on to be opened, the program started in kStart
};

void PrintTo(const CommandLineCase& c, std::ostream* os) {
  *os << c.arguments.join(u' ').toStdString();
}

class CommandLine : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLine, SelectsTheProfileAndMakesEveryArgumentAnAbsolutePath) {
  const CommandLineCase& c = GetParam();
  QString appName = QStringLiteral("quomm3u");
  EXPECT_EQ(ReadCommandLine(c.arguments, appName, kStart), c.paths);
  EXPECT_EQ(appName, c.profile);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CommandLine,
    ::testing::Values(
        CommandLineCase{{"/xy"}, "xy", {"/xy"}},
        // A switch is still a path, relative to where the program started.
        CommandLineCase{{"-ab"}, "ab", {"/start/here/-ab"}},
        CommandLineCase{{"/ab"}, "ab", {"/ab"}},
        CommandLineCase{{"-a"}, "quomm3u", {"/start/here/-a"}},  // two characters: only a path
        CommandLineCase{{"-ab", "-cd"}, "cd", {"/start/here/-ab", "/start/here/-cd"}},
        CommandLineCase{{"-ab", "/music/x.m3u"}, "ab", {"/start/here/-ab", "/music/x.m3u"}},
        // An absolute path is not a switch, nor is an existing top folder.
        CommandLineCase{{"/home/me/album.m3u"}, "quomm3u", {"/home/me/album.m3u"}},
        CommandLineCase{{"/usr"}, "quomm3u", {"/usr"}},
        CommandLineCase{{"-../../etc"}, "quomm3u", {"/start/here/etc"}},
        // Relative paths, as a shell in the music folder passes them.
        CommandLineCase{{"Album2", "Album1/a.m3u"},
                        "quomm3u",
                        {"/start/here/Album2", "/start/here/Album1/a.m3u"}},
        CommandLineCase{{"./x/../y.m3u", "../up.m3u", "../../../../top.m3u", "a//b/"},
                        "quomm3u",
                        {"/start/here/y.m3u", "/start/up.m3u", "/top.m3u", "/start/here/a/b"}},
        CommandLineCase{{"/m/./x/../a.m3u"}, "quomm3u", {"/m/a.m3u"}},
        CommandLineCase{{""}, "quomm3u", {""}}, CommandLineCase{{}, "quomm3u", {}}));

TEST(CommandLine, SymbolicLinksAreReplacedByTheirTargetsButFoldersOnTheWayKeepTheirNames) {
  testing_support::TempDir dir;
  const QString target = dir.write("album/a.m3u", "x");
  ASSERT_TRUE(QFile::link(target, dir.file("link.m3u")));
  ASSERT_TRUE(QFile::link(dir.file("gone.m3u"), dir.file("dangling.m3u")));
  ASSERT_TRUE(QFile::link(dir.file("album"), dir.file("linked album")));
  QString appName = QStringLiteral("quomm3u");
  const QStringList paths = ReadCommandLine(
      {"link.m3u", "dangling.m3u", target, "linked album/a.m3u"}, appName, dir.path());
  EXPECT_EQ(paths, QStringList({QFileInfo(target).canonicalFilePath(), QString(), target,
                                dir.file("linked album/a.m3u")}));
}

// A second start hands over only what exists: its profile switch and names of nothing stay.
TEST(CommandLine, OnlyExistingEntriesAreHandedOver) {
  testing_support::TempDir dir;
  const QString file = dir.write("album/a.m3u", "x");
  ASSERT_TRUE(QFile::link(dir.file("gone.m3u"), dir.file("dangling.m3u")));
  QString appName = QStringLiteral("quomm3u");
  const QStringList paths = ReadCommandLine(
      {"-work", "album/a.m3u", "album", "missing.m3u", "dangling.m3u", ""}, appName, dir.path());
  EXPECT_EQ(appName, "work");
  EXPECT_EQ(PathsToHandOver(paths), QStringList({file, dir.file("album")}));
}

// A name that is not UTF-8 reaches the program as the same bytes.
TEST(CommandLine, ArgumentsKeepTheirBytes) {
  const char* argv[] = {"quomm3u", "/m/bad\xff\x82.m3u", "\x93\xFA\x96\x7B.m3u", "plain"};
  const QStringList arguments = platform::ArgumentsOf(4, argv);
  ASSERT_EQ(arguments.size(), 3);
  EXPECT_EQ(platform::EncodeFileName(arguments[0]), QByteArray(argv[1]));
  EXPECT_EQ(platform::EncodeFileName(arguments[1]), QByteArray(argv[2]));
  EXPECT_EQ(arguments[2], "plain");
  QString appName;
  EXPECT_EQ(platform::EncodeFileName(ReadCommandLine(arguments, appName, "/s")[1]),
            QByteArray("/s/\x93\xFA\x96\x7B.m3u"));
}

}  // namespace
