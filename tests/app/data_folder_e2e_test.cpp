// The real program with a data folder it cannot read or cannot write: it starts with an album
// on its command line, plays it when told to over the session bus, ends normally, and every
// file that was in the folder stays as it was.
//
// The tests run as root, whom permission bits do not stop; the program is started through
// setpriv without the capabilities that override them, so that the bits apply to it as to any
// user. The read-only file system is a tmpfs of the test's own, remounted read-only. The
// program runs on an X display of the test's own, where a box it shows can be answered.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "desktop/mpris_values.h"
#include "support/program.h"
#include "support/scoped_tmpfs.h"
#include "support/session_bus.h"
#include "support/sound.h"
#include "support/temp_dir.h"
#include "support/x_display.h"
#include "text/text_lines.h"

namespace {

using testing_support::MonitorRecorder;

const QStringList kWithoutFileAccess = {"--bounding-set=-dac_override,-dac_read_search", "--"};

// What one file is: its bytes and its mode.
struct FileState {
  QByteArray bytes;
  mode_t mode = 0;
  bool operator==(const FileState&) const = default;
};
using FolderState = std::map<std::string, FileState>;

// The profile's lock file, which the program makes (empty) where it can and keeps: the one
// file it may add to a folder whose other files it must leave as they were.
const QString kLockName = QStringLiteral("quomm3u.lock");

FolderState StateOf(const QString& folder) {
  FolderState state;
  const QDir dir(folder);
  for (const QString& name :
       dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
    if (name == kLockName && QFileInfo(dir.filePath(name)).size() == 0) continue;
    struct stat info {};
    const QByteArray path = QFile::encodeName(dir.filePath(name));
    ::stat(path.constData(), &info);
    QFile f(dir.filePath(name));
    FileState file;
    if (f.open(QIODevice::ReadOnly)) file.bytes = f.readAll();
    file.mode = info.st_mode;
    state[name.toStdString()] = file;
  }
  struct stat self {};
  ::stat(QFile::encodeName(folder).constData(), &self);
  state["."] = FileState{{}, self.st_mode};
  return state;
}

class DataFolderTest;

// How the folder is taken away from the program. `make` runs once the files are written and
// gives false when this machine cannot do it (the test then skips).
struct FolderCase {
  const char* name;
  bool withoutFileAccess;  // started without root's override of permission bits
  std::function<bool(DataFolderTest&)> make;
  bool tellsTheUser = false;  // a box says the ini file cannot be read; Return closes it
};
void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.name; }

class DataFolderTest : public testing::TestWithParam<FolderCase> {
 public:
  QString Folder() const { return data_.file("quomm3u"); }
  QString Ini() const { return data_.file("quomm3u/quomm3u.ini"); }
  // Whether a program started without root's override is kept from reading (`test -r`) or
  // writing (`test -w`) `path`.
  bool KeptOut(const QString& path, const char* test) {
    return QProcess::execute("setpriv", kWithoutFileAccess + QStringList{"test", test, path}) == 1;
  }
  bool MountReadOnly() { return disk_ && disk_->MakeReadOnly(); }

 protected:
  void SetUp() override {
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER")) GTEST_SKIP() << "needs the test sound server";
    ASSERT_TRUE(QDir().mkpath(Folder()));
    // A copy of the program without the MP3 component beside it: with it, a first start asks
    // about the output device and waits for an answer.
    program_ = bin_.file("quomm3u");
    ASSERT_TRUE(QFile::copy(testing_support::ProgramPath(), program_));
    music_.write("tone.wav", testing_support::ToneWav(440, 3000));
    album_ = music_.write("album.m3u", "tone.wav\n");
  }

  // An ini file that plays what is opened, with lists the program must not lose, and a list
  // file saved earlier.
  void WriteFiles() {
    ASSERT_TRUE(SaveTextLines({"OutputDeviceName=Default DirectSound Device", "Volume=10000",
                               "GroupList0=" + music_.path(), "FileList0=" + album_},
                              Ini()));
    ASSERT_TRUE(SaveTextLines({music_.path()}, Folder() + "/groups.qgf"));
  }

  // What the test took away is given back, so that the folder can be removed.
  void TearDown() override { ::chmod(QFile::encodeName(Folder()).constData(), 0755); }

  testing_support::TempDir data_, music_, bin_;
  QString program_, album_;
  std::unique_ptr<testing_support::ScopedTmpfs> disk_;  // unmounted before data_ goes
};

// Gives the folder and the ini file these modes; true when the program is then kept from
// reading the ini file (`test` "-r") or from writing the folder ("-w").
std::function<bool(DataFolderTest&)> Modes(mode_t folder, mode_t ini, const char* test) {
  return [=](DataFolderTest& t) {
    ::chmod(QFile::encodeName(t.Ini()).constData(), ini);
    ::chmod(QFile::encodeName(t.Folder()).constData(), folder);
    return t.KeptOut(test[1] == 'r' ? t.Ini() : t.Folder(), test);
  };
}

const FolderCase kFolderCases[] = {
    {"UnreadableFolder", true, Modes(0000, 0644, "-r"), true},
    {"UnreadableIniFile", true, Modes(0755, 0000, "-r"), true},
    {"ReadOnlyFolder", true, Modes(0555, 0444, "-w")},
    {"ReadOnlyFileSystem", false, [](DataFolderTest& t) { return t.MountReadOnly(); }},
};

TEST_P(DataFolderTest, StartsAndPlaysAndLeavesTheFilesAsTheyWere) {
  if (!GetParam().withoutFileAccess) {
    disk_ = std::make_unique<testing_support::ScopedTmpfs>(Folder(), "size=1m");
    if (!disk_->mounted()) GTEST_SKIP() << "cannot mount a file system here";
  }
  ASSERT_NO_FATAL_FAILURE(WriteFiles());
  if (!GetParam().make(*this)) GTEST_SKIP() << "cannot take the folder away here";
  const FolderState before = StateOf(Folder());

  if (!testing_support::HasXTools()) GTEST_SKIP() << "needs Xvfb and xdotool";
  testing_support::CXDisplay x;
  ASSERT_TRUE(x.Ready());

  MonitorRecorder recorder;
  ASSERT_TRUE(recorder.Started());
  QProcess program;
  QProcessEnvironment env = x.Environment();
  env.insert("QT_QPA_PLATFORM", "xcb");
  env.insert("XDG_DATA_HOME", data_.path());
  env.insert("DBUS_SESSION_BUS_ADDRESS", testing_support::PrivateSessionBus());
  program.setProcessEnvironment(env);
  program.setProcessChannelMode(QProcess::ForwardedChannels);
  if (GetParam().withoutFileAccess)
    program.start("setpriv", kWithoutFileAccess + QStringList{program_, album_});
  else
    program.start(program_, {album_});
  ASSERT_TRUE(program.waitForStarted(5000));
  if (GetParam().tellsTheUser) {
    ASSERT_FALSE(x.MainWindow().isEmpty()) << "no box";
    testing_support::RunTool({"xdotool", "key", "Return"}, x.Environment());
  }

  // Play, as a media key does, until the sound comes (the first calls may find no player yet).
  QDBusConnection bus = testing_support::ConnectToPrivateBus(QStringLiteral("media keys"));
  const QDBusMessage play = QDBusMessage::createMethodCall(
      desktop::MprisBusName(QStringLiteral("quomm3u")), QStringLiteral("/org/mpris/MediaPlayer2"),
      QStringLiteral("org.mpris.MediaPlayer2.Player"), QStringLiteral("Play"));
  bool sounded = false;
  QDeadlineTimer deadline(20000);
  QDeadlineTimer nextPlay(0);
  while (!sounded && !deadline.hasExpired() && program.state() == QProcess::Running) {
    if (nextPlay.hasExpired()) {
      bus.call(play, QDBus::Block, 2000);
      nextPlay.setRemainingTime(1000);
    }
    for (const auto& block : recorder.Blocks())
      if (block.Level >= MonitorRecorder::kSoundLevel) sounded = true;
  }
  EXPECT_TRUE(sounded) << "no sound came out";
  ASSERT_EQ(program.state(), QProcess::Running) << "the program ended by itself";
  ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
  ASSERT_TRUE(program.waitForFinished(10000));
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 0);

  EXPECT_TRUE(StateOf(Folder()) == before) << "the files in the data folder changed";
}

INSTANTIATE_TEST_SUITE_P(Folders, DataFolderTest, testing::ValuesIn(kFolderCases),
                         [](const testing::TestParamInfo<FolderCase>& p) {
                           return std::string(p.param.name);
                         });

}  // namespace
