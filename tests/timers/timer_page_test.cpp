/*
 * Tests for CTimerPage, the timer editor page. Each test builds a fresh PageRig: the page's
 * controls start as the window's design makes them, the scheduler rig sits underneath, and
 * FakePageHooks stands in for settings saves, beeps, message boxes, questions, file browsing and
 * timer-list files. Because PageRig derives from SchedulerRig, its list box `box` serves as both
 * the page's TimerLB and the scheduler's list box, and the page shares the rig's scheduler, clock
 * and actions. Tests drive the page through its click handlers or by setting control values. They
 * then check the timer list, the rows, the hooks' records and the controls' states.
 */
#include "timers/timer_page.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <memory>
#include <vector>

#include "controls/number_edit.h"
#include "library/qt_print.h"
#include "platform/keystate.h"
#include "timers/timer_fakes.h"

using namespace timer_testing;

namespace {

// Records every call the page makes. Saves and beeps are counted, messages and questions are kept
// as text, and every question is answered with `answer`. Browsing returns `browsed`, and opening a
// timer-list file hands over `fileTimers` and reports success.
class FakePageHooks final : public ITimerPageHooks {
 public:
  void SaveSettings() override { ++saves; }
  void Beep() override { ++beeps; }
  void ShowMessage(const QString& text) override { messages << text; }
  // Both kinds of question go into the same `questions` list and get the same answer, so a test
  // checks them together.
  bool AskYesNo(const QString& text) override {
    questions << text;
    return answer;
  }
  bool AskYesCancel(const QString& text) override {
    questions << text;
    return answer;
  }
  QString BrowseFile() override { return browsed; }
  // `loaded` is overwritten with the whole of `fileTimers`; whether the page then replaces its
  // list or adds to it is the page's choice, as the test of opening with Control shows.
  bool OpenTimerListFile(TimerList& loaded) override {
    loaded = fileTimers;
    return true;
  }
  void SaveTimerListFile() override {}
  // Returns a permutation of row indexes ordered by case-insensitive name, for example {"b", "C",
  // "a"} gives {2, 0, 1}. The stable sort keeps names that compare equal in their original order.
  QList<int> SortOrder(const QStringList& names) override {
    QList<int> order;
    for (int i = 0; i < names.size(); ++i) order << i;
    std::stable_sort(order.begin(), order.end(), [&names](int a, int b) {
      return names[a].compare(names[b], Qt::CaseInsensitive) < 0;
    });
    return order;
  }

  int saves = 0, beeps = 0;
  // Defaults to accepting, so questions only block a step when a test sets it false.
  bool answer = true;
  QStringList questions, messages;
  // An empty result stands for a dialog that gave no file; the browsing test expects the file box
  // to keep its previous text then.
  QString browsed;
  TimerList fileTimers;
};

// Items are two-digit zero-padded numbers "00", "01", and so on, so an item's index equals the
// hour or minute it shows and tests read currentIndex as the value.
QComboBox* DropDown(int count, int current) {
  auto* box = new QComboBox;
  for (int i = 0; i < count; ++i) box->addItem(QStringLiteral("%1").arg(i, 2, 10, QChar('0')));
  box->setCurrentIndex(current);
  return box;
}

// Bounds are passed as text. Negative numbers are allowed because the minutes-from-now edit takes
// -1000 to 1000.
TNumberEdit* NumberEdit(const char* text, const char* min, const char* max) {
  auto* edit = new TNumberEdit;
  edit->SetMinus(true);
  edit->SetMin(min);
  edit->SetMax(max);
  edit->setText(text);
  return edit;
}

// The page's controls as the window's design makes them, in their initial state.
struct PageRig : SchedulerRig {
  // Sets the initial state the page is given: hour 12, minute 0, minutes-from-now 1, 毎日 checked
  // with every weekday box checked and greyed, the first play-timing radio on, the name "Timer"
  // and a run count of 1.
  PageRig() {
    // The rig's own list box, which the scheduler also fills, so rows the scheduler writes are the
    // rows the page reads and selects.
    c.TimerLB = &box;
    c.TimerCB = Own(new QComboBox);
    // Editable so tests can type a path with setEditText, as the user would.
    c.TimerCB->setEditable(true);
    c.AlarmFileReferButton = Own(new QPushButton);
    c.OnlyStopCB = Own(new QCheckBox);
    c.SelectFromGroupCB = Own(new QCheckBox);
    c.TimerHourCB = Own(DropDown(24, 12));
    c.TimerMinCB = Own(DropDown(60, 0));
    c.TimerMinSubNE = Own(NumberEdit("1", "-1000", "1000"));
    c.TimerMinSubButton = Own(new QPushButton);
    c.ExecuteNowCB = Own(new QCheckBox);
    c.WeekDayAllCB = Own(new QCheckBox);
    c.WeekDayAllCB->setChecked(true);
    for (QCheckBox*& day : c.WeekDayCB) {
      day = Own(new QCheckBox);
      day->setChecked(true);
      day->setEnabled(false);
    }
    c.TimerPlayFileRandomCB = Own(new QCheckBox);
    c.TimerPlayMusicRandomCB = Own(new QCheckBox);
    c.TimerRandomFileCB = Own(new QCheckBox);
    c.TimerRandomMusicCB = Own(new QCheckBox);
    // Both radios share the parent `group`, and Qt's radio buttons are exclusive among siblings,
    // so checking one clears the other.
    c.TimerPlayTiming0RB = Own(new QRadioButton(&group));
    c.TimerPlayTiming1RB = Own(new QRadioButton(&group));
    c.TimerPlayTiming0RB->setChecked(true);
    c.TimerPlayTimingCB = Own(new QComboBox);
    // Three items at indexes 0 to 2; the play-timing test shows how PlayTiming maps onto the radio
    // and this index.
    c.TimerPlayTimingCB->addItems({"曲", "アルバム", "ファイルリスト"});
    c.TimerSettingNameEdit = Own(new QLineEdit("Timer"));
    // A run count of 0 is accepted; the label test shows its distinct wording.
    c.TimerTimesNE = Own(NumberEdit("1", "0", "1000"));
    c.AlarmTimesSubLabel = Own(new QLabel("回"));
    c.TimerSaveButton = Own(new QPushButton);
    c.TimerDeleteButton = Own(new QPushButton);
    page = std::make_unique<CTimerPage>(c, scheduler, hooks);
  }

  // Parents the widget to `group` so `group` deletes it. Because `page` is declared after `group`,
  // the page is destroyed before the widgets it points at.
  template <typename W>
  W* Own(W* widget) {
    widget->setParent(&group);
    return widget;
  }

  // Types the name and clicks save, the path every save in these tests takes.
  void Save(const QString& name) {
    c.TimerSettingNameEdit->setText(name);
    page->TimerSaveButtonClick();
  }

  QWidget group;
  TimerPageControls c;
  FakePageHooks hooks;
  // Held by pointer so the page can be made in the constructor body, after every control in `c` is
  // set.
  std::unique_ptr<CTimerPage> page;
};

// First saves "Timer", then saves "timer", which differs only in case. Either answer keeps a
// single entry under the first spelling with its unchecked mark. Only a yes takes the new hour, 7
// * 60 = 420, instead of the old 12 * 60 = 720. The question is asked, with a beep, once.
TEST(TimerPage, SavingUnderAnExistingNameInOtherCaseOverwritesAfterAsking) {
  for (bool yes : {true, false}) {
    PageRig rig;
    rig.Save("Timer");
    // Unchecking the row reaches the stored timer's Enabled flag, as the next line requires.
    rig.box.item(0)->setCheckState(Qt::Unchecked);
    ASSERT_FALSE(rig.timers[0].Timer.Enabled);
    rig.c.TimerHourCB->setCurrentIndex(7);
    rig.hooks.answer = yes;
    rig.Save("timer");
    EXPECT_EQ(rig.hooks.questions,
              QStringList{"同名のタイマーがすでに存在します\n上書きしてよろしいですか？"});
    EXPECT_EQ(rig.hooks.beeps, 1);
    ASSERT_EQ(rig.timers.size(), 1);
    EXPECT_EQ(rig.timers[0].Name, "Timer");
    EXPECT_EQ(rig.timers[0].Timer.Time, yes ? 7 * 60 : 12 * 60) << yes;
    EXPECT_FALSE(rig.timers[0].Timer.Enabled);
    EXPECT_EQ(rig.box.item(0)->text(), "Timer");
    EXPECT_EQ(rig.box.item(0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(rig.hooks.saves, 3);  // two saves and the check mark
  }
}

// The list shows only what the ini file keeps: a record reads back without its blanks and
// with spaces for control characters, and one without a name is not read back at all.
TEST(TimerPage, SavingShowsTheNameAsItIsKeptAndRefusesNone) {
  struct {
    QString typed;
    QString kept;  // empty: refused
  } cases[] = {
      {"", ""}, {"   ", ""}, {"\t \r\n", ""}, {"Wake\tUp", "Wake Up"}, {" Wake\nUp ", "Wake Up"},
  };
  // Blank or whitespace-only names are refused with a message and no save. Otherwise the outer
  // blanks go and inner control characters become spaces: " Wake\nUp " is kept as "Wake Up".
  for (const auto& c : cases) {
    PageRig rig;
    rig.Save(c.typed);
    if (c.kept.isEmpty()) {
      EXPECT_TRUE(rig.timers.isEmpty()) << c.typed.toStdString();
      EXPECT_EQ(rig.box.count(), 0) << c.typed.toStdString();
      EXPECT_EQ(rig.hooks.messages, QStringList{"タイマーの名前を入力してください"});
      EXPECT_EQ(rig.hooks.saves, 0);
      continue;
    }
    EXPECT_EQ(rig.c.TimerSettingNameEdit->text(), c.kept);
    EXPECT_EQ(rig.Rows(), QStringList{c.kept});
    ASSERT_EQ(rig.timers.size(), 1);
    EXPECT_EQ(rig.timers[0].Name, c.kept);
    // A round trip through the record format must give back the same name that the list and the
    // name box show.
    CMusicTimer back;
    ParseTimerRecord(back, FormatTimerRecord(rig.timers[0].Timer));
    EXPECT_EQ(back.SettingName, c.kept);
  }
}

// Worked values: 7:30 gives Time 7 * 60 + 30 = 450. Clearing weekday boxes 0 and 6 leaves 1 to 5,
// and 62 is bits 1 to 5 set. The second radio with item 1 gives PlayTiming 2. A run count of 0 is
// kept as 0. The saved timer is selected, saved once, and becomes the one the scheduler watches.
TEST(TimerPage, SavingStripsTheNameAndBuildsTheRecord) {
  PageRig rig;
  rig.c.TimerCB->setEditText("/Music/Morning");
  rig.c.TimerHourCB->setCurrentIndex(7);
  rig.c.TimerMinCB->setCurrentIndex(30);
  rig.c.WeekDayAllCB->setChecked(false);
  rig.c.WeekDayCB[0]->setChecked(false);
  rig.c.WeekDayCB[6]->setChecked(false);
  rig.c.TimerPlayTiming1RB->setChecked(true);
  rig.c.TimerPlayTimingCB->setCurrentIndex(1);
  rig.c.TimerTimesNE->setText("0");
  rig.Save("  Wake \t");
  EXPECT_EQ(rig.c.TimerSettingNameEdit->text(), "Wake");
  ASSERT_EQ(rig.Names(), QStringList{"Wake"});
  const CMusicTimer& t = rig.timers[0].Timer;
  EXPECT_EQ(t.SettingName, "Wake");
  EXPECT_EQ(t.FileName, "/Music/Morning");
  EXPECT_EQ(t.Time, 450);
  EXPECT_EQ(t.Day, 62);
  EXPECT_EQ(t.PlayTiming, 2);
  EXPECT_EQ(t.Times, 0);
  EXPECT_TRUE(t.Enabled);
  EXPECT_EQ(rig.box.currentRow(), 0);
  EXPECT_EQ(rig.hooks.saves, 1);
  EXPECT_EQ(rig.Watched(), "Wake");
}

// PlayTiming 0 shows the first radio with item 2 in the drop-down. Values 1 to 3 show the second
// radio with item PlayTiming - 1.
TEST(TimerPage, ShowsPlayTimingAsRadioAndDropDown) {
  struct {
    int playTiming;
    bool first;
    int item;
  } cases[] = {{0, true, 2}, {1, false, 0}, {2, false, 1}, {3, false, 2}};
  for (const auto& c : cases) {
    PageRig rig;
    CMusicTimer t;
    t.PlayTiming = c.playTiming;
    rig.page->ShowTimerInEditor(t);
    EXPECT_EQ(rig.c.TimerPlayTiming0RB->isChecked(), c.first) << c.playTiming;
    EXPECT_EQ(rig.c.TimerPlayTiming1RB->isChecked(), !c.first) << c.playTiming;
    EXPECT_EQ(rig.c.TimerPlayTimingCB->currentIndex(), c.item) << c.playTiming;
  }
}

TEST(TimerPage, ShowAndBuildGiveTheRecordBack) {
  PageRig rig;
  CMusicTimer t = EveryDayTimer("Round", 23, 59, "/x");
  t.Day = kTimerMonday | kTimerSaturday;
  t.Times = 5;
  t.OnlyStop = t.SelectFromGroup = t.PlayFileRandom = t.RandomMusic = true;
  t.PlayTiming = 3;
  rig.page->ShowTimerInEditor(t);
  // Without 毎日 the weekday boxes can be used again.
  EXPECT_TRUE(rig.c.WeekDayCB[1]->isEnabled());
  // Enabled is not an editor field, so both sides set it false and the comparison covers only what
  // the editor holds.
  CMusicTimer back;
  back.Enabled = false;
  rig.page->BuildTimerFromEditor(back);
  t.Enabled = false;
  EXPECT_EQ(back, t);
}

// Worked cases: 23:00 + 90 minutes wraps to 00:30, 00:30 - 90 wraps back to 23:00, and 0 leaves
// 12:34. Each click also puts the run count back from 7 to 1.
TEST(TimerPage, MinutesFromNowWrapAroundMidnight) {
  struct {
    QTime now;
    const char* minutes;
    int hour, minute;
  } cases[] = {
      {QTime(23, 0), "90", 0, 30}, {QTime(0, 30), "-90", 23, 0}, {QTime(12, 34), "0", 12, 34}};
  for (const auto& c : cases) {
    PageRig rig;
    rig.clock.Set(QDateTime(QDate(2026, 1, 5), c.now));
    rig.c.TimerTimesNE->setText("7");
    rig.c.TimerMinSubNE->setText(c.minutes);
    rig.page->TimerMinSubButtonClick();
    EXPECT_EQ(rig.c.TimerHourCB->currentIndex(), c.hour) << c.minutes;
    EXPECT_EQ(rig.c.TimerMinCB->currentIndex(), c.minute) << c.minutes;
    EXPECT_EQ(rig.c.TimerTimesNE->text(), "1");
  }
}

TEST(TimerPage, TheRunCountLabelSaysForEverForZero) {
  PageRig rig;
  for (const auto& [text, label] : {std::pair{"0", "永久"}, {"3", "回"}, {"1000", "回"}}) {
    // Setting "5" first makes every case a real change of text, so the label is recomputed for
    // each one.
    rig.c.TimerTimesNE->setText("5");
    rig.c.TimerTimesNE->setText(text);
    EXPECT_EQ(rig.c.AlarmTimesSubLabel->text(), QString::fromUtf8(label)) << text;
  }
}

// Checking start-at-once forces the run count to 1 and greys every time, day and count control.
// Unchecking restores them, except the weekday boxes, which still follow 毎日 until it is cleared.
// The boxes keep their checks through all of this.
TEST(TimerPage, StartAtOnceGreysTheTimeControls) {
  PageRig rig;
  rig.c.TimerTimesNE->setText("4");
  rig.c.ExecuteNowCB->setChecked(true);
  EXPECT_EQ(rig.c.TimerTimesNE->text(), "1");
  for (QWidget* w : std::vector<QWidget*>{rig.c.TimerHourCB, rig.c.TimerMinCB, rig.c.TimerMinSubNE,
                                          rig.c.TimerMinSubButton, rig.c.WeekDayAllCB,
                                          rig.c.WeekDayCB[3], rig.c.TimerTimesNE})
    EXPECT_FALSE(w->isEnabled()) << w->metaObject()->className();
  rig.c.ExecuteNowCB->setChecked(false);
  EXPECT_TRUE(rig.c.TimerHourCB->isEnabled());
  EXPECT_TRUE(rig.c.TimerTimesNE->isEnabled());
  EXPECT_FALSE(rig.c.WeekDayCB[3]->isEnabled());  // 毎日 is still checked
  rig.c.WeekDayAllCB->setChecked(false);
  EXPECT_TRUE(rig.c.WeekDayCB[3]->isEnabled());
  EXPECT_TRUE(rig.c.WeekDayCB[3]->isChecked());
}

// While a track plays and the play timing is the second radio with item 0, a test timer waits in
// the list instead of running. The second one gets "TimerTest1" because "TimerTest" is taken.
// Nothing is stopped or opened until the waiting timers are processed, and then both run and leave
// the list.
TEST(TimerPage, TwoTestsWhilePlayingWaitUnderFreeNames) {
  PageRig rig;
  rig.actions.playing = true;
  rig.c.TimerPlayTiming1RB->setChecked(true);
  rig.c.TimerPlayTimingCB->setCurrentIndex(0);
  rig.page->MnTimerTestClick();
  rig.page->MnTimerTestClick();
  EXPECT_EQ(rig.Rows(), (QStringList{"TimerTest", "TimerTest1"}));
  EXPECT_EQ(rig.scheduler.WaitingTimers().size(), 2);
  EXPECT_TRUE(rig.actions.log.isEmpty());
  bool anyRan = false, fileOpened = false;
  rig.scheduler.ProcessWaitingTimers(anyRan, fileOpened);
  EXPECT_TRUE(anyRan);
  EXPECT_TRUE(rig.timers.isEmpty());
}

// When nothing is playing, the test timer opens its path at once and leaves no row behind.
TEST(TimerPage, ATestWhileStoppedRunsAtOnceAndGoes) {
  PageRig rig;
  rig.timerEnabled = false;  // the test runs whatever the switch says
  rig.c.TimerCB->setEditText("/Album");
  rig.page->MnTimerTestClick();
  EXPECT_EQ(rig.actions.Opened(), QStringList{"/Album"});
  EXPECT_TRUE(rig.timers.isEmpty());
  EXPECT_EQ(rig.box.count(), 0);
}

// Deleting asks with the selected row's name. A yes removes B and moves the selection to row 0; a
// no leaves both rows.
TEST(TimerPage, DeletingAsksWithTheName) {
  for (bool yes : {true, false}) {
    PageRig rig;
    rig.Save("A");
    rig.Save("B");
    rig.hooks.questions.clear();
    rig.hooks.answer = yes;
    rig.box.setCurrentRow(1);
    rig.page->TimerDeleteButtonClick();
    EXPECT_EQ(rig.hooks.questions,
              QStringList{"B という名前のタイマーを削除してもよろしいですか？"});
    EXPECT_EQ(rig.Rows(), yes ? QStringList{"A"} : (QStringList{"A", "B"}));
    if (yes) {
      EXPECT_EQ(rig.box.currentRow(), 0);
    }
  }
}

TEST(TimerPage, ClickingARowShowsItsTimer) {
  PageRig rig;
  rig.Add(EveryDayTimer("Wake", 6, 45, "/Morning"));
  // Add only appends to the list, so the rows must be rebuilt before a row can be clicked.
  rig.scheduler.RefreshTimerList();
  rig.box.setCurrentRow(0);
  rig.page->TimerLBClick();
  EXPECT_EQ(rig.c.TimerSettingNameEdit->text(), "Wake");
  EXPECT_EQ(rig.c.TimerCB->currentText(), "/Morning");
  EXPECT_EQ(rig.c.TimerHourCB->currentIndex(), 6);
  EXPECT_EQ(rig.c.TimerMinCB->currentIndex(), 45);
}

// With Control held, the file's timers are added, and "OLD", which matches "Old" but for case, is
// not added again. Without Control, the file's list replaces the old one.
TEST(TimerPage, OpeningATimerListReplacesOrWithControlAdds) {
  for (bool control : {false, true}) {
    PageRig rig;
    platform::FakeKeyState keys;
    keys.Set(platform::Key::LeftControl, control);
    platform::SetKeyState(&keys);
    rig.Save("Old");
    rig.hooks.fileTimers = {TimerListEntry{"New", EveryDayTimer("New", 5, 0)},
                            TimerListEntry{"OLD", EveryDayTimer("OLD", 5, 0)}};
    rig.page->MnTimerOpenClick();
    // `keys` is local to the loop, so the key state is reset before it goes out of scope.
    platform::SetKeyState(nullptr);
    EXPECT_EQ(rig.Rows(), control ? (QStringList{"Old", "New"}) : (QStringList{"New", "OLD"}));
  }
}

// Sorting goes through the hooks' case-insensitive order, so b, C, a becomes a, b, C. The menu
// delete removes the selected row "b". Clearing asks first: a no keeps both rows and a yes empties
// the list.
TEST(TimerPage, MenuSortsClearsAndDeletes) {
  PageRig rig;
  for (const char* name : {"b", "C", "a"}) rig.Save(name);
  rig.page->MnTimerSortClick();
  EXPECT_EQ(rig.Rows(), (QStringList{"a", "b", "C"}));
  rig.box.setCurrentRow(1);
  rig.page->MnTimerDeleteClick();
  EXPECT_EQ(rig.Rows(), (QStringList{"a", "C"}));
  rig.hooks.answer = false;
  rig.page->MnTimerClearClick();
  EXPECT_EQ(rig.Rows().size(), 2);
  rig.hooks.answer = true;
  rig.page->MnTimerClearClick();
  EXPECT_TRUE(rig.Rows().isEmpty());
  EXPECT_TRUE(rig.hooks.questions.contains("タイマーをすべて削除してよろしいですか？"));
}

TEST(TimerPage, BrowsingPutsThePathIntoTheFileBox) {
  PageRig rig;
  rig.hooks.browsed = "/Music/list.m3u";
  rig.page->AlarmFileReferButtonClick();
  EXPECT_EQ(rig.c.TimerCB->currentText(), "/Music/list.m3u");
  // An empty browse result must leave the earlier path in the file box.
  rig.hooks.browsed.clear();
  rig.page->AlarmFileReferButtonClick();
  EXPECT_EQ(rig.c.TimerCB->currentText(), "/Music/list.m3u");
}

}  // namespace
