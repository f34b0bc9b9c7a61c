// The list files under a kill and on a full disk: a save is killed at random moments and must
// leave the old file or the new one, whole; a save that does not fit leaves the old file, no
// temporary beside it, and is reported to the user instead of passing for a success.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <thread>

#include "settings/list_files.h"
#include "support/scoped_tmpfs.h"
#include "support/temp_dir.h"

namespace {

// Every dialog names one path; failed saves are recorded.
class FixedDialogs final : public IListFileDialogs {
 public:
  explicit FixedDialogs(QString path) : path_(std::move(path)) {}
  QString SaveFileName(const ListFileDialog&) override { return path_; }
  QStringList OpenFileNames(const ListFileDialog&) override { return {path_}; }
  void ShowSaveError(const QString& path) override { errors.append(path); }
  QStringList errors;

 private:
  QString path_;
};

QStringList Paths(int count, char version) {
  QStringList paths;
  paths.reserve(count);
  for (int i = 0; i < count; ++i)
    paths.append(QStringLiteral("/音楽/%1/アルバム %2.m3u").arg(QChar(version)).arg(i));
  return paths;
}

TimerList Timers(int count, char version) {
  TimerList timers;
  for (int i = 0; i < count; ++i) {
    CMusicTimer t;
    t.SettingName = QStringLiteral("タイマー %1 %2").arg(QChar(version)).arg(i);
    t.Time = i % 1440;
    t.Day = kTimerEveryDay;
    t.FileName = QStringLiteral("/音楽/%1").arg(i);
    timers.append(TimerListEntry{t.SettingName, t});
  }
  return timers;
}

// One save command, writing `count` entries of version `version` ('a' or 'b').
struct SaveCase {
  const char* name;
  const char* file;
  int entries;  // a large list of its kind, so that a save lasts long enough to be hit
  std::function<bool(IListFileDialogs&, int count, char version)> save;
};
void PrintTo(const SaveCase& c, std::ostream* os) { *os << c.name; }

const SaveCase kSaves[] = {
    {"GroupList", "list.qgf", 20000,
     [](IListFileDialogs& d, int n, char v) { return SaveGroupListFile(d, Paths(n, v)); }},
    {"FileList", "list.qlf", 20000,
     [](IListFileDialogs& d, int n, char v) { return SaveFileListFile(d, Paths(n, v)); }},
    // A timer record is some ten times longer than a path.
    {"TimerList", "list.qtf", 5000,
     [](IListFileDialogs& d, int n, char v) { return SaveTimerListFile(d, Timers(n, v), n); }},
};

std::string CaseName(const testing::TestParamInfo<SaveCase>& p) { return p.param.name; }

// The names in `folder` other than `keep`: temporaries a save left behind.
QStringList Leftovers(const QString& folder, const QString& keep) {
  QStringList names =
      QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  names.removeAll(keep);
  return names;
}

class ListFileSafety : public testing::TestWithParam<SaveCase> {};

TEST_P(ListFileSafety, AFullDiskKeepsTheOldFileAndTellsTheUser) {
  testing_support::TempDir dir;
  const QString folder = dir.file("small");
  ASSERT_TRUE(QDir().mkpath(folder));
  testing_support::ScopedTmpfs disk(folder, "size=256k");
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a file system here";
  const QString path = folder + "/" + GetParam().file;
  FixedDialogs dialogs(path);

  ASSERT_TRUE(GetParam().save(dialogs, 20, 'a'));
  const QByteArray old = dir.read(QStringLiteral("small/") + GetParam().file);
  ASSERT_FALSE(old.isEmpty());

  // Some 10,000 entries need far more than the disk holds.
  EXPECT_FALSE(GetParam().save(dialogs, 10000, 'b'));
  EXPECT_EQ(dialogs.errors, QStringList{path});
  EXPECT_EQ(SaveErrorMessage(path), "ファイルに保存できませんでした。\n" + path);
  EXPECT_EQ(dir.read(QStringLiteral("small/") + GetParam().file), old);
  EXPECT_EQ(Leftovers(folder, GetParam().file), QStringList());

  // The disk is usable again afterwards: a list that fits replaces the old one.
  EXPECT_TRUE(GetParam().save(dialogs, 30, 'b'));
  EXPECT_EQ(dialogs.errors.size(), 1);
  EXPECT_NE(dir.read(QStringLiteral("small/") + GetParam().file), old);
}

// A save in a child process that does nothing but save, killed with SIGKILL at random moments
// spread over about three saves. After every kill the file is one of the two versions, byte for
// byte. The seed is printed; QUOMM3U_KILL_SEED replays it.
TEST_P(ListFileSafety, AKillDuringASaveLeavesTheOldOrTheNewFileWhole) {
  constexpr int kKills = 100;
  const int kEntries = GetParam().entries;
  testing_support::TempDir dir;
  const QString path = dir.file(GetParam().file);
  FixedDialogs dialogs(path);

  // Both versions as a clean save writes them; version a is the file the kills start from.
  ASSERT_TRUE(GetParam().save(dialogs, kEntries, 'b'));
  const QByteArray versionB = dir.read(GetParam().file);
  // The length of a save is the shortest of a few: one that the machine happened to hold up
  // would stretch every kill's wait many times over, and the kills would mostly miss the save.
  qint64 saveMicros = 0;
  for (int i = 0; i < 3; ++i) {
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(GetParam().save(dialogs, kEntries, 'a'));
    const qint64 micros = clock.nsecsElapsed() / 1000;
    saveMicros = i == 0 ? micros : std::min(saveMicros, micros);
  }
  saveMicros = std::max<qint64>(saveMicros, 1000);
  const QByteArray versionA = dir.read(GetParam().file);
  ASSERT_NE(versionA, versionB);

  const unsigned seed = qEnvironmentVariableIsSet("QUOMM3U_KILL_SEED")
                            ? qEnvironmentVariable("QUOMM3U_KILL_SEED").toUInt()
                            : std::random_device{}();
  std::printf("kill seed %u (QUOMM3U_KILL_SEED replays it); one save takes %lld us\n", seed,
              static_cast<long long>(saveMicros));
  std::fflush(stdout);
  std::mt19937 random(seed);
  std::uniform_int_distribution<qint64> moment(0, 3 * saveMicros);

  int old = 0, renewed = 0, temporaries = 0;
  for (int kill = 0; kill < kKills; ++kill) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (;;) {
        GetParam().save(dialogs, kEntries, 'b');
        GetParam().save(dialogs, kEntries, 'a');
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));

    const QByteArray now = dir.read(GetParam().file);
    ASSERT_TRUE(now == versionA || now == versionB)
        << "kill " << kill << " (seed " << seed << ") left " << now.size() << " bytes";
    (now == versionA ? old : renewed)++;
    // A kill between creating the hidden temporary and renaming it leaves the temporary; the
    // next kill must not meet it, so it goes, with a count of how often it happened.
    for (const QString& name : Leftovers(dir.path(), GetParam().file)) {
      ++temporaries;
      ASSERT_TRUE(name.startsWith(QStringLiteral(".quomm3u-")))
          << name.toStdString();
      QFile::remove(dir.file(name));
    }
    // Every kill starts from version a.
    if (now != versionA) {
      ASSERT_TRUE(GetParam().save(dialogs, kEntries, 'a'));
    }
  }
  std::printf("%d kills: %d left the old file, %d the new one, %d a stale temporary\n", kKills, old,
              renewed, temporaries);
  // The moments fell on both sides of a rename.
  EXPECT_GT(old, 0);
  EXPECT_GT(renewed, 0);
}

INSTANTIATE_TEST_SUITE_P(Saves, ListFileSafety, testing::ValuesIn(kSaves), CaseName);

}  // namespace
