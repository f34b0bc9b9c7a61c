#pragma once
// The main window's side of the alarm timers: what a running timer does to the window's lists,
// the transport and the opener, and what the timer page asks of the window (its dialogs, its
// questions, the settings write).

#include "timers/scheduler.h"
#include "timers/timer_page.h"

class TMainForm;

class CWindowTimerActions final : public ITimerActions {
 public:
  explicit CWindowTimerActions(TMainForm& form) : form_(form) {}

  bool Playing() const override;
  void StopTrack() override;
  bool OpenPath(const QString& path) override;
  void ShowMusicPage() override;
  void SaveTimerList() override;
  int GroupCount() const override;
  QString GroupEntry(int index) const override;
  int GroupRowCount() const override;
  bool GroupRowSelected() const override;
  void SelectGroupRow(int row) override;
  void ShuffleFileList() override;
  void ShuffleMusicList() override;
  int FileCount() const override;
  int FileIndex() const override;
  int FileRowCount() const override;
  void MakeFileCurrent(int index) override;
  void LoadMusicList() override;
  int MusicCount() const override;
  int MusicIndex() const override;
  int MusicRowCount() const override;
  void MakeMusicCurrent(int index) override;
  void OpenCurrentTrack() override;
  void PlayFromStart() override;

 private:
  TMainForm& form_;
  bool savePending_ = false;
};

class CWindowTimerPageHooks final : public ITimerPageHooks {
 public:
  explicit CWindowTimerPageHooks(TMainForm& form) : form_(form) {}

  void SaveSettings() override;
  void Beep() override;
  void ShowMessage(const QString& text) override;
  bool AskYesNo(const QString& text) override;
  bool AskYesCancel(const QString& text) override;
  QString BrowseFile() override;
  bool OpenTimerListFile(TimerList& loaded) override;
  void SaveTimerListFile() override;
  QList<int> SortOrder(const QStringList& names) override;

 private:
  TMainForm& form_;
};

// The timer page's controls of the window.
TimerPageControls TimerPageControlsOf(TMainForm& form);
