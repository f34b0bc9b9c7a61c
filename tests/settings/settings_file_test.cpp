/*
 * Checks how CSettingsFile loads and saves a profile's ini file, using FakeHost, a window reduced
 * to plain fields that logs every call reaching it. The SettingsFileTest fixture points
 * XDG_DATA_HOME at a fresh folder and installs a key state with no key held, so SettingsFilePath
 * resolves inside that folder. Tests write bytes with WriteIni or WriteIniBytes, run Load or Save,
 * and compare the host's fields, the order of logged calls, or the file's exact bytes.
 * Parameterized suites cover path joining, the first start, reading each key, restoring the
 * previous album, held keys and damaged or foreign files. Separate tests cover unreadable files
 * and a full disk.
 */
#include "settings/settings_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringEncoder>
#include <algorithm>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "library/qt_print.h"
#include "platform/keystate.h"
#include "settings/key_values.h"
#include "settings/settings.h"
#include "settings/settings_host.h"
#include "support/scoped_tmpfs.h"
#include "support/temp_dir.h"
#include "text/text_lines.h"

namespace {

using Log = std::vector<std::string>;
using platform::Key;

// QString::toStdString yields UTF-8, so Japanese text in log entries compares byte for byte with
// the UTF-8 literals in the expectations.
std::string Text(const QString& s) { return s.toStdString(); }
// Formats through FormatReal, the same function the expected PlayPosition line uses, so both sides
// agree on a number such as 12.5.
std::string Number(double v) { return Text(FormatReal(v)); }

// A main window reduced to plain values. Every call that reaches the window's parts is logged.
class FakeHost : public ISettingsHost {
 public:
  // The settings that CSettingsFile reads and writes through GetSettings. A default Settings
  // supplies the initial values listed in FirstStartLines.
  Settings settings;
  // Left, top, width and height give the first four first-start lines: FormLeft=10, FormTop=20,
  // FormWidth=700, FormHeight=800.
  QRect geometry{10, 20, 700, 800};
  // Together with albumArtHeight, this gives the first-start lines FileListWidth=241 and
  // AlbumArtPanelHeight=271.
  int fileListWidth = 241;
  int albumArtHeight = 271;
  QStringList history, groups, fileList, musicList;
  QList<int> groupRows;  // the selected rows of the group list box
  // -1 means no current album. Save writes ActiveFileName only for an index inside fileList, and
  // the same holds for musicIndex and ActiveMusicName.
  int fileIndex = -1;
  int musicIndex = -1;
  // Keyed by file-list entry. LoadMusicList reads it with operator[], so an unknown entry inserts
  // and yields an empty playlist.
  std::map<QString, QStringList> playlists;  // the tracks LoadMusicList finds for an entry
  // A negative value means no track is open. Save then writes neither MediaLength nor PlayPosition
  // and keeps the stored PlayPosition.
  double position = -1;                      // what the player reports
  ::TimerList timers;
  // Changed only by RefreshTimerList, which sets it to the number of timers.
  int timerRows = 0;
  // Starts down, so a load that raises the button shows up as SetTimerButtonDown 0.
  bool timerButtonDown = true;
  // Calls in the order they arrived. Tests compare whole sequences, slices after a given entry, or
  // the relative positions of two entries.
  Log log;

  Settings& GetSettings() override { return settings; }
  QRect WindowGeometry() const override { return geometry; }
  // When the ini has no FormWidth or FormHeight line, LoadingRunsTheDisplaySteps expects this to
  // log 0x0. A first start with no file never calls it.
  void SetWindowSize(int w, int h) override {
    geometry.setSize({w, h});
    Add("SetWindowSize " + std::to_string(w) + "x" + std::to_string(h));
  }
  void SetWindowPosition(int l, int t) override {
    geometry.moveTo(l, t);
    Add("SetWindowPosition " + std::to_string(l) + "," + std::to_string(t));
  }
  int FileListWidth() const override { return fileListWidth; }
  void SetFileListWidth(int w) override { fileListWidth = w; }
  int AlbumArtPanelHeight() const override { return albumArtHeight; }
  void SetAlbumArtPanelHeight(int h) override { albumArtHeight = h; }
  QStringList SearchHistory() const override { return history; }
  void AddSearchHistory(const QString& t) override { history.append(t); }
  QStringList& GroupList() override { return groups; }
  void ShowGroupList() override { Add("ShowGroupList"); }
  QList<int> SelectedGroupRows() const override { return groupRows; }
  void SelectGroupRows(const QList<int>& rows) override {
    groupRows = rows;
    Add("SelectGroupRows");
  }
  const QStringList& FileList() const override { return fileList; }
  int FileIndex() const override { return fileIndex; }
  void SetFileIndex(int i) override { fileIndex = i; }
  const QStringList& MusicList() const override { return musicList; }
  int MusicIndex() const override { return musicIndex; }
  void SetMusicIndex(int i) override { musicIndex = i; }
  // Replacing clears the list first, and entries already present are skipped. The index is reset
  // to 0 in every case, even when nothing was added.
  void AddToFileList(const QStringList& entries, bool append) override {
    if (!append) fileList.clear();
    for (const QString& e : entries)
      if (!fileList.contains(e)) fileList.append(e);
    fileIndex = 0;
  }
  // Reversal stands in for a random order.
  bool ShuffleList(QStringList& list) override {
    // Returns true only for a non-empty list. The result is visible to the caller, but reversing
    // an empty list changes nothing.
    std::reverse(list.begin(), list.end());
    Add("ShuffleList");
    return !list.isEmpty();
  }
  void ShowFileList() override { Add("ShowFileList"); }
  // Logs before checking, so the call is recorded even when it fails. An index outside the file
  // list leaves the music list empty and returns false. Otherwise the track index becomes 0, or -1
  // when the playlist is empty.
  bool LoadMusicList() override {
    Add("LoadMusicList");
    musicList.clear();
    if (fileIndex < 0 || fileIndex >= fileList.size()) return false;
    musicList = playlists[fileList[fileIndex]];
    musicIndex = musicList.isEmpty() ? -1 : 0;
    return true;
  }
  void SelectFileRow(int r) override { Add("SelectFileRow " + std::to_string(r)); }
  void FocusFileRowWithoutSelection(int r) override {
    Add("FocusFileRowWithoutSelection " + std::to_string(r));
  }
  int MusicRowCount() const override { return static_cast<int>(musicList.size()); }
  void SelectMusicRow(int r) override { Add("SelectMusicRow " + std::to_string(r)); }
  double PlayerGetPosition() override { return position; }
  void PlayerSetPosition(double p) override { Add("PlayerSetPosition " + Number(p)); }
  void OpenCurrentTrack() override { Add("OpenCurrentTrack " + std::to_string(musicIndex)); }
  void PlayTrack(double p) override { Add("PlayTrack " + Number(p)); }
  void ShowPosition(double p) override { Add("ShowPosition " + Number(p)); }
  void ShowVolume(int v) override { Add("ShowVolume " + std::to_string(v)); }
  // Logs the device name held in settings at the moment of the call. This shows whether the file's
  // OutputDeviceName was applied before the list was filled (empty on a first start).
  void FillDeviceList() override { Add("FillDeviceList " + Text(settings.OutputDeviceName)); }
  void SelectOutputDevice(const QString& n) override { Add("SelectOutputDevice " + Text(n)); }
  ::TimerList& TimerList() override { return timers; }
  int TimerRowCount() const override { return timerRows; }
  // Row count follows the timer list only when this is called. TimerRowCount stays stale until
  // then.
  void RefreshTimerList() override {
    timerRows = static_cast<int>(timers.size());
    Add("RefreshTimerList");
  }
  void RunPreviousTimer() override { Add("RunPreviousTimer"); }
  void SetTimerButtonDown(bool d) override {
    timerButtonDown = d;
    Add(d ? "SetTimerButtonDown 1" : "SetTimerButtonDown 0");
  }
  void TimerSBClick() override { Add("TimerSBClick"); }
  void ShowGroupOptions() override { Add("ShowGroupOptions"); }
  void ShowOptionSettings() override { Add("ShowOptionSettings"); }
  void ShowMessage(const QString& t) override { Add("ShowMessage " + Text(t)); }

  // Exact, whole-entry match, so "PlayTrack 0" does not match "PlayTrack 0.5".
  bool Logged(const std::string& entry) const {
    return std::find(log.begin(), log.end(), entry) != log.end();
  }

 private:
  void Add(std::string entry) { log.push_back(std::move(entry)); }
};

// The bytes SaveTextLines writes: UTF-16LE without a mark, CR LF after every line.
QByteArray Utf16LeCrLf(const QStringList& lines) {
  // Writes each UTF-16 code unit low byte first with no byte-order mark. For example, "V" becomes
  // 0x56 0x00 and the line end becomes 0x0D 0x00 0x0A 0x00. Characters outside the BMP come out as
  // two units, since a QString iterates code units.
  QByteArray bytes;
  for (const QString& line : lines) {
    const QString text = line + QStringLiteral("\r\n");
    for (QChar c : text) {
      bytes.append(static_cast<char>(c.unicode() & 0xFF));
      bytes.append(static_cast<char>(c.unicode() >> 8));
    }
  }
  return bytes;
}

// Every test gets its own data folder (the ini file lives below it) and a key state with no
// key held.
class SettingsFileTest : public testing::Test {
 protected:
  // Keeps the caller's XDG_DATA_HOME to put back later. Every path the code under test derives
  // from it then lands inside data_, which is fresh for each test.
  SettingsFileTest() : savedXdg_(qgetenv("XDG_DATA_HOME")) {
    qputenv("XDG_DATA_HOME", data_.path().toLocal8Bit());
    platform::SetKeyState(&keys_);
  }
  ~SettingsFileTest() override {
    // Cleared first because keys_ is destroyed right after this body. Leaving the pointer set
    // would let a later lookup reach a destroyed object.
    platform::SetKeyState(nullptr);
    qputenv("XDG_DATA_HOME", savedXdg_);
  }

  // Spells out the layout SettingsFilePath is expected to produce: data folder, then quomm3u, then
  // <profile>.ini.
  QString IniPath(const QString& name = QStringLiteral("quomm3u")) const {
    return data_.path() + "/quomm3u/" + name + ".ini";
  }
  QByteArray IniBytes() const { return data_.read("quomm3u/quomm3u.ini"); }
  // Decodes through LoadTextLines, so comparisons see text lines rather than UTF-16 bytes. Tests
  // that care about the bytes use IniBytes instead.
  QStringList IniLines() const {
    QStringList lines;
    LoadTextLines(lines, IniPath());
    return lines;
  }
  // Writes in the same format that Save produces, so a test can prepare a file as if the program
  // had saved it.
  void WriteIni(const QStringList& lines) const {
    data_.write("quomm3u/quomm3u.ini", Utf16LeCrLf(lines));
  }
  void WriteIniBytes(const QByteArray& bytes) const { data_.write("quomm3u/quomm3u.ini", bytes); }
  // An existing file in the data folder, for the file block.
  QString Existing(const QString& name) const { return data_.write(name, "#EXTM3U\n"); }
  // Only names a path inside the data folder and creates nothing.
  // RestoresTheAlbumTrackAndPositionAndStarts uses it as a file-list entry with no file behind it,
  // which Load drops.
  QString Gone(const QString& name) const { return data_.file(name); }

  // Each call builds a new CSettingsFile around the host, so between a Load and a Save nothing
  // carries over except the host's fields and the file on disk.
  void Load(FakeHost& host) { CSettingsFile(host).LoadSettings(QStringLiteral("quomm3u")); }
  void Save(FakeHost& host) { CSettingsFile(host).SaveSettings(QStringLiteral("quomm3u")); }

  testing_support::TempDir data_;
  platform::FakeKeyState keys_;

 private:
  QByteArray savedXdg_;
};

// The lines of rows 1 to 33 that a first start writes, with FakeHost's layout.
QStringList FirstStartLines() {
  // These 31 lines are the options block in its saved order. Two of them differ from what a
  // missing key reads as: OutputDeviceName is empty here, while a missing key gives the default
  // device, and WhenOpenSortFileRandom is False here, while a missing key gives true.
  return {"FormLeft=10",
          "FormTop=20",
          "FormWidth=700",
          "FormHeight=800",
          "FileListWidth=241",
          "AlbumArtPanelHeight=271",
          "OutputDeviceName=",
          "Volume=5000",
          "EnableAddGroup=True",
          "NoAddFolderToGroup=False",
          "SearchFileDepth=0",
          "SearchFileDepthAll=True",
          "MediaMask=*.mp3;*.mp4;*.m4a;*.flac;*.wma;*.wav;",
          "ShowFileListLevel=1",
          "ShowFileListAll=False",
          "PlayWhenOpen=True",
          "LoadPreviousFiles=True",
          "PlayWhenExecute=False",
          "EnablePreviousTimer=False",
          "RepeatMode=3",
          "WhenOpenSortFileRandom=False",
          "WhenOpenSelectFileRandom=False",
          "RandomMusic=False",
          "RandomPreviousFile=False",
          "TimerEnabled=True",
          "ExportFolderLevel=0",
          "ExportCharacterSet=Shift-JIS",
          "ExportCRCode=CR + LF",
          "ExportOtherExt=*.jpg;*.jpeg;",
          "ExportFolder=",
          "CopyFolderJpeg=False"};
}

// ---- Where the file lives ----

struct PathCase {
  // Value given to XDG_DATA_HOME. The cases vary its trailing slash.
  const char* dataHome;
  const char* name;
  // The folder below the data folder, with the slash placed before or after it to check the join.
  const char* appDataDir;
  const char* expected;
};
// Gives gtest a readable description of the case in failure messages instead of raw bytes.
void PrintTo(const PathCase& c, std::ostream* os) { *os << c.dataHome << " " << c.appDataDir; }

class SettingsFilePathTest : public testing::TestWithParam<PathCase> {};

// For example, "/data/" + "/quomm3u" + "work" must give "/data/quomm3u/work.ini", with each
// doubled or missing slash reduced to exactly one.
TEST_P(SettingsFilePathTest, OneSeparatorBetweenTheParts) {
  const PathCase& c = GetParam();
  // This suite does not derive from SettingsFileTest, so it keeps and restores the variable
  // itself. EXPECT_EQ does not return early, so the restore below always runs.
  const QByteArray saved = qgetenv("XDG_DATA_HOME");
  qputenv("XDG_DATA_HOME", c.dataHome);
  EXPECT_EQ(SettingsFilePath(c.name, c.appDataDir), QString::fromUtf8(c.expected));
  qputenv("XDG_DATA_HOME", saved);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, SettingsFilePathTest,
    testing::Values(PathCase{"/home/u/.local/share", "quomm3u", "/quomm3u",
                             "/home/u/.local/share/quomm3u/quomm3u.ini"},
                    PathCase{"/data/", "work", "/quomm3u", "/data/quomm3u/work.ini"},
                    PathCase{"/data", "xy", "quomm3u/", "/data/quomm3u/xy.ini"}));

// ---- First start ----

class FirstStartTest : public SettingsFileTest, public testing::WithParamInterface<double> {};

// With no ini present, Load writes the first-start file and then shows its values. It fills the
// device list with an empty name, and the window's size and position are never set.
TEST_P(FirstStartTest, WritesTheInitialValuesThenShowsThem) {
  FakeHost host;
  host.position = GetParam();
  Load(host);

  QStringList expected = FirstStartLines();
  // -1 adds nothing, but 0.0 counts as a position just as 2.5 does. MediaLength=0 comes from the
  // length, which a default Settings holds as zero.
  if (host.position >= 0)
    expected << "MediaLength=0"
             << "PlayPosition=" + FormatReal(GetParam());
  EXPECT_EQ(IniBytes(), Utf16LeCrLf(expected));
  EXPECT_EQ(host.log, (Log{"FillDeviceList ", "ShowGroupOptions", "ShowVolume 5000",
                           "ShowGroupList", "ShowOptionSettings", "SelectOutputDevice "}));
}

// The player reports no track (-1) or a position: only the latter writes the position lines.
INSTANTIATE_TEST_SUITE_P(PlayerPositions, FirstStartTest, testing::Values(-1.0, 0.0, 2.5));

// A profile other than the default gets its own work.ini beside quomm3u.ini. Load must create the
// quomm3u folder for it, because no earlier write has made it.
TEST_F(SettingsFileTest, FirstStartOfAProfileCreatesItsFolder) {
  FakeHost host;
  CSettingsFile(host).LoadSettings(QStringLiteral("work"));
  QStringList lines;
  LoadTextLines(lines, IniPath(QStringLiteral("work")));
  EXPECT_EQ(lines, FirstStartLines());
}

// ---- Reading the options ----

struct ReadCase {
  const char* name;
  QStringList lines;
  // Turns one setting into a string, so a single test body can check integers, booleans, doubles
  // and text.
  std::function<std::string(const Settings&)> field;
  std::string expected;
};
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class ReadOptionTest : public SettingsFileTest, public testing::WithParamInterface<ReadCase> {};

// The file holds only the case's lines. Every other key is missing and must read as its default.
TEST_P(ReadOptionTest, ReadsWithTheDefaultForAMissingKeyAndTheRange) {
  const ReadCase& c = GetParam();
  WriteIni(c.lines);
  FakeHost host;
  Load(host);
  EXPECT_EQ(c.field(host.settings), c.expected);
}

std::string Int(std::int32_t v) { return std::to_string(v); }
std::string Bool(bool v) { return v ? "true" : "false"; }

auto Volume = [](const Settings& s) { return Int(s.Volume); };
auto RepeatMode = [](const Settings& s) { return Int(s.RepeatMode); };
auto ExportLevel = [](const Settings& s) { return Int(s.ExportFolderLevel); };
auto EnableAddGroup = [](const Settings& s) { return Bool(s.EnableAddGroup); };
// QString::number prints the shortest form, so a clamped preamp shows as 15, not 15.0. The four
// values are joined with '|'.
auto ReplayGain = [](const Settings& s) {
  return Int(s.ReplayGainMode) + "|" + QString::number(s.ReplayGainPreamp).toStdString() + "|" +
         QString::number(s.ReplayGainUntaggedPreamp).toStdString() + "|" +
         Bool(s.ReplayGainPreventClipping);
};

// The rules these cases fix: RepeatMode is clamped to 0–3, ExportFolderLevel to 0–100 (default 1),
// ReplayGainMode to 0–2 and the preamps to ±15, while Volume has no limit. Spaces around '=' are
// allowed and keys must match in full. Leading digits are parsed and text after them is ignored.
// Text with no digits reads as 0, but an empty value gives the default. The first of repeated keys
// wins. A boolean counts when its first four letters, in any case, are TRUE; "false" reads as
// false, and "1" gives the default.
const ReadCase kReadCases[] = {
    {"RepeatModeMissingIsNoRepeat", {"Volume=1"}, RepeatMode, "0"},
    {"RepeatModeAboveTheRange", {"RepeatMode=7"}, RepeatMode, "3"},
    {"RepeatModeBelowTheRange", {"RepeatMode=-1"}, RepeatMode, "0"},
    {"ExportLevelMissingIsOne", {"Volume=1"}, ExportLevel, "1"},
    {"ExportLevelBelowTheRange", {"ExportFolderLevel=-2"}, ExportLevel, "0"},
    {"ExportLevelAboveTheRange", {"ExportFolderLevel=250"}, ExportLevel, "100"},
    {"VolumeHasNoRange", {"Volume=-3"}, Volume, "-3"},
    {"SpacesAroundTheEquals", {"Volume = 70"}, Volume, "70"},
    {"LongerKeyIsAnotherKey", {"VolumeX=5"}, Volume, "5000"},
    {"TextAfterTheDigits", {"Volume=70%"}, Volume, "70"},
    {"NoDigitsReadsAsZero", {"Volume=loud"}, Volume, "0"},
    {"EmptyValueGivesTheDefault", {"Volume="}, Volume, "5000"},
    {"FirstOfRepeatedKeysWins", {"Volume=10", "Volume=20"}, Volume, "10"},
    {"ShortBooleanGivesTheDefault", {"EnableAddGroup=1"}, EnableAddGroup, "true"},
    {"FalseBoolean", {"EnableAddGroup=false"}, EnableAddGroup, "false"},
    {"FourLettersTrueIsEnough", {"EnableAddGroup=TRUEX"}, EnableAddGroup, "true"},
    {"SortRandomMissingIsOn",
     {"Volume=1"},
     [](const Settings& s) { return Bool(s.WhenOpenSortFileRandom); },
     "true"},
    {"SelectRandomMissingIsOn",
     {"Volume=1"},
     [](const Settings& s) { return Bool(s.WhenOpenSelectFileRandom); },
     "true"},
    {"PrefixKeysAreKeptApart",
     {"SearchFileDepthAll=False", "SearchFileDepth=3"},
     [](const Settings& s) { return Int(s.SearchFileDepth) + Bool(s.SearchFileDepthAll); },
     "3false"},
    {"EmptyMaskGivesTheDefault",
     {"MediaMask="},
     [](const Settings& s) { return Text(s.MediaMask); },
     "*.mp3;*.mp4;*.m4a;*.flac;*.wma;*.wav;"},
    {"DeviceMissingIsTheDefaultDevice",
     {"Volume=1"},
     [](const Settings& s) { return Text(s.OutputDeviceName); },
     "Default DirectSound Device"},
    {"ReplayGainMissingIsOff", {"Volume=1"}, ReplayGain, "0|0|0|true"},
    {"ReplayGainWithinItsRanges",
     {"ReplayGainMode=5", "ReplayGainPreamp=40", "ReplayGainUntaggedPreamp=-2.5",
      "ReplayGainPreventClipping=False"},
     ReplayGain,
     "2|15|-2.5|false"},
    {"ReplayGainBelowItsRanges",
     {"ReplayGainMode=-1", "ReplayGainPreamp=-99", "ReplayGainUntaggedPreamp=loud"},
     ReplayGain,
     "0|-15|0|true"},
    {"StringsAreTakenAsTheyStand",
     {"ExportFolder=/media/usb stick", "ExportCharacterSet=EUC-JP"},
     [](const Settings& s) { return Text(s.ExportFolder + u'|' + s.ExportCharacterSet); },
     "/media/usb stick|EUC-JP"},
};

// Names each instance after its case. gtest needs these names to be unique and made only of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Keys, ReadOptionTest, testing::ValuesIn(kReadCases),
                         [](const testing::TestParamInfo<ReadCase>& i) { return i.param.name; });

// ---- Saving and reading back ----

TEST_F(SettingsFileTest, EverySettingComesBackAndSavesToTheSameBytes) {
  // Every field is set away from its initial value and saved, then loaded into a fresh host and
  // saved again. The second file must be byte-identical to the first.
  FakeHost host;
  Settings& s = host.settings;
  // A negative left edge must survive the round trip, so window positions are not clamped at zero.
  host.geometry = QRect(-40, 30, 900, 950);
  host.fileListWidth = 300;
  host.albumArtHeight = 150;
  s.OutputDeviceName = "Speakers";
  s.Volume = -1200;
  s.EnableAddGroup = false;
  s.NoAddFolderToGroup = true;
  s.SearchFileDepth = 4;
  s.SearchFileDepthAll = false;
  s.MediaMask = "*.ogg;";
  s.ShowFileListLevel = 0;
  s.ShowFileListAll = true;
  s.PlayWhenOpen = false;
  s.PlayWhenExecute = true;
  s.EnablePreviousTimer = true;
  s.RepeatMode = 1;
  s.WhenOpenSortFileRandom = true;
  s.WhenOpenSelectFileRandom = true;
  s.RandomMusic = true;
  s.TimerEnabled = false;
  s.ExportFolderLevel = 7;
  s.ExportCharacterSet = "UTF-8N";
  s.ExportCRCode = "LF";
  s.ExportOtherExt = "*.png;";
  s.ExportFolder = "/media/ジャケット";
  s.CopyFolderJpeg = true;
  s.ReplayGainMode = 2;
  s.ReplayGainPreamp = -3.5;
  s.ReplayGainUntaggedPreamp = 1.25;
  s.ReplayGainPreventClipping = false;
  s.MediaLength = 200.5;
  host.position = 183.046;
  host.history = {"first", "二番目"};
  host.groups = {"/Music", "/Live.m3u", "/Radio"};
  host.groupRows = {0, 2};
  // Real files, because Load drops file-list entries whose file does not exist.
  host.fileList = {Existing("a.m3u"), Existing("b.m3u")};
  host.fileIndex = 1;
  // The loading host gets the same playlists below. LoadMusicList must find b's tracks there so
  // that track 1 can be found again by its name.
  host.playlists[host.fileList[1]] = {"/t/b1.mp3", "/t/b2.mp3"};
  host.musicList = host.playlists[host.fileList[1]];
  host.musicIndex = 1;
  CMusicTimer timer;
  timer.SettingName = "Morning";
  timer.Time = 7 * 60;
  // Timer days are bit flags, so OR combines two days into one value that must round-trip.
  timer.Day = kTimerMonday | kTimerFriday;
  host.timers = {TimerListEntry{"Morning", timer}};
  host.timerRows = 1;
  Save(host);
  const QByteArray saved = IniBytes();

  FakeHost back;
  // Without this, LoadMusicList would find no tracks and musicIndex could not come back as 1.
  back.playlists = host.playlists;
  Load(back);
  const Settings& r = back.settings;
  EXPECT_EQ(back.geometry, host.geometry);
  EXPECT_EQ(back.fileListWidth, 300);
  EXPECT_EQ(back.albumArtHeight, 150);
  EXPECT_EQ(r.OutputDeviceName, "Speakers");
  EXPECT_EQ(r.Volume, -1200);
  EXPECT_EQ(r.ExportFolder, "/media/ジャケット");
  EXPECT_EQ(r.ExportOtherExt, "*.png;");
  EXPECT_EQ(r.ReplayGainMode, 2);
  EXPECT_EQ(r.ReplayGainPreamp, -3.5);
  EXPECT_EQ(r.ReplayGainUntaggedPreamp, 1.25);
  EXPECT_FALSE(r.ReplayGainPreventClipping);
  EXPECT_EQ(r.DisplayLevel, -1);
  EXPECT_EQ(r.PlayPosition, 183.046);
  EXPECT_EQ(back.history, host.history);
  EXPECT_EQ(back.groups, host.groups);
  EXPECT_EQ(back.groupRows, host.groupRows);
  EXPECT_EQ(back.fileList, host.fileList);
  EXPECT_EQ(back.fileIndex, 1);
  EXPECT_EQ(back.musicIndex, 1);
  EXPECT_EQ(back.timers, host.timers);
  // TimerEnabled was saved as false, and loading it raises the timer button.
  EXPECT_FALSE(back.timerButtonDown);

  // The length is never read: the player sets it when it opens the track.
  EXPECT_EQ(r.MediaLength, 0);
  // The length is never read back and the new host's position starts at -1, so both are set again
  // to reproduce the state of the first save. Only then can the bytes match.
  back.settings.MediaLength = 200.5;
  back.position = 183.046;
  Save(back);
  EXPECT_EQ(IniBytes(), saved);
}

// A timer that picks from the group needs a selected row, the start-up run of the previous
// timer too.
TEST_F(SettingsFileTest, TheGroupSelectionComesBackBeforeTheTimersRun) {
  // Three groups, so valid rows are 0–2. From "2, 9,x,-1,2,0," the 9 and -1 fall outside the
  // range, x is no number, the second 2 repeats and the empty text after the last comma is
  // skipped. That leaves rows 0 and 2.
  WriteIni({"GroupList0=/a", "GroupList1=/b", "GroupList2=/c", "EnablePreviousTimer=True",
            "SelectedGroupRows=2, 9,x,-1,2,0,"});
  FakeHost host;
  Load(host);
  EXPECT_EQ(host.groupRows, (QList<int>{0, 2}));
  // Returns the entry's index, or the log's length when the entry is missing. A missing entry
  // therefore counts as coming last.
  const auto at = [&host](const std::string& entry) {
    return std::find(host.log.begin(), host.log.end(), entry) - host.log.begin();
  };
  EXPECT_LT(at("ShowGroupList"), at("SelectGroupRows"));
  EXPECT_LT(at("SelectGroupRows"), at("RunPreviousTimer"));
}

// Order after the options: search history, groups, files, then MediaLength and PlayPosition, then
// timers. Empty selected rows and the -1 indexes write no SelectedGroupRows or Active lines, so
// none appear in the tail.
TEST_F(SettingsFileTest, ListsFollowTheOptionsInTheirOrder) {
  FakeHost host;
  host.history = {"x"};
  host.groups = {"/g"};
  host.fileList = {"/f.m3u"};
  host.position = 1.5;
  host.settings.MediaLength = 3;
  CMusicTimer timer;
  timer.SettingName = "T";
  host.timers = {TimerListEntry{"T", timer}};
  host.timerRows = 1;
  Save(host);
  const QStringList lines = IniLines();
  const QStringList tail = lines.mid(FirstStartLines().size());
  // The last option line sits at index 30, one less than the 31 first-start lines.
  EXPECT_EQ(lines.indexOf("CopyFolderJpeg=False"), FirstStartLines().size() - 1);
  EXPECT_EQ(tail, QStringList({"Search0=x", "GroupList0=/g", "FileList0=/f.m3u", "MediaLength=3",
                               "PlayPosition=1.5", "TimerList0=" + FormatTimerRecord(timer)}));
}

// Three cases: both indexes valid; the file index -1 with a valid track; and index 2 in two-entry
// lists, which is out of range for both.
TEST_F(SettingsFileTest, CurrentEntriesAreWrittenOnlyForValidIndexes) {
  struct Case {
    int fileIndex, musicIndex;
    const char* fileLine;  // nullptr: no line
    const char* musicLine;
  } cases[] = {{0, 1, "ActiveFileName=/a.m3u", "ActiveMusicName=/2.mp3"},
               {-1, 0, nullptr, "ActiveMusicName=/1.mp3"},
               {2, 2, nullptr, nullptr}};
  for (const Case& c : cases) {
    FakeHost host;
    host.fileList = {"/a.m3u", "/b.m3u"};
    host.musicList = {"/1.mp3", "/2.mp3"};
    host.fileIndex = c.fileIndex;
    host.musicIndex = c.musicIndex;
    Save(host);
    QStringList expected;
    if (c.fileLine) expected.append(c.fileLine);
    if (c.musicLine) expected.append(c.musicLine);
    // Right after the output device.
    EXPECT_EQ(IniLines().mid(7, expected.size()), expected) << c.fileIndex << c.musicIndex;
    // Makes sure no Active line turns up anywhere else in the file.
    EXPECT_EQ(IniLines().filter(QRegularExpression("^Active")), expected);
  }
}

// With LoadPreviousFiles off, the current file's name is still written. The file list, MediaLength
// and PlayPosition are left out, and the player's 12 does not replace the stored 5.
TEST_F(SettingsFileTest, WithoutLoadPreviousFilesNoFileBlockNorPosition) {
  FakeHost host;
  host.settings.LoadPreviousFiles = false;
  host.fileList = {"/f.m3u"};
  host.fileIndex = 0;
  host.position = 12;
  host.settings.PlayPosition = 5;
  Save(host);
  const QStringList lines = IniLines();
  EXPECT_TRUE(lines.contains("ActiveFileName=/f.m3u"));
  EXPECT_TRUE(
      lines.filter(QRegularExpression("^(FileList\\d|MediaLength|PlayPosition)")).isEmpty());
  EXPECT_EQ(host.settings.PlayPosition, 5);
}

// Save copies the player's position into settings only when it is 0 or more. -1 leaves the stored
// 42 in place and writes no position lines, while 43.25 is copied and written.
TEST_F(SettingsFileTest, NoOpenTrackKeepsTheStoredPosition) {
  FakeHost host;
  host.settings.PlayPosition = 42;
  host.position = -1;
  Save(host);
  EXPECT_EQ(host.settings.PlayPosition, 42);
  EXPECT_TRUE(IniLines().filter(QRegularExpression("^(MediaLength|PlayPosition)")).isEmpty());
  host.position = 43.25;
  Save(host);
  EXPECT_EQ(host.settings.PlayPosition, 43.25);
  EXPECT_TRUE(IniLines().contains("PlayPosition=43.25"));
}

// The save keeps all 25 entries. Only Search0 to Search19 come back, so the first 20 entries are
// loaded in order.
TEST_F(SettingsFileTest, AllHistoryIsWrittenAndTwentyComeBack) {
  FakeHost host;
  for (int i = 0; i < 25; ++i) host.history.append(QStringLiteral("text %1").arg(i));
  Save(host);
  EXPECT_EQ(IniLines().filter(QRegularExpression("^Search\\d+=")).size(), 25);
  FakeHost back;
  Load(back);
  EXPECT_EQ(back.history, host.history.mid(0, 20));
}

TEST_F(SettingsFileTest, AnEmptyHistoryLineIsSkipped) {
  // The empty Search3 is skipped without ending the read, so Search4 still loads. Search21 lies
  // past the indexes that are read.
  WriteIni({"Search0=a", "Search1=b", "Search2=c", "Search3=", "Search4=e", "Search21=v"});
  FakeHost host;
  Load(host);
  EXPECT_EQ(host.history, QStringList({"a", "b", "c", "e"}));
}

// With XDG_DATA_HOME pointing at a regular file, the quomm3u folder cannot be created beneath it.
// The check is only that Save returns and the blocking file keeps its content. The fixture
// restores the variable afterwards.
TEST_F(SettingsFileTest, AFolderThatCannotBeMadeIsNotReported) {
  const QString blocker = data_.write("file", "x");
  qputenv("XDG_DATA_HOME", blocker.toLocal8Bit());
  FakeHost host;
  Save(host);
  EXPECT_EQ(data_.read("file"), "x");
}

// ---- Restoring the previous album, track and position ----

TEST_F(SettingsFileTest, RestoresTheAlbumTrackAndPositionAndStarts) {
  // The missing file between a and b is dropped, so b moves from FileList2 to index 1. The current
  // album is matched by path, the track by name, and the position 12.5 is then applied.
  const QString a = Existing("a.m3u"), b = Existing("b.m3u");
  WriteIni({"FileList0=" + a, "FileList1=" + Gone("gone.m3u"), "FileList2=" + b,
            "ActiveFileName=" + b, "ActiveMusicName=/t/b2.mp3", "PlayPosition=12.5",
            "PlayWhenExecute=True"});
  FakeHost host;
  host.playlists[b] = {"/t/b1.mp3", "/t/b2.mp3"};
  Load(host);
  EXPECT_EQ(host.fileList, QStringList({a, b}));
  EXPECT_EQ(host.fileIndex, 1);
  EXPECT_EQ(host.musicIndex, 1);
  EXPECT_EQ(host.settings.PlayPosition, 12.5);
  // The restore sequence starts with selecting the current file row. The seven calls after it must
  // follow in exactly this order.
  const auto start = std::find(host.log.begin(), host.log.end(), "SelectFileRow 1");
  ASSERT_NE(start, host.log.end());
  EXPECT_EQ(Log(start, start + 7),
            (Log{"SelectFileRow 1", "LoadMusicList", "OpenCurrentTrack 1", "SelectMusicRow 1",
                 "PlayerSetPosition 12.5", "ShowPosition 12.5", "PlayTrack 12.5"}));
}

struct RestoreCase {
  const char* name;
  // "$B" in these lines is replaced with b's real path before the file is written.
  QStringList extraLines;
  int fileIndex, musicIndex;
  std::vector<std::string> logged;     // calls that must be made
  std::vector<std::string> notLogged;  // calls that must not
};
void PrintTo(const RestoreCase& c, std::ostream* os) { *os << c.name; }

class RestoreTest : public SettingsFileTest, public testing::WithParamInterface<RestoreCase> {};

// The file list holds two existing albums (a, b); b is the current one in the file, and b's
// playlist has two tracks.
TEST_P(RestoreTest, FallsBackToTheFirstEntryAndTrack) {
  const RestoreCase& c = GetParam();
  const QString a = Existing("a.m3u"), b = Existing("b.m3u");
  QStringList lines = {"FileList0=" + a, "FileList1=" + b};
  // Taken by value, because QString::replace changes the string in place.
  for (QString line : c.extraLines) lines.append(line.replace("$B", b));
  WriteIni(lines);
  FakeHost host;
  host.playlists[a] = {"/t/a1.mp3"};
  host.playlists[b] = {"/t/b1.mp3", "/t/b2.mp3"};
  Load(host);
  EXPECT_EQ(host.fileIndex, c.fileIndex);
  EXPECT_EQ(host.musicIndex, c.musicIndex);
  for (const std::string& call : c.logged) EXPECT_TRUE(host.Logged(call)) << call;
  for (const std::string& call : c.notLogged) EXPECT_FALSE(host.Logged(call)) << call;
}

// Without ActiveFileName, Load takes entry 0 and track 0 and shows no position. An unknown track
// selects track 0 and drops the stored position. A position that is no number is applied as 0.
// RandomPreviousFile shuffles and ignores the stored entry, taking index 0 after the shuffle.
// LoadPreviousFiles=False focuses row 0 without selecting it, and PlayWhenExecute still starts
// playback at 0.
const RestoreCase kRestoreCases[] = {
    {"NoCurrentEntryInTheFile",
     {},
     0,
     0,
     {"LoadMusicList", "OpenCurrentTrack 0"},
     {"ShowPosition 0"}},
    {"UnknownTrackSelectsTrackZero",
     {"ActiveFileName=$B", "ActiveMusicName=/t/other.mp3", "PlayPosition=9"},
     1,
     0,
     {"SelectFileRow 1", "SelectMusicRow 0"},
     {"PlayerSetPosition 9"}},
    {"PositionThatIsNoNumberReadsAsZero",
     {"ActiveFileName=$B", "ActiveMusicName=/t/b2.mp3", "PlayPosition=soon"},
     1,
     1,
     {"PlayerSetPosition 0", "ShowPosition 0"},
     {}},
    {"ShuffledListForgetsTheCurrentEntry",
     {"ActiveFileName=$B", "ActiveMusicName=/t/b2.mp3", "RandomPreviousFile=True"},
     0,
     0,
     {"ShuffleList", "LoadMusicList"},
     {"SelectFileRow 1"}},
    {"NotLoadingStartsAtRowZero",
     {"ActiveFileName=$B", "LoadPreviousFiles=False", "PlayWhenExecute=True"},
     0,
     0,
     {"FocusFileRowWithoutSelection 0", "SelectMusicRow 0", "LoadMusicList", "PlayTrack 0"},
     {"SelectFileRow 1"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, RestoreTest, testing::ValuesIn(kRestoreCases),
                         [](const testing::TestParamInfo<RestoreCase>& i) { return i.param.name; });

// The full load order for a file without window or list lines. Size and position read as 0, and
// the device list is filled with the file's name. After the options come the file list
// (DisplayLevel 2), the timers, device selection and the previous timer (EnablePreviousTimer).
// Then the first album's music list and track 0. TimerEnabled=False raises the timer button before
// TimerSBClick.
TEST_F(SettingsFileTest, LoadingRunsTheDisplaySteps) {
  WriteIni({"ShowFileListLevel=2", "EnablePreviousTimer=True", "TimerEnabled=False",
            "OutputDeviceName=Speakers", "Volume=70"});
  FakeHost host;
  Load(host);
  EXPECT_EQ(host.settings.DisplayLevel, 2);
  const Log expected = {"SetWindowSize 0x0",
                        "SetWindowPosition 0,0",
                        "FillDeviceList Speakers",
                        "ShowGroupOptions",
                        "ShowVolume 70",
                        "ShowGroupList",
                        "ShowOptionSettings",
                        "ShowFileList",
                        "RefreshTimerList",
                        "SelectOutputDevice Speakers",
                        "RunPreviousTimer",
                        "LoadMusicList",
                        "OpenCurrentTrack 0",
                        "SetTimerButtonDown 0",
                        "TimerSBClick"};
  EXPECT_EQ(host.log, expected);
}

// ---- Keys held at start ----

struct KeyCase {
  const char* name;
  std::vector<Key> held;
  // False when the held keys make Load skip the ini entirely.
  bool fileRead;
  bool deviceRead;
  // False when the file list is not restored; Load then makes no LoadMusicList and no PlayTrack
  // calls.
  bool filesRestored;  // and playback started
};
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class HeldKeysTest : public SettingsFileTest, public testing::WithParamInterface<KeyCase> {};

// Control and Shift on the same side skip the whole file and show only a message and the options.
// On opposite sides the file is read, but the device and the files are not. Shift alone skips the
// device, and Control alone skips the files and playback. In every case Load must leave the file's
// bytes as they were.
TEST_P(HeldKeysTest, OverrideTheirPartOfTheFile) {
  const KeyCase& c = GetParam();
  const QString a = Existing("a.m3u");
  WriteIni({"OutputDeviceName=Speakers", "Volume=70", "FileList0=" + a, "ActiveFileName=" + a,
            "PlayWhenExecute=True"});
  const QByteArray before = IniBytes();
  for (Key k : c.held) keys_.Set(k, true);
  FakeHost host;
  Load(host);

  EXPECT_EQ(IniBytes(), before);
  if (!c.fileRead) {
    EXPECT_EQ(host.log,
              (Log{"ShowMessage ini ファイルを読み込まずに開始します", "ShowOptionSettings"}));
    EXPECT_EQ(host.settings.Volume, 5000);
    EXPECT_TRUE(host.fileList.isEmpty());
    return;
  }
  EXPECT_EQ(host.settings.Volume, 70);
  // A skipped device stays empty, not the missing-key default. The key is passed over, not read as
  // missing.
  EXPECT_EQ(host.settings.OutputDeviceName, c.deviceRead ? "Speakers" : "");
  EXPECT_EQ(host.fileList, c.filesRestored ? QStringList{a} : QStringList{});
  EXPECT_EQ(host.Logged("PlayTrack 0"), c.filesRestored);
  EXPECT_EQ(host.Logged("LoadMusicList"), c.filesRestored);
}

const KeyCase kKeyCases[] = {
    {"NoKey", {}, true, true, true},
    {"LeftPair", {Key::LeftControl, Key::LeftShift}, false, false, false},
    {"RightPair", {Key::RightControl, Key::RightShift}, false, false, false},
    {"RightControlLeftShift", {Key::RightControl, Key::LeftShift}, true, false, false},
    {"LeftControlRightShift", {Key::LeftControl, Key::RightShift}, true, false, false},
    {"ShiftOnly", {Key::RightShift}, true, false, true},
    {"ControlOnly", {Key::LeftControl}, true, true, false},
};

INSTANTIATE_TEST_SUITE_P(Keys, HeldKeysTest, testing::ValuesIn(kKeyCases),
                         [](const testing::TestParamInfo<KeyCase>& i) { return i.param.name; });

// ---- Damaged and foreign files ----

QByteArray RandomBytes(int size, quint32 seed) {
  // fillRange writes size / 4 words. Every size used here is a multiple of 4, so all bytes come
  // from the generator, and a fixed seed gives the same bytes on every run.
  QByteArray bytes(size, '\0');
  QRandomGenerator(seed).fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
  return bytes;
}

QByteArray Encoded(const QString& text, const char* bom, QStringConverter::Encoding encoding) {
  // The mark is added as raw bytes, and an empty mark adds nothing. With default flags the encoder
  // writes no mark of its own.
  return QByteArray(bom) + QStringEncoder(encoding).encode(text);
}

struct BadFileCase {
  const char* name;
  std::function<QByteArray()> bytes;
  std::int32_t volume;  // what the file's Volume line gives, 5000 when unreadable
};
void PrintTo(const BadFileCase& c, std::ostream* os) { *os << c.name; }

class BadFileTest : public SettingsFileTest, public testing::WithParamInterface<BadFileCase> {};

// Whatever Load made of the file, the next Save must write at least the option lines. Each line
// must hold '=', and the bytes must be exactly UTF-16LE with CR LF.
TEST_P(BadFileTest, StartsWithWhatCanBeReadAndSavesACleanFile) {
  const BadFileCase& c = GetParam();
  WriteIniBytes(c.bytes());
  FakeHost host;
  Load(host);
  EXPECT_EQ(host.settings.Volume, c.volume);

  Save(host);
  const QStringList saved = IniLines();
  // A stop here spares the line checks when the file came out shorter than the options block.
  ASSERT_GE(saved.size(), FirstStartLines().size());
  for (const QString& line : saved) EXPECT_TRUE(line.contains(u'=')) << Text(line);
  EXPECT_EQ(IniBytes(), Utf16LeCrLf(saved));
}

// Files with no readable Volume line give 5000. A readable first line is kept even when megabytes
// of noise follow it, or when the last character is cut in half. UTF-8 with or without a mark,
// UTF-16BE with a mark, Shift-JIS with bare CR line ends, and lone LF are all read. Keys may come
// in any order, and a file entry that does not exist does no harm.
const BadFileCase kBadFiles[] = {
    {"Empty", [] { return QByteArray(); }, 5000},
    {"Garbage", [] { return RandomBytes(256 * 1024, 7); }, 5000},
    {"Zeros", [] { return QByteArray(64 * 1024, '\0'); }, 5000},
    {"NoLineEnds", [] { return QByteArray(2 * 1024 * 1024, 'x'); }, 5000},
    // The program writes files this large itself (tens of thousands of file-list entries).
    {"HundredMegabytes",
     [] { return Utf16LeCrLf({"Volume=70"}) + RandomBytes(100 * 1024 * 1024, 9); }, 70},
    {"TruncatedMidCharacter",
     [] {
       // The last line ends in 0x0D 0x00 0x0A 0x00. Cutting 3 bytes leaves a lone 0x0D, half of a
       // UTF-16 code unit.
       return Utf16LeCrLf({"Volume=70", "ExportFolder=/音楽"}).chopped(3);
     },
     70},
    {"Utf8WithMark",
     [] {
       return Encoded("Volume=71\r\nExportFolder=/音楽\r\n", "\xEF\xBB\xBF",
                      QStringConverter::Utf8);
     },
     71},
    {"Utf8WithoutMarkAndLf",
     [] { return Encoded("Volume=72\nExportFolder=/音楽\n", "", QStringConverter::Utf8); }, 72},
    {"Utf16BigEndianWithMark",
     [] { return Encoded("Volume=73\r\n", "\xFE\xFF", QStringConverter::Utf16BE); }, 73},
    {"ShiftJisWithCr", [] { return QByteArray("ExportFolder=/\x89\xB9\x8A\x79\rVolume=74\r"); },
     74},
    {"KeysInAnyOrderAndRepeated",
     [] {
       // The first Volume line gives 75, and the later Volume=1 is ignored.
       return Utf16LeCrLf({"FileList0=/nowhere", "Volume=75", "RepeatMode=1", "Volume=1"});
     },
     75},
};

INSTANTIATE_TEST_SUITE_P(Files, BadFileTest, testing::ValuesIn(kBadFiles),
                         [](const testing::TestParamInfo<BadFileCase>& i) { return i.param.name; });

// A file that is there but cannot be read may still hold the user's lists: the program starts
// from the initial values, says so, and never saves over it.
TEST_F(SettingsFileTest, AnUnreadableFileIsReportedAndNeverOverwritten) {
  // Three kinds of path that exist but cannot be read as a file: a FIFO, a folder, and a file of
  // 2^31 bytes. Load must start from the initial values and show a message naming the path. The
  // following Save must leave the same inode with the same size.
  const struct {
    const char* name;
    std::function<void(const QString&)> make;
  } cases[] = {
      {"Fifo", [](const QString& p) { ASSERT_EQ(::mkfifo(p.toUtf8().constData(), 0600), 0); }},
      {"Folder", [](const QString& p) { ASSERT_TRUE(QDir().mkdir(p)); }},
      {"LargerThanAnyBuffer",
       [](const QString& p) {
         // Sparse: it costs no disk, and its size alone refuses it.
         QFile f(p);
         ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         // 0x80000000 is 2,147,483,648 bytes.
         ASSERT_TRUE(f.resize(0x80000000LL));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Writing through data_ creates the quomm3u folder. The empty file is then removed so that
    // make can put its own kind of entry at the path.
    WriteIniBytes(QByteArray());  // makes the folder
    QFile::remove(IniPath());
    c.make(IniPath());
    // A save that wrote a new file and renamed it over the path would change the inode, so
    // comparing inodes catches a replaced file as well as a rewritten one.
    struct stat before {};
    ASSERT_EQ(::stat(IniPath().toUtf8().constData(), &before), 0);

    FakeHost host;
    CSettingsFile file(host);
    file.LoadSettings(QStringLiteral("quomm3u"));
    EXPECT_EQ(host.settings.Volume, 5000);
    const std::string message =
        "ShowMessage ini ファイルを読み込めませんでした。初期設定で開始し、このファイルには書き込み"
        "ません。\n" +
        Text(IniPath());
    EXPECT_NE(std::find(host.log.begin(), host.log.end(), message), host.log.end());
    file.SaveSettings(QStringLiteral("quomm3u"));
    struct stat after {};
    ASSERT_EQ(::stat(IniPath().toUtf8().constData(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_size, before.st_size);
    // Only one of these succeeds for each case: remove takes the file and the FIFO, rmdir takes
    // the folder. Then the next case starts from an empty folder.
    QFile::remove(IniPath());
    QDir().rmdir(IniPath());
  }
}

// A save that does not fit on the disk leaves the old file whole and no temporary beside it, and
// says so on standard error (the saves run at shutdown, which must not wait for a box).
TEST_F(SettingsFileTest, AFullDiskKeepsTheOldFileAndSaysSo) {
  // Mounts a 256 KB tmpfs over the profile folder. Where mounting is not allowed, the test is
  // skipped rather than failed.
  const QString folder = data_.file("quomm3u");
  ASSERT_TRUE(QDir().mkpath(folder));
  testing_support::ScopedTmpfs disk(folder, "size=256k");
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a file system here";
  FakeHost host;
  host.groups = {"/Music"};
  Save(host);
  const QByteArray old = IniBytes();
  ASSERT_FALSE(old.isEmpty());

  // Each line, such as "GroupList1234=/音楽/アルバム 1234", takes about 30 UTF-16 units, or 60 bytes.
  // 10,000 of them come to about 600 KB, well over the 256 KB that fit on the disk.
  for (int i = 0; i < 10000; ++i) host.groups.append(QStringLiteral("/音楽/アルバム %1").arg(i));
  testing::internal::CaptureStderr();
  Save(host);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(IniBytes(), old);
  // Hidden entries are listed too, so a leftover temporary whose name starts with a dot would also
  // be caught.
  EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{"quomm3u.ini"});
  EXPECT_EQ(said, "ini ファイルに保存できませんでした: " + Text(IniPath()) + "\n");
}

// Bytes with no mark that are neither UTF-16 nor valid UTF-8 still decode to text, instead of
// being dropped or kept as raw bytes.
TEST_F(SettingsFileTest, ForeignEncodingsKeepTheirText) {
  WriteIniBytes("ExportFolder=/\x89\xB9\x8A\x79\r\n");  // Shift-JIS for /音楽
  FakeHost host;
  Load(host);
  EXPECT_EQ(host.settings.ExportFolder, "/音楽");
}

}  // namespace
