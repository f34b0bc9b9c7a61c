#include "search/search_page.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>

#include "library/cue_sheet.h"
#include "library/file_music_lists.h"
#include "library/list_box.h"
#include "platform/paths.h"
#include "platform/shell.h"
#include "settings/settings.h"

namespace {

const char kSearchCaption[] = QT_TRANSLATE_NOOP("CSearchPage", "検索");
const char kCancelCaption[] = QT_TRANSLATE_NOOP("CSearchPage", "キャンセル");

int IndexOfPath(const QStringList& list, const QString& path) {
  for (qsizetype i = 0; i < list.size(); ++i)
    if (platform::SamePath(list[i], path)) return static_cast<int>(i);
  return -1;
}

}  // namespace

QStringList SearchHistoryAfter(const QStringList& items, const QString& text, int& selected) {
  selected = -1;
  QStringList result = items;
  qsizetype found = -1;
  for (qsizetype i = 0; i < result.size() && found < 0; ++i)
    if (result[i].compare(text, Qt::CaseInsensitive) == 0) found = i;
  if (found < 0) {
    result.insert(0, text);
  } else if (found >= 1) {
    result.move(found, 1);
    selected = 1;
  }
  if (result.size() > kSearchHistoryMax) result.removeAt(kSearchHistoryMax);
  return result;
}

CSearchPage::CSearchPage(const Settings& settings, CFileMusicLists& lists,
                         const SearchPageControls& controls, const SearchPageHooks& hooks,
                         QObject* parent)
    : QObject(parent), settings_(settings), lists_(lists), ui_(controls), hooks_(hooks) {
  // A search may find hundreds of thousands of lines; rows of one line of text each spare the
  // view measuring every one of them.
  ui_.FoundLB->setUniformItemSizes(true);
  // The progress line shows playlist paths as they are, never as rich text, and a long path
  // is cut at the window's edge instead of widening the window.
  ui_.SearchLabel->setTextFormat(Qt::PlainText);
  ui_.SearchLabel->setSizePolicy(QSizePolicy::Ignored,
                                 ui_.SearchLabel->sizePolicy().verticalPolicy());

  connect(ui_.SearchButton, &QPushButton::clicked, this, &CSearchPage::SearchButtonClick);
  connect(ui_.FoundLB, &QListWidget::itemDoubleClicked, this, [this] { FoundLBDblClick(); });
  if (ui_.PageControl)
    connect(ui_.PageControl, &QTabWidget::currentChanged, this, [this] {
      if (!showingPage_) PageControlChange();
    });
  ui_.SearchCB->installEventFilter(this);
  if (QLineEdit* edit = ui_.SearchCB->lineEdit()) {
    edit->installEventFilter(this);
    // The box keeps what was typed. When its text loses the focus (as the box is disabled for
    // the search) Qt would put in the history entry that matches it but for case, "h21" for
    // "H21"; which entry the box shows is this page's to decide.
    QObject::disconnect(edit, SIGNAL(editingFinished()), ui_.SearchCB, nullptr);
  }
  ui_.FoundLB->installEventFilter(this);

  progressTimer_.setSingleShot(true);
  progressTimer_.setInterval(kProgressInterval);
  connect(&progressTimer_, &QTimer::timeout, this, [this] {
    if (ui_.SearchLabel->text() != progressText_) {
      ui_.SearchLabel->setText(progressText_);
      progressTimer_.start();
    }
  });
}

CSearchPage::~CSearchPage() { Finalize(); }

platform::IShell& CSearchPage::Shell() { return hooks_.Shell ? *hooks_.Shell : platform::Shell(); }

void CSearchPage::ShowPage(QWidget* page) {
  if (!ui_.PageControl || !page) return;
  showingPage_ = true;
  ui_.PageControl->setCurrentWidget(page);
  showingPage_ = false;
}

// ---- Starting and stopping ----

void CSearchPage::SearchButtonClick() {
  const QString text = ui_.SearchCB->currentText();
  if (text.isEmpty()) return;
  // A search under way, or one asked for and not yet begun: the button cancels it. The worker
  // ends after the playlist it is reading.
  if (!SearchStop || SearchRequested) {
    SearchStop = true;
    SearchRequested = false;
    return;
  }
  if (lists_.FileList().isEmpty()) return;

  int selected = -1;
  QStringList items;
  for (int i = 0; i < ui_.SearchCB->count(); ++i) items.append(ui_.SearchCB->itemText(i));
  const QStringList history = SearchHistoryAfter(items, text, selected);
  if (history != items) {
    const QSignalBlocker block(ui_.SearchCB);
    ui_.SearchCB->clear();
    ui_.SearchCB->addItems(history);
  }
  if (selected >= 0) {
    ui_.SearchCB->setCurrentIndex(selected);
  } else if (ui_.SearchCB->currentText() != text) {
    ui_.SearchCB->setCurrentIndex(-1);
    ui_.SearchCB->setEditText(text);
  }

  ClearSearchResults();
  // The box is disabled while the search runs, which takes the keyboard focus away from it;
  // it gets it back at the end, so that the next word can be typed at once.
  refocus_ = ui_.SearchCB->hasFocus() ||
             (ui_.SearchCB->lineEdit() && ui_.SearchCB->lineEdit()->hasFocus());
  ui_.SearchCB->setEnabled(false);
  ui_.SearchButton->setText(QCoreApplication::translate("CSearchPage", kCancelCaption));
  // The worker before has ended (a new search starts only when none runs); deleting it first
  // means the request below is taken by the worker it is meant for.
  SearchThread.reset();
  SearchRequested = true;
  SearchThread =
      std::make_unique<CSearchThread>(SearchStop, SearchRequested, lists_.FileList(),
                                      settings_.DisplayLevel, SearchResults, *this, this);
  SearchThread->SearchText = ui_.SearchCB->currentText();
  SearchThread->FallbackEncoding = EncodingFromName(settings_.m3uCharacterSet);
  SearchThread->FallbackLineEnding = LineEndingFromName(settings_.m3uCRCode);
  SearchThread->Pace = SearchPace;
  SearchThread->Start();
}

bool CSearchPage::SearchCBKeyDown(int key) {
  if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
  SearchButtonClick();
  return true;
}

void CSearchPage::PageControlChange() {
  if (!SearchStop || SearchRequested) {
    SearchStop = true;
    SearchRequested = false;
  }
}

void CSearchPage::ClearSearchResults() {
  if (!SearchStop || SearchRequested) {
    SearchStop = true;
    SearchRequested = false;
  }
  // What the worker still holds belongs to the results being cleared.
  if (SearchThread && !SearchThread->Finished()) SearchThread->DiscardResults();
  SearchResults.clear();
  ui_.FoundLB->clear();
  progressTimer_.stop();
  progressText_.clear();
  ui_.SearchLabel->clear();
}

void CSearchPage::Finalize() {
  ClearSearchResults();
  // Waits for the worker while serving its calls; it ends after its current step.
  SearchThread.reset();
  ClearSearchResults();
}

// ---- The worker's procedures ----

void CSearchPage::ShowSearchProgress(const QString& path) {
  progressText_ = QCoreApplication::translate("CSearchPage", "%1 を検索中・・・").arg(path);
  if (!progressTimer_.isActive()) {
    ui_.SearchLabel->setText(progressText_);
    progressTimer_.start();
  }
}

void CSearchPage::AddSearchRows(const QStringList& rows) { ui_.FoundLB->addItems(rows); }

void CSearchPage::ShowSearchEnd() {
  progressTimer_.stop();
  ui_.SearchButton->setText(QCoreApplication::translate("CSearchPage", kSearchCaption));
  ui_.SearchCB->setEnabled(true);
  if (refocus_ && ui_.SearchCB->isVisible()) ui_.SearchCB->setFocus();
  refocus_ = false;
  QString text = SearchStop ? QCoreApplication::translate("CSearchPage", "キャンセルしました：")
                            : QCoreApplication::translate("CSearchPage", "終了：");
  if (SearchResults.isEmpty())
    text += QCoreApplication::translate("CSearchPage", "みつかりませんでした");
  else
    text += QCoreApplication::translate("CSearchPage", "%n 件みつかりました", nullptr,
                                        int(SearchResults.size()));
  progressText_ = text;
  ui_.SearchLabel->setText(text);
}

bool CSearchPage::event(QEvent* e) {
  if (platform::AppEvent::Is(e, platform::AppMessage::SearchEnded)) {
    // The worker has ended its job; its object stays until the next search or the shutdown.
    if (SearchThread) SearchThread->Terminate();
    return true;
  }
  return QObject::event(e);
}

bool CSearchPage::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(e)->key();
    if (watched == ui_.FoundLB) return FoundLBKeyDown(key);
    if (watched == ui_.SearchCB || watched == ui_.SearchCB->lineEdit()) return SearchCBKeyDown(key);
  }
  return QObject::eventFilter(watched, e);
}

// ---- Results ----

void CSearchPage::FoundLBDblClick() {
  const int row = FocusedRow(ui_.FoundLB);
  if (row < 0 || row >= SearchResults.size()) return;
  const CSearchResult result = SearchResults.at(row);
  const int entry = lists_.FileListIndexOf(result.PlaylistPath);
  if (entry < 0) return;
  lists_.MakeFileEntryCurrent(entry);
  if (hooks_.Transport) hooks_.Transport->StopTrack();
  lists_.LoadMusicList();
  const int track = IndexOfPath(lists_.MusicList, result.TrackPath());
  if (track < 0) return;
  lists_.MusicIndex = track;
  SetSelectedRow(lists_.MusicLB(), track);
  ui_.FoundLB->clearSelection();
  SetFocusedRow(ui_.FoundLB, -1);
  ShowPage(ui_.MusicTS);
  if (hooks_.Transport) {
    hooks_.Transport->OpenCurrentTrack();
    hooks_.Transport->PlayFromStart();
  }
}

bool CSearchPage::FoundLBKeyDown(int key) {
  ListKeyActions actions;
  actions.Activate = [this] { FoundLBDblClick(); };
  return HandleListKey(key, actions);
}

void CSearchPage::MnFouldClearClick() { ClearSearchResults(); }

void CSearchPage::MnFoundExplorerOpenClick() {
  const int row = FocusedRow(ui_.FoundLB);
  if (SearchResults.isEmpty() || row < 0 || row >= SearchResults.size()) return;
  Shell().ShowInExplorer(MediaFileOf(SearchResults.at(row).TrackPath()));
}

void CSearchPage::MnFoundAddClick() {
  const int row = FocusedRow(ui_.FoundLB);
  if (row < 0 || row >= SearchResults.size()) return;
  lists_.MusicList.append(SearchResults.at(row).TrackPath());
  if (hooks_.SaveSettings) hooks_.SaveSettings();
  lists_.ShowMusicList();
}
