#include "transfer/export_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/app_events.h"
#include "transfer/size_format.h"

namespace {

class CRealExportDialogs final : public IExportDialogs {
 public:
  bool ConfirmCancel(QWidget* parent, const QString& question) override {
    return QMessageBox::information(parent, QApplication::applicationName(), question,
                                    QMessageBox::Ok | QMessageBox::No,
                                    QMessageBox::No) == QMessageBox::Ok;
  }
  void ShowTotals(QWidget* parent, const QString& text) override {
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), text, QMessageBox::Ok,
                    parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
  }
  void ShowTotalsAndFailures(QWidget* parent, const QString& text,
                             const QList<TransferFailure>& failures) override {
    if (failures.isEmpty()) {
      ShowTotals(parent, text);
      return;
    }
    // The totals, then every file that is not on the target with its reason, in a list that
    // scrolls when there are many.
    QDialog box(parent);
    box.setObjectName(QStringLiteral("TransferTotals"));
    box.setWindowTitle(QApplication::applicationName());
    auto* layout = new QVBoxLayout(&box);
    auto* label = new QLabel(text);
    label->setObjectName(QStringLiteral("TotalsLabel"));
    label->setTextFormat(Qt::PlainText);
    layout->addWidget(label);
    auto* list = new QTreeWidget;
    list->setObjectName(QStringLiteral("FailedList"));
    list->setRootIsDecorated(false);
    list->setHeaderLabels({QCoreApplication::translate("TExportForm", "ファイル"),
                           QCoreApplication::translate("TExportForm", "理由")});
    list->setAccessibleName(QCoreApplication::translate("TExportForm", "転送できなかったファイル"));
    for (const TransferFailure& f : failures)
      list->addTopLevelItem(new QTreeWidgetItem(QStringList{f.Path, f.Reason}));
    list->resizeColumnToContents(1);
    list->header()->setStretchLastSection(false);
    list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    list->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
    layout->addWidget(buttons);
    box.resize(560, 320);
    box.exec();
  }
};

}  // namespace

QString TransferTotalsText(qint64 totalBytes, int fileCount, int failedCount) {
  QString text = QCoreApplication::translate("TExportForm", "総ファイルサイズ : ") +
                 FormatTransferSize(totalBytes) + QLatin1Char('\n') +
                 QCoreApplication::translate("TExportForm", "総ファイル数 : ") +
                 QString::number(fileCount);
  if (failedCount > 0)
    text += QLatin1Char('\n') +
            QCoreApplication::translate("TExportForm", "転送できなかったファイル数 : ") +
            QString::number(failedCount);
  return text;
}

TExportForm::TExportForm(QWidget* parent)
    : QDialog(parent,
              Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      processLabel_(new QLabel),
      progressBar_(new QProgressBar),
      button_(new QPushButton(QCoreApplication::translate("TExportForm", "キャンセル"))) {
  setObjectName(QStringLiteral("ExportForm"));
  setWindowTitle(QCoreApplication::translate("TExportForm", "ファイル転送"));
  // A small window: the Japanese sans-serif at 11 pixels, the default font for what it lacks.
  QFont small = QApplication::font();
  small.setFamilies({QStringLiteral("Noto Sans CJK JP"), small.family()});
  small.setPixelSize(11);
  setFont(small);

  processLabel_->setObjectName(QStringLiteral("ProcessLabel"));
  // The status line follows the window's width; a long one is cut instead of widening it.
  processLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  // File names are shown as they are, never read as rich text.
  processLabel_->setTextFormat(Qt::PlainText);
  progressBar_->setObjectName(QStringLiteral("ProgressBar"));
  progressBar_->setRange(0, 100);
  progressBar_->setValue(0);
  progressBar_->setTextVisible(false);
  progressBar_->setFixedHeight(17);
  button_->setObjectName(QStringLiteral("Button"));
  button_->setAutoDefault(false);
  button_->setMinimumWidth(75);
  connect(button_, &QPushButton::clicked, this, &TExportForm::ButtonClick);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 6, 8, 5);
  layout->setSpacing(5);
  layout->addWidget(processLabel_);
  layout->addWidget(progressBar_);
  layout->addWidget(button_, 0, Qt::AlignHCenter);
  resize(QSize(437, 80).expandedTo(minimumSizeHint()));
}

TExportForm::~TExportForm() { FormDestroy(); }

IExportDialogs& TExportForm::Dialogs() {
  if (dialogs_) return *dialogs_;
  if (!realDialogs_) realDialogs_ = std::make_unique<CRealExportDialogs>();
  return *realDialogs_;
}

void TExportForm::PrepareTransferWindow() {
  progressBar_->setRange(0, 100);
  progressBar_->setValue(0);
  if (const QWidget* main = parentWidget() ? parentWidget()->window() : nullptr) {
    QPoint at = main->frameGeometry().topLeft() + QPoint(20, 150);
    // Kept on the screen when the main window lies near its edge.
    if (const QScreen* screen = main->screen()) {
      const QRect area = screen->availableGeometry();
      const QSize outer = frameGeometry().size();
      at.setX(std::max(area.left(), std::min(at.x(), area.left() + area.width() - outer.width())));
      at.setY(std::max(area.top(), std::min(at.y(), area.top() + area.height() - outer.height())));
    }
    move(at);
  }
  processLabel_->clear();
  button_->setText(QCoreApplication::translate("TExportForm", "キャンセル"));
}

void TExportForm::StartTransfer() {
  cancelled_.reset();
  Worker.reset();  // waits for the previous worker, serving its calls
  Worker = std::make_unique<CExportThread>(Entries, Lists, static_cast<IExportView&>(*this), this);
  Worker->MediaMask = MediaMask;
  Worker->OtherMask = OtherMask;
  Worker->TargetFolder = TargetFolder;
  Worker->CharacterSet = CharacterSet;
  Worker->CRCode = CRCode;
  Worker->FolderLevel = FolderLevel;
  Worker->SizeOnly = SizeOnly;
  Worker->Start();
}

void TExportForm::CancelTransfer() {
  if (!Worker || Worker->Finished()) {
    CloseWindow();
    return;
  }
  // Nothing new is written while the question is open.
  Worker->Pause();
  const bool stop = Dialogs().ConfirmCancel(
      this, QCoreApplication::translate("TExportForm", "転送を中断してよろしいですか？"));
  if (!Worker) return;  // the window went while the question was open
  if (!stop) {
    Worker->Resume();
    return;
  }
  Worker->Aborted = true;
  Worker->Terminate();
  if (Worker->Planning()) {
    // Planning writes nothing, so the window need not wait for it; a worker still reading a
    // playlist of a million lines ends on its own a moment later, writing nothing.
    Worker->Resume();
    cancelled_ = std::move(Worker);
  } else {
    // Lets the paused worker go on to its end: what it copied reaches the device first.
    Worker.reset();
  }
  CloseWindow();
}

void TExportForm::ButtonClick() { CancelTransfer(); }

void TExportForm::FormKeyPress(int key) {
  if (key == 27) CancelTransfer();
}

void TExportForm::TransferFinished() {
  if (destroying_ || !Worker) return;
  Dialogs().ShowTotalsAndFailures(
      this,
      TransferTotalsText(Worker->TotalBytes, Worker->PlaylistCount + Worker->FileCount,
                         Worker->FailedCount),
      Worker->Failures);
  // The worker ends by itself right after this handler.
  if (Worker) Worker->Terminate();
  CloseWindow();
}

void TExportForm::CloseWindow() {
  hide();
  if (EnableCommands) EnableCommands(true);
  emit Closed();
}

void TExportForm::FormDestroy() {
  if (destroying_) return;
  destroying_ = true;
  if (Worker) {
    // A running worker is stopped without its end message and waited for.
    Worker->Aborted = true;
    Worker->Terminate();
    Worker.reset();
  }
  cancelled_.reset();
}

void TExportForm::ShowTransferState(const QString& label, const QString& button, int progressMax,
                                    int progressPosition) {
  processLabel_->setText(label);
  button_->setText(button);
  // A bar whose maximum is 0 would show a busy animation instead of an empty bar.
  const int max = std::max(progressMax, 1);
  progressBar_->setRange(0, max);
  progressBar_->setValue(std::clamp(progressPosition, 0, max));
}

bool TExportForm::event(QEvent* e) {
  if (platform::AppEvent::Is(e, platform::AppMessage::TransferEnded)) {
    TransferFinished();
    return true;
  }
  return QDialog::event(e);
}

void TExportForm::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) {
    FormKeyPress(27);
    return;
  }
  QDialog::keyPressEvent(e);
}

void TExportForm::closeEvent(QCloseEvent* e) {
  // There is no close box; a close from the window manager is a request to cancel, and the
  // window hides once that is settled.
  e->ignore();
  CancelTransfer();
}

void TExportForm::reject() { CancelTransfer(); }
