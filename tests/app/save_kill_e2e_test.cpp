// The real program killed with SIGKILL while it writes its ini file, with a group list and a
// file list of 20,000 entries each so that a save lasts long enough to be hit. After every kill
// the ini file is the one it started from or the one a clean run writes, byte for byte.
//
// Two saves are hit, alternately: the save after opening a path given on the command line
// (start-up), killed at a random moment from the appearance of its hidden temporary to a while
// after the rename; and the save at shutdown, killed at a random moment after SIGTERM, which
// also covers the building of the lines before anything is written. The moments are measured
// from a clean run first. The seed is printed; QUOMM3U_KILL_SEED replays it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <random>

#include "settings/list_blocks.h"
#include "support/program.h"
#include "support/session_bus.h"
#include "support/temp_dir.h"
#include "text/text_lines.h"

namespace {

constexpr int kEntries = 20000;
constexpr int kKills = 200;
const QString kIniName = QStringLiteral("quomm3u.ini");

class SaveKill : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(QDir().mkpath(data_.file("quomm3u")));
    ASSERT_TRUE(QDir().mkpath(data_.file("lists")));
    QStringList groups, files;
    for (int i = 0; i < kEntries; ++i) {
      groups.append(data_.file(QStringLiteral("音楽/フォルダ %1").arg(i)));
      files.append(data_.file(QStringLiteral("lists/アルバム %1.m3u").arg(i)));
      QFile f(files.last());
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    extra_ = data_.write("lists/added.m3u", QByteArray());
    // What the program reads back unchanged, and one key it drops, so that every file it
    // writes differs from this one. No randomness on open, no sound, no timers due.
    QStringList lines = {"OutputDeviceName=Default DirectSound Device",
                         "PlayWhenOpen=False",
                         "WhenOpenSortFileRandom=False",
                         "WhenOpenSelectFileRandom=False",
                         "TimerEnabled=False",
                         "WrittenByTheTest=True"};
    WriteGroupBlock(lines, groups);
    WriteFileBlock(lines, files);
    ASSERT_TRUE(SaveTextLines(lines, Ini()));
    old_ = Read();
  }

  QString Ini() const { return data_.file("quomm3u/" + kIniName); }
  QByteArray Read() const { return data_.read("quomm3u/" + kIniName); }
  void RestoreOld() {
    QFile f(Ini());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(old_), old_.size());
  }
  ino_t Inode() const {
    struct stat info {};
    return ::stat(QFile::encodeName(Ini()).constData(), &info) == 0 ? info.st_ino : 0;
  }
  // The hidden temporaries of a save in the profile's folder.
  QStringList Temporaries() const {
    return QDir(data_.file("quomm3u"))
        .entryList({".quomm3u-*"}, QDir::Files | QDir::Hidden | QDir::System);
  }

  // Offscreen, without a session bus so that no start hands its paths to another, and with its
  // messages dropped: two hundred starts would bury the test's own output.
  bool Start(QProcess& program, const QStringList& arguments) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_DATA_HOME", data_.path());
    env.insert("DBUS_SESSION_BUS_ADDRESS", testing_support::NoSessionBus());
    program.setProcessEnvironment(env);
    program.setStandardOutputFile(QProcess::nullDevice());
    program.setStandardErrorFile(QProcess::nullDevice());
    program.start(testing_support::ProgramPath(), arguments);
    return program.waitForStarted(5000);
  }

  // Polls until the save after the start-up open creates its temporary or has renamed it;
  // false when neither happens in time.
  bool WaitForSave(QProcess& program, ino_t before, QElapsedTimer& clock, qint64& tempSeenAt) {
    tempSeenAt = -1;
    while (clock.elapsed() < 30000 && program.state() == QProcess::Running) {
      if (tempSeenAt < 0 && !Temporaries().isEmpty()) {
        tempSeenAt = clock.nsecsElapsed() / 1000;
        return true;
      }
      if (Inode() != before) return true;
      QThread::usleep(200);
    }
    return false;
  }

  static void Stop(QProcess& program, int signal) {
    if (program.state() == QProcess::Running)
      ::kill(static_cast<pid_t>(program.processId()), signal);
  }

  testing_support::TempDir data_;
  QString extra_;
  QByteArray old_;
};

TEST_F(SaveKill, EveryKillLeavesTheOldOrTheNewIniFileWhole) {
  // A clean run: the start-up save (the added path in both lists), then the shutdown save.
  QByteArray opened, shutDown, plainShutDown;
  qint64 tempAt = 0, renamedAt = 0, readyMs = 0, shutdownMicros = 0;
  {
    QProcess program;
    ASSERT_TRUE(Start(program, {extra_})) << testing_support::ProgramPath().toStdString();
    const ino_t before = Inode();
    QElapsedTimer clock;
    clock.start();
    qint64 seen = -1;
    ASSERT_TRUE(WaitForSave(program, before, clock, seen));
    tempAt = seen >= 0 ? seen : clock.nsecsElapsed() / 1000;
    while (Inode() == before && clock.elapsed() < 30000) QThread::usleep(200);
    renamedAt = clock.nsecsElapsed() / 1000;
    readyMs = clock.elapsed();
    opened = Read();
    QElapsedTimer stop;
    stop.start();
    Stop(program, SIGTERM);
    ASSERT_TRUE(program.waitForFinished(30000));
    shutdownMicros = stop.nsecsElapsed() / 1000;
    shutDown = Read();
  }
  {
    ASSERT_NO_FATAL_FAILURE(RestoreOld());
    QProcess program;
    ASSERT_TRUE(Start(program, {}));
    QThread::msleep(static_cast<unsigned long>(readyMs));
    Stop(program, SIGTERM);
    ASSERT_TRUE(program.waitForFinished(30000));
    plainShutDown = Read();
  }
  ASSERT_NE(opened, old_);
  ASSERT_NE(plainShutDown, old_);
  ASSERT_NE(opened, plainShutDown);
  ASSERT_TRUE(Temporaries().isEmpty());
  const qint64 writeMicros = std::max<qint64>(renamedAt - tempAt, 2000);

  const unsigned seed = qEnvironmentVariableIsSet("QUOMM3U_KILL_SEED")
                            ? qEnvironmentVariable("QUOMM3U_KILL_SEED").toUInt()
                            : std::random_device{}();
  std::printf(
      "kill seed %u (QUOMM3U_KILL_SEED replays it); ini %lld bytes, ready after %lld ms, write "
      "%lld us, shutdown %lld us\n",
      seed, static_cast<long long>(old_.size()), static_cast<long long>(readyMs),
      static_cast<long long>(writeMicros), static_cast<long long>(shutdownMicros));
  std::fflush(stdout);
  std::mt19937 random(seed);
  std::uniform_int_distribution<qint64> inWrite(0, writeMicros * 3 / 2);
  std::uniform_int_distribution<qint64> inShutdown(0, shutdownMicros * 6 / 5);

  // Per save hit (start-up, shutdown): kills that left the old file, the new one, a temporary.
  int old[2] = {}, renewed[2] = {}, cut[2] = {};
  for (int kill = 0; kill < kKills; ++kill) {
    const bool atStartup = kill % 2 == 0;
    ASSERT_NO_FATAL_FAILURE(RestoreOld());
    const ino_t before = Inode();
    QProcess program;
    ASSERT_TRUE(Start(program, atStartup ? QStringList{extra_} : QStringList{}));
    QElapsedTimer clock;
    clock.start();
    if (atStartup) {
      qint64 seen = -1;
      ASSERT_TRUE(WaitForSave(program, before, clock, seen)) << "kill " << kill;
      QThread::usleep(static_cast<unsigned long>(inWrite(random)));
    } else {
      QThread::msleep(static_cast<unsigned long>(readyMs));
      Stop(program, SIGTERM);
      QThread::usleep(static_cast<unsigned long>(inShutdown(random)));
    }
    Stop(program, SIGKILL);
    ASSERT_TRUE(program.waitForFinished(30000));

    const QByteArray now = Read();
    const QByteArray& written = atStartup ? opened : plainShutDown;
    // The shutdown after a start-up open may have written its own version too.
    ASSERT_TRUE(now == old_ || now == written || (atStartup && now == shutDown))
        << "kill " << kill << " (seed " << seed << ", " << (atStartup ? "start-up" : "shutdown")
        << " save) left " << now.size() << " bytes";
    (now == old_ ? old : renewed)[atStartup ? 0 : 1]++;
    // A kill between the temporary's creation and its rename leaves it behind; it is never
    // read, and goes here so that the next kill starts clean.
    const QStringList stale = Temporaries();
    cut[atStartup ? 0 : 1] += static_cast<int>(stale.size());
    for (const QString& name : stale) QFile::remove(data_.file("quomm3u/" + name));
    // Besides the ini file only the profile's lock file, which the program keeps.
    ASSERT_EQ(QDir(data_.file("quomm3u"))
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              (QStringList{kIniName, QStringLiteral("quomm3u.lock")}));
  }
  for (int save = 0; save < 2; ++save)
    std::printf("%s save, %d kills: %d left the old ini file, %d the new one, %d a temporary\n",
                save == 0 ? "start-up" : "shutdown", kKills / 2, old[save], renewed[save],
                cut[save]);
  // The moments fell before and after renames, and some in the middle of a write.
  EXPECT_GT(old[0] + old[1], 0);
  EXPECT_GT(renewed[0] + renewed[1], 0);
  EXPECT_GT(cut[0] + cut[1], 0);
}

}  // namespace
