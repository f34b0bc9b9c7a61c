/*
 * Turns the timer page's controls into edits of the scheduler's timer list. The editor's controls
 * are copied into a CMusicTimer record or filled from one, and the buttons and menu commands add,
 * overwrite, delete, sort, merge or test entries in scheduler_.Timers(). After each change the
 * scheduler brings the list box back in line with the list and reschedules, and the hooks write
 * the settings. Row i of TimerLB is entry i of the list throughout, so every handler that removes
 * or reorders entries keeps the two in step. The rows' check marks reach the scheduler only
 * through the itemChanged filter in Connect.
 */
#include "timers/timer_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <algorithm>

#include "controls/number_edit.h"
#include "platform/keystate.h"
#include "timers/scheduler.h"

namespace {

// MnTimerTestClick tries this name, then appends 1, 2, … until no row has it, e.g. TimerTest,
// TimerTest1, TimerTest2.
const QString kTestName = QStringLiteral("TimerTest");
// Only marked for translation here; TimerSaveButtonClick translates it under the same "CTimerPage"
// context when it is shown.
const char kNoNameMessage[] = QT_TRANSLATE_NOOP("CTimerPage", "タイマーの名前を入力してください");

// An out-of-range index leaves the box's current choice as it was, e.g. hour 24 on a 24-entry hour
// box.
void SetIndex(QComboBox* box, int index) {
  if (index >= 0 && index < box->count()) box->setCurrentIndex(index);
}

}  // namespace

CTimerPage::CTimerPage(const TimerPageControls& controls, CTimerScheduler& scheduler,
                       ITimerPageHooks& hooks, QObject* parent)
    : QObject(parent), c_(controls), scheduler_(scheduler), hooks_(hooks) {
  Connect();
}

void CTimerPage::Connect() {
  connect(c_.TimerSaveButton, &QPushButton::clicked, this, &CTimerPage::TimerSaveButtonClick);
  connect(c_.TimerDeleteButton, &QPushButton::clicked, this, &CTimerPage::TimerDeleteButtonClick);
  // The clicked item is ignored; TimerLBClick reads the selection instead.
  connect(c_.TimerLB, &QListWidget::itemClicked, this, [this] { TimerLBClick(); });
  connect(c_.TimerLB, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    // Only a change of the check mark that the record does not know yet is the user's click;
    // the scheduler's own row updates set marks the record already has.
    if (scheduler_.Refreshing()) return;
    const int row = c_.TimerLB->row(item);
    const TimerList& timers = scheduler_.Timers();
    if (row < 0 || row >= timers.size()) return;
    if ((item->checkState() == Qt::Checked) != timers[row].Timer.Enabled) TimerLBClickCheck(row);
  });
  // A change of the state from code counts like a click, as the editor relies on.
  connect(c_.WeekDayAllCB, &QCheckBox::toggled, this, &CTimerPage::WeekDayAllCBClick);
  connect(c_.ExecuteNowCB, &QCheckBox::toggled, this, &CTimerPage::ExecuteNowCBClick);
  connect(c_.TimerMinSubButton, &QPushButton::clicked, this, &CTimerPage::TimerMinSubButtonClick);
  connect(c_.TimerTimesNE, &TNumberEdit::Changed, this, &CTimerPage::TimerTimesNEChange);
  connect(c_.AlarmFileReferButton, &QPushButton::clicked, this,
          &CTimerPage::AlarmFileReferButtonClick);
  // The speed button is optional; without it the pop-up menu has no button to open it.
  if (c_.SpeedButton)
    connect(c_.SpeedButton, &QToolButton::clicked, this, &CTimerPage::SpeedButtonClick);
}

// ---- Editor and record ----

void CTimerPage::BuildTimerFromEditor(CMusicTimer& timer) const {
  timer.SettingName = c_.TimerSettingNameEdit->text();
  timer.FileName = c_.TimerCB->currentText();
  timer.Times = static_cast<std::int32_t>(c_.TimerTimesNE->GetIntegerValue());
  // Minutes of the day from the two boxes' indexes, e.g. hour index 7 and minute index 30 give
  // 450.
  timer.Time = c_.TimerHourCB->currentIndex() * 60 + c_.TimerMinCB->currentIndex();
  // Every weekday box counts, greyed or not.
  int day = c_.WeekDayAllCB->isChecked() ? kTimerEveryDay : 0;
  for (int i = 0; i < 7; ++i)
    if (c_.WeekDayCB[i]->isChecked()) day |= 1 << i;
  timer.Day = day;
  timer.OnlyStop = c_.OnlyStopCB->isChecked();
  timer.SelectFromGroup = c_.SelectFromGroupCB->isChecked();
  timer.ExecuteNow = c_.ExecuteNowCB->isChecked();
  timer.PlayFileRandom = c_.TimerPlayFileRandomCB->isChecked();
  timer.PlayMusicRandom = c_.TimerPlayMusicRandomCB->isChecked();
  timer.RandomFile = c_.TimerRandomFileCB->isChecked();
  timer.RandomMusic = c_.TimerRandomMusicCB->isChecked();
  // 0 for the first radio button, otherwise 1 more than the combo index, e.g. index 2 gives 3.
  timer.PlayTiming =
      c_.TimerPlayTiming0RB->isChecked() ? 0 : c_.TimerPlayTimingCB->currentIndex() + 1;
}

void CTimerPage::ShowTimerInEditor(const CMusicTimer& timer) {
  c_.TimerSettingNameEdit->setText(timer.SettingName);
  c_.TimerTimesNE->setText(QString::number(timer.Times));
  c_.SelectFromGroupCB->setChecked(timer.SelectFromGroup);
  c_.TimerCB->setEditText(timer.FileName);
  c_.OnlyStopCB->setChecked(timer.OnlyStop);
  // Values clamped on reading; a record made in code may still hold anything.
  const int time = std::clamp(timer.Time, 0, 1439);
  SetIndex(c_.TimerHourCB, time / 60);
  SetIndex(c_.TimerMinCB, time % 60);
  // This must come before the weekday loop: checking All checks every day box through
  // WeekDayAllCBClick, and the loop then resets them to the record's bits.
  c_.WeekDayAllCB->setChecked((timer.Day & kTimerEveryDay) != 0);
  for (int i = 0; i < 7; ++i) c_.WeekDayCB[i]->setChecked((timer.Day & (1 << i)) != 0);
  c_.TimerPlayFileRandomCB->setChecked(timer.PlayFileRandom);
  c_.TimerPlayMusicRandomCB->setChecked(timer.PlayMusicRandom);
  c_.TimerRandomFileCB->setChecked(timer.RandomFile);
  c_.TimerRandomMusicCB->setChecked(timer.RandomMusic);
  // Any value outside 1..3 is shown as the first choice, with the combo left at its third entry.
  if (timer.PlayTiming <= 0 || timer.PlayTiming > 3) {
    c_.TimerPlayTiming0RB->setChecked(true);
    SetIndex(c_.TimerPlayTimingCB, 2);
  } else {
    c_.TimerPlayTiming1RB->setChecked(true);
    SetIndex(c_.TimerPlayTimingCB, timer.PlayTiming - 1);
  }
}

// ---- Buttons ----

int CTimerPage::FindRow(const QString& name) const {
  // Compares against the rows' texts, which RefreshRows takes from the list's names.
  for (int i = 0; i < c_.TimerLB->count(); ++i)
    if (c_.TimerLB->item(i)->text().compare(name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

int CTimerPage::SelectedRow() const {
  const QList<QListWidgetItem*> selected = c_.TimerLB->selectedItems();
  return selected.isEmpty() ? -1 : c_.TimerLB->row(selected.first());
}

void CTimerPage::TimerSaveButtonClick() {
  // The list shows the name as the ini file keeps it. A record without a name is not read
  // back, so a timer without one would be gone at the next start: it is refused here.
  const QString name = TimerNameAsKept(c_.TimerSettingNameEdit->text());
  // The edit box shows the name in the form that was saved.
  c_.TimerSettingNameEdit->setText(name);
  if (name.isEmpty()) {
    hooks_.Beep();
    hooks_.ShowMessage(QCoreApplication::translate("CTimerPage", kNoNameMessage));
    c_.TimerSettingNameEdit->setFocus();
    return;
  }
  TimerList& timers = scheduler_.Timers();
  int row = FindRow(name);
  // A row with no list entry behind it counts as no match, and the timer is added.
  if (row < 0 || row >= timers.size()) {
    CMusicTimer timer;
    row = static_cast<int>(timers.size());
    BuildTimerFromEditor(timer);
    // Id stays 0 and LastRun -1 until the scheduler first sees the entry.
    timers.append(TimerListEntry{name, timer});
  } else {
    hooks_.Beep();
    // On No the record stays as it was, but the list is still refreshed and saved.
    if (hooks_.AskYesNo(QCoreApplication::translate(
            "CTimerPage", "同名のタイマーがすでに存在します\n上書きしてよろしいですか？")))
      BuildTimerFromEditor(timers[row].Timer);
  }
  scheduler_.RefreshTimerList();
  // The row is selected after the refresh, and only when the refresh left that many rows.
  if (row < c_.TimerLB->count())
    c_.TimerLB->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
  hooks_.SaveSettings();
}

void CTimerPage::TimerDeleteButtonClick() {
  const int row = SelectedRow();
  if (row < 0) return;
  hooks_.Beep();
  if (!hooks_.AskYesNo(QCoreApplication::translate(
                           "CTimerPage", "%1 という名前のタイマーを削除してもよろしいですか？")
                           .arg(c_.TimerLB->item(row)->text())))
    return;
  scheduler_.DeleteTimerAt(row);
  // Deleting is a change of the list like any other; the ini file follows it.
  hooks_.SaveSettings();
}

void CTimerPage::TimerLBClick() {
  const int row = SelectedRow();
  // The selection can name a row the list no longer has.
  if (row < 0 || row >= scheduler_.Timers().size()) return;
  ShowTimerInEditor(scheduler_.Timers()[row].Timer);
}

void CTimerPage::TimerLBClickCheck(int row) {
  QListWidgetItem* item = c_.TimerLB->item(row);
  if (!item) return;
  // The new state is read from the row's own check mark.
  scheduler_.SetTimerEnabled(row, item->checkState() == Qt::Checked);
  hooks_.SaveSettings();
}

void CTimerPage::WeekDayAllCBClick() {
  const bool all = c_.WeekDayAllCB->isChecked();
  for (QCheckBox* day : c_.WeekDayCB) {
    // Unchecking All leaves the day boxes checked and only makes them editable again.
    if (all) day->setChecked(true);
    day->setEnabled(!all);
  }
}

void CTimerPage::ExecuteNowCBClick() {
  const bool now = c_.ExecuteNowCB->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{c_.TimerHourCB, c_.TimerMinCB, c_.TimerMinSubNE,
                                                    c_.TimerMinSubButton, c_.WeekDayAllCB})
    w->setEnabled(!now);
  // While All is checked the day boxes stay greyed even for a timed timer.
  const bool daysEnabled = !now && !c_.WeekDayAllCB->isChecked();
  for (QCheckBox* day : c_.WeekDayCB) day->setEnabled(daysEnabled);
  // An immediate timer runs once and is then deleted.
  if (now) c_.TimerTimesNE->setText(QStringLiteral("1"));
  c_.TimerTimesNE->setEnabled(!now);
}

void CTimerPage::TimerMinSubButtonClick() {
  const ClockParts now = GetClockParts();
  // Wraps within a day, e.g. 23:50 plus 20 gives 1450, so 00:10; 00:05 minus 10 gives -5, so 1435
  // (23:55). It is worked out in 64 bits so a large offset cannot overflow.
  const std::int64_t minutes = now.Hour * 60 + now.Minute + c_.TimerMinSubNE->GetIntegerValue();
  const int inDay = static_cast<int>(((minutes % 1440) + 1440) % 1440);
  SetIndex(c_.TimerHourCB, inDay / 60);
  SetIndex(c_.TimerMinCB, inDay % 60);
  c_.TimerTimesNE->setText(QStringLiteral("1"));
}

void CTimerPage::TimerTimesNEChange() {
  // A count of 0 means the timer runs for ever.
  c_.AlarmTimesSubLabel->setText(c_.TimerTimesNE->GetIntegerValue() == 0
                                     ? QCoreApplication::translate("CTimerPage", "永久")
                                     : QCoreApplication::translate("CTimerPage", "回"));
}

void CTimerPage::AlarmFileReferButtonClick() {
  const QString path = hooks_.BrowseFile();
  if (!path.isEmpty()) c_.TimerCB->setEditText(path);
}

void CTimerPage::SpeedButtonClick() {
  if (c_.TimerListPM) c_.TimerListPM->popup(QCursor::pos());
}

// ---- The list's menu ----

void CTimerPage::MnTimerSelectAllClick() { c_.TimerLB->selectAll(); }

// The selection is turned into identities first, because each removal shifts the indexes of later
// entries.
void CTimerPage::MnTimerDeleteClick() {
  QList<int> rows;
  for (const QListWidgetItem* item : c_.TimerLB->selectedItems())
    rows.append(c_.TimerLB->row(item));
  if (rows.isEmpty()) return;
  std::sort(rows.begin(), rows.end());
  QList<std::uint64_t> ids;
  // IdAt gives an identity to any entry that has none yet.
  for (int row : rows) ids.append(scheduler_.IdAt(row));
  // Works from the last selected row backwards, and finds each index again by identity. Each entry
  // leaves the waiting list, the list and the list box together, so row i is still entry i.
  for (auto it = ids.crbegin(); it != ids.crend(); ++it) {
    const int index = scheduler_.IndexOf(*it);
    if (index < 0) continue;
    scheduler_.RemoveWaitingTimer(*it);
    scheduler_.Timers().removeAt(index);
    delete c_.TimerLB->takeItem(index);
  }
  scheduler_.RefreshTimerList();
  hooks_.SaveSettings();
}

void CTimerPage::MnTimerClearClick() {
  if (!hooks_.AskYesCancel(
          QCoreApplication::translate("CTimerPage", "タイマーをすべて削除してよろしいですか？")))
    return;
  scheduler_.DeleteAllTimers();
  hooks_.SaveSettings();
}

void CTimerPage::MnTimerSortClick() {
  TimerList& timers = scheduler_.Timers();
  if (timers.isEmpty()) return;
  QStringList names;
  for (const TimerListEntry& entry : timers) names.append(entry.Name);
  const QList<int> order = hooks_.SortOrder(names);
  // An order of the wrong length leaves the list as it was.
  if (order.size() != timers.size()) return;
  TimerList sorted;
  sorted.reserve(timers.size());
  // order[k] is the old index of new entry k, so entries move whole, with their identities and
  // last runs.
  for (int from : order) sorted.append(timers[from]);
  // Entries keep their identities when reordered, so NextTimer and the waiting list still find
  // them.
  timers = sorted;
  scheduler_.RefreshTimerList();
  hooks_.SaveSettings();
}

void CTimerPage::MnTimerOpenClick() {
  TimerList loaded;
  if (!hooks_.OpenTimerListFile(loaded)) return;
  // Control, held as the file is read, adds to the list instead of replacing it.
  scheduler_.MergeTimers(loaded, platform::KeyState().ControlDown());
  hooks_.SaveSettings();
}

void CTimerPage::MnTimerSaveClick() { hooks_.SaveTimerListFile(); }

void CTimerPage::MnTimerTestClick() {
  QString name = kTestName;
  for (int n = 1; FindRow(name) >= 0; ++n) name = kTestName + QString::number(n);
  CMusicTimer timer;
  BuildTimerFromEditor(timer);
  timer.SettingName = name;
  timer.Times = 1;
  // An immediate timer with a count of 1: the next scheduling pass runs it at once, or puts it in
  // the waiting list. Its count then ends and it is deleted.
  timer.ExecuteNow = true;
  timer.Enabled = true;
  scheduler_.Timers().append(TimerListEntry{name, timer});
  scheduler_.ScheduleTimers();
  // The rows follow without another pass: the test timer is shown while it waits.
  scheduler_.RefreshRows();
}
