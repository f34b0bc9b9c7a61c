/*
 * Binds the option pages' controls to one Settings object in both directions. ShowOptionSettings
 * and ShowGroupOptions copy the settings into the controls, and the handlers connected in the
 * constructor copy each change back into the settings. Setting a control's value in code fires the
 * same signals as a user's change, so ShowOptionSettings raises updating_. While it is raised,
 * some handlers skip storing, and the level and replay-gain handlers skip their follow-up work. A
 * change of the file-list display level recomputes DisplayLevel and calls the redraw hooks for the
 * file and group lists, and every replay-gain change calls its own hook.
 */
#include "settings/option_pages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <cmath>

#include "controls/number_edit.h"
#include "settings/settings.h"
#include "text/encoding.h"

namespace {

// Put into the edit by the default button; the edit's textChanged handler then stores it.
const QString kDefaultMediaMask = QStringLiteral("*.mp3;*.mp4;*.m4a;*.flac;*.wma;*.wav;");
// The default button stores this both in the edit and directly in the settings.
const QString kDefaultOtherExt = QStringLiteral("*.jpg;*.jpeg;");

// A box that already has items is left alone; a box filled here starts on its first item.
void FillIfEmpty(QComboBox* box, const QStringList& names) {
  if (box->count() > 0) return;
  box->addItems(names);
  box->setCurrentIndex(0);
}

// Selects the item whose text equals `text` regardless of case, else the first one. No
// handler runs: the setting keeps its text even when no item matched.
void SelectItem(QComboBox* box, const QString& text) {
  const int at = box->findText(text, Qt::MatchFixedString);
  // An empty box gets -1, which means no current item.
  box->setCurrentIndex(at >= 0 ? at : (box->count() > 0 ? 0 : -1));
}

// Narrows the edit's 64-bit value with a plain cast; this function does no range check.
int ToInt(std::int64_t value) { return static_cast<int>(value); }

// A pre-amplification in dB from its edit, to the hundredth (the edit holds single precision).
double Decibels(TNumberEdit* edit) { return std::round(edit->GetFloatValue() * 100.0) / 100.0; }

// The shortest text of a pre-amplification: 0, -3, 2.5.
QString DecibelText(double db) { return QString::number(db, 'g', 6); }

}  // namespace

// No control sets DisplayLevel. It is derived from the settings and recomputed here after
// ShowFileListLevel or ShowFileListAll changes, through DisplayLevelChanged.
void RecomputeDisplayLevel(Settings& settings) {
  settings.DisplayLevel = ComputeDisplayLevel(settings);
}

// The encoding and line-ending boxes get their item names before any handler is connected. The
// settings do not appear in the controls until ShowOptionSettings is called.
COptionPages::COptionPages(Settings& settings, const OptionControls& controls,
                           OptionRedraws redraws, QObject* parent)
    : QObject(parent), settings_(settings), c_(controls), redraws_(std::move(redraws)) {
  FillIfEmpty(c_.m3uCharacterSetCB, EncodingNames());
  FillIfEmpty(c_.ExportCharacterSetCB, EncodingNames());
  FillIfEmpty(c_.m3uCRCodeCB, LineEndingNames());
  FillIfEmpty(c_.ExportCRCodeCB, LineEndingNames());
  Connect();
}

void COptionPages::Connect() {
  // Adapts a handler with no arguments to QCheckBox::toggled; the handler reads the box's state
  // itself and ignores the signal's argument.
  auto onToggle = [this](QCheckBox* box, void (COptionPages::*handler)()) {
    connect(box, &QCheckBox::toggled, this, [this, handler] { (this->*handler)(); });
  };
  onToggle(c_.EnableAddGroupCB, &COptionPages::EnableAddGroupCBClick);
  onToggle(c_.NoAddFolderToGroupCB, &COptionPages::NoAddFolderToGroupCBClick);
  onToggle(c_.RandomMusicCB, &COptionPages::RandomMusicCBClick);
  onToggle(c_.WhenOpenSortFileRandomCB, &COptionPages::WhenOpenSortFileRandomCBClick);
  onToggle(c_.WhenOpenSelectFileRandomCB, &COptionPages::WhenOpenSelectFileRandomCBClick);
  onToggle(c_.RandomPreviousFileCB, &COptionPages::RandomPreviousFileCBClick);
  onToggle(c_.SearchFileDepthAllCB, &COptionPages::SearchFileDepthAllCBClick);
  onToggle(c_.LoadPreviousFilesCB, &COptionPages::LoadPreviousFilesCBClick);
  onToggle(c_.PlayWhenExecuteCB, &COptionPages::PlayWhenExecuteCBClick);
  onToggle(c_.PlayWhenOpenCB, &COptionPages::PlayWhenOpenCBClick);
  onToggle(c_.EnablePreviousTimerCB, &COptionPages::EnablePreviousTimerCBClick);
  onToggle(c_.ShowFLAllCB, &COptionPages::ShowFLAllCBClick);
  onToggle(c_.CopyFolderJpegCB, &COptionPages::CopyFolderJpegCBClick);
  onToggle(c_.ReplayGainPreventClippingCB, &COptionPages::ReplayGainPreventClippingCBClick);
  for (int mode = 0; mode < 3; ++mode) {
    // Only the newly checked button stores its mode. Modes 0 to 2 map to the three buttons through
    // ReplayGainButton.
    connect(ReplayGainButton(mode), &QRadioButton::toggled, this, [this, mode](bool checked) {
      if (checked) ReplayGainModeRBClick(mode);
    });
  }
  connect(c_.ReplayGainPreampNE, &TNumberEdit::Changed, this,
          &COptionPages::ReplayGainPreampNEChange);
  connect(c_.ReplayGainUntaggedPreampNE, &TNumberEdit::Changed, this,
          &COptionPages::ReplayGainUntaggedPreampNEChange);

  for (int mode = 0; mode < 4; ++mode) {
    // A radio button reports its checking; the one that loses the check has nothing to store.
    connect(RepeatButton(mode), &QRadioButton::toggled, this, [this, mode](bool checked) {
      if (checked) RepeatModeRBClick(mode);
    });
  }

  connect(c_.SearchFileDepthNE, &TNumberEdit::Changed, this,
          &COptionPages::SearchFileDepthNEChange);
  connect(c_.ShowFLLvlNE, &TNumberEdit::Changed, this, &COptionPages::ShowFLLvlNEChange);
  connect(c_.ExportFolderNE, &TNumberEdit::Changed, this, &COptionPages::ExportFolderNEChange);
  // textChanged also fires when the text is set in code, so the default buttons and
  // ShowOptionSettings reach these handlers too.
  connect(c_.MediaMaskEdit, &QLineEdit::textChanged, this, &COptionPages::MediaMaskEditChange);
  connect(c_.ExportOtherExtEdit, &QLineEdit::textChanged, this,
          &COptionPages::ExportOtherExtEditChange);
  connect(c_.MnMediaMaskDefaultButton, &QPushButton::clicked, this,
          &COptionPages::MnMediaMaskDefaultButtonClick);
  connect(c_.OMExtDefaultButton, &QPushButton::clicked, this,
          &COptionPages::OMExtDefaultButtonClick);

  // activated fires only on a user's choice and not on SelectItem's setCurrentIndex, so showing
  // the settings never replaces a stored text with an item's text.
  connect(c_.m3uCharacterSetCB, &QComboBox::activated, this,
          &COptionPages::m3uCharacterSetCBChange);
  connect(c_.m3uCRCodeCB, &QComboBox::activated, this, &COptionPages::m3uCRCodeCBChange);
  connect(c_.ExportCharacterSetCB, &QComboBox::activated, this,
          &COptionPages::ExportCharacterSetCBChange);
  connect(c_.ExportCRCodeCB, &QComboBox::activated, this, &COptionPages::ExportCRCodeCBChange);
}

// Maps RepeatMode 0 to 3 to its radio button. Any other value gives null, which ShowOptionSettings
// treats as no button checked.
QRadioButton* COptionPages::RepeatButton(int mode) const {
  switch (mode) {
    case 0:
      return c_.RepeatMode0RB;
    case 1:
      return c_.RepeatMode1RB;
    case 2:
      return c_.RepeatMode2RB;
    case 3:
      return c_.RepeatMode3RB;
    default:
      return nullptr;
  }
}

// Maps ReplayGainMode 0 to 2 to its button; any other value gives null.
QRadioButton* COptionPages::ReplayGainButton(int mode) const {
  switch (mode) {
    case 0:
      return c_.ReplayGainMode0RB;
    case 1:
      return c_.ReplayGainMode1RB;
    case 2:
      return c_.ReplayGainMode2RB;
    default:
      return nullptr;
  }
}

void COptionPages::ShowOptionSettings() {
  const Settings& s = settings_;
  // Raised so that handlers fired by the setters below can tell a shown value from a user's
  // change.
  updating_ = true;

  c_.SearchFileDepthNE->setText(QString::number(s.SearchFileDepth));
  c_.SearchFileDepthAllCB->setChecked(s.SearchFileDepthAll);
  // The edit is enabled only while the "all" box is off, the same rule that
  // SearchFileDepthAllCBClick keeps.
  c_.SearchFileDepthNE->setEnabled(!s.SearchFileDepthAll);

  c_.PlayWhenOpenCB->setChecked(s.PlayWhenOpen);
  c_.EnablePreviousTimerCB->setChecked(s.EnablePreviousTimer);
  c_.LoadPreviousFilesCB->setChecked(s.LoadPreviousFiles);
  // A box already in the state of its setting reports no change, so the states that follow
  // from a box are set here as well.
  c_.RandomPreviousFileCB->setEnabled(s.LoadPreviousFiles);
  c_.PlayWhenExecuteCB->setChecked(s.PlayWhenExecute);

  c_.MediaMaskEdit->setText(s.MediaMask);

  // ShowFLLvlNEChange and ShowFLAllCBClick still store these values while updating_ is raised;
  // they skip only the recompute and the redraws.
  c_.ShowFLLvlNE->setText(QString::number(s.ShowFileListLevel));
  c_.ShowFLAllCB->setChecked(s.ShowFileListAll);
  c_.ShowFLLvlNE->setEnabled(!s.ShowFileListAll);

  SelectItem(c_.m3uCharacterSetCB, s.m3uCharacterSet);
  SelectItem(c_.m3uCRCodeCB, s.m3uCRCode);

  // For a RepeatMode outside 0 to 3, such as 7, RepeatButton gives null and every button is
  // cleared. The stored 7 stays as it is until the user checks a button.
  if (QRadioButton* button = RepeatButton(s.RepeatMode)) {
    button->setChecked(true);
  } else {
    // Exclusive buttons cannot all be cleared while they are exclusive.
    for (int mode = 0; mode < 4; ++mode) {
      QRadioButton* b = RepeatButton(mode);
      b->setAutoExclusive(false);
      b->setChecked(false);
      b->setAutoExclusive(true);
    }
  }

  c_.WhenOpenSortFileRandomCB->setChecked(s.WhenOpenSortFileRandom);
  c_.WhenOpenSelectFileRandomCB->setChecked(s.WhenOpenSelectFileRandom);
  c_.RandomMusicCB->setChecked(s.RandomMusic);
  c_.RandomPreviousFileCB->setChecked(s.RandomPreviousFile);

  // The mode is read within its range, so one of the buttons always matches.
  if (QRadioButton* button = ReplayGainButton(s.ReplayGainMode)) button->setChecked(true);
  // Any Changed signal that these setters fire stores the rounded value, but ReplayGainChanged
  // calls no hook while updating_ is raised.
  c_.ReplayGainPreampNE->setText(DecibelText(s.ReplayGainPreamp));
  c_.ReplayGainUntaggedPreampNE->setText(DecibelText(s.ReplayGainUntaggedPreamp));
  c_.ReplayGainPreventClippingCB->setChecked(s.ReplayGainPreventClipping);

  c_.ExportFolderNE->setText(QString::number(s.ExportFolderLevel));
  SelectItem(c_.ExportCharacterSetCB, s.ExportCharacterSet);
  SelectItem(c_.ExportCRCodeCB, s.ExportCRCode);
  c_.ExportOtherExtEdit->setText(s.ExportOtherExt);
  c_.CopyFolderJpegCB->setChecked(s.CopyFolderJpeg);

  // Lowered last, after every setter above has run its handlers.
  updating_ = false;
}

// No updating_ guard is needed here: the two handlers only store the same values back.
void COptionPages::ShowGroupOptions() {
  c_.EnableAddGroupCB->setChecked(settings_.EnableAddGroup);
  c_.NoAddFolderToGroupCB->setChecked(settings_.NoAddFolderToGroup);
}

// DisplayLevel is recomputed before the redraws, which come after it; a redraw hook left empty is
// skipped.
void COptionPages::DisplayLevelChanged() {
  RecomputeDisplayLevel(settings_);
  if (redraws_.ShowFileList) redraws_.ShowFileList();
  if (redraws_.ShowGroupList) redraws_.ShowGroupList();
}

void COptionPages::EnableAddGroupCBClick() {
  settings_.EnableAddGroup = c_.EnableAddGroupCB->isChecked();
}

void COptionPages::NoAddFolderToGroupCBClick() {
  settings_.NoAddFolderToGroup = c_.NoAddFolderToGroupCB->isChecked();
}

// Called only for the newly checked button (see Connect).
void COptionPages::RepeatModeRBClick(int mode) { settings_.RepeatMode = mode; }

void COptionPages::RandomMusicCBClick() { settings_.RandomMusic = c_.RandomMusicCB->isChecked(); }

void COptionPages::WhenOpenSortFileRandomCBClick() {
  settings_.WhenOpenSortFileRandom = c_.WhenOpenSortFileRandomCB->isChecked();
}

void COptionPages::WhenOpenSelectFileRandomCBClick() {
  settings_.WhenOpenSelectFileRandom = c_.WhenOpenSelectFileRandomCB->isChecked();
}

void COptionPages::RandomPreviousFileCBClick() {
  settings_.RandomPreviousFile = c_.RandomPreviousFileCB->isChecked();
}

void COptionPages::SearchFileDepthNEChange() {
  // While the settings are shown, nothing is stored; the setting already holds the number that was
  // written into the edit.
  if (updating_) return;
  settings_.SearchFileDepth = ToInt(c_.SearchFileDepthNE->GetIntegerValue());
}

void COptionPages::SearchFileDepthAllCBClick() {
  // The edit's enabled state follows the box even while the settings are shown; only the storing
  // is skipped.
  c_.SearchFileDepthNE->setEnabled(!c_.SearchFileDepthAllCB->isChecked());
  if (updating_) return;
  settings_.SearchFileDepthAll = c_.SearchFileDepthAllCB->isChecked();
}

void COptionPages::MediaMaskEditChange() {
  // An empty mask would match nothing; "*" keeps every file. Setting the text runs this
  // handler again, which stores it.
  if (c_.MediaMaskEdit->text().isEmpty()) c_.MediaMaskEdit->setText(QStringLiteral("*"));
  settings_.MediaMask = c_.MediaMaskEdit->text();
}

void COptionPages::MnMediaMaskDefaultButtonClick() { c_.MediaMaskEdit->setText(kDefaultMediaMask); }

// RandomPreviousFileCB stays enabled only while LoadPreviousFiles is on, the same rule that
// ShowOptionSettings sets.
void COptionPages::LoadPreviousFilesCBClick() {
  settings_.LoadPreviousFiles = c_.LoadPreviousFilesCB->isChecked();
  c_.RandomPreviousFileCB->setEnabled(settings_.LoadPreviousFiles);
}

void COptionPages::PlayWhenExecuteCBClick() {
  settings_.PlayWhenExecute = c_.PlayWhenExecuteCB->isChecked();
}

void COptionPages::PlayWhenOpenCBClick() {
  settings_.PlayWhenOpen = c_.PlayWhenOpenCB->isChecked();
}

void COptionPages::EnablePreviousTimerCBClick() {
  settings_.EnablePreviousTimer = c_.EnablePreviousTimerCB->isChecked();
}

void COptionPages::ShowFLLvlNEChange() {
  // The level is stored even while updating_ is raised; only the recompute and the redraws wait
  // for a user's change.
  settings_.ShowFileListLevel = ToInt(c_.ShowFLLvlNE->GetIntegerValue());
  if (updating_) return;
  DisplayLevelChanged();
}

void COptionPages::ShowFLAllCBClick() {
  c_.ShowFLLvlNE->setEnabled(!c_.ShowFLAllCB->isChecked());
  settings_.ShowFileListAll = c_.ShowFLAllCB->isChecked();
  if (updating_) return;
  DisplayLevelChanged();
}

void COptionPages::m3uCharacterSetCBChange() {
  // The item's text is stored, not its index; SelectItem finds the item again by that text when
  // the settings are shown.
  settings_.m3uCharacterSet = c_.m3uCharacterSetCB->currentText();
}

void COptionPages::m3uCRCodeCBChange() { settings_.m3uCRCode = c_.m3uCRCodeCB->currentText(); }

void COptionPages::ExportFolderNEChange() {
  settings_.ExportFolderLevel = ToInt(c_.ExportFolderNE->GetIntegerValue());
}

void COptionPages::ExportCharacterSetCBChange() {
  settings_.ExportCharacterSet = c_.ExportCharacterSetCB->currentText();
}

void COptionPages::ExportCRCodeCBChange() {
  settings_.ExportCRCode = c_.ExportCRCodeCB->currentText();
}

void COptionPages::ExportOtherExtEditChange() {
  settings_.ExportOtherExt = c_.ExportOtherExtEdit->text();
}

void COptionPages::OMExtDefaultButtonClick() {
  // The edit's textChanged handler stores the same text again whenever the text actually changes.
  c_.ExportOtherExtEdit->setText(kDefaultOtherExt);
  settings_.ExportOtherExt = kDefaultOtherExt;
}

void COptionPages::CopyFolderJpegCBClick() {
  // Skipped while the settings are shown, so only a user's toggle is stored.
  if (updating_) return;
  settings_.CopyFolderJpeg = c_.CopyFolderJpegCB->isChecked();
}

// Every replay-gain handler stores its value first and then calls this, so the hook sees the new
// value. Nothing is called while the settings are shown.
void COptionPages::ReplayGainChanged() {
  if (updating_) return;
  if (redraws_.ReplayGainChanged) redraws_.ReplayGainChanged();
}

void COptionPages::ReplayGainModeRBClick(int mode) {
  settings_.ReplayGainMode = mode;
  ReplayGainChanged();
}

void COptionPages::ReplayGainPreampNEChange() {
  // Rounded to the hundredth: an edit holding 2.4999998 gives round(249.99998) = 250, which is
  // stored as 2.5.
  settings_.ReplayGainPreamp = Decibels(c_.ReplayGainPreampNE);
  ReplayGainChanged();
}

void COptionPages::ReplayGainUntaggedPreampNEChange() {
  settings_.ReplayGainUntaggedPreamp = Decibels(c_.ReplayGainUntaggedPreampNE);
  ReplayGainChanged();
}

void COptionPages::ReplayGainPreventClippingCBClick() {
  settings_.ReplayGainPreventClipping = c_.ReplayGainPreventClippingCB->isChecked();
  ReplayGainChanged();
}
