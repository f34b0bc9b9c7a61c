/*
 * Checks the window TMainFormUi builds into a QMainWindow: captions, object names, starting
 * states, page order, menus and scaled geometry, and that every page fits without clipping or
 * overlap at several sizes. A single window is built and shown by a global gtest environment
 * before any test runs, and all tests share it through Form(), Ui() and Find(). Tests that resize
 * the window or switch pages therefore put it back at its least size and on the file page when
 * they finish. Most checks are table-driven suites whose cases print and name themselves after the
 * control they cover. TDesignScale and LeastClientSize are also tested on their own, with worked
 * tables.
 */
#include "app/main_form_ui.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QScreen>
#include <QSplitter>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <memory>
#include <ostream>

#include "app/bar_widgets.h"
#include "controls/number_edit.h"

namespace {

// One main window for the whole program, shown (offscreen) at its least size.
struct Shown {
  // Declared before ui, so ui is destroyed first and the form's widgets still exist while it goes.
  QMainWindow form;
  TMainFormUi ui;
};
// Non-null only between the environment's SetUp and TearDown. Every helper dereferences it, so
// tests rely on the environment having run.
Shown* shown = nullptr;

class FormEnvironment : public ::testing::Environment {
 public:
  // Builds the widgets, shows the window and processes events, so layouts and geometries have
  // settled before the first test reads them.
  void SetUp() override {
    shown = new Shown;
    shown->ui.setupUi(&shown->form);
    shown->form.show();
    QApplication::processEvents();
  }
  void TearDown() override {
    delete shown;
    shown = nullptr;
  }
};
// gtest takes ownership of the environment. Registering it during static initialisation ensures
// SetUp runs before any test.
[[maybe_unused]] const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new FormEnvironment);

QMainWindow& Form() { return shown->form; }
TMainFormUi& Ui() { return shown->ui; }

// resize() clamps to the window's minimum size, so QSize(0, 0) gives the least size. Events are
// then processed, so the layouts apply the new size before any geometry is read.
void ResizeClient(const QSize& size) {
  Form().resize(size);
  QApplication::processEvents();
}

// Searches the whole window tree by object name. It returns null when no object has that name or
// when the object is not a T.
template <class T = QWidget>
T* Find(const char* name) {
  return Form().findChild<T*>(QString::fromLatin1(name));
}

// The text a control shows as its caption; empty for controls without one.
QString Caption(const QObject* o) {
  if (auto* b = qobject_cast<const QAbstractButton*>(o)) return b->text();
  if (auto* g = qobject_cast<const QGroupBox*>(o)) return g->title();
  if (auto* l = qobject_cast<const QLabel*>(o)) return l->text();
  if (auto* e = qobject_cast<const QLineEdit*>(o)) return e->text();
  // A combo box yields its current item's text, so a caption of "12" in the control table checks
  // which hour is selected.
  if (auto* c = qobject_cast<const QComboBox*>(o)) return c->currentText();
  return {};
}

// --- Window frame -----------------------------------------------------------------------------

TEST(MainFormUiWindow, CaptionSizeFontAndStartPage) {
  EXPECT_EQ(Form().windowTitle(), QStringLiteral("quomm3u"));
  // The scale factor is logical DPI over 120, so 96 dpi gives 0.8 and 144 dpi gives 1.2.
  EXPECT_EQ(Ui().Scale.Factor(), Form().screen()->logicalDotsPerInch() / 120.0);
  // The minimum is the design size of 686 by 776, scaled to the screen.
  EXPECT_EQ(Ui().MinimumWindowSize, Ui().Scale(QSize(686, 776)));
  EXPECT_GE(Form().width(), Form().minimumSize().width());
  EXPECT_GE(Form().height(), Form().minimumSize().height());
  // Guards first() below, which must not be called on an empty list.
  ASSERT_FALSE(Form().font().families().isEmpty());
  EXPECT_EQ(Form().font().families().first(), QStringLiteral("Noto Sans CJK JP"));
  // The text keeps the size the desktop chose for it.
  EXPECT_EQ(Form().font().pointSizeF(), QApplication::font().pointSizeF());
  EXPECT_EQ(Form().font().pixelSize(), QApplication::font().pixelSize());
  EXPECT_EQ(Ui().PageControl->currentWidget(), Ui().MusicTS);
  EXPECT_EQ(Ui().OptionPageControl->currentWidget(), Ui().FileSettingTS);
}

TEST(MainFormUiWindow, AtItsLeastSizeTheWholeWindowFitsSmallScreens) {
  // Work areas of common small screens under a desktop panel, and what a title bar and borders
  // add to the client.
  const QSize frame(10, 40);
  // Each entry is a screen height less a 32-pixel panel, for example 1366 by 736.
  for (const QSize workArea : {QSize(1366, 768 - 32), QSize(1280, 720 - 32)}) {
    // Takes the larger of what the top layout needs and what LeastClientSize allows. Adding the 10
    // by 40 frame must still fit the work area.
    const QSize least = Form().layout()->minimumSize().expandedTo(
        LeastClientSize(Ui().MinimumWindowSize, frame, QSize(0, 0), workArea));
    EXPECT_LE(least.width() + frame.width(), workArea.width()) << workArea.width();
    EXPECT_LE(least.height() + frame.height(), workArea.height()) << workArea.height();
  }
}

// A DPI, a design length and rectangle, and the scaled values expected for them.
struct ScaleCase {
  qreal dpi;
  int length;
  QRect rect;
  int scaledLength;
  QRect scaledRect;
};
void PrintTo(const ScaleCase& c, std::ostream* os) { *os << c.dpi << " dpi"; }
class DesignScale : public ::testing::TestWithParam<ScaleCase> {};
TEST_P(DesignScale, ScalesLengthsAndEdgesToTheScreen) {
  const ScaleCase& c = GetParam();
  const TDesignScale scale(c.dpi);
  EXPECT_EQ(scale(c.length), c.scaledLength);
  EXPECT_EQ(scale(c.rect), c.scaledRect);
  // Neighbours in the design stay neighbours.
  const QRect next(c.rect.x() + c.rect.width(), c.rect.y(), c.rect.width(), c.rect.height());
  EXPECT_EQ(scale(next).left(), scale(c.rect).right() + 1);
}
// The numbers fit scaling each edge and rounding it. At 96 dpi (0.8), x=54 gives 43.2→43 and the
// right edge 54+45=99 gives 79.2→79, so the width is 79-43=36. At 192 dpi (1.6), y=3 gives 4.8→5
// and the bottom 623 gives 996.8→997, so the height is 992.
INSTANTIATE_TEST_SUITE_P(
    Table, DesignScale,
    ::testing::Values(ScaleCase{120, 45, {8, 51, 45, 45}, 45, {8, 51, 45, 45}},
                      ScaleCase{96, 45, {8, 51, 45, 45}, 36, {6, 41, 36, 36}},
                      ScaleCase{96, 45, {54, 51, 45, 45}, 36, {43, 41, 36, 36}},
                      ScaleCase{144, 45, {185, 54, 40, 40}, 54, {222, 65, 48, 48}},
                      ScaleCase{192, 686, {0, 3, 668, 620}, 1098, {0, 5, 1069, 992}}));

// The window's design minimum, the frame, the minimum the layouts need, the work area, and the
// expected least client size.
struct LeastCase {
  QSize windowMinimum, frame, layoutMinimum, workArea, least;
};
void PrintTo(const LeastCase& c, std::ostream* os) {
  *os << c.workArea.width() << "x" << c.workArea.height();
}
class LeastSize : public ::testing::TestWithParam<LeastCase> {};
TEST_P(LeastSize, IsTheWholeWindowWithinTheWorkAreaUnlessTheLayoutsNeedMore) {
  const LeastCase& c = GetParam();
  EXPECT_EQ(LeastClientSize(c.windowMinimum, c.frame, c.layoutMinimum, c.workArea), c.least);
}
// The cases fit this rule: the least size is the smaller of minimum minus frame and work area
// minus frame, but never below what the layouts need. In the second case, 686-10=676 across, and
// down min(776-40, 736-40)=696. An empty work area with no frame imposes no cap, so the result is
// 549 by 621.
INSTANTIATE_TEST_SUITE_P(
    Table, LeastSize,
    ::testing::Values(
        // The frame is part of the least size.
        LeastCase{{549, 621}, {10, 40}, {500, 500}, {1280, 688}, {539, 581}},
        // A screen too small for the design still takes the whole window.
        LeastCase{{686, 776}, {10, 40}, {500, 500}, {1366, 736}, {676, 696}},
        // The layouts get what they need to show every control.
        LeastCase{{549, 621}, {10, 40}, {600, 590}, {1280, 688}, {600, 590}},
        // No frame yet, no screen known.
        LeastCase{{549, 621}, {0, 0}, {0, 0}, {}, {549, 621}}));

// Checked before any Startup; main_form_test expects Startup to leave this tooltip empty.
TEST(MainFormUiWindow, TrayIconIsPreparedButHidden) {
  ASSERT_NE(Ui().TrayIcon, nullptr);
  EXPECT_EQ(Ui().TrayIcon->objectName(), QStringLiteral("TrayIcon"));
  EXPECT_FALSE(Ui().TrayIcon->isVisible());
  EXPECT_EQ(Ui().TrayIcon->toolTip(), QStringLiteral("quommp3"));
  EXPECT_EQ(Ui().TrayIcon->contextMenu(), Ui().TrayPM);
  EXPECT_FALSE(Ui().TrayIcon->icon().isNull());
}

// Both timers are built with their intervals (100 ms and 60000 ms) but are left stopped.
TEST(MainFormUiWindow, TimersAreSetAndStopped) {
  const struct {
    const char* name;
    int interval;
  } timers[] = {{"Timer", 100}, {"ClockTimer", 60000}};
  for (const auto& t : timers) {
    auto* timer = Form().findChild<QTimer*>(QString::fromLatin1(t.name));
    ASSERT_NE(timer, nullptr) << t.name;
    EXPECT_EQ(timer->interval(), t.interval) << t.name;
    EXPECT_FALSE(timer->isActive()) << t.name;
  }
}

// --- Pages ------------------------------------------------------------------------------------

struct PageCase {
  const char* control;
  int index;
  const char* name;
  const char* caption;
};
void PrintTo(const PageCase& c, std::ostream* os) { *os << c.name; }

class Pages : public ::testing::TestWithParam<PageCase> {};

// Each row checks one tab: its index, the object name of the page at that index, and the tab
// caption.
TEST_P(Pages, StandInOrderWithTheirCaptions) {
  const PageCase& c = GetParam();
  auto* pages = Find<QTabWidget>(c.control);
  ASSERT_NE(pages, nullptr);
  ASSERT_LT(c.index, pages->count());
  EXPECT_EQ(pages->widget(c.index)->objectName(), QString::fromLatin1(c.name));
  EXPECT_EQ(pages->tabText(c.index), QString::fromUtf8(c.caption));
}

// Each case is named after its page's object name.
INSTANTIATE_TEST_SUITE_P(
    Table, Pages,
    ::testing::Values(PageCase{"PageControl", 0, "GroupTS", "グループ"},
                      PageCase{"PageControl", 1, "MusicTS", "ファイル"},
                      PageCase{"PageControl", 2, "SearchTab", "検索"},
                      PageCase{"PageControl", 3, "TimerTS", "タイマー"},
                      PageCase{"PageControl", 4, "Option1TS", "再生オプション"},
                      PageCase{"PageControl", 5, "Option2TS", "その他オプション"},
                      PageCase{"OptionPageControl", 0, "FileSettingTS", "ファイル設定"},
                      PageCase{"OptionPageControl", 1, "MediaExportTS", "メディア転送設定"},
                      PageCase{"OptionPageControl", 2, "DetailTS", "その他の詳細設定"}),
    [](const auto& test) { return std::string(test.param.name); });

// The counts catch pages the table does not list. The option tab widget sits inside Option2TS,
// page index 5, which the fit test depends on.
TEST(MainFormUiPages, PageControlsHoldExactlyTheirPages) {
  EXPECT_EQ(Ui().PageControl->count(), 6);
  EXPECT_EQ(Ui().OptionPageControl->count(), 3);
  EXPECT_TRUE(Ui().Option2TS->isAncestorOf(Ui().OptionPageControl));
}

// --- Controls ---------------------------------------------------------------------------------

enum class Check { None, Off, On };

// page may be any ancestor, not only the direct parent. check None skips the checkable tests, and
// enabled defaults to true.
struct ControlCase {
  const char* page;  // the page (or panel) the control lies on
  const char* name;
  const char* className;
  const char* caption;
  Check check = Check::None;
  bool enabled = true;
};
void PrintTo(const ControlCase& c, std::ostream* os) { *os << c.name; }

class Controls : public ::testing::TestWithParam<ControlCase> {};

TEST_P(Controls, AreNamedCaptionedAndPlacedOnTheirPage) {
  const ControlCase& c = GetParam();
  QWidget* w = Find(c.name);
  ASSERT_NE(w, nullptr) << c.name;
  // inherits() goes through the meta-object, so a custom class name such as TNumberEdit or TShape
  // only matches if that class has its own meta-object.
  EXPECT_TRUE(w->inherits(c.className)) << c.name << " is a " << w->metaObject()->className();
  QWidget* page = Find(c.page);
  ASSERT_NE(page, nullptr) << c.page;
  // isAncestorOf makes a splitter or panel name work as a page for controls nested below it.
  EXPECT_TRUE(page->isAncestorOf(w)) << c.name << " is not on " << c.page;
  EXPECT_EQ(Caption(w), QString::fromUtf8(c.caption));
  if (c.check != Check::None) {
    auto* b = qobject_cast<QAbstractButton*>(w);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->isCheckable());
    EXPECT_EQ(b->isChecked(), c.check == Check::On);
  }
  EXPECT_EQ(w->isEnabled(), c.enabled);
}

// Short names that keep the table rows on one line each.
constexpr Check kOff = Check::Off;
constexpr Check kOn = Check::On;
constexpr Check kNo = Check::None;

// The seven weekday boxes start checked but disabled, and SearchFileDepthNE starts disabled while
// its "all" box is checked. All four repeat radio buttons start unchecked.
INSTANTIATE_TEST_SUITE_P(
    Table, Controls,
    ::testing::Values(
        // Group page.
        ControlCase{"GroupTS", "GroupLB", "QListWidget", ""},
        ControlCase{"GroupTS", "ClearGroupButton", "QPushButton", "クリア"},
        ControlCase{"GroupTS", "LoadGroupButton", "QPushButton", "読み込み"},
        ControlCase{"GroupTS", "SaveGroupButton", "QPushButton", "保存"},
        ControlCase{"GroupTS", "NoAddFolderToGroupCB", "QCheckBox", "フォルダは追加しない", kOff},
        ControlCase{"GroupTS", "EnableAddGroupCB", "QCheckBox", "グループの追加を有効", kOn},
        // File page.
        ControlCase{"MusicTS", "Panel", "QFrame", ""},
        ControlCase{"Panel", "Splitter1", "QSplitter", ""},
        ControlCase{"Splitter1", "FileLB", "QListWidget", ""},
        ControlCase{"Splitter1", "Panel1", "QFrame", ""},
        ControlCase{"Panel1", "Splitter2", "QSplitter", ""},
        ControlCase{"Splitter2", "AlbumArtPanel", "QFrame", ""},
        ControlCase{"AlbumArtPanel", "Image", "QLabel", ""},
        ControlCase{"Splitter2", "MusicLB", "QListWidget", ""},
        // Search page.
        ControlCase{"SearchTab", "SearchCB", "QComboBox", ""},
        ControlCase{"SearchTab", "SearchButton", "QPushButton", "検索"},
        ControlCase{"SearchTab", "SearchLabel", "QLabel", ""},
        ControlCase{"SearchTab", "FoundLB", "QListWidget", ""},
        // Timer page.
        ControlCase{"TimerTS", "SpeedButton", "QToolButton", ""},
        ControlCase{"TimerTS", "TimerLB", "QListWidget", ""},
        ControlCase{"TimerTS", "AlarmFileGB", "QGroupBox", "ファイル"},
        ControlCase{"AlarmFileGB", "TimerCB", "QComboBox", ""},
        ControlCase{"AlarmFileGB", "AlarmFileReferButton", "QPushButton", "参照"},
        ControlCase{"AlarmFileGB", "OnlyStopCB", "QCheckBox", "停止する", kOff},
        ControlCase{"AlarmFileGB", "SelectFromGroupCB", "QCheckBox",
                    "グループの中からランダムに選ぶ", kOff},
        ControlCase{"TimerTS", "AlarmWeekDayGB", "QGroupBox", "曜日と時刻"},
        ControlCase{"AlarmWeekDayGB", "TimerHourCB", "QComboBox", "12"},
        ControlCase{"AlarmWeekDayGB", "TimerMinCB", "QComboBox", "00"},
        ControlCase{"AlarmWeekDayGB", "TimerMinSubNE", "TNumberEdit", "1"},
        ControlCase{"AlarmWeekDayGB", "TimerMinSubButton", "QPushButton", "分後の時刻"},
        ControlCase{"AlarmWeekDayGB", "ExecuteNowCB", "QCheckBox", "すぐに開始", kOff},
        ControlCase{"AlarmWeekDayGB", "WeekDayAllCB", "QCheckBox", "毎日", kOn},
        ControlCase{"AlarmWeekDayGB", "WeekDay0CB", "QCheckBox", "日", kOn, false},
        ControlCase{"AlarmWeekDayGB", "WeekDay1CB", "QCheckBox", "月", kOn, false},
        ControlCase{"AlarmWeekDayGB", "WeekDay2CB", "QCheckBox", "火", kOn, false},
        ControlCase{"AlarmWeekDayGB", "WeekDay3CB", "QCheckBox", "水", kOn, false},
        ControlCase{"AlarmWeekDayGB", "WeekDay4CB", "QCheckBox", "木", kOn, false},
        ControlCase{"AlarmWeekDayGB", "WeekDay5CB", "QCheckBox", "金", kOn, false},
        ControlCase{"AlarmWeekDayGB", "WeekDay6CB", "QCheckBox", "土", kOn, false},
        ControlCase{"TimerTS", "AlarmPlayOptionGB", "QGroupBox", "再生オプション"},
        ControlCase{"AlarmPlayOptionGB", "TimerPlayFileRandomCB", "QCheckBox",
                    "ファイルリストからランダムに選ぶ", kOff},
        ControlCase{"AlarmPlayOptionGB", "TimerPlayMusicRandomCB", "QCheckBox",
                    "プレイリストからランダムに選ぶ", kOff},
        ControlCase{"AlarmPlayOptionGB", "TimerRandomFileCB", "QCheckBox",
                    "ファイルリストをランダムに並べ替える", kOff},
        ControlCase{"AlarmPlayOptionGB", "TimerRandomMusicCB", "QCheckBox",
                    "プレイリストをランダムに並べかえる", kOff},
        ControlCase{"AlarmPlayOptionGB", "TimerPlayTiming0RB", "QRadioButton", "即再生する", kOn},
        ControlCase{"AlarmPlayOptionGB", "TimerPlayTiming1RB", "QRadioButton", "現在の", kOff},
        ControlCase{"AlarmPlayOptionGB", "TimerPlayTimingCB", "QComboBox", "曲"},
        ControlCase{"AlarmPlayOptionGB", "TimerPlayTimingLabel", "QLabel", "が終わるまで待つ"},
        ControlCase{"TimerTS", "TimerSettingNameEdit", "QLineEdit", "Timer"},
        ControlCase{"TimerTS", "TimerTimesNE", "TNumberEdit", "1"},
        ControlCase{"TimerTS", "AlarmTimesSubLabel", "QLabel", "回"},
        ControlCase{"TimerTS", "TimerSaveButton", "QPushButton", "保存"},
        ControlCase{"TimerTS", "TimerDeleteButton", "QPushButton", "削除"},
        // Playback options page.
        ControlCase{"Option1TS", "RepeatGB", "QGroupBox", "リピート設定"},
        ControlCase{"RepeatGB", "RepeatMode0RB", "QRadioButton", "リピートしない", kOff},
        ControlCase{"RepeatGB", "RepeatMode1RB", "QRadioButton", "１曲だけリピート", kOff},
        ControlCase{"RepeatGB", "RepeatMode2RB", "QRadioButton", "アルバムリピート", kOff},
        ControlCase{"RepeatGB", "RepeatMode3RB", "QRadioButton", "全体をリピート", kOff},
        ControlCase{"Option1TS", "RandomGB", "QGroupBox", "ランダム設定"},
        ControlCase{"RandomGB", "RandomMusicCB", "QCheckBox", "プレイリストをランダムに並べる",
                    kOff},
        ControlCase{"RandomGB", "WhenOpenSortFileRandomCB", "QCheckBox",
                    "ファイルリストをランダムに並べる", kOff},
        ControlCase{"RandomGB", "WhenOpenSelectFileRandomCB", "QCheckBox",
                    "ファイルリストからランダムに選ぶ", kOff},
        ControlCase{"RandomGB", "RandomPreviousFileCB", "QCheckBox",
                    "起動時の以前のファイルリストをランダムに並べる", kOff},
        ControlCase{"Option1TS", "ReplayGainGB", "QGroupBox", "リプレイゲイン"},
        ControlCase{"ReplayGainGB", "ReplayGainMode0RB", "QRadioButton", "リプレイゲインを使わない",
                    kOn},
        ControlCase{"ReplayGainGB", "ReplayGainMode1RB", "QRadioButton", "トラックゲインを使う",
                    kOff},
        ControlCase{"ReplayGainGB", "ReplayGainMode2RB", "QRadioButton", "アルバムゲインを使う",
                    kOff},
        ControlCase{"ReplayGainGB", "ReplayGainPreampLabel", "QLabel",
                    "タグのあるファイルのプリアンプ："},
        ControlCase{"ReplayGainGB", "ReplayGainPreampNE", "TNumberEdit", "0"},
        ControlCase{"ReplayGainGB", "ReplayGainUntaggedPreampLabel", "QLabel",
                    "タグのないファイルのプリアンプ："},
        ControlCase{"ReplayGainGB", "ReplayGainUntaggedPreampNE", "TNumberEdit", "0"},
        ControlCase{"ReplayGainGB", "ReplayGainPreventClippingCB", "QCheckBox",
                    "ピーク値で音割れを防ぐ", kOn},
        // Other options: files.
        ControlCase{"FileSettingTS", "SearchFileDepthLabel", "QLabel", "読み込む階層数"},
        ControlCase{"FileSettingTS", "SearchFileDepthNE", "TNumberEdit", "0", kNo, false},
        ControlCase{"FileSettingTS", "SearchFileDepthAllCB", "QCheckBox", "すべて", kOn},
        ControlCase{"FileSettingTS", "MediaMaskLabel", "QLabel", "メディアの種類："},
        ControlCase{"FileSettingTS", "MediaMaskEdit", "QLineEdit", ""},
        ControlCase{"FileSettingTS", "MnMediaMaskDefaultButton", "QPushButton", "初期値"},
        ControlCase{"FileSettingTS", "LoadPreviousFilesCB", "QCheckBox",
                    "起動時に前回のファイルを読み込む", kOff},
        ControlCase{"FileSettingTS", "PlayWhenExecuteCB", "QCheckBox", "起動時に自動的に再生",
                    kOff},
        ControlCase{"FileSettingTS", "PlayWhenOpenCB", "QCheckBox",
                    "ファイルを開いたときに自動的に再生", kOff},
        ControlCase{"FileSettingTS", "EnablePreviousTimerCB", "QCheckBox",
                    "起動時に一つ前のタイマーを実行する", kOff},
        ControlCase{"FileSettingTS", "ShowFLLvlLabel", "QLabel", "表示する階層数"},
        ControlCase{"FileSettingTS", "ShowFLLvlNE", "TNumberEdit", "1"},
        ControlCase{"FileSettingTS", "ShowFLAllCB", "QCheckBox", "すべて", kOff},
        ControlCase{"FileSettingTS", "m3uCharacterSetLabel", "QLabel", "文字コードと改行コード："},
        ControlCase{"FileSettingTS", "m3uCharacterSetCB", "QComboBox", "Shift-JIS"},
        ControlCase{"FileSettingTS", "m3uCRCodeCB", "QComboBox", "CR + LF"},
        // Other options: media transfer.
        ControlCase{"MediaExportTS", "ExportFolderLabel", "QLabel",
                    "コピー元からみて上方向のフォルダと同じ名前のフォルダを作ってコピーする："},
        ControlCase{"MediaExportTS", "ExportFolderNE", "TNumberEdit", "1"},
        ControlCase{"MediaExportTS", "ExportFolderSubLabel", "QLabel", "階層"},
        ControlCase{"MediaExportTS", "ExportCharacterSetLabel", "QLabel",
                    "文字コードと改行コード："},
        ControlCase{"MediaExportTS", "ExportCharacterSetCB", "QComboBox", "Shift-JIS"},
        ControlCase{"MediaExportTS", "ExportCRCodeCB", "QComboBox", "CR + LF"},
        ControlCase{"MediaExportTS", "ExportOtherExtLabel", "QLabel", "その他のメディア："},
        ControlCase{"MediaExportTS", "ExportOtherExtEdit", "QLineEdit", ""},
        ControlCase{"MediaExportTS", "OMExtDefaultButton", "QPushButton", "初期値"},
        // Other options: details.
        ControlCase{"DetailTS", "CopyFolderJpegCB", "QCheckBox",
                    "Folder.jpg 以外の jpeg アルバムアートが表示されたときに Folder.jpg "
                    "というコピーを作る",
                    kOff},
        ControlCase{"DetailTS", "OutputDeviceLabel", "QLabel", "出力："},
        ControlCase{"DetailTS", "OutputDeviceNamesCB", "QComboBox", ""},
        ControlCase{"DetailTS", "RefreshDeviceButton", "QPushButton", "更新"},
        // Transport bar.
        ControlCase{"CentralWidget", "InterfacePanel", "QFrame", ""},
        ControlCase{"InterfacePanel", "TrackPanel", "QFrame", ""},
        ControlCase{"TrackPanel", "TrackShape", "TShape", ""},
        ControlCase{"TrackPanel", "TrackSB", "QToolButton", ""},
        ControlCase{"InterfacePanel", "VolumePanel", "QFrame", ""},
        ControlCase{"VolumePanel", "VolumeShape", "TShape", ""},
        ControlCase{"VolumePanel", "VolumeSB", "QToolButton", ""}),
    [](const auto& test) { return std::string(test.param.name); });

// --- Numeric edits, drop-down lists, list boxes -----------------------------------------------

struct NumberEditCase {
  // An edit's object name, its starting text, its limits as text (Min() and Max() return strings),
  // and the integer it should read.
  const char* name;
  const char* text;
  const char* min;
  const char* max;
  std::int64_t value;
};
void PrintTo(const NumberEditCase& c, std::ostream* os) { *os << c.name; }

class NumberEdits : public ::testing::TestWithParam<NumberEditCase> {};

// Besides each row's values, every edit must accept a minus sign and refuse fractions.
TEST_P(NumberEdits, StartWithTheirTextAndLimits) {
  const NumberEditCase& c = GetParam();
  auto* edit = Find<TNumberEdit>(c.name);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->text(), QString::fromLatin1(c.text));
  EXPECT_EQ(edit->Min(), QString::fromLatin1(c.min));
  EXPECT_EQ(edit->Max(), QString::fromLatin1(c.max));
  EXPECT_TRUE(edit->Minus());
  EXPECT_FALSE(edit->FloatEnabled());
  EXPECT_EQ(edit->GetIntegerValue(), c.value);
}

// Each case is named after its edit.
INSTANTIATE_TEST_SUITE_P(Table, NumberEdits,
                         ::testing::Values(NumberEditCase{"TimerMinSubNE", "1", "-1000", "1000", 1},
                                           NumberEditCase{"TimerTimesNE", "1", "0", "1000", 1},
                                           NumberEditCase{"SearchFileDepthNE", "0", "0", "1000", 0},
                                           NumberEditCase{"ShowFLLvlNE", "1", "0", "1000", 1},
                                           NumberEditCase{"ExportFolderNE", "1", "0", "100", 1}),
                         [](const auto& test) { return std::string(test.param.name); });

// Zero-padded numbers from 0 up to count-1; for example, 3 gives 00, 01, 02.
QStringList TwoDigits(int count) {
  QStringList items;
  for (int i = 0; i < count; ++i) items << QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
  return items;
}

// Shared by the m3u and export encoding combos, which must hold the same items in the same order.
const QStringList kEncodings = {"Shift-JIS",  "UTF-16LE", "UTF-16BE", "UTF-16(LE)",
                                "UTF-16(BE)", "UTF-8",    "UTF-8N"};
const QStringList kLineEnds = {"CR + LF", "CR", "LF"};

// current is -1 for a combo with no items.
struct ComboCase {
  const char* name;
  QStringList items;
  int current;
  bool editable;
};
void PrintTo(const ComboCase& c, std::ostream* os) { *os << c.name; }

class DropDowns : public ::testing::TestWithParam<ComboCase> {};

TEST_P(DropDowns, HoldTheirItems) {
  const ComboCase& c = GetParam();
  auto* combo = Find<QComboBox>(c.name);
  ASSERT_NE(combo, nullptr);
  QStringList items;
  for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
  EXPECT_EQ(items, c.items);
  EXPECT_EQ(combo->currentIndex(), c.current);
  EXPECT_EQ(combo->isEditable(), c.editable);
}

// The hour combo holds 24 items and starts on index 12. The minute combo holds 60 and starts on 0.
INSTANTIATE_TEST_SUITE_P(
    Table, DropDowns,
    ::testing::Values(ComboCase{"SearchCB", {}, -1, true}, ComboCase{"TimerCB", {}, -1, true},
                      ComboCase{"TimerHourCB", TwoDigits(24), 12, false},
                      ComboCase{"TimerMinCB", TwoDigits(60), 0, false},
                      ComboCase{"TimerPlayTimingCB",
                                {QStringLiteral("曲"), QStringLiteral("アルバム"),
                                 QStringLiteral("ファイルリスト")},
                                0,
                                false},
                      ComboCase{"m3uCharacterSetCB", kEncodings, 0, false},
                      ComboCase{"m3uCRCodeCB", kLineEnds, 0, false},
                      ComboCase{"ExportCharacterSetCB", kEncodings, 0, false},
                      ComboCase{"ExportCRCodeCB", kLineEnds, 0, false},
                      ComboCase{"OutputDeviceNamesCB", {}, -1, false}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(MainFormUiLists, SearchHistoryShowsTwentyRows) {
  EXPECT_EQ(Ui().SearchCB->maxVisibleItems(), 20);
}

// The file and group lists allow extended selection; the music, found and timer lists allow one
// item.
TEST(MainFormUiLists, SelectionModes) {
  const struct {
    const char* name;
    QAbstractItemView::SelectionMode mode;
  } lists[] = {
      {"FileLB", QAbstractItemView::ExtendedSelection},
      {"GroupLB", QAbstractItemView::ExtendedSelection},
      {"MusicLB", QAbstractItemView::SingleSelection},
      {"FoundLB", QAbstractItemView::SingleSelection},
      {"TimerLB", QAbstractItemView::SingleSelection},
  };
  for (const auto& l : lists) {
    auto* list = Find<QListWidget>(l.name);
    ASSERT_NE(list, nullptr) << l.name;
    EXPECT_EQ(list->selectionMode(), l.mode) << l.name;
  }
}

// --- File page splitters ----------------------------------------------------------------------

TEST(MainFormUiSplitters, SplitTheListsAndKeepTheirSidesWhenTheWindowGrows) {
  // The file page is made current so its splitters are visible and laid out. It is left current
  // afterwards, which is the start page other tests expect.
  Ui().PageControl->setCurrentWidget(Ui().MusicTS);
  // At the least size and at a larger one, the file list width and the album art height stay at
  // their scaled design values, so all the growth goes to the other pane.
  for (const QSize size : {Form().minimumSize(), QSize(1200, 1000)}) {
    ResizeClient(size);
    EXPECT_EQ(Ui().Splitter1->orientation(), Qt::Horizontal);
    // A handle is never thinner than 4 pixels, even when scaling would shrink it.
    EXPECT_EQ(Ui().Splitter1->handleWidth(), std::max(4, Ui().Scale(4)));
    ASSERT_EQ(Ui().Splitter1->count(), 2);
    EXPECT_EQ(Ui().Splitter1->widget(0), Ui().FileLB);
    EXPECT_EQ(Ui().Splitter1->widget(1), Ui().Panel1);
    EXPECT_EQ(Ui().FileLB->width(), Ui().Scale(241)) << size.width();

    EXPECT_EQ(Ui().Splitter2->orientation(), Qt::Vertical);
    EXPECT_EQ(Ui().Splitter2->handleWidth(), std::max(4, Ui().Scale(4)));
    ASSERT_EQ(Ui().Splitter2->count(), 2);
    EXPECT_EQ(Ui().Splitter2->widget(0), Ui().AlbumArtPanel);
    EXPECT_EQ(Ui().Splitter2->widget(1), Ui().MusicLB);
    EXPECT_EQ(Ui().AlbumArtPanel->height(), Ui().Scale(271)) << size.height();
  }
  // The image has a scaled design place but is hidden until there is art to show.
  EXPECT_EQ(Ui().Image->geometry(), Ui().Scale(QRect(5, 5, 86, 86)));
  EXPECT_FALSE(Ui().Image->isVisible());
  // Puts the shared window back at its least size.
  ResizeClient(Form().minimumSize());
}

// --- Transport bar ----------------------------------------------------------------------------

struct SpeedButtonCase {
  const char* name;
  QRect place;  // inside InterfacePanel, in design pixels
  int glyph;
  bool checked;
  const char* hint;
};
void PrintTo(const SpeedButtonCase& c, std::ostream* os) { *os << c.name; }

class SpeedButtons : public ::testing::TestWithParam<SpeedButtonCase> {};

// The buttons keep their scaled design rectangles at both widths, so they are not moved by the
// layouts.
TEST_P(SpeedButtons, StandAtTheirDesignPlacesWithGlyphs) {
  const SpeedButtonCase& c = GetParam();
  auto* button = Find<QToolButton>(c.name);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->parentWidget(), Ui().InterfacePanel);
  // The row keeps its places whatever the width.
  for (const QSize size : {Form().minimumSize(), QSize(1300, 900)}) {
    ResizeClient(size);
    EXPECT_EQ(button->geometry(), Ui().Scale(c.place)) << size.width();
  }
  // Restores the least size before the remaining checks and for later tests.
  ResizeClient(Form().minimumSize());
  EXPECT_EQ(button->iconSize(), Ui().Scale(QSize(c.glyph, c.glyph)));
  EXPECT_FALSE(button->icon().isNull());
  EXPECT_EQ(button->isCheckable(), c.checked);
  EXPECT_EQ(button->isChecked(), c.checked);
  EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
  EXPECT_EQ(button->property("Hint").toString(), QString::fromUtf8(c.hint));
  // Hints are kept but not shown.
  EXPECT_TRUE(button->toolTip().isEmpty());
}

// Each case is named after its button; only TimerSB is checkable.
INSTANTIATE_TEST_SUITE_P(
    Table, SpeedButtons,
    ::testing::Values(SpeedButtonCase{"OpenSB", {8, 51, 45, 45}, 32, false, "開く"},
                      SpeedButtonCase{"SaveSB", {54, 51, 45, 45}, 32, false, "保存する"},
                      SpeedButtonCase{"PlayPauseSB", {133, 51, 45, 45}, 32, false, ""},
                      SpeedButtonCase{"PreviousTrackSB", {185, 54, 40, 40}, 28, false, ""},
                      SpeedButtonCase{"StopSB", {225, 54, 40, 40}, 28, false, ""},
                      SpeedButtonCase{"NextTrackSB", {265, 54, 40, 40}, 28, false, ""},
                      SpeedButtonCase{"FileRandomSB", {329, 51, 45, 45}, 32, false, ""},
                      SpeedButtonCase{"MusicRandomSB", {374, 54, 40, 40}, 28, false, ""},
                      SpeedButtonCase{"TimerSB", {439, 51, 45, 45}, 32, true, ""}),
    [](const auto& test) { return std::string(test.param.name); });

// Where a design rectangle anchored left and right stands once its parent, designed
// `designWidth` wide, is `width` wide: scaled, and stretched by what the parent gained.
QRect Stretched(const QRect& design, int designWidth, int width) {
  // For example, at factor 1 with designWidth 665 and width 765, a 657-wide panel becomes 757
  // wide.
  QRect r = Ui().Scale(design);
  r.setWidth(r.width() + width - Ui().Scale(designWidth));
  return r;
}

// The parameter is the client width the window is resized to.
class TransportBar : public ::testing::TestWithParam<int> {};

TEST_P(TransportBar, BarsFollowTheWidthAndKnobsStayWhereTheyAreMoved) {
  const int width = GetParam();
  // The knobs are moved before the resize. Their places must survive it, which shows the layouts
  // do not place them.
  Ui().TrackSB->move(100, 5);
  Ui().VolumeSB->move(40, 5);
  ResizeClient(QSize(width, 800));
  const QRect client = Ui().CentralWidget->rect();
  const QRect bar = Ui().InterfacePanel->geometry();
  // Only the height is taken from the scaled design size; the width stretches.
  EXPECT_EQ(bar.height(), Ui().Scale(QSize(665, 106)).height());
  EXPECT_EQ(bar.bottom(), client.bottom());
  // The bar stretches by what the client gained over its scaled design width of 668, which is 3
  // more than the bar's own design width of 665.
  EXPECT_EQ(bar.width(), Stretched(QRect(0, 623, 665, 106), 668, client.width()).width());
  // The pages end above the bar and span the whole client width.
  EXPECT_LE(Ui().PageControl->geometry().bottom(), bar.top() - 1);
  EXPECT_EQ(Ui().PageControl->width(), client.width());

  EXPECT_EQ(Ui().TrackPanel->geometry(), Stretched(QRect(4, 6, 657, 40), 665, bar.width()));
  EXPECT_EQ(Ui().TrackShape->geometry(),
            Stretched(QRect(9, 19, 640, 4), 657, Ui().TrackPanel->width()));
  EXPECT_EQ(Ui().VolumePanel->geometry(), Stretched(QRect(518, 54, 142, 40), 665, bar.width()));
  EXPECT_EQ(Ui().VolumeShape->geometry(),
            Stretched(QRect(9, 19, 125, 4), 142, Ui().VolumePanel->width()));
  // Only the size comes from the knob's design rectangle; the position is whatever the test moved
  // it to.
  const QSize knob = Ui().Scale(QRect(1, 5, 14, 31)).size();
  EXPECT_EQ(Ui().TrackSB->geometry(), QRect(QPoint(100, 5), knob));
  EXPECT_EQ(Ui().VolumeSB->geometry(), QRect(QPoint(40, 5), knob));
  // Puts the knobs back before restoring the size, so later tests start from the same state.
  Ui().TrackSB->move(1, 5);
  Ui().VolumeSB->move(1, 5);
  ResizeClient(Form().minimumSize());
}

// 686 is the design minimum, 968 is 300 pixels over the design client width, and 1600 is a wide
// window.
INSTANTIATE_TEST_SUITE_P(Widths, TransportBar, ::testing::Values(686, 668 + 300, 1600));

TEST(MainFormUiTransport, DesignWidthGivesTheDesignBars) {
  // Laid out at its design width, the transport bar holds the position bar 657 design pixels
  // wide. The window itself may need more width than its design for the desktop's text.
  Ui().InterfacePanel->layout()->setGeometry(QRect(QPoint(0, 0), Ui().Scale(QSize(665, 106))));
  EXPECT_EQ(Ui().TrackPanel->geometry(), Ui().Scale(QRect(4, 6, 657, 40)));
  EXPECT_EQ(Ui().VolumePanel->geometry(), Ui().Scale(QRect(518, 54, 142, 40)));
  // The inner panels are laid out directly at their new sizes, so the shape widths can be read
  // without running the event loop.
  Ui().TrackPanel->layout()->setGeometry(Ui().TrackPanel->rect());
  Ui().VolumePanel->layout()->setGeometry(Ui().VolumePanel->rect());
  EXPECT_EQ(Ui().TrackShape->width(), Ui().Scale(640));
  EXPECT_EQ(Ui().VolumeShape->width(), Ui().Scale(125));
  // Resizing through the window hands the hand-set geometries back to the layouts before the least
  // size is restored.
  ResizeClient(QSize(1000, 800));
  ResizeClient(Form().minimumSize());
}

// --- Image list -------------------------------------------------------------------------------

TEST(MainFormUiImages, FourDistinctGlyphsOnATransparentGround) {
  // The four glyphs the buttons draw from; index 0 is play and index 2 is timers on.
  ASSERT_EQ(Ui().ImageList.size(), 4);
  QList<QImage> images;
  const QSize glyph = Ui().Scale(QSize(32, 32));
  for (const QPixmap& pixmap : Ui().ImageList) {
    // Compared at device-independent size, so a high-DPI pixmap still matches the scaled 32 by 32.
    EXPECT_EQ(pixmap.deviceIndependentSize().toSize(), glyph);
    const QImage image = pixmap.toImage();
    EXPECT_TRUE(image.hasAlphaChannel());
    // The top-left corner must be fully transparent.
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    int inked = 0;
    for (int y = 0; y < image.height(); ++y) {
      // Counts pixels with alpha over 128. More than 40 of them means a glyph is actually drawn,
      // not just a faint or empty image.
      for (int x = 0; x < image.width(); ++x) inked += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
    }
    EXPECT_GT(inked, 40);
    images << image;
  }
  // Every pair of glyphs must differ, so two buttons cannot share one image by mistake.
  for (int i = 0; i < 4; ++i) {
    for (int j = i + 1; j < 4; ++j) EXPECT_NE(images[i], images[j]) << i << " " << j;
  }
  // The play/pause button starts on the play glyph, the timer button on "timers on".
  EXPECT_EQ(Ui().PlayPauseSB->icon().pixmap(glyph).toImage(), images[0]);
  EXPECT_EQ(Ui().TimerSB->icon().pixmap(glyph).toImage(), images[2]);
}

// --- Pop-up menus -----------------------------------------------------------------------------

struct Item {
  const char* name;
  const char* caption;  // "-" for a separator
};

// A menu's object name and the actions it must hold, in order.
struct MenuCase {
  const char* name;
  std::vector<Item> items;
};
void PrintTo(const MenuCase& c, std::ostream* os) { *os << c.name; }

class Menus : public ::testing::TestWithParam<MenuCase> {};

// The counts are compared first, so a missing or extra action fails once instead of shifting every
// later row. Separators need their names too, N1 to N17.
TEST_P(Menus, ListTheirItemsInOrder) {
  const MenuCase& c = GetParam();
  auto* menu = Find<QMenu>(c.name);
  ASSERT_NE(menu, nullptr);
  const QList<QAction*> actions = menu->actions();
  ASSERT_EQ(actions.size(), static_cast<qsizetype>(c.items.size()));
  for (size_t i = 0; i < c.items.size(); ++i) {
    const Item& want = c.items[i];
    QAction* a = actions[static_cast<qsizetype>(i)];
    EXPECT_EQ(a->objectName(), QString::fromLatin1(want.name)) << i;
    // A "-" caption marks a separator, whose text is not checked.
    const bool separator = QByteArray(want.caption) == "-";
    EXPECT_EQ(a->isSeparator(), separator) << want.name;
    if (!separator) {
      EXPECT_EQ(a->text(), QString::fromUtf8(want.caption)) << want.name;
    }
  }
}

// Captions include their & mnemonic letters. FoundPM's first action is named MnFouldClear, and the
// table uses that name.
INSTANTIATE_TEST_SUITE_P(
    Table, Menus,
    ::testing::Values(MenuCase{"TrayPM",
                               {{"PlayPausePM", "再生(&P)"},
                                {"StopTM", "停止(&S)"},
                                {"PreviousTM", "前の曲(&B)"},
                                {"NextTM", "次の曲(&N)"},
                                {"N1", "-"},
                                {"PreviousAlbumTM", "前のアルバム(&A)"},
                                {"NextAlbumTM", "次のアルバム(&M)"},
                                {"N2", "-"},
                                {"ExitTM", "終了(&X)"}}},
                      MenuCase{
                          "FileListPM",
                          {{"MnFileSelectAll", "すべて選択(&A)"},
                           {"MnFileDelete", "削除(&D)"},
                           {"MnClear", "クリア(&C)"},
                           {"N3", "-"},
                           {"MnFileSort", "名前順で並べる(&T)"},
                           {"MnFileRandom", "ランダムに並べる(&R)"},
                           {"N4", "-"},
                           {"MnFileOpen", "ファイルリストを開く(&O)"},
                           {"MnFileSave", "ファイルリストを保存(&S)"},
                           {"N5", "-"},
                           {"MnFileCopy", "ファイル名とフォルダ名をクリップボードにコピー(&P)"},
                           {"MnFileExplorerOpen", "存在するフォルダを開く(&E)"},
                           {"N6", "-"},
                           {"MnFileExport", "メディア転送(&X)"},
                           {"MnGetCopySize", "転送に必要な容量(&V)"}}},
                      MenuCase{"MusicListPM",
                               {{"MnMusicDelete", "削除(&D)"},
                                {"MnMusicClear", "クリア(&C)"},
                                {"N7", "-"},
                                {"MnMusicSortByName", "名前順で並べる(&T)"},
                                {"MnMusicRandom", "ランダムに並べる(&R)"},
                                {"N8", "-"},
                                {"MnMusicAdd", "メディアを追加(&L)"},
                                {"MnSavePlayList", "プレイリストを保存(&S)"},
                                {"N9", "-"},
                                {"MnMusicCopy", "ファイル名をクリップボードにコピー(&P)"},
                                {"MnMusicOpenExplorer", "存在するフォルダを開く(&E)"}}},
                      MenuCase{"GroupListPM",
                               {{"MnGroupSelectAll", "すべて選択(&A)"},
                                {"MnGroupDelete", "削除(&D)"},
                                {"MnGroupClear", "クリア(&C)"},
                                {"N10", "-"},
                                {"MnGroupSort", "名前順で並べる(&T)"},
                                {"N11", "-"},
                                {"MnGroupOpen", "グループリストを開く(&O)"},
                                {"MnGroupSave", "グループリストを保存(&S)"},
                                {"N12", "-"},
                                {"MnGroupCopy", "パスやファイル名をクリップボードにコピーする(&P)"},
                                {"MnGroupExplorerOpen", "存在するフォルダを開く(&E)"}}},
                      MenuCase{"FoundPM",
                               {{"MnFouldClear", "クリア(&C)"},
                                {"N13", "-"},
                                {"MnFoundExplorerOpen", "存在するフォルダを開く(&E)"},
                                {"N14", "-"},
                                {"MnFoundAdd", "メディアリストに追加(&A)"}}},
                      MenuCase{"TimerListPM",
                               {{"MnTimerSelectAll", "すべて選択(&A)"},
                                {"MnTimerDelete", "削除(&D)"},
                                {"MnTimerClear", "クリア(&C)"},
                                {"N15", "-"},
                                {"MnTimerSort", "名前順で並べる(&T)"},
                                {"N16", "-"},
                                {"MnTimerOpen", "タイマーリストを開く(&O)"},
                                {"MnTimerSave", "タイマーリストを保存(&S)"},
                                {"N17", "-"},
                                {"MnTimerTest", "テスト(&E)"}}}),
    [](const auto& test) { return std::string(test.param.name); });

// All five lists keep the default context-menu policy, and the speed button has no menu.
TEST(MainFormUiMenus, ListMenusAreNotAttachedYet) {
  for (QWidget* list : {static_cast<QWidget*>(Ui().FileLB), static_cast<QWidget*>(Ui().MusicLB),
                        static_cast<QWidget*>(Ui().GroupLB), static_cast<QWidget*>(Ui().FoundLB),
                        static_cast<QWidget*>(Ui().TimerLB)}) {
    EXPECT_EQ(list->contextMenuPolicy(), Qt::DefaultContextMenu)
        << list->objectName().toStdString();
  }
  EXPECT_EQ(Ui().SpeedButton->menu(), nullptr);
}

// --- Nothing clipped, nothing overlapping -----------------------------------------------------

// Controls whose text must be shown whole.
bool ShowsText(const QWidget* w) {
  // Exactly the kinds Caption reads text from.
  return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLabel*>(w) ||
         qobject_cast<const QGroupBox*>(w) || qobject_cast<const QComboBox*>(w) ||
         qobject_cast<const QLineEdit*>(w);
}

// The controls a layout places: visible, named, not windows. The knobs are left out, since they
// stand on their lines by design.
bool Placed(const QWidget* w) {
  return w->isVisible() && !w->isWindow() && !w->objectName().isEmpty() &&
         !qobject_cast<const TKnobButton*>(w);
}

// Every placed control lies inside its parent, is at least its minimum size, and does not
// overlap a placed sibling.
void ExpectLaidOut(QWidget* root, const QString& where) {
  // findChildren searches recursively, so nested controls are checked too, each against its own
  // parent.
  const QList<QWidget*> all = root->findChildren<QWidget*>();
  for (QWidget* w : all) {
    if (!Placed(w)) continue;
    QWidget* parent = w->parentWidget();
    // Geometry is in the parent's coordinates, so it is compared with the parent's rect, which
    // starts at 0,0.
    EXPECT_TRUE(parent->rect().contains(w->geometry()))
        << where.toStdString() << ": " << w->objectName().toStdString() << " leaves its parent";
    if (ShowsText(w)) {
      // A control that shows text may not be smaller than its minimum size hint in either
      // direction.
      const QSize min = w->minimumSizeHint();
      EXPECT_GE(w->width(), min.width())
          << where.toStdString() << ": " << w->objectName().toStdString() << " is clipped";
      EXPECT_GE(w->height(), min.height())
          << where.toStdString() << ": " << w->objectName().toStdString() << " is clipped";
    }
    // Siblings are taken from the parent's children and filtered to placed widgets, so an
    // overlapping pair is reported once from each side.
    for (QObject* o : parent->children()) {
      auto* sibling = qobject_cast<QWidget*>(o);
      if (!sibling || sibling == w || !Placed(sibling)) continue;
      EXPECT_FALSE(w->geometry().intersects(sibling->geometry()))
          << where.toStdString() << ": " << w->objectName().toStdString() << " overlaps "
          << sibling->objectName().toStdString();
    }
  }
}

// A name for the case and the client size to test.
struct FitCase {
  const char* tag;
  QSize size;  // 0 × 0: the least size the window takes
};
void PrintTo(const FitCase& c, std::ostream* os) { *os << c.tag; }

class Fit : public ::testing::TestWithParam<FitCase> {};

// Checks the transport bar, then each page in turn. Page 5 holds the option tab widget, so its
// three inner pages are each shown and checked in place of page 5 itself.
TEST_P(Fit, EveryPageFitsWithoutClippingOrOverlap) {
  ResizeClient(GetParam().size);
  ExpectLaidOut(Ui().InterfacePanel, QStringLiteral("InterfacePanel"));
  for (int p = 0; p < Ui().PageControl->count(); ++p) {
    Ui().PageControl->setCurrentIndex(p);
    const int inner = p == 5 ? Ui().OptionPageControl->count() : 1;
    for (int q = 0; q < inner; ++q) {
      if (p == 5) Ui().OptionPageControl->setCurrentIndex(q);
      // Placed() requires isVisible(), so a page must be current and laid out; otherwise all its
      // controls would be skipped without a check.
      QApplication::processEvents();
      QWidget* page = p == 5 ? Ui().OptionPageControl->widget(q) : Ui().PageControl->widget(p);
      ExpectLaidOut(page, page->objectName());
    }
  }
  // Leaves the first option page and the file page current, and the least size, as the other tests
  // expect.
  Ui().OptionPageControl->setCurrentIndex(0);
  Ui().PageControl->setCurrentWidget(Ui().MusicTS);
  ResizeClient(Form().minimumSize());
}

// Least resizes to 0 by 0, which the minimum size clamps. The other two are fixed client sizes.
// Each case is named by its tag.
INSTANTIATE_TEST_SUITE_P(Sizes, Fit,
                         ::testing::Values(FitCase{"Least", QSize(0, 0)},
                                           FitCase{"SmallScreen", QSize(1270, 640)},
                                           FitCase{"Large", QSize(1280, 1000)}),
                         [](const auto& test) { return std::string(test.param.tag); });

}  // namespace
