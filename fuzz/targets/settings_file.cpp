// LoadSettings over an ini file of any bytes, then SaveSettings: the file saved from what was
// read, read again into a fresh window and saved again, is the same file byte for byte.
#include "settings/settings_file.h"

#include <QFile>
#include <QRect>
#include <algorithm>

#include "fuzz_support.h"
#include "platform/keystate.h"
#include "settings/settings.h"
#include "settings/settings_host.h"

namespace {

// A main window reduced to plain values.
class Host final : public ISettingsHost {
 public:
  // Filled by LoadSettings and read by SaveSettings through GetSettings; each LoadAndSave builds a
  // new Host, so it always starts default-constructed.
  Settings settings;
  // With size in 0..kLimit and position in ±kLimit, the right edge is at most about two million,
  // far from int overflow.
  static constexpr int kLimit = 1000000;
  QRect geometry{10, 20, 700, 800};
  int fileListWidth = 241;
  int albumArtHeight = 271;
  QStringList history, groups, fileList, musicList;
  QList<int> groupRows;
  // -1 selects no file; LoadMusicList treats any index outside fileList as nothing to load.
  int fileIndex = -1;
  int musicIndex = -1;
  ::TimerList timers;
  int timerRows = 0;

  Settings& GetSettings() override { return settings; }
  QRect WindowGeometry() const override { return geometry; }
  // Like the window's host, which keeps the size within the desktop and the place within a
  // million pixels: a rectangle of the file's extremes would overflow its own right edge.
  void SetWindowSize(int w, int h) override {
    // Example: a width of -5 becomes 0 and one of 2000000000 becomes 1000000.
    geometry.setSize({std::clamp(w, 0, kLimit), std::clamp(h, 0, kLimit)});
  }
  void SetWindowPosition(int l, int t) override {
    geometry.moveTo(std::clamp(l, -kLimit, kLimit), std::clamp(t, -kLimit, kLimit));
  }
  int FileListWidth() const override { return fileListWidth; }
  void SetFileListWidth(int w) override { fileListWidth = w; }
  int AlbumArtPanelHeight() const override { return albumArtHeight; }
  void SetAlbumArtPanelHeight(int h) override { albumArtHeight = h; }
  QStringList SearchHistory() const override { return history; }
  void AddSearchHistory(const QString& t) override { history.append(t); }
  QStringList& GroupList() override { return groups; }
  void ShowGroupList() override {}
  QList<int> SelectedGroupRows() const override { return groupRows; }
  void SelectGroupRows(const QList<int>& rows) override { groupRows = rows; }
  const QStringList& FileList() const override { return fileList; }
  int FileIndex() const override { return fileIndex; }
  void SetFileIndex(int i) override { fileIndex = i; }
  const QStringList& MusicList() const override { return musicList; }
  int MusicIndex() const override { return musicIndex; }
  void SetMusicIndex(int i) override { musicIndex = i; }
  // Replaces the list unless append, skips entries already present, including repeats in the same
  // batch, and sets the index to 0 even for an empty list. Example: {a, b, a} without append gives
  // {a, b}.
  void AddToFileList(const QStringList& entries, bool append) override {
    if (!append) fileList.clear();
    for (const QString& e : entries)
      if (!fileList.contains(e)) fileList.append(e);
    fileIndex = 0;
  }
  bool ShuffleList(QStringList& list) override {
    // Reversing keeps the order the same for the same input, so both loads of a run agree.
    std::reverse(list.begin(), list.end());
    return !list.isEmpty();
  }
  void ShowFileList() override {}
  bool LoadMusicList() override {
    // Cleared first so a bad index leaves an empty music list; with fileList {a} and index 0 it
    // becomes {a} at index 0.
    musicList.clear();
    if (fileIndex < 0 || fileIndex >= fileList.size()) return false;
    musicList = {fileList[fileIndex]};
    musicIndex = 0;
    return true;
  }
  void SelectFileRow(int) override {}
  void FocusFileRowWithoutSelection(int) override {}
  int MusicRowCount() const override { return static_cast<int>(musicList.size()); }
  void SelectMusicRow(int) override {}
  double PlayerGetPosition() override { return -1; }
  void PlayerSetPosition(double) override {}
  void OpenCurrentTrack() override {}
  void PlayTrack(double) override {}
  void ShowPosition(double) override {}
  void ShowVolume(int) override {}
  void FillDeviceList() override {}
  void SelectOutputDevice(const QString&) override {}
  ::TimerList& TimerList() override { return timers; }
  int TimerRowCount() const override { return timerRows; }
  void RefreshTimerList() override { timerRows = static_cast<int>(timers.size()); }
  void RunPreviousTimer() override {}
  void SetTimerButtonDown(bool) override {}
  void TimerSBClick() override {}
  void ShowGroupOptions() override {}
  void ShowOptionSettings() override {}
  void ShowMessage(const QString&) override {}
};

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  // An unreadable file gives an empty array, which the "saved" check then reports.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Loads the profile into a fresh window and saves it again; the saved bytes.
QByteArray LoadAndSave(const QString& name, const QString& path) {
  // A new host for each pass, so the second save depends only on the file the first one wrote.
  Host host;
  CSettingsFile file(host);
  file.LoadSettings(name);
  file.SaveSettings(name);
  return ReadAll(path);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Init();
  // Static so the object outlives every run that reads it through the pointer.
  static platform::FakeKeyState keys;  // no key held
  platform::SetKeyState(&keys);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QString name = QStringLiteral("fuzz");
  const QString path = SettingsFilePath(name);
  // The input replaces the profile file, so each run starts from its bytes alone.
  fuzz::WriteBytes(path, data, size);
  const QByteArray first = LoadAndSave(name, path);
  fuzz::Check(!first.isEmpty(), "saved");
  const QByteArray second = LoadAndSave(name, path);
  // The messages show the bytes as UTF-16 code units; with an odd size the last byte is dropped
  // from the message only, not from the comparison.
  fuzz::Check(
      first == second, "a saved file reads back to itself",
      QString::fromUtf16(reinterpret_cast<const char16_t*>(first.constData()), first.size() / 2),
      QString::fromUtf16(reinterpret_cast<const char16_t*>(second.constData()), second.size() / 2));
  return 0;
}
