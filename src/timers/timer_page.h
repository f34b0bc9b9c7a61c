#pragma once
// The timer page: the editor whose controls hold one timer, and the handlers that save it under
// its name, show a saved one again, delete, switch timers on and off, and the commands of the
// list's pop-up menu. The list itself and what happens to it afterwards is the scheduler's.

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include "timers/timer_list.h"

class CTimerScheduler;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QRadioButton;
class QToolButton;
class TNumberEdit;

struct TimerPageControls {
  QListWidget* TimerLB = nullptr;
  QComboBox* TimerCB = nullptr;
  QPushButton* AlarmFileReferButton = nullptr;
  QCheckBox* OnlyStopCB = nullptr;
  QCheckBox* SelectFromGroupCB = nullptr;
  QComboBox* TimerHourCB = nullptr;
  QComboBox* TimerMinCB = nullptr;
  TNumberEdit* TimerMinSubNE = nullptr;
  QPushButton* TimerMinSubButton = nullptr;
  QCheckBox* ExecuteNowCB = nullptr;
  QCheckBox* WeekDayAllCB = nullptr;
  QCheckBox* WeekDayCB[7] = {};  // Sunday to Saturday
  QCheckBox* TimerPlayFileRandomCB = nullptr;
  QCheckBox* TimerPlayMusicRandomCB = nullptr;
  QCheckBox* TimerRandomFileCB = nullptr;
  QCheckBox* TimerRandomMusicCB = nullptr;
  QRadioButton* TimerPlayTiming0RB = nullptr;
  QRadioButton* TimerPlayTiming1RB = nullptr;
  QComboBox* TimerPlayTimingCB = nullptr;
  QLineEdit* TimerSettingNameEdit = nullptr;
  TNumberEdit* TimerTimesNE = nullptr;
  QLabel* AlarmTimesSubLabel = nullptr;
  QPushButton* TimerSaveButton = nullptr;
  QPushButton* TimerDeleteButton = nullptr;
  QToolButton* SpeedButton = nullptr;
  QMenu* TimerListPM = nullptr;
};

// What the page asks of the rest of the program and of the user.
class ITimerPageHooks {
 public:
  virtual ~ITimerPageHooks() = default;
  virtual void SaveSettings() = 0;
  // The system's information beep.
  virtual void Beep() = 0;
  // A message box with an OK button.
  virtual void ShowMessage(const QString& text) = 0;
  // A question with Yes and No; true for Yes.
  virtual bool AskYesNo(const QString& text) = 0;
  // A question with Yes and Cancel; true unless Cancel.
  virtual bool AskYesCancel(const QString& text) = 0;
  // The browse button's open dialog (OpenFilesDialog: one file, filtered by the mask of the
  // playlist and list-file kinds); the chosen path or empty.
  virtual QString BrowseFile() = 0;
  // The timer-list open dialog and the file's timers; false when cancelled.
  virtual bool OpenTimerListFile(TimerList& loaded) = 0;
  // The timer-list save dialog and the writing of the list.
  virtual void SaveTimerListFile() = 0;
  // The order that sorts these names by name: order[k] is the old index of entry k.
  virtual QList<int> SortOrder(const QStringList& names) = 0;
};

class CTimerPage final : public QObject {
  Q_OBJECT

 public:
  // Connects the controls' signals to the handlers below. Everything given must outlive the
  // page.
  CTimerPage(const TimerPageControls& controls, CTimerScheduler& scheduler, ITimerPageHooks& hooks,
             QObject* parent = nullptr);

  // Every control except the check mark into a record; Enabled is left as it was.
  void BuildTimerFromEditor(CMusicTimer& timer) const;
  // Every field except ExecuteNow and Enabled into the controls.
  void ShowTimerInEditor(const CMusicTimer& timer);

  void TimerSaveButtonClick();
  void TimerDeleteButtonClick();
  void TimerLBClick();
  void TimerLBClickCheck(int row);
  void WeekDayAllCBClick();
  void ExecuteNowCBClick();
  void TimerMinSubButtonClick();
  void TimerTimesNEChange();
  void AlarmFileReferButtonClick();
  void SpeedButtonClick();
  void MnTimerSelectAllClick();
  void MnTimerDeleteClick();
  void MnTimerClearClick();
  void MnTimerSortClick();
  void MnTimerOpenClick();
  void MnTimerSaveClick();
  void MnTimerTestClick();

 private:
  void Connect();
  // The first row whose text equals `name` without regard to case; -1 when none.
  int FindRow(const QString& name) const;
  int SelectedRow() const;

  TimerPageControls c_;
  CTimerScheduler& scheduler_;
  ITimerPageHooks& hooks_;
};
