/*
 * Builds the main window's widget tree in code: a tab control of six pages, a transport bar below
 * it, two timers, five pop-up menus and a tray icon, each object given an object name. setupUi
 * drives everything. It first derives Scale from the screen's logical DPI, because every design
 * length below passes through it. It then fills ImageList before SetupInterfacePanel reads entries
 * 0 and 2, and calls SetupMenus before the tray icon takes TrayPM as its context menu. Each Setup
 * function creates its widgets as members and installs a layout on a page widget that setupUi made
 * beforehand, while ApplyMinimumSize reads only the stored MinimumWindowSize and the form's
 * current frame, screen and layout, so it gives a fresh result whenever it runs.
 */
#include "app/main_form_ui.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSplitter>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <utility>

#include "app/bar_widgets.h"
#include "app/glyphs.h"
#include "controls/number_edit.h"

namespace {

// Design client area of the window and the least size it may be given.
constexpr QSize kDesignClientSize(668, 729);
// A whole-window size, frame included: ApplyMinimumSize subtracts the frame before handing the
// result to setMinimumSize, which limits only the client area of a top-level widget.
constexpr QSize kMinimumSize(686, 776);
// Height of the transport bar in design pixels; the page control gets what is left above it, 729 -
// 3 - 106 = 620.
constexpr int kInterfacePanelHeight = 106;

// Item order of both the m3u and the export character-set drop-downs, so the same index selects
// the same entry in either.
const QStringList kEncodingNames = {QStringLiteral("Shift-JIS"),  QStringLiteral("UTF-16LE"),
                                    QStringLiteral("UTF-16BE"),   QStringLiteral("UTF-16(LE)"),
                                    QStringLiteral("UTF-16(BE)"), QStringLiteral("UTF-8"),
                                    QStringLiteral("UTF-8N")};
// Line-end choices, shared in the same way by m3uCRCodeCB and ExportCRCodeCB.
const QStringList kLineEndNames = {QStringLiteral("CR + LF"), QStringLiteral("CR"),
                                   QStringLiteral("LF")};

// Creates a W from the forwarded arguments and sets its object name from the Latin-1 name. When no
// parent is among the arguments, the object has no owner until a layout, splitter or tab control
// places it into a widget.
template <class W, class... Args>
W* Named(const char* name, Args&&... args) {
  W* w = new W(std::forward<Args>(args)...);
  w->setObjectName(QLatin1String(name));
  return w;
}

// The Japanese sans-serif of the desktop first, the default user-interface font after it for
// whatever it lacks, at the size the desktop chose. Naming the family keeps the Japanese forms
// of the kanji, which a fallback chosen by the font system might not.
QFont JapaneseFont(QFont font) {
  font.setFamilies({QStringLiteral("Noto Sans CJK JP"), font.family()});
  return font;
}

// Logical DPI of the screen the form is on, or of the primary screen when the form reports none,
// or 120 when no screen exists at all; setupUi builds TDesignScale from this value.
qreal LogicalDpi(const QWidget* form) {
  const QScreen* screen = form->screen() ? form->screen() : QGuiApplication::primaryScreen();
  return screen ? screen->logicalDotsPerInch() : 120.0;
}

// Splitters are 4 design pixels wide, but never narrower than 4 pixels: Qt widens a narrower
// handle over its neighbours so that the mouse can still take hold of it.
int SplitterHandleWidth(const TDesignScale& scale) { return std::max(4, scale(4)); }

// A list widget with its object name and selection mode: ExtendedSelection allows Ctrl and Shift
// multi-selection, SingleSelection at most one row.
QListWidget* ListBox(const char* name, QAbstractItemView::SelectionMode mode) {
  auto* list = Named<QListWidget>(name);
  list->setSelectionMode(mode);
  return list;
}

// A drop-down list without free text, first item selected.
QComboBox* DropDown(const char* name, const QStringList& items) {
  // A QComboBox is not editable unless told so, which keeps the user to the given items.
  auto* combo = Named<QComboBox>(name);
  combo->addItems(items);
  // An empty list leaves no item selected (index -1) instead of pointing past the end.
  combo->setCurrentIndex(items.isEmpty() ? -1 : 0);
  return combo;
}

// The numeric edits take their properties in the order a loaded form applies them: the text,
// then Minus, Max and Min through their setters. They are as wide as their design, or as their
// longest number in the window's font when that is larger.
TNumberEdit* NumberEdit(const char* name, const char* text, const char* min, const char* max,
                        const TDesignScale& scale) {
  auto* edit = Named<TNumberEdit>(name);
  edit->setText(QString::fromLatin1(text));
  edit->SetMinus(true);
  edit->SetMax(QString::fromLatin1(max));
  edit->SetMin(QString::fromLatin1(min));
  // Measured in the same font setupUi gives the form, which the edit inherits once it sits in the
  // window, so the width fits the digits as they are drawn.
  const QFontMetrics metrics(JapaneseFont(QApplication::font()));
  // Width of a sign and five digits plus 16 design pixels. For example, if "-00000" is 42 pixels
  // wide at a factor of 1, 42 + 16 = 58 is under 64, so the edit is 64 wide; at 50 pixels it would
  // be 66.
  const int digits = metrics.horizontalAdvance(QStringLiteral("-00000")) + scale(16);
  // A fixed width keeps layouts from stretching or squeezing the edit when the window changes
  // size.
  edit->setFixedWidth(std::max(scale(64), digits));
  return edit;
}

// Tool buttons for the transport bar. NoFocus keeps a click from taking the keyboard focus away
// from the list or edit that had it.
QToolButton* MakeSpeedButton(const char* name, const QPixmap& glyph) {
  auto* button = Named<QToolButton>(name);
  button->setFocusPolicy(Qt::NoFocus);
  button->setIcon(QIcon(glyph));
  // The icon size comes from the pixmap's device-independent size, so a pixmap with a device pixel
  // ratio above 1 is shown at its logical size, not at its pixel count.
  button->setIconSize(glyph.deviceIndependentSize().toSize());
  return button;
}

// Horizontal row with 6-pixel spacing and, by default, a trailing stretch that pushes the widgets
// to the left. Callers that insert into the row must count the stretch as its last item: an index
// at or below the widget count lands before it, and addWidget lands after it.
QHBoxLayout* Row(std::initializer_list<QWidget*> widgets, bool trailingStretch = true) {
  auto* row = new QHBoxLayout;
  row->setSpacing(6);
  for (QWidget* w : widgets) row->addWidget(w);
  if (trailingStretch) row->addStretch(1);
  return row;
}

// Adds an empty named page as the next tab, so the tab order is the order of the calls.
QWidget* Page(QTabWidget* pages, const char* name, const QString& caption) {
  auto* page = Named<QWidget>(name);
  pages->addTab(page, caption);
  return page;
}

}  // namespace

// Rounds half away from zero: at a factor of 1.25, 32 becomes 40 and 6 (7.5) becomes 8.
int TDesignScale::operator()(int length) const {
  return static_cast<int>(std::lround(length * factor_));
}

// Scales width and height separately, each with the same rounding.
QSize TDesignScale::operator()(const QSize& size) const {
  return QSize((*this)(size.width()), (*this)(size.height()));
}

// Scales the left and top edges and the right and bottom edges, and takes the size as their
// difference, so rectangles that touch in the design still touch after rounding. At a factor of
// 1.5, x 1 width 1 gives edges 2 and 3, width 1; scaling the width alone would give width 2 and
// overlap a neighbour starting at design x 2, which lands at 3.
QRect TDesignScale::operator()(const QRect& rect) const {
  const int left = (*this)(rect.x());
  const int top = (*this)(rect.y());
  return QRect(left, top, (*this)(rect.x() + rect.width()) - left,
               (*this)(rect.y() + rect.height()) - top);
}

// Client-area minimum: the whole-window minimum, cut down to the work area when one is known, less
// the frame, then raised to the layout's minimum and to no less than zero. For example, 686x776
// with a 1366x728 work area, a 16x47 frame and a 500x700 layout minimum: 686x728, minus the frame
// 670x681, raised to 670x700. The layout minimum wins over the work area, so the window can still
// exceed a small screen.
QSize LeastClientSize(const QSize& windowMinimum, const QSize& frame, const QSize& layoutMinimum,
                      const QSize& workArea) {
  // A default QSize() is invalid (-1 x -1), so an unknown work area skips the cut.
  const QSize whole = workArea.isValid() ? windowMinimum.boundedTo(workArea) : windowMinimum;
  // The zero floor keeps a frame larger than the bounded size from producing negative lengths.
  return (whole - frame).expandedTo(layoutMinimum).expandedTo(QSize(0, 0));
}

void TMainFormUi::setupUi(QMainWindow* form) {
  // Must come first: every Scale call below, here and in each Setup function, depends on it.
  Scale = TDesignScale(LogicalDpi(form));
  // Stored so ApplyMinimumSize can recompute the minimum later from the same scaled value.
  MinimumWindowSize = Scale(kMinimumSize);

  form->setWindowTitle(QStringLiteral("quomm3u"));
  // Widgets inside the form inherit this font unless they set their own; the pop-up menus set
  // theirs in SetupMenus.
  form->setFont(JapaneseFont(QApplication::font()));
  form->setWindowIcon(QIcon(glyphs::AppGlyph(32)));

  const int glyph = Scale(32);
  // Play, pause, timer-on and timer-off glyphs at 32 design pixels, in that index order;
  // SetupInterfacePanel reads entries 0 and 2, so this list has to be filled before it runs.
  ImageList = {glyphs::PlayGlyph(glyph), glyphs::PauseGlyph(glyph), glyphs::TimerOnGlyph(glyph),
               glyphs::TimerOffGlyph(glyph)};

  CentralWidget = Named<QWidget>("CentralWidget", form);
  form->setCentralWidget(CentralWidget);

  PageControl = Named<QTabWidget>("PageControl");
  // The tab bar shows no scroll arrows when the six tabs do not fit.
  PageControl->setUsesScrollButtons(false);
  GroupTS = Page(PageControl, "GroupTS", QCoreApplication::translate("TMainForm", "グループ"));
  MusicTS = Page(PageControl, "MusicTS", QCoreApplication::translate("TMainForm", "ファイル"));
  SearchTab = Page(PageControl, "SearchTab", QCoreApplication::translate("TMainForm", "検索"));
  TimerTS = Page(PageControl, "TimerTS", QCoreApplication::translate("TMainForm", "タイマー"));
  Option1TS =
      Page(PageControl, "Option1TS", QCoreApplication::translate("TMainForm", "再生オプション"));
  Option2TS =
      Page(PageControl, "Option2TS", QCoreApplication::translate("TMainForm", "その他オプション"));
  // The pages must exist first, because each Setup function installs its layout on one of them.
  SetupGroupPage();
  SetupMusicPage();
  SetupSearchPage();
  SetupTimerPage();
  SetupPlaybackOptionsPage();
  SetupOtherOptionsPage();
  // The file page is shown at start, not the first tab.
  PageControl->setCurrentWidget(MusicTS);

  InterfacePanel = Named<QFrame>("InterfacePanel");
  // Needs Scale and ImageList, both set above.
  SetupInterfacePanel();

  // The page control fills the window above the transport bar, which keeps its height at the
  // bottom and follows the width.
  auto* client = new TAnchorLayout(CentralWidget, Scale(kDesignClientSize));
  // Design rectangle from y 3 down to the top of the transport bar, 729 - 3 - 106 = 620 high and
  // the full 668 wide.
  client->Place(PageControl,
                Scale(QRect(0, 3, kDesignClientSize.width(),
                            kDesignClientSize.height() - 3 - kInterfacePanelHeight)),
                Anchor::Left | Anchor::Top | Anchor::Right | Anchor::Bottom);
  // Starts at y 729 - 106 = 623 and is 665 wide, 3 design pixels short of the client width.
  client->Place(InterfacePanel,
                Scale(QRect(0, kDesignClientSize.height() - kInterfacePanelHeight, 665,
                            kInterfacePanelHeight)),
                Anchor::Left | Anchor::Right | Anchor::Bottom);

  // Neither timer is started or connected here; 100 ms and 60000 ms (one minute) are only their
  // intervals.
  Timer = Named<QTimer>("Timer", form);
  Timer->setInterval(100);
  ClockTimer = Named<QTimer>("ClockTimer", form);
  ClockTimer->setInterval(60000);

  // Creates TrayPM, which the tray icon below uses as its context menu, so this call has to
  // precede it.
  SetupMenus(form);

  TrayIcon = Named<QSystemTrayIcon>("TrayIcon", form);
  TrayIcon->setIcon(QIcon(glyphs::AppGlyph(32)));
  TrayIcon->setToolTip(QStringLiteral("quommp3"));
  TrayIcon->setContextMenu(TrayPM);

  // Runs after all layouts exist, so the layout minimum it reads covers the pages and the
  // transport bar.
  ApplyMinimumSize(form);
  // Starts at the scaled design client size, grown on either side to the minimum when that is
  // larger.
  form->resize(Scale(kDesignClientSize).expandedTo(form->minimumSize()));
}

void TMainFormUi::ApplyMinimumSize(QMainWindow* form) const {
  // Until the window manager has framed the window, frame and client are the same size.
  const QSize frame = form->frameGeometry().size() - form->geometry().size();
  // Without a screen the work area stays an invalid QSize, and LeastClientSize then skips the cap.
  const QScreen* screen = form->screen();
  const QSize workArea = screen ? screen->availableGeometry().size() : QSize();
  // A form without a layout contributes a zero minimum.
  QSize layoutMinimum = form->layout() ? form->layout()->minimumSize() : QSize(0, 0);
  const QSize least = LeastClientSize(MinimumWindowSize, frame, layoutMinimum, workArea);
  // setMinimumSize is called only when the value changes, so a repeated run with an unchanged
  // result leaves the widget untouched.
  if (form->minimumSize() != least) form->setMinimumSize(least);
}

// Group page: a multi-select list that takes all spare height, over one row of three buttons and
// two check boxes.
void TMainFormUi::SetupGroupPage() {
  GroupLB = ListBox("GroupLB", QAbstractItemView::ExtendedSelection);
  ClearGroupButton =
      Named<QPushButton>("ClearGroupButton", QCoreApplication::translate("TMainForm", "クリア"));
  LoadGroupButton =
      Named<QPushButton>("LoadGroupButton", QCoreApplication::translate("TMainForm", "読み込み"));
  SaveGroupButton =
      Named<QPushButton>("SaveGroupButton", QCoreApplication::translate("TMainForm", "保存"));
  NoAddFolderToGroupCB = Named<QCheckBox>(
      "NoAddFolderToGroupCB", QCoreApplication::translate("TMainForm", "フォルダは追加しない"));
  EnableAddGroupCB = Named<QCheckBox>(
      "EnableAddGroupCB", QCoreApplication::translate("TMainForm", "グループの追加を有効"));
  // Group adding starts enabled, while the folder check box starts unchecked.
  EnableAddGroupCB->setChecked(true);

  auto* page = new QVBoxLayout(GroupTS);
  page->setContentsMargins(4, 4, 4, 6);
  page->addWidget(GroupLB, 1);
  // The row ends with its stretch after SaveGroupButton, so the two check boxes appended after it
  // sit at the right end of the line, 8 pixels apart.
  auto* row = Row({ClearGroupButton, LoadGroupButton, SaveGroupButton});
  row->addWidget(NoAddFolderToGroupCB);
  row->addSpacing(8);
  row->addWidget(EnableAddGroupCB);
  page->addLayout(row);
}

// File page: FileLB on the left of Splitter1 and, on its right, Panel1 holding Splitter2 with the
// album-art panel above MusicLB; Panel and Panel1 only wrap the splitters in zero-margin layouts.
void TMainFormUi::SetupMusicPage() {
  Panel = Named<QFrame>("Panel");
  FileLB = ListBox("FileLB", QAbstractItemView::ExtendedSelection);
  Panel1 = Named<QFrame>("Panel1");
  AlbumArtPanel = Named<QFrame>("AlbumArtPanel");
  AlbumArtPanel->setFrameShape(QFrame::StyledPanel);
  // The picture is sized and drawn by the album-art display; until there is one it is hidden.
  Image = Named<QLabel>("Image", AlbumArtPanel);
  // Placed by hand, not by a layout, at 5,5 and 86 x 86 design pixels inside the panel; scaled
  // contents stretch the picture to fill the label.
  Image->setGeometry(Scale(QRect(5, 5, 86, 86)));
  Image->setScaledContents(true);
  Image->hide();
  MusicLB = ListBox("MusicLB", QAbstractItemView::SingleSelection);

  Splitter2 = Named<QSplitter>("Splitter2", Qt::Vertical);
  Splitter2->setHandleWidth(SplitterHandleWidth(Scale));
  // Non-collapsible: dragging a handle stops at a pane's minimum size instead of hiding the pane.
  Splitter2->setChildrenCollapsible(false);
  Splitter2->addWidget(AlbumArtPanel);
  Splitter2->addWidget(MusicLB);
  // The album art keeps its height when the window grows; the music list takes the rest.
  Splitter2->setStretchFactor(0, 0);
  Splitter2->setStretchFactor(1, 1);
  // Starting heights; QSplitter spreads any difference from their 571-pixel design total in
  // proportion to these values.
  Splitter2->setSizes({Scale(271), Scale(300)});
  auto* right = new QVBoxLayout(Panel1);
  right->setContentsMargins(0, 0, 0, 0);
  right->addWidget(Splitter2);

  Splitter1 = Named<QSplitter>("Splitter1", Qt::Horizontal);
  Splitter1->setHandleWidth(SplitterHandleWidth(Scale));
  Splitter1->setChildrenCollapsible(false);
  Splitter1->addWidget(FileLB);
  Splitter1->addWidget(Panel1);
  // Only the right side grows with the window; the file list keeps its width.
  Splitter1->setStretchFactor(0, 0);
  Splitter1->setStretchFactor(1, 1);
  // Starting widths 241 and 400 design pixels, adjusted in proportion like Splitter2's heights.
  Splitter1->setSizes({Scale(241), Scale(400)});
  auto* panel = new QHBoxLayout(Panel);
  panel->setContentsMargins(0, 0, 0, 0);
  panel->addWidget(Splitter1);

  auto* page = new QVBoxLayout(MusicTS);
  page->setContentsMargins(0, 0, 0, 0);
  page->addWidget(Panel);
}

// Search page: an editable history combo with its button on top, a status label below it, then
// FoundLB taking the remaining height.
void TMainFormUi::SetupSearchPage() {
  SearchCB = Named<QComboBox>("SearchCB");
  SearchCB->setEditable(true);
  // Up to 20 history entries show in the open list before it scrolls.
  SearchCB->setMaxVisibleItems(20);
  // The history is kept in order by the search command itself.
  SearchCB->setInsertPolicy(QComboBox::NoInsert);
  SearchButton =
      Named<QPushButton>("SearchButton", QCoreApplication::translate("TMainForm", "検索"));
  // At least 94 design pixels, so the button keeps a usable width beside the combo, which takes
  // the stretch.
  SearchButton->setMinimumWidth(Scale(94));
  SearchLabel = Named<QLabel>("SearchLabel");
  FoundLB = ListBox("FoundLB", QAbstractItemView::SingleSelection);

  auto* page = new QVBoxLayout(SearchTab);
  page->setContentsMargins(0, 5, 0, 0);
  auto* top = new QHBoxLayout;
  top->setContentsMargins(4, 0, 5, 0);
  top->addWidget(SearchCB, 1);
  top->addSpacing(4);
  top->addWidget(SearchButton);
  page->addLayout(top);
  auto* label = new QHBoxLayout;
  label->setContentsMargins(9, 4, 4, 4);
  label->addWidget(SearchLabel);
  page->addLayout(label);
  page->addWidget(FoundLB, 1);
}

// Timer page: TimerLB with SpeedButton above it on the left, and on the right three group boxes
// and a storage row, the two columns sharing extra width 1 to 3.
void TMainFormUi::SetupTimerPage() {
  SpeedButton = Named<QToolButton>("SpeedButton");
  SpeedButton->setFocusPolicy(Qt::NoFocus);
  SpeedButton->setIcon(QIcon(glyphs::MenuGlyph(Scale(16))));
  SpeedButton->setIconSize(Scale(QSize(16, 16)));
  SpeedButton->setMinimumSize(Scale(QSize(26, 24)));
  TimerLB = ListBox("TimerLB", QAbstractItemView::SingleSelection);

  // The file to open.
  AlarmFileGB =
      Named<QGroupBox>("AlarmFileGB", QCoreApplication::translate("TMainForm", "ファイル"));
  TimerCB = Named<QComboBox>("TimerCB");
  TimerCB->setEditable(true);
  TimerCB->setInsertPolicy(QComboBox::NoInsert);
  // The combo's width follows a minimum of 12 characters, so a long path typed or listed does not
  // widen the page.
  TimerCB->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  TimerCB->setMinimumContentsLength(12);
  AlarmFileReferButton =
      Named<QPushButton>("AlarmFileReferButton", QCoreApplication::translate("TMainForm", "参照"));
  OnlyStopCB = Named<QCheckBox>("OnlyStopCB", QCoreApplication::translate("TMainForm", "停止する"));
  SelectFromGroupCB =
      Named<QCheckBox>("SelectFromGroupCB",
                       QCoreApplication::translate("TMainForm", "グループの中からランダムに選ぶ"));
  // The alarm-file box: the editable file combo and its browse button on one line, the two check
  // boxes on the next.
  auto* file = new QVBoxLayout(AlarmFileGB);
  auto* fileRow = new QHBoxLayout;
  fileRow->addWidget(TimerCB, 1);
  fileRow->addWidget(AlarmFileReferButton);
  file->addLayout(fileRow);
  // Row({OnlyStopCB}) holds [OnlyStopCB, stretch]; inserting at 1 puts SelectFromGroupCB before
  // the stretch, then 12 pixels of spacing between the two: [OnlyStopCB, 12, SelectFromGroupCB,
  // stretch].
  auto* fileChecks = Row({OnlyStopCB});
  fileChecks->insertWidget(1, SelectFromGroupCB);
  fileChecks->insertSpacing(1, 12);
  file->addLayout(fileChecks);

  // The time of day and the weekdays.
  AlarmWeekDayGB =
      Named<QGroupBox>("AlarmWeekDayGB", QCoreApplication::translate("TMainForm", "曜日と時刻"));
  QStringList hours, minutes;
  // Two-digit, zero-padded texts, hours 00 to 23 and minutes 00 to 59, so the index of each item
  // equals its value.
  for (int h = 0; h < 24; ++h) hours << QStringLiteral("%1").arg(h, 2, 10, QLatin1Char('0'));
  for (int m = 0; m < 60; ++m) minutes << QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0'));
  TimerHourCB = DropDown("TimerHourCB", hours);
  // Index 12 selects the "12" item, since texts and indexes match.
  TimerHourCB->setCurrentIndex(12);
  TimerColonLabel = Named<QLabel>("TimerColonLabel", QStringLiteral(":"));
  TimerMinCB = DropDown("TimerMinCB", minutes);
  // Minutes offset for TimerMinSubButton, from -1000 to 1000, starting at 1.
  TimerMinSubNE = NumberEdit("TimerMinSubNE", "1", "-1000", "1000", Scale);
  TimerMinSubButton = Named<QPushButton>("TimerMinSubButton",
                                         QCoreApplication::translate("TMainForm", "分後の時刻"));
  ExecuteNowCB =
      Named<QCheckBox>("ExecuteNowCB", QCoreApplication::translate("TMainForm", "すぐに開始"));
  WeekDayAllCB = Named<QCheckBox>("WeekDayAllCB", QCoreApplication::translate("TMainForm", "毎日"));
  WeekDayAllCB->setChecked(true);
  const char* const dayNames[] = {"WeekDay0CB", "WeekDay1CB", "WeekDay2CB", "WeekDay3CB",
                                  "WeekDay4CB", "WeekDay5CB", "WeekDay6CB"};
  const QString dayCaptions[] = {QCoreApplication::translate("TMainForm", "日"),
                                 QCoreApplication::translate("TMainForm", "月"),
                                 QCoreApplication::translate("TMainForm", "火"),
                                 QCoreApplication::translate("TMainForm", "水"),
                                 QCoreApplication::translate("TMainForm", "木"),
                                 QCoreApplication::translate("TMainForm", "金"),
                                 QCoreApplication::translate("TMainForm", "土")};
  // Addresses of the member pointers, so the loop below assigns WeekDay0CB to WeekDay6CB; entry d
  // of dayNames, dayCaptions and days belong together, starting with 日.
  QCheckBox** days[] = {&WeekDay0CB, &WeekDay1CB, &WeekDay2CB, &WeekDay3CB,
                        &WeekDay4CB, &WeekDay5CB, &WeekDay6CB};
  auto* weekRow = new QHBoxLayout;
  weekRow->addWidget(WeekDayAllCB);
  weekRow->addSpacing(8);
  // Each day starts checked and disabled, consistent with WeekDayAllCB starting checked.
  for (int d = 0; d < 7; ++d) {
    *days[d] = Named<QCheckBox>(dayNames[d], dayCaptions[d]);
    (*days[d])->setChecked(true);
    (*days[d])->setEnabled(false);
    weekRow->addWidget(*days[d]);
  }
  weekRow->addStretch(1);
  auto* week = new QVBoxLayout(AlarmWeekDayGB);
  // Traced: [hour, colon, minute, stretch], then 16 pixels of spacing at 3, the number edit at 4
  // and the button at 5, all before the stretch; ExecuteNowCB is appended after the stretch, so it
  // sits at the right edge.
  auto* timeRow = Row({TimerHourCB, TimerColonLabel, TimerMinCB});
  timeRow->insertSpacing(3, 16);
  timeRow->insertWidget(4, TimerMinSubNE);
  timeRow->insertWidget(5, TimerMinSubButton);
  timeRow->addWidget(ExecuteNowCB);
  week->addLayout(timeRow);
  week->addLayout(weekRow);

  // How playback starts.
  AlarmPlayOptionGB = Named<QGroupBox>("AlarmPlayOptionGB",
                                       QCoreApplication::translate("TMainForm", "再生オプション"));
  TimerPlayFileRandomCB = Named<QCheckBox>(
      "TimerPlayFileRandomCB",
      QCoreApplication::translate("TMainForm", "ファイルリストからランダムに選ぶ"));
  TimerPlayMusicRandomCB =
      Named<QCheckBox>("TimerPlayMusicRandomCB",
                       QCoreApplication::translate("TMainForm", "プレイリストからランダムに選ぶ"));
  TimerRandomFileCB = Named<QCheckBox>(
      "TimerRandomFileCB",
      QCoreApplication::translate("TMainForm", "ファイルリストをランダムに並べ替える"));
  TimerRandomMusicCB = Named<QCheckBox>(
      "TimerRandomMusicCB",
      QCoreApplication::translate("TMainForm", "プレイリストをランダムに並べかえる"));
  TimerPlayTiming0RB = Named<QRadioButton>("TimerPlayTiming0RB",
                                           QCoreApplication::translate("TMainForm", "即再生する"));
  // Both timing radio buttons end up with AlarmPlayOptionGB as parent, one directly and one
  // through the nested row, so they exclude one another; the first starts checked.
  TimerPlayTiming0RB->setChecked(true);
  TimerPlayTiming1RB =
      Named<QRadioButton>("TimerPlayTiming1RB", QCoreApplication::translate("TMainForm", "現在の"));
  TimerPlayTimingCB =
      DropDown("TimerPlayTimingCB", {QCoreApplication::translate("TMainForm", "曲"),
                                     QCoreApplication::translate("TMainForm", "アルバム"),
                                     QCoreApplication::translate("TMainForm", "ファイルリスト")});
  TimerPlayTimingLabel = Named<QLabel>(
      "TimerPlayTimingLabel", QCoreApplication::translate("TMainForm", "が終わるまで待つ"));
  // Rows 0 and 1 pair the file-list and playlist choices in two columns; rows 2 and 3 span both
  // columns.
  auto* play = new QGridLayout(AlarmPlayOptionGB);
  play->addWidget(TimerPlayFileRandomCB, 0, 0);
  play->addWidget(TimerPlayMusicRandomCB, 0, 1);
  play->addWidget(TimerRandomFileCB, 1, 0);
  play->addWidget(TimerRandomMusicCB, 1, 1);
  play->addWidget(TimerPlayTiming0RB, 2, 0, 1, 2);
  play->addLayout(Row({TimerPlayTiming1RB, TimerPlayTimingCB, TimerPlayTimingLabel}), 3, 0, 1, 2);

  // Name and run count of the timer, and the commands that store it.
  TimerSettingNameEdit = Named<QLineEdit>("TimerSettingNameEdit", QStringLiteral("Timer"));
  // Run count from 0 to 1000, starting at 1.
  TimerTimesNE = NumberEdit("TimerTimesNE", "1", "0", "1000", Scale);
  AlarmTimesSubLabel =
      Named<QLabel>("AlarmTimesSubLabel", QCoreApplication::translate("TMainForm", "回"));
  TimerSaveButton =
      Named<QPushButton>("TimerSaveButton", QCoreApplication::translate("TMainForm", "保存"));
  TimerDeleteButton =
      Named<QPushButton>("TimerDeleteButton", QCoreApplication::translate("TMainForm", "削除"));
  auto* store = new QHBoxLayout;
  store->addWidget(TimerSettingNameEdit, 1);
  store->addSpacing(8);
  store->addWidget(TimerTimesNE);
  store->addWidget(AlarmTimesSubLabel);
  store->addSpacing(16);
  store->addWidget(TimerSaveButton);
  store->addWidget(TimerDeleteButton);

  auto* list = new QVBoxLayout;
  list->addLayout(Row({SpeedButton}));
  list->addWidget(TimerLB, 1);
  auto* editor = new QVBoxLayout;
  editor->addWidget(AlarmFileGB);
  editor->addWidget(AlarmWeekDayGB);
  editor->addWidget(AlarmPlayOptionGB);
  editor->addLayout(store);
  editor->addStretch(1);
  auto* page = new QHBoxLayout(TimerTS);
  page->setContentsMargins(4, 4, 4, 4);
  page->addLayout(list, 1);
  // Stretch 1 to 3: the editor column gets three quarters of any extra width.
  page->addLayout(editor, 3);
}

// Playback options page: repeat and random group boxes in a left column, the ReplayGain group box
// in a second column, both held at the top by trailing stretches and at the left by the page's
// final stretch.
void TMainFormUi::SetupPlaybackOptionsPage() {
  RepeatGB = Named<QGroupBox>("RepeatGB", QCoreApplication::translate("TMainForm", "リピート設定"));
  RepeatMode0RB = Named<QRadioButton>("RepeatMode0RB",
                                      QCoreApplication::translate("TMainForm", "リピートしない"));
  RepeatMode1RB = Named<QRadioButton>("RepeatMode1RB",
                                      QCoreApplication::translate("TMainForm", "１曲だけリピート"));
  RepeatMode2RB = Named<QRadioButton>("RepeatMode2RB",
                                      QCoreApplication::translate("TMainForm", "アルバムリピート"));
  RepeatMode3RB = Named<QRadioButton>("RepeatMode3RB",
                                      QCoreApplication::translate("TMainForm", "全体をリピート"));
  // The four repeat radio buttons share RepeatGB as parent and so exclude one another; none is
  // checked here.
  auto* repeat = new QVBoxLayout(RepeatGB);
  for (QWidget* w : {RepeatMode0RB, RepeatMode1RB, RepeatMode2RB, RepeatMode3RB}) {
    repeat->addWidget(w);
  }

  RandomGB = Named<QGroupBox>("RandomGB", QCoreApplication::translate("TMainForm", "ランダム設定"));
  RandomMusicCB = Named<QCheckBox>(
      "RandomMusicCB", QCoreApplication::translate("TMainForm", "プレイリストをランダムに並べる"));
  WhenOpenSortFileRandomCB = Named<QCheckBox>(
      "WhenOpenSortFileRandomCB",
      QCoreApplication::translate("TMainForm", "ファイルリストをランダムに並べる"));
  WhenOpenSelectFileRandomCB = Named<QCheckBox>(
      "WhenOpenSelectFileRandomCB",
      QCoreApplication::translate("TMainForm", "ファイルリストからランダムに選ぶ"));
  RandomPreviousFileCB = Named<QCheckBox>(
      "RandomPreviousFileCB",
      QCoreApplication::translate("TMainForm", "起動時の以前のファイルリストをランダムに並べる"));
  auto* random = new QVBoxLayout(RandomGB);
  for (QWidget* w : {RandomMusicCB, WhenOpenSortFileRandomCB, WhenOpenSelectFileRandomCB,
                     RandomPreviousFileCB}) {
    random->addWidget(w);
  }

  // ReplayGain: the mode, the pre-amplifications in dB (decimals allowed) and clipping
  // prevention.
  ReplayGainGB =
      Named<QGroupBox>("ReplayGainGB", QCoreApplication::translate("TMainForm", "リプレイゲイン"));
  ReplayGainMode0RB = Named<QRadioButton>(
      "ReplayGainMode0RB", QCoreApplication::translate("TMainForm", "リプレイゲインを使わない"));
  ReplayGainMode1RB = Named<QRadioButton>(
      "ReplayGainMode1RB", QCoreApplication::translate("TMainForm", "トラックゲインを使う"));
  ReplayGainMode2RB = Named<QRadioButton>(
      "ReplayGainMode2RB", QCoreApplication::translate("TMainForm", "アルバムゲインを使う"));
  ReplayGainMode0RB->setChecked(true);
  // Both pre-amplification edits accept -15 to 15 with decimals, starting at 0.
  auto decibels = [this](const char* name) {
    TNumberEdit* edit = NumberEdit(name, "0", "-15", "15", Scale);
    edit->SetFloatEnabled(true);
    return edit;
  };
  ReplayGainPreampLabel =
      Named<QLabel>("ReplayGainPreampLabel",
                    QCoreApplication::translate("TMainForm", "タグのあるファイルのプリアンプ："));
  ReplayGainPreampNE = decibels("ReplayGainPreampNE");
  ReplayGainPreampSubLabel = Named<QLabel>("ReplayGainPreampSubLabel", QStringLiteral("dB"));
  ReplayGainUntaggedPreampLabel =
      Named<QLabel>("ReplayGainUntaggedPreampLabel",
                    QCoreApplication::translate("TMainForm", "タグのないファイルのプリアンプ："));
  ReplayGainUntaggedPreampNE = decibels("ReplayGainUntaggedPreampNE");
  ReplayGainUntaggedPreampSubLabel =
      Named<QLabel>("ReplayGainUntaggedPreampSubLabel", QStringLiteral("dB"));
  ReplayGainPreventClippingCB =
      Named<QCheckBox>("ReplayGainPreventClippingCB",
                       QCoreApplication::translate("TMainForm", "ピーク値で音割れを防ぐ"));
  ReplayGainPreventClippingCB->setChecked(true);
  // Rows 0 to 2 hold the mode buttons and row 5 the clipping box, each spanning three columns;
  // rows 3 and 4 are label, edit and unit.
  auto* gain = new QGridLayout(ReplayGainGB);
  gain->addWidget(ReplayGainMode0RB, 0, 0, 1, 3);
  gain->addWidget(ReplayGainMode1RB, 1, 0, 1, 3);
  gain->addWidget(ReplayGainMode2RB, 2, 0, 1, 3);
  gain->addWidget(ReplayGainPreampLabel, 3, 0);
  gain->addWidget(ReplayGainPreampNE, 3, 1);
  gain->addWidget(ReplayGainPreampSubLabel, 3, 2);
  gain->addWidget(ReplayGainUntaggedPreampLabel, 4, 0);
  gain->addWidget(ReplayGainUntaggedPreampNE, 4, 1);
  gain->addWidget(ReplayGainUntaggedPreampSubLabel, 4, 2);
  gain->addWidget(ReplayGainPreventClippingCB, 5, 0, 1, 3);
  // Column 3 holds nothing; its stretch takes the spare width so the label, edit and dB columns
  // stay at their natural size.
  gain->setColumnStretch(3, 1);

  auto* column = new QVBoxLayout;
  column->addWidget(RepeatGB);
  column->addSpacing(8);
  column->addWidget(RandomGB);
  column->addStretch(1);
  auto* second = new QVBoxLayout;
  second->addWidget(ReplayGainGB);
  second->addStretch(1);
  auto* page = new QHBoxLayout(Option1TS);
  page->setContentsMargins(12, 10, 12, 10);
  page->addLayout(column);
  page->addSpacing(12);
  page->addLayout(second);
  page->addStretch(1);
}

// Other-options page: a nested tab control with three pages, files, media transfer and details,
// each a grid or column held at the top by a final stretch.
void TMainFormUi::SetupOtherOptionsPage() {
  OptionPageControl = Named<QTabWidget>("OptionPageControl");
  OptionPageControl->setUsesScrollButtons(false);
  FileSettingTS = Page(OptionPageControl, "FileSettingTS",
                       QCoreApplication::translate("TMainForm", "ファイル設定"));
  MediaExportTS = Page(OptionPageControl, "MediaExportTS",
                       QCoreApplication::translate("TMainForm", "メディア転送設定"));
  DetailTS = Page(OptionPageControl, "DetailTS",
                  QCoreApplication::translate("TMainForm", "その他の詳細設定"));
  auto* outer = new QVBoxLayout(Option2TS);
  outer->setContentsMargins(4, 6, 4, 4);
  outer->addWidget(OptionPageControl);

  // Files.
  SearchFileDepthLabel = Named<QLabel>("SearchFileDepthLabel",
                                       QCoreApplication::translate("TMainForm", "読み込む階層数"));
  SearchFileDepthNE = NumberEdit("SearchFileDepthNE", "0", "0", "1000", Scale);
  SearchFileDepthNE->setEnabled(false);
  // Checked to match the depth edit, which is disabled while every level is read.
  SearchFileDepthAllCB =
      Named<QCheckBox>("SearchFileDepthAllCB", QCoreApplication::translate("TMainForm", "すべて"));
  SearchFileDepthAllCB->setChecked(true);
  MediaMaskLabel =
      Named<QLabel>("MediaMaskLabel", QCoreApplication::translate("TMainForm", "メディアの種類："));
  MediaMaskEdit = Named<QLineEdit>("MediaMaskEdit");
  MnMediaMaskDefaultButton = Named<QPushButton>("MnMediaMaskDefaultButton",
                                                QCoreApplication::translate("TMainForm", "初期値"));
  LoadPreviousFilesCB = Named<QCheckBox>(
      "LoadPreviousFilesCB",
      QCoreApplication::translate("TMainForm", "起動時に前回のファイルを読み込む"));
  PlayWhenExecuteCB = Named<QCheckBox>(
      "PlayWhenExecuteCB", QCoreApplication::translate("TMainForm", "起動時に自動的に再生"));
  PlayWhenOpenCB = Named<QCheckBox>(
      "PlayWhenOpenCB",
      QCoreApplication::translate("TMainForm", "ファイルを開いたときに自動的に再生"));
  EnablePreviousTimerCB = Named<QCheckBox>(
      "EnablePreviousTimerCB",
      QCoreApplication::translate("TMainForm", "起動時に一つ前のタイマーを実行する"));
  ShowFLLvlLabel =
      Named<QLabel>("ShowFLLvlLabel", QCoreApplication::translate("TMainForm", "表示する階層数"));
  // Unlike the depth pair above, this edit starts enabled and ShowFLAllCB unchecked.
  ShowFLLvlNE = NumberEdit("ShowFLLvlNE", "1", "0", "1000", Scale);
  ShowFLAllCB = Named<QCheckBox>("ShowFLAllCB", QCoreApplication::translate("TMainForm", "すべて"));
  m3uCharacterSetLabel = Named<QLabel>(
      "m3uCharacterSetLabel", QCoreApplication::translate("TMainForm", "文字コードと改行コード："));
  m3uCharacterSetCB = DropDown("m3uCharacterSetCB", kEncodingNames);
  m3uCRCodeCB = DropDown("m3uCRCodeCB", kLineEndNames);

  auto* files = new QGridLayout(FileSettingTS);
  files->setContentsMargins(12, 12, 12, 12);
  files->setVerticalSpacing(8);
  files->addWidget(SearchFileDepthLabel, 0, 0);
  files->addLayout(Row({SearchFileDepthNE, SearchFileDepthAllCB}), 0, 1);
  files->addWidget(MediaMaskLabel, 1, 0);
  // No trailing stretch here; setStretch(0, 1) lets the edit take all the width the button leaves.
  auto* mask = Row({MediaMaskEdit, MnMediaMaskDefaultButton}, false);
  mask->setStretch(0, 1);
  files->addLayout(mask, 1, 1);
  // Rows traced: 0 depth, 1 mask, 2 to 5 the four check boxes, leaving row at 6; the level row
  // takes 6, the character-set row 7, and row 8, left empty, takes the spare height.
  int row = 2;
  for (QWidget* w :
       {LoadPreviousFilesCB, PlayWhenExecuteCB, PlayWhenOpenCB, EnablePreviousTimerCB}) {
    files->addWidget(w, row++, 0, 1, 2);
  }
  files->addWidget(ShowFLLvlLabel, row, 0);
  files->addLayout(Row({ShowFLLvlNE, ShowFLAllCB}), row++, 1);
  files->addWidget(m3uCharacterSetLabel, row, 0);
  files->addLayout(Row({m3uCharacterSetCB, m3uCRCodeCB}), row++, 1);
  files->setRowStretch(row, 1);
  // Column 1 widens with the page; the labels in column 0 keep their width.
  files->setColumnStretch(1, 1);

  // Media transfer. The folder-level text is too long to share a line with its edit at the
  // window's least width, so the edit follows it on the next line.
  ExportFolderLabel = Named<QLabel>(
      "ExportFolderLabel",
      QCoreApplication::translate(
          "TMainForm", "コピー元からみて上方向のフォルダと同じ名前のフォルダを作ってコピーする："));
  ExportFolderLabel->setWordWrap(true);
  ExportFolderNE = NumberEdit("ExportFolderNE", "1", "0", "100", Scale);
  ExportFolderSubLabel =
      Named<QLabel>("ExportFolderSubLabel", QCoreApplication::translate("TMainForm", "階層"));
  ExportCharacterSetLabel =
      Named<QLabel>("ExportCharacterSetLabel",
                    QCoreApplication::translate("TMainForm", "文字コードと改行コード："));
  ExportCharacterSetCB = DropDown("ExportCharacterSetCB", kEncodingNames);
  ExportCRCodeCB = DropDown("ExportCRCodeCB", kLineEndNames);
  ExportOtherExtLabel = Named<QLabel>(
      "ExportOtherExtLabel", QCoreApplication::translate("TMainForm", "その他のメディア："));
  ExportOtherExtEdit = Named<QLineEdit>("ExportOtherExtEdit");
  OMExtDefaultButton =
      Named<QPushButton>("OMExtDefaultButton", QCoreApplication::translate("TMainForm", "初期値"));

  auto* transfer = new QGridLayout(MediaExportTS);
  transfer->setContentsMargins(12, 12, 12, 12);
  transfer->setVerticalSpacing(8);
  transfer->addWidget(ExportFolderLabel, 0, 0, 1, 2);
  auto* level = Row({ExportFolderNE, ExportFolderSubLabel});
  // [ExportFolderNE, ExportFolderSubLabel, stretch] with 16 pixels inserted at the front,
  // indenting the edit under the wrapped label.
  level->insertSpacing(0, 16);
  transfer->addLayout(level, 1, 0, 1, 2);
  // An empty 8-pixel row separates the folder setting from the character-set row.
  transfer->setRowMinimumHeight(2, 8);
  transfer->addWidget(ExportCharacterSetLabel, 3, 0);
  transfer->addLayout(Row({ExportCharacterSetCB, ExportCRCodeCB}), 3, 1);
  transfer->addWidget(ExportOtherExtLabel, 4, 0);
  auto* other = Row({ExportOtherExtEdit, OMExtDefaultButton}, false);
  other->setStretch(0, 1);
  transfer->addLayout(other, 4, 1);
  // Row 5 holds nothing and takes the spare height.
  transfer->setRowStretch(5, 1);
  transfer->setColumnStretch(1, 1);

  // Details: the album-art copy and the output device.
  CopyFolderJpegCB = Named<QCheckBox>(
      "CopyFolderJpegCB",
      QCoreApplication::translate(
          "TMainForm",
          "Folder.jpg 以外の jpeg アルバムアートが表示されたときに Folder.jpg というコピーを作る"));
  OutputDeviceLabel =
      Named<QLabel>("OutputDeviceLabel", QCoreApplication::translate("TMainForm", "出力："));
  OutputDeviceNamesCB = Named<QComboBox>("OutputDeviceNamesCB");
  OutputDeviceNamesCB->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  // The width follows a minimum of 28 characters, not the longest device name.
  OutputDeviceNamesCB->setMinimumContentsLength(28);
  RefreshDeviceButton =
      Named<QPushButton>("RefreshDeviceButton", QCoreApplication::translate("TMainForm", "更新"));

  // The details stack at 12-pixel spacing; the device row's trailing stretch keeps the combo at
  // its own width.
  auto* details = new QVBoxLayout(DetailTS);
  details->setContentsMargins(12, 12, 12, 12);
  details->setSpacing(12);
  details->addWidget(CopyFolderJpegCB);
  details->addLayout(Row({OutputDeviceLabel, OutputDeviceNamesCB, RefreshDeviceButton}));
  details->addStretch(1);
}

void TMainFormUi::SetupInterfacePanel() {
  // The bar is a fixed row at its design places; the position bar and the volume bar stretch
  // with the window.
  auto* bar = new TAnchorLayout(InterfacePanel, Scale(QSize(665, kInterfacePanelHeight)));
  const Anchors stretch = Anchor::Left | Anchor::Top | Anchor::Right;
  const Anchors fixed = Anchor::Left | Anchor::Top;

  // The lines stretch with their panels; the knobs stand on them and are moved by whoever shows
  // the position or the volume.
  TrackPanel = Named<QFrame>("TrackPanel");
  TrackShape = Named<TShape>("TrackShape");
  auto* track = new TAnchorLayout(TrackPanel, Scale(QSize(657, 40)));
  // The line lies 19 design pixels down the 40-high panel, 4 high, starting 9 from its left edge.
  track->Place(TrackShape, Scale(QRect(9, 19, 640, 4)), stretch);
  // A child of TrackPanel placed by setGeometry at 1,5 and 14 x 31 design pixels, outside the
  // anchor layout, so only code moves it.
  TrackSB = Named<TKnobButton>("TrackSB", TrackPanel);
  TrackSB->setGeometry(Scale(QRect(1, 5, 14, 31)));
  bar->Place(TrackPanel, Scale(QRect(4, 6, 657, 40)), stretch);

  // Glyphs of 32 design pixels on the large buttons, 28 on the small ones.
  const int large = Scale(32), small = Scale(28);
  OpenSB = MakeSpeedButton("OpenSB", glyphs::OpenGlyph(large));
  // Only the open and save buttons get a "Hint" dynamic property here.
  OpenSB->setProperty("Hint", QCoreApplication::translate("TMainForm", "開く"));
  SaveSB = MakeSpeedButton("SaveSB", glyphs::SaveGlyph(large));
  SaveSB->setProperty("Hint", QCoreApplication::translate("TMainForm", "保存する"));
  // Starts with the play glyph, ImageList entry 0; the pause glyph waits at entry 1.
  PlayPauseSB = MakeSpeedButton("PlayPauseSB", ImageList[0]);
  PreviousTrackSB = MakeSpeedButton("PreviousTrackSB", glyphs::PreviousTrackGlyph(small));
  StopSB = MakeSpeedButton("StopSB", glyphs::StopGlyph(small));
  NextTrackSB = MakeSpeedButton("NextTrackSB", glyphs::NextTrackGlyph(small));
  FileRandomSB = MakeSpeedButton("FileRandomSB", glyphs::FileRandomGlyph(large));
  MusicRandomSB = MakeSpeedButton("MusicRandomSB", glyphs::MusicRandomGlyph(small));
  // Starts checked with the timer-on glyph, entry 2; the timer-off glyph is entry 3.
  TimerSB = MakeSpeedButton("TimerSB", ImageList[2]);
  TimerSB->setCheckable(true);
  TimerSB->setChecked(true);
  // Design rectangles of the bar: 45-pixel squares at y 51 for the large glyphs, 40-pixel squares
  // at y 54 for the small ones.
  const std::pair<QToolButton*, QRect> buttons[] = {
      {OpenSB, QRect(8, 51, 45, 45)},         {SaveSB, QRect(54, 51, 45, 45)},
      {PlayPauseSB, QRect(133, 51, 45, 45)},  {PreviousTrackSB, QRect(185, 54, 40, 40)},
      {StopSB, QRect(225, 54, 40, 40)},       {NextTrackSB, QRect(265, 54, 40, 40)},
      {FileRandomSB, QRect(329, 51, 45, 45)}, {MusicRandomSB, QRect(374, 54, 40, 40)},
      {TimerSB, QRect(439, 51, 45, 45)},
  };
  for (const auto& [button, place] : buttons) {
    const QRect scaled = Scale(place);
    // Fixed at the scaled rectangle's size, so the button keeps its design size whatever its icon
    // or style would ask for.
    button->setFixedSize(scaled.size());
    bar->Place(button, scaled, fixed);
  }

  VolumePanel = Named<QFrame>("VolumePanel");
  VolumeShape = Named<TShape>("VolumeShape");
  auto* volume = new TAnchorLayout(VolumePanel, Scale(QSize(142, 40)));
  volume->Place(VolumeShape, Scale(QRect(9, 19, 125, 4)), stretch);
  VolumeSB = Named<TKnobButton>("VolumeSB", VolumePanel);
  VolumeSB->setGeometry(Scale(QRect(1, 5, 14, 31)));
  // The volume panel starts at x 518, right of the last button, which ends at 439 + 45 = 484, and
  // takes the same stretching anchors as the track panel.
  bar->Place(VolumePanel, Scale(QRect(518, 54, 142, 40)), stretch);
}

// Appends an action to menu, or a separator when caption is exactly "-". Separators ignore name
// and are named N followed by the next value of separators_, which nothing here resets, so
// numbering continues across menus: TrayPM's two separators take consecutive numbers and
// FileListPM's first takes the one after them.
QAction* TMainFormUi::AddItem(QMenu* menu, const char* name, const QString& caption) {
  QAction* item;
  if (caption == QLatin1String("-")) {
    item = menu->addSeparator();
    item->setObjectName(QStringLiteral("N%1").arg(++separators_));
  } else {
    item = menu->addAction(caption);
    item->setObjectName(QLatin1String(name));
  }
  return item;
}

void TMainFormUi::SetupMenus(QMainWindow* form) {
  // Menus keep the desktop's menu size, in the Japanese family.
  auto menu = [&](const char* name) {
    // Each menu is parented to the form, so the form owns it and it lives as long as the window.
    auto* m = Named<QMenu>(name, form);
    // QApplication::font(m) is the font Qt uses for QMenu widgets, so the menu keeps that size
    // with the Japanese families put in front.
    m->setFont(JapaneseFont(QApplication::font(m)));
    return m;
  };
  // The one caption AddItem turns into a separator.
  const QString separator = QStringLiteral("-");

  // Created first because setupUi hands TrayPM to the tray icon right after this method returns.
  TrayPM = menu("TrayPM");
  // An ampersand in a caption marks the following letter as the item's keyboard mnemonic, shown
  // underlined.
  PlayPausePM =
      AddItem(TrayPM, "PlayPausePM", QCoreApplication::translate("TMainForm", "再生(&P)"));
  StopTM = AddItem(TrayPM, "StopTM", QCoreApplication::translate("TMainForm", "停止(&S)"));
  PreviousTM =
      AddItem(TrayPM, "PreviousTM", QCoreApplication::translate("TMainForm", "前の曲(&B)"));
  NextTM = AddItem(TrayPM, "NextTM", QCoreApplication::translate("TMainForm", "次の曲(&N)"));
  AddItem(TrayPM, nullptr, separator);
  PreviousAlbumTM = AddItem(TrayPM, "PreviousAlbumTM",
                            QCoreApplication::translate("TMainForm", "前のアルバム(&A)"));
  NextAlbumTM =
      AddItem(TrayPM, "NextAlbumTM", QCoreApplication::translate("TMainForm", "次のアルバム(&M)"));
  AddItem(TrayPM, nullptr, separator);
  ExitTM = AddItem(TrayPM, "ExitTM", QCoreApplication::translate("TMainForm", "終了(&X)"));

  // The list menus follow the same pattern: editing items, sorting, open and save, then clipboard
  // and folder items, each group split by a separator.
  FileListPM = menu("FileListPM");
  MnFileSelectAll = AddItem(FileListPM, "MnFileSelectAll",
                            QCoreApplication::translate("TMainForm", "すべて選択(&A)"));
  MnFileDelete =
      AddItem(FileListPM, "MnFileDelete", QCoreApplication::translate("TMainForm", "削除(&D)"));
  MnClear = AddItem(FileListPM, "MnClear", QCoreApplication::translate("TMainForm", "クリア(&C)"));
  AddItem(FileListPM, nullptr, separator);
  MnFileSort = AddItem(FileListPM, "MnFileSort",
                       QCoreApplication::translate("TMainForm", "名前順で並べる(&T)"));
  MnFileRandom = AddItem(FileListPM, "MnFileRandom",
                         QCoreApplication::translate("TMainForm", "ランダムに並べる(&R)"));
  AddItem(FileListPM, nullptr, separator);
  MnFileOpen = AddItem(FileListPM, "MnFileOpen",
                       QCoreApplication::translate("TMainForm", "ファイルリストを開く(&O)"));
  MnFileSave = AddItem(FileListPM, "MnFileSave",
                       QCoreApplication::translate("TMainForm", "ファイルリストを保存(&S)"));
  AddItem(FileListPM, nullptr, separator);
  MnFileCopy = AddItem(FileListPM, "MnFileCopy",
                       QCoreApplication::translate(
                           "TMainForm", "ファイル名とフォルダ名をクリップボードにコピー(&P)"));
  MnFileExplorerOpen =
      AddItem(FileListPM, "MnFileExplorerOpen",
              QCoreApplication::translate("TMainForm", "存在するフォルダを開く(&E)"));
  AddItem(FileListPM, nullptr, separator);
  MnFileExport = AddItem(FileListPM, "MnFileExport",
                         QCoreApplication::translate("TMainForm", "メディア転送(&X)"));
  MnGetCopySize = AddItem(FileListPM, "MnGetCopySize",
                          QCoreApplication::translate("TMainForm", "転送に必要な容量(&V)"));

  MusicListPM = menu("MusicListPM");
  MnMusicDelete =
      AddItem(MusicListPM, "MnMusicDelete", QCoreApplication::translate("TMainForm", "削除(&D)"));
  MnMusicClear =
      AddItem(MusicListPM, "MnMusicClear", QCoreApplication::translate("TMainForm", "クリア(&C)"));
  AddItem(MusicListPM, nullptr, separator);
  MnMusicSortByName = AddItem(MusicListPM, "MnMusicSortByName",
                              QCoreApplication::translate("TMainForm", "名前順で並べる(&T)"));
  MnMusicRandom = AddItem(MusicListPM, "MnMusicRandom",
                          QCoreApplication::translate("TMainForm", "ランダムに並べる(&R)"));
  AddItem(MusicListPM, nullptr, separator);
  MnMusicAdd = AddItem(MusicListPM, "MnMusicAdd",
                       QCoreApplication::translate("TMainForm", "メディアを追加(&L)"));
  MnSavePlayList = AddItem(MusicListPM, "MnSavePlayList",
                           QCoreApplication::translate("TMainForm", "プレイリストを保存(&S)"));
  AddItem(MusicListPM, nullptr, separator);
  MnMusicCopy =
      AddItem(MusicListPM, "MnMusicCopy",
              QCoreApplication::translate("TMainForm", "ファイル名をクリップボードにコピー(&P)"));
  MnMusicOpenExplorer =
      AddItem(MusicListPM, "MnMusicOpenExplorer",
              QCoreApplication::translate("TMainForm", "存在するフォルダを開く(&E)"));

  GroupListPM = menu("GroupListPM");
  MnGroupSelectAll = AddItem(GroupListPM, "MnGroupSelectAll",
                             QCoreApplication::translate("TMainForm", "すべて選択(&A)"));
  MnGroupDelete =
      AddItem(GroupListPM, "MnGroupDelete", QCoreApplication::translate("TMainForm", "削除(&D)"));
  MnGroupClear =
      AddItem(GroupListPM, "MnGroupClear", QCoreApplication::translate("TMainForm", "クリア(&C)"));
  AddItem(GroupListPM, nullptr, separator);
  MnGroupSort = AddItem(GroupListPM, "MnGroupSort",
                        QCoreApplication::translate("TMainForm", "名前順で並べる(&T)"));
  AddItem(GroupListPM, nullptr, separator);
  MnGroupOpen = AddItem(GroupListPM, "MnGroupOpen",
                        QCoreApplication::translate("TMainForm", "グループリストを開く(&O)"));
  MnGroupSave = AddItem(GroupListPM, "MnGroupSave",
                        QCoreApplication::translate("TMainForm", "グループリストを保存(&S)"));
  AddItem(GroupListPM, nullptr, separator);
  MnGroupCopy = AddItem(
      GroupListPM, "MnGroupCopy",
      QCoreApplication::translate("TMainForm", "パスやファイル名をクリップボードにコピーする(&P)"));
  MnGroupExplorerOpen =
      AddItem(GroupListPM, "MnGroupExplorerOpen",
              QCoreApplication::translate("TMainForm", "存在するフォルダを開く(&E)"));

  FoundPM = menu("FoundPM");
  MnFouldClear =
      AddItem(FoundPM, "MnFouldClear", QCoreApplication::translate("TMainForm", "クリア(&C)"));
  AddItem(FoundPM, nullptr, separator);
  MnFoundExplorerOpen =
      AddItem(FoundPM, "MnFoundExplorerOpen",
              QCoreApplication::translate("TMainForm", "存在するフォルダを開く(&E)"));
  AddItem(FoundPM, nullptr, separator);
  MnFoundAdd = AddItem(FoundPM, "MnFoundAdd",
                       QCoreApplication::translate("TMainForm", "メディアリストに追加(&A)"));

  TimerListPM = menu("TimerListPM");
  MnTimerSelectAll = AddItem(TimerListPM, "MnTimerSelectAll",
                             QCoreApplication::translate("TMainForm", "すべて選択(&A)"));
  MnTimerDelete =
      AddItem(TimerListPM, "MnTimerDelete", QCoreApplication::translate("TMainForm", "削除(&D)"));
  MnTimerClear =
      AddItem(TimerListPM, "MnTimerClear", QCoreApplication::translate("TMainForm", "クリア(&C)"));
  AddItem(TimerListPM, nullptr, separator);
  MnTimerSort = AddItem(TimerListPM, "MnTimerSort",
                        QCoreApplication::translate("TMainForm", "名前順で並べる(&T)"));
  AddItem(TimerListPM, nullptr, separator);
  MnTimerOpen = AddItem(TimerListPM, "MnTimerOpen",
                        QCoreApplication::translate("TMainForm", "タイマーリストを開く(&O)"));
  MnTimerSave = AddItem(TimerListPM, "MnTimerSave",
                        QCoreApplication::translate("TMainForm", "タイマーリストを保存(&S)"));
  AddItem(TimerListPM, nullptr, separator);
  MnTimerTest =
      AddItem(TimerListPM, "MnTimerTest", QCoreApplication::translate("TMainForm", "テスト(&E)"));
}
