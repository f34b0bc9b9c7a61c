/*
 * Implements the window's side of the timers as declared beside it. CWindowTimerActions is what a
 * running timer drives: it stops and plays through the playback frame, opens paths through the
 * opener, and moves the group, file and music lists together with their list boxes.
 * CWindowTimerPageHooks serves the timer page's dialogs, questions, beep and settings writes.
 * TimerPageControlsOf hands the page the window's own widgets. Both classes reach everything
 * through the stored form_ reference and keep no other state, except the pending-save flag that
 * merges timer-list writes into one per pass of the event loop.
 */
#include "app/timer_wiring.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "app/main_form.h"
#include "library/file_music_lists.h"
#include "library/group_list.h"
#include "library/list_box.h"
#include "library/list_helpers.h"
#include "library/opener.h"
#include "settings/list_files.h"

// ---- What a running timer does ----

bool CWindowTimerActions::Playing() const { return form_.Playback().Playing(); }
void CWindowTimerActions::StopTrack() { form_.Playback().StopTrack(); }
// Only a result of exactly 2 from OpenPaths counts as opened; every other result gives false.
bool CWindowTimerActions::OpenPath(const QString& path) {
  return form_.Opener().OpenPaths({path}) == 2;
}

void CWindowTimerActions::ShowMusicPage() {
  // The page is switched only when another page is showing.
  if (form_.ui.PageControl->currentWidget() != form_.ui.MusicTS)
    form_.ui.PageControl->setCurrentWidget(form_.ui.MusicTS);
}

void CWindowTimerActions::SaveTimerList() {
  // Once control is back in the event loop: a run at start-up comes while the settings are
  // still being restored, which must not be written half done; and the runs of one tick give
  // one write.
  if (savePending_) return;
  savePending_ = true;
  // The flag is cleared before the write, so a save asked for during SaveSettings schedules a
  // fresh write instead of being lost. The form is the context object, so the queued write is
  // dropped if the window is destroyed first. Example: three timers that run in one tick make one
  // call to SaveSettings.
  QTimer::singleShot(0, &form_, [this] {
    savePending_ = false;
    form_.SettingsStore().SaveSettings(form_.settings.AppName);
  });
}

int CWindowTimerActions::GroupCount() const {
  return static_cast<int>(form_.Groups()->GroupList.size());
}
QString CWindowTimerActions::GroupEntry(int index) const {
  // QStringList::value gives an empty string for an index out of range instead of reading past the
  // list.
  return form_.Groups()->GroupList.value(index);
}
int CWindowTimerActions::GroupRowCount() const { return form_.ui.GroupLB->count(); }
bool CWindowTimerActions::GroupRowSelected() const {
  // True when at least one row is selected, whichever it is.
  return !form_.ui.GroupLB->selectedItems().isEmpty();
}
void CWindowTimerActions::SelectGroupRow(int row) {
  SetFocusedRow(form_.ui.GroupLB, row);
  SelectOnlyRow(form_.ui.GroupLB, row);
}

void CWindowTimerActions::ShuffleFileList() { form_.Lists()->ShuffleFileList(); }
void CWindowTimerActions::ShuffleMusicList() { form_.Lists()->ShuffleMusicList(); }
int CWindowTimerActions::FileCount() const {
  return static_cast<int>(form_.Lists()->FileList().size());
}
int CWindowTimerActions::FileIndex() const { return form_.Lists()->FileIndex; }
int CWindowTimerActions::FileRowCount() const { return form_.ui.FileLB->count(); }
void CWindowTimerActions::MakeFileCurrent(int index) {
  // The list's index and the list box's focus and selection are moved to the same number, so rows
  // must match list entries one for one; no bounds check is made here.
  form_.Lists()->FileIndex = index;
  SetFocusedRow(form_.ui.FileLB, index);
  SelectOnlyRow(form_.ui.FileLB, index);
}
void CWindowTimerActions::LoadMusicList() { form_.Lists()->LoadMusicList(); }
int CWindowTimerActions::MusicCount() const {
  return static_cast<int>(form_.Lists()->MusicList.size());
}
int CWindowTimerActions::MusicIndex() const { return form_.Lists()->MusicIndex; }
int CWindowTimerActions::MusicRowCount() const { return form_.ui.MusicLB->count(); }
void CWindowTimerActions::MakeMusicCurrent(int index) {
  form_.Lists()->MusicIndex = index;
  // The transport opens the track of the selected row, so the row is selected, not only
  // focused.
  SetSelectedRow(form_.ui.MusicLB, index);
}
void CWindowTimerActions::OpenCurrentTrack() { form_.Playback().OpenCurrentTrack(); }
void CWindowTimerActions::PlayFromStart() { form_.Playback().PlayFromStart(); }

// ---- What the timer page asks of the window ----

void CWindowTimerPageHooks::SaveSettings() {
  form_.SettingsStore().SaveSettings(form_.settings.AppName);
}

void CWindowTimerPageHooks::Beep() { QApplication::beep(); }

void CWindowTimerPageHooks::ShowMessage(const QString& text) {
  QMessageBox::information(&form_, QApplication::applicationName(), text);
}

bool CWindowTimerPageHooks::AskYesNo(const QString& text) {
  // Only Yes gives true; any other answer gives false.
  return QMessageBox::question(&form_, QApplication::applicationName(), text,
                               QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

bool CWindowTimerPageHooks::AskYesCancel(const QString& text) {
  // Anything but Cancel gives true: the test is inverted compared with AskYesNo.
  return QMessageBox::question(&form_, QApplication::applicationName(), text,
                               QMessageBox::Yes | QMessageBox::Cancel) != QMessageBox::Cancel;
}

QString CWindowTimerPageHooks::BrowseFile() {
  // The filter is used only when the opener is the concrete COpener; any other opener gives an
  // empty filter.
  auto* opener = dynamic_cast<COpener*>(&form_.Opener());
  OpenDialogRequest request;
  request.Name = QStringLiteral("OpenFilesDialog");
  request.Filter = opener ? opener->OpenFilesFilter() : QString();
  request.MultiSelect = false;
  COpenDialogs dialogs(&form_);
  // A cancelled dialog returns no names, so value(0) gives an empty string.
  return dialogs.OpenFileNames(request).value(0);
}

bool CWindowTimerPageHooks::OpenTimerListFile(TimerList& loaded) {
  CListFileDialogs dialogs(&form_);
  const QString path = dialogs.OpenFileNames(OpenTimerDialog()).value(0);
  // A cancelled dialog leaves `loaded` untouched and reports false. Once a path is chosen the
  // result is true, whatever the read finds.
  if (path.isEmpty()) return false;
  ReadTimerListFile(path, loaded);
  return true;
}

void CWindowTimerPageHooks::SaveTimerListFile() {
  CListFileDialogs dialogs(&form_);
  ::SaveTimerListFile(dialogs, form_.TimerList, form_.ui.TimerLB->count());
}

QList<int> CWindowTimerPageHooks::SortOrder(const QStringList& names) {
  return ::SortOrder(names, {});
}

// Copies only pointers: the widgets stay owned by the window, which must outlive whatever holds
// them.
TimerPageControls TimerPageControlsOf(TMainForm& form) {
  const TMainFormUi& ui = form.ui;
  TimerPageControls c;
  c.TimerLB = ui.TimerLB;
  c.TimerCB = ui.TimerCB;
  c.AlarmFileReferButton = ui.AlarmFileReferButton;
  c.OnlyStopCB = ui.OnlyStopCB;
  c.SelectFromGroupCB = ui.SelectFromGroupCB;
  c.TimerHourCB = ui.TimerHourCB;
  c.TimerMinCB = ui.TimerMinCB;
  c.TimerMinSubNE = ui.TimerMinSubNE;
  c.TimerMinSubButton = ui.TimerMinSubButton;
  c.ExecuteNowCB = ui.ExecuteNowCB;
  c.WeekDayAllCB = ui.WeekDayAllCB;
  QCheckBox* const days[] = {ui.WeekDay0CB, ui.WeekDay1CB, ui.WeekDay2CB, ui.WeekDay3CB,
                             ui.WeekDay4CB, ui.WeekDay5CB, ui.WeekDay6CB};
  // The seven weekday boxes go in order, WeekDay0CB at index 0 through WeekDay6CB at index 6.
  for (int i = 0; i < 7; ++i) c.WeekDayCB[i] = days[i];
  c.TimerPlayFileRandomCB = ui.TimerPlayFileRandomCB;
  c.TimerPlayMusicRandomCB = ui.TimerPlayMusicRandomCB;
  c.TimerRandomFileCB = ui.TimerRandomFileCB;
  c.TimerRandomMusicCB = ui.TimerRandomMusicCB;
  c.TimerPlayTiming0RB = ui.TimerPlayTiming0RB;
  c.TimerPlayTiming1RB = ui.TimerPlayTiming1RB;
  c.TimerPlayTimingCB = ui.TimerPlayTimingCB;
  c.TimerSettingNameEdit = ui.TimerSettingNameEdit;
  c.TimerTimesNE = ui.TimerTimesNE;
  c.AlarmTimesSubLabel = ui.AlarmTimesSubLabel;
  c.TimerSaveButton = ui.TimerSaveButton;
  c.TimerDeleteButton = ui.TimerDeleteButton;
  c.SpeedButton = ui.SpeedButton;
  c.TimerListPM = ui.TimerListPM;
  return c;
}
