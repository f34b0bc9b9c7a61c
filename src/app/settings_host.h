#pragma once
// The main window's side of the ini file: its layout, its lists and list boxes, the player and
// the controls drawn from the settings, as the settings file reads and writes them. Player calls
// go to the playback frame, timer calls to the scheduler.

#include <QPoint>
#include <functional>
#include <optional>

#include "settings/settings_host.h"

class TMainForm;

// Whether this session lets the program place its own windows: true on X11 (and offscreen),
// false on Wayland, where the compositor places them.
bool WindowPlacementAllowed();

class CSettingsHost final : public ISettingsHost {
 public:
  // The window must outlive this object.
  explicit CSettingsHost(TMainForm& form) : form_(form) {}

  // Replaces the message box (tests); empty shows the real one.
  std::function<void(const QString&)> MessageHook;
  // Whether the program may place its own window (X11), or the compositor places it and never
  // tells where (Wayland); empty asks the platform.
  std::function<bool()> PlacesWindows;
  // PlacesWindows' answer, or the platform's.
  bool MayPlaceWindow() const;

  Settings& GetSettings() override;

  QRect WindowGeometry() const override;
  void SetWindowSize(int width, int height) override;
  void SetWindowPosition(int left, int top) override;
  int FileListWidth() const override;
  void SetFileListWidth(int width) override;
  int AlbumArtPanelHeight() const override;
  void SetAlbumArtPanelHeight(int height) override;

  QStringList SearchHistory() const override;
  void AddSearchHistory(const QString& text) override;

  QStringList& GroupList() override;
  void ShowGroupList() override;
  QList<int> SelectedGroupRows() const override;
  void SelectGroupRows(const QList<int>& rows) override;

  const QStringList& FileList() const override;
  int FileIndex() const override;
  void SetFileIndex(int index) override;
  const QStringList& MusicList() const override;
  int MusicIndex() const override;
  void SetMusicIndex(int index) override;
  void AddToFileList(const QStringList& entries, bool append) override;
  bool ShuffleList(QStringList& list) override;
  void ShowFileList() override;
  bool LoadMusicList() override;
  void SelectFileRow(int row) override;
  void FocusFileRowWithoutSelection(int row) override;
  int MusicRowCount() const override;
  void SelectMusicRow(int row) override;

  double PlayerGetPosition() override;
  void PlayerSetPosition(double position) override;
  void OpenCurrentTrack() override;
  void PlayTrack(double position) override;
  void ShowPosition(double position) override;
  void ShowVolume(int volume) override;

  void FillDeviceList() override;
  void SelectOutputDevice(const QString& name) override;

  ::TimerList& TimerList() override;
  int TimerRowCount() const override;
  void RefreshTimerList() override;
  void RunPreviousTimer() override;
  void SetTimerButtonDown(bool down) override;
  void TimerSBClick() override;

  void ShowGroupOptions() override;
  void ShowOptionSettings() override;

  void ShowMessage(const QString& text) override;

 private:
  TMainForm& form_;
  // Where the ini file placed the window, kept while the compositor places it, so that the
  // same file still places the window in an X11 session.
  std::optional<QPoint> keptPosition_;
};
