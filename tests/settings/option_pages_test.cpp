/*
 * Checks that COptionPages, built over real Qt widgets and a Settings object, writes each user
 * action on a control into the matching settings field, enables or disables the edits that depend
 * on a box, calls its redraw callbacks, and fills the drop-down lists. It also checks that
 * ShowOptionSettings and ShowGroupOptions copy settings into the controls without writing them
 * back or redrawing. The Pages fixture owns the widgets, the settings and three call counters, and
 * hands all of them to COptionPages. Tests drive the widgets with clicks and QTest key presses.
 * The parameterised tables use pointers to members to pair each control with its settings field.
 */
#include "settings/option_pages.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <functional>
#include <ostream>
#include <string>

#include "controls/number_edit.h"
#include "library/qt_print.h"
#include "settings/settings.h"

namespace {

// Builds an edit that accepts a minus sign, with its starting text and Latin-1 limits. The test
// cases below show the limits clamping typed values, for example 5000 into a 0..1000 edit is
// stored as 1000.
TNumberEdit* NumberEdit(QWidget* parent, const char* text, const char* min, const char* max) {
  auto* edit = new TNumberEdit(parent);
  edit->setText(QString::fromLatin1(text));
  edit->SetMinus(true);
  edit->SetMax(QString::fromLatin1(max));
  edit->SetMin(QString::fromLatin1(min));
  return edit;
}

// The option controls as the window's design makes them (empty combo boxes included, which the
// pages fill), with the redraws counted.
struct Pages {
  // Members are initialised in declaration order and pages is declared last. So when Controls()
  // and Redraws() run here, window, the radio group widgets, settings and the zeroed counters
  // already exist.
  Pages() : pages(settings, Controls(), Redraws()) {}

  // Radio buttons are parented to repeat or replayGain rather than window. Qt makes auto-exclusive
  // radio buttons exclusive among siblings, so each mode set forms its own group. Everything else
  // hangs off window, which deletes it.
  OptionControls Controls() {
    OptionControls c;
    // Boxes start clear unless asked otherwise. EnableAddGroup and SearchFileDepthAll start
    // checked, and the tests below rely on that.
    auto box = [this](bool checked = false) {
      auto* b = new QCheckBox(&window);
      b->setChecked(checked);
      return b;
    };
    c.EnableAddGroupCB = box(true);
    c.NoAddFolderToGroupCB = box();
    c.RepeatMode0RB = new QRadioButton(&repeat);
    c.RepeatMode1RB = new QRadioButton(&repeat);
    c.RepeatMode2RB = new QRadioButton(&repeat);
    c.RepeatMode3RB = new QRadioButton(&repeat);
    c.RandomMusicCB = box();
    c.WhenOpenSortFileRandomCB = box();
    c.WhenOpenSelectFileRandomCB = box();
    c.RandomPreviousFileCB = box();
    c.SearchFileDepthNE = NumberEdit(&window, "0", "0", "1000");
    // Disabled to match the checked all-depths box, which is the state the pages would produce for
    // it.
    c.SearchFileDepthNE->setEnabled(false);
    c.SearchFileDepthAllCB = box(true);
    c.MediaMaskEdit = new QLineEdit(&window);
    c.MnMediaMaskDefaultButton = new QPushButton(&window);
    c.LoadPreviousFilesCB = box();
    c.PlayWhenExecuteCB = box();
    c.PlayWhenOpenCB = box();
    c.EnablePreviousTimerCB = box();
    c.ShowFLLvlNE = NumberEdit(&window, "1", "0", "1000");
    c.ShowFLAllCB = box();
    c.m3uCharacterSetCB = new QComboBox(&window);
    c.m3uCRCodeCB = new QComboBox(&window);
    c.ExportFolderNE = NumberEdit(&window, "1", "0", "100");
    c.ExportCharacterSetCB = new QComboBox(&window);
    c.ExportCRCodeCB = new QComboBox(&window);
    c.ExportOtherExtEdit = new QLineEdit(&window);
    c.OMExtDefaultButton = new QPushButton(&window);
    c.CopyFolderJpegCB = box();
    c.ReplayGainMode0RB = new QRadioButton(&replayGain);
    c.ReplayGainMode1RB = new QRadioButton(&replayGain);
    c.ReplayGainMode2RB = new QRadioButton(&replayGain);
    c.ReplayGainPreampNE = NumberEdit(&window, "0", "-15", "15");
    // Allows decimal input, so the preamp cases such as "-2.5" can be typed at all.
    c.ReplayGainPreampNE->SetFloatEnabled(true);
    c.ReplayGainUntaggedPreampNE = NumberEdit(&window, "0", "-15", "15");
    c.ReplayGainUntaggedPreampNE->SetFloatEnabled(true);
    c.ReplayGainPreventClippingCB = box();
    // Keeps a copy of the pointers so tests reach the same widgets the pages were given.
    controls = c;
    return c;
  }
  OptionRedraws Redraws() {
    // The callbacks are passed in the order file redraw, group redraw, replay gain change, and
    // each one only increments its counter.
    return {[this] { ++fileRedraws; }, [this] { ++groupRedraws; }, [this] { ++replayGainChanges; }};
  }

  QWidget window;
  // repeat and replayGain are declared after window, so they are destroyed before it. Qt removes a
  // destroyed child from its parent, so window does not delete them again.
  QWidget repeat{&window};
  QWidget replayGain{&window};
  Settings settings;
  OptionControls controls;
  int fileRedraws = 0;
  int groupRedraws = 0;
  int replayGainChanges = 0;
  COptionPages pages;
};

// Replaces the text the way a user would. The handlers therefore see each intermediate text, for
// example "-", "-2", "-2." and then "-2.5", rather than one jump.
void Retype(QLineEdit* edit, const QString& text) {
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Backspace);
  QTest::keyClicks(edit, text);
}

// ---- Check boxes ----

struct BoxCase {
  const char* name;
  // Selects the control from OptionControls, while field selects the bool it must write in
  // Settings.
  QCheckBox* OptionControls::*box;
  bool Settings::*field;
};
// Lets gtest print the case name in failure messages instead of the struct's raw bytes.
void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.name; }

class CheckBoxTest : public testing::TestWithParam<BoxCase> {};

TEST_P(CheckBoxTest, ClickStoresTheBoxState) {
  const BoxCase& c = GetParam();
  Pages p;
  QCheckBox* box = p.controls.*c.box;
  // Two clicks cover both directions. Boxes that start checked are cleared by the first click and
  // set again by the second.
  for (int click = 0; click < 2; ++click) {
    box->click();
    EXPECT_EQ(p.settings.*c.field, box->isChecked()) << click;
  }
}

// Pastes one name into both members, so BOX(RandomMusic) pairs RandomMusicCB with
// Settings::RandomMusic. ShowFileListAll is written out because its control is named differently.
#define BOX(name) \
  BoxCase { #name, &OptionControls::name##CB, &Settings::name }
const BoxCase kBoxes[] = {
    BOX(EnableAddGroup),
    BOX(NoAddFolderToGroup),
    BOX(RandomMusic),
    BOX(WhenOpenSortFileRandom),
    BOX(WhenOpenSelectFileRandom),
    BOX(RandomPreviousFile),
    BOX(SearchFileDepthAll),
    BOX(LoadPreviousFiles),
    BOX(PlayWhenExecute),
    BOX(PlayWhenOpen),
    BOX(EnablePreviousTimer),
    BoxCase{"ShowFileListAll", &OptionControls::ShowFLAllCB, &Settings::ShowFileListAll},
    BOX(CopyFolderJpeg),
    BOX(ReplayGainPreventClipping),
};
#undef BOX

// The name generator turns each case into its own test name, such as
// Boxes/CheckBoxTest.ClickStoresTheBoxState/RandomMusic.
INSTANTIATE_TEST_SUITE_P(Boxes, CheckBoxTest, testing::ValuesIn(kBoxes),
                         [](const testing::TestParamInfo<BoxCase>& i) { return i.param.name; });

TEST(OptionPages, RepeatButtonsStoreTheirMode) {
  Pages p;
  QRadioButton* buttons[] = {p.controls.RepeatMode0RB, p.controls.RepeatMode1RB,
                             p.controls.RepeatMode2RB, p.controls.RepeatMode3RB};
  // The order is not ascending, so each click moves the checked button to a different one. The
  // button index is the stored mode.
  for (int mode : {2, 0, 3, 1}) {
    buttons[mode]->click();
    EXPECT_EQ(p.settings.RepeatMode, mode);
  }
}

TEST(OptionPages, ReplayGainControlsStoreTheirSettingsAndTellThePlayer) {
  Pages p;
  QRadioButton* modes[] = {p.controls.ReplayGainMode0RB, p.controls.ReplayGainMode1RB,
                           p.controls.ReplayGainMode2RB};
  int changes = 0;
  for (int mode : {2, 1, 0}) {
    modes[mode]->click();
    EXPECT_EQ(p.settings.ReplayGainMode, mode);
    // Each mode click must call the replay gain callback exactly once, so the counter tracks
    // clicks one for one.
    EXPECT_EQ(p.replayGainChanges, ++changes);
  }
  // Decimal pre-amplifications in dB, within ±15.
  struct Typed {
    TNumberEdit* edit;
    const char* text;
    double Settings::*field;
    double expected;
  };
  const Typed typed[] = {
      {p.controls.ReplayGainPreampNE, "-2.5", &Settings::ReplayGainPreamp, -2.5},
      {p.controls.ReplayGainPreampNE, "6", &Settings::ReplayGainPreamp, 6.0},
      {p.controls.ReplayGainUntaggedPreampNE, "-1.3", &Settings::ReplayGainUntaggedPreamp, -1.3},
      {p.controls.ReplayGainUntaggedPreampNE, "40", &Settings::ReplayGainUntaggedPreamp, 15.0},
  };
  for (const Typed& t : typed) {
    Retype(t.edit, t.text);
    EXPECT_DOUBLE_EQ(p.settings.*t.field, t.expected) << t.text;
  }
  // Only a lower bound is checked here, because typing key by key may report several intermediate
  // values per edit.
  EXPECT_GT(p.replayGainChanges, changes);
  p.controls.ReplayGainPreventClippingCB->click();
  EXPECT_TRUE(p.settings.ReplayGainPreventClipping);

  // Shown from the settings: the controls follow them, and the player is not told again.
  p.settings.ReplayGainMode = 2;
  p.settings.ReplayGainPreamp = 3.5;
  p.settings.ReplayGainUntaggedPreamp = -4;
  p.settings.ReplayGainPreventClipping = false;
  changes = p.replayGainChanges;
  // Showing must not call the replay gain callback, although the mode, both preamps and the
  // clipping box all change.
  p.pages.ShowOptionSettings();
  EXPECT_EQ(p.replayGainChanges, changes);
  EXPECT_TRUE(p.controls.ReplayGainMode2RB->isChecked());
  EXPECT_EQ(p.controls.ReplayGainPreampNE->text(), "3.5");
  EXPECT_EQ(p.controls.ReplayGainUntaggedPreampNE->text(), "-4");
  EXPECT_FALSE(p.controls.ReplayGainPreventClippingCB->isChecked());
  // The handlers fired by the control updates must leave the settings as they were set.
  EXPECT_EQ(p.settings.ReplayGainMode, 2);
  EXPECT_DOUBLE_EQ(p.settings.ReplayGainPreamp, 3.5);
  EXPECT_DOUBLE_EQ(p.settings.ReplayGainUntaggedPreamp, -4.0);
}

// ---- Edits ----

struct EditCase {
  const char* name;
  TNumberEdit* OptionControls::*edit;
  const char* typed;
  std::int32_t Settings::*field;
  std::int32_t expected;
};
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class NumberEditTest : public testing::TestWithParam<EditCase> {};

TEST_P(NumberEditTest, TypingStoresTheValueWithinTheLimits) {
  const EditCase& c = GetParam();
  Pages p;
  TNumberEdit* edit = p.controls.*c.edit;
  // The depth edit starts disabled because its all box is checked, and a disabled edit takes no
  // typed keys.
  edit->setEnabled(true);
  Retype(edit, c.typed);
  EXPECT_EQ(p.settings.*c.field, c.expected);
}

// The limits come from the fixture's NumberEdit calls: depth 0..1000 and export level 0..100. So
// "5000" stores 1000 and "250" stores 100.
const EditCase kEdits[] = {
    {"Depth", &OptionControls::SearchFileDepthNE, "12", &Settings::SearchFileDepth, 12},
    {"DepthAboveItsLimit", &OptionControls::SearchFileDepthNE, "5000", &Settings::SearchFileDepth,
     1000},
    {"Level", &OptionControls::ShowFLLvlNE, "3", &Settings::ShowFileListLevel, 3},
    {"ExportLevel", &OptionControls::ExportFolderNE, "7", &Settings::ExportFolderLevel, 7},
    {"ExportLevelAboveItsLimit", &OptionControls::ExportFolderNE, "250",
     &Settings::ExportFolderLevel, 100},
};

INSTANTIATE_TEST_SUITE_P(Edits, NumberEditTest, testing::ValuesIn(kEdits),
                         [](const testing::TestParamInfo<EditCase>& i) { return i.param.name; });

TEST(OptionPages, AnEmptyMediaMaskBecomesEverything) {
  Pages p;
  // Text set from code is stored too, unlike an index set from code in the drop-down lists.
  p.controls.MediaMaskEdit->setText("*.ogg;");
  EXPECT_EQ(p.settings.MediaMask, "*.ogg;");
  p.controls.MediaMaskEdit->selectAll();
  QTest::keyClick(p.controls.MediaMaskEdit, Qt::Key_Delete);
  // Emptying the media mask puts "*" into both the edit and the setting.
  EXPECT_EQ(p.controls.MediaMaskEdit->text(), "*");
  EXPECT_EQ(p.settings.MediaMask, "*");
}

// Unlike the media mask, an emptied transfer mask is stored empty and the edit is not refilled.
TEST(OptionPages, AnEmptyTransferMaskStaysEmpty) {
  Pages p;
  p.controls.ExportOtherExtEdit->setText("*.png;");
  p.controls.ExportOtherExtEdit->clear();
  EXPECT_EQ(p.controls.ExportOtherExtEdit->text(), "");
  EXPECT_EQ(p.settings.ExportOtherExt, "");
}

TEST(OptionPages, DefaultButtonsRestoreTheirMasks) {
  struct Case {
    QLineEdit* edit;
    QPushButton* button;
    const QString* setting;
    const char* expected;
  };
  Pages p;
  const Case cases[] = {{p.controls.MediaMaskEdit, p.controls.MnMediaMaskDefaultButton,
                         &p.settings.MediaMask, "*.mp3;*.mp4;*.m4a;*.flac;*.wma;*.wav;"},
                        {p.controls.ExportOtherExtEdit, p.controls.OMExtDefaultButton,
                         &p.settings.ExportOtherExt, "*.jpg;*.jpeg;"}};
  for (const Case& c : cases) {
    c.edit->setText("*.x;");
    // Confirms the edit already writes the setting, so the checks after the click measure the
    // button alone.
    ASSERT_EQ(*c.setting, "*.x;");
    c.button->click();
    EXPECT_EQ(c.edit->text(), c.expected);
    EXPECT_EQ(*c.setting, c.expected);
  }
}

// ---- States that follow from a box ----

TEST(OptionPages, AllLevelsBoxesEnableTheirEditsWhenClear) {
  struct Case {
    QCheckBox* box;
    TNumberEdit* edit;
    bool Settings::*field;
  };
  Pages p;
  const Case cases[] = {
      {p.controls.SearchFileDepthAllCB, p.controls.SearchFileDepthNE,
       &Settings::SearchFileDepthAll},
      {p.controls.ShowFLAllCB, p.controls.ShowFLLvlNE, &Settings::ShowFileListAll}};
  for (const Case& c : cases) {
    for (bool all : {false, true, false}) {
      // Clicks only when the state differs, so each step is one real toggle. The depth box starts
      // checked, so its first step clicks.
      if (c.box->isChecked() != all) c.box->click();
      EXPECT_EQ(c.edit->isEnabled(), !all);
    }
    // The same after the settings are shown, whatever state the box was in before.
    for (bool all : {false, true}) {
      // Sets the field directly and then shows the settings, so the box and the edit's enabled
      // state come from the settings rather than from a click.
      p.settings.*c.field = all;
      p.pages.ShowOptionSettings();
      EXPECT_EQ(c.box->isChecked(), all);
      EXPECT_EQ(c.edit->isEnabled(), !all);
    }
  }
}

TEST(OptionPages, LoadPreviousFilesEnablesTheRandomBoxOnly) {
  Pages p;
  p.controls.RandomPreviousFileCB->click();
  ASSERT_TRUE(p.settings.RandomPreviousFile);
  // Checked from code so that the next click turns the box off. Clearing it must disable the
  // random box while that box keeps both its check and its setting.
  p.controls.LoadPreviousFilesCB->setChecked(true);
  p.controls.LoadPreviousFilesCB->click();
  EXPECT_FALSE(p.settings.LoadPreviousFiles);
  EXPECT_FALSE(p.controls.RandomPreviousFileCB->isEnabled());
  EXPECT_TRUE(p.settings.RandomPreviousFile);
  EXPECT_TRUE(p.controls.RandomPreviousFileCB->isChecked());
  p.controls.LoadPreviousFilesCB->click();
  EXPECT_TRUE(p.controls.RandomPreviousFileCB->isEnabled());
}

// DisplayLevel follows the level edit and the all box: text "0" gives 0, checking all gives -1,
// and clearing all gives back the edit's 0. Each change redraws both lists once.
TEST(OptionPages, DisplayLevelChangesRedrawBothLists) {
  Pages p;
  p.controls.ShowFLLvlNE->setText("0");
  EXPECT_EQ(p.settings.DisplayLevel, 0);
  EXPECT_EQ(p.fileRedraws, 1);
  EXPECT_EQ(p.groupRedraws, 1);
  p.controls.ShowFLAllCB->click();
  EXPECT_EQ(p.settings.DisplayLevel, -1);
  EXPECT_FALSE(p.controls.ShowFLLvlNE->isEnabled());
  EXPECT_EQ(p.fileRedraws, 2);
  EXPECT_EQ(p.groupRedraws, 2);
  p.controls.ShowFLAllCB->click();
  EXPECT_EQ(p.settings.DisplayLevel, 0);
  EXPECT_EQ(p.fileRedraws, 3);
}

// ---- Showing the settings ----

TEST(OptionPages, ShowOptionSettingsCopiesEverySettingWithoutRedrawing) {
  Pages p;
  Settings& s = p.settings;
  s.SearchFileDepth = 4;
  s.SearchFileDepthAll = false;
  s.PlayWhenOpen = false;
  s.EnablePreviousTimer = true;
  s.LoadPreviousFiles = false;
  s.PlayWhenExecute = true;
  s.MediaMask = "*.ogg;";
  s.ShowFileListLevel = 3;
  s.ShowFileListAll = true;
  // Matched against the list items without regard to case, so the box shows its own item "UTF-8N".
  s.m3uCharacterSet = "utf-8n";  // letter case is ignored
  s.m3uCRCode = "LF";
  s.RepeatMode = 2;
  s.WhenOpenSortFileRandom = true;
  s.WhenOpenSelectFileRandom = true;
  s.RandomMusic = true;
  s.RandomPreviousFile = true;
  s.ExportFolderLevel = 0;
  // With no matching item, the box stays on its first item, Shift-JIS.
  s.ExportCharacterSet = "EUC-JP";  // not in the list
  s.ExportCRCode = "CR";
  s.ExportOtherExt = "*.png;";
  s.CopyFolderJpeg = true;
  // A snapshot taken before showing, so the checks afterwards can prove nothing was written back.
  const Settings before = s;
  p.pages.ShowOptionSettings();

  const OptionControls& c = p.controls;
  EXPECT_EQ(c.SearchFileDepthNE->text(), "4");
  EXPECT_TRUE(c.SearchFileDepthNE->isEnabled());
  EXPECT_FALSE(c.SearchFileDepthAllCB->isChecked());
  EXPECT_FALSE(c.PlayWhenOpenCB->isChecked());
  EXPECT_TRUE(c.EnablePreviousTimerCB->isChecked());
  EXPECT_FALSE(c.LoadPreviousFilesCB->isChecked());
  EXPECT_FALSE(c.RandomPreviousFileCB->isEnabled());
  EXPECT_TRUE(c.PlayWhenExecuteCB->isChecked());
  EXPECT_EQ(c.MediaMaskEdit->text(), "*.ogg;");
  EXPECT_EQ(c.ShowFLLvlNE->text(), "3");
  EXPECT_FALSE(c.ShowFLLvlNE->isEnabled());
  EXPECT_TRUE(c.ShowFLAllCB->isChecked());
  EXPECT_EQ(c.m3uCharacterSetCB->currentText(), "UTF-8N");
  EXPECT_EQ(c.m3uCRCodeCB->currentText(), "LF");
  EXPECT_TRUE(c.RepeatMode2RB->isChecked());
  EXPECT_TRUE(c.WhenOpenSortFileRandomCB->isChecked());
  EXPECT_TRUE(c.WhenOpenSelectFileRandomCB->isChecked());
  EXPECT_TRUE(c.RandomMusicCB->isChecked());
  EXPECT_TRUE(c.RandomPreviousFileCB->isChecked());
  EXPECT_EQ(c.ExportFolderNE->text(), "0");
  EXPECT_EQ(c.ExportCharacterSetCB->currentText(), "Shift-JIS");
  EXPECT_EQ(c.ExportCRCodeCB->currentText(), "CR");
  EXPECT_EQ(c.ExportOtherExtEdit->text(), "*.png;");
  EXPECT_TRUE(c.CopyFolderJpegCB->isChecked());

  // The handlers stored what the settings already held; a name that matched no item keeps its
  // text, and nothing was redrawn.
  EXPECT_EQ(s.ExportCharacterSet, "EUC-JP");
  EXPECT_EQ(s.m3uCharacterSet, "utf-8n");
  EXPECT_EQ(s.SearchFileDepth, before.SearchFileDepth);
  EXPECT_EQ(s.ShowFileListLevel, before.ShowFileListLevel);
  EXPECT_EQ(s.ExportFolderLevel, before.ExportFolderLevel);
  EXPECT_EQ(s.MediaMask, before.MediaMask);
  EXPECT_EQ(p.fileRedraws, 0);
  EXPECT_EQ(p.groupRedraws, 0);
  // The updating flag must be cleared once ShowOptionSettings returns.
  EXPECT_FALSE(p.pages.UpdatingOptionControls());
}

TEST(OptionPages, ARepeatModeOutsideTheRangeChecksNoButton) {
  Pages p;
  p.controls.RepeatMode1RB->click();
  // No button matches 9, so all four end up clear and the setting keeps 9.
  p.settings.RepeatMode = 9;
  p.pages.ShowOptionSettings();
  for (QRadioButton* b : {p.controls.RepeatMode0RB, p.controls.RepeatMode1RB,
                          p.controls.RepeatMode2RB, p.controls.RepeatMode3RB})
    EXPECT_FALSE(b->isChecked());
  EXPECT_EQ(p.settings.RepeatMode, 9);
  // The buttons are exclusive again afterwards.
  p.controls.RepeatMode3RB->click();
  p.controls.RepeatMode0RB->click();
  EXPECT_FALSE(p.controls.RepeatMode3RB->isChecked());
  EXPECT_EQ(p.settings.RepeatMode, 0);
}

TEST(OptionPages, GroupOptionsShowTheirSettings) {
  Pages p;
  p.settings.EnableAddGroup = false;
  p.settings.NoAddFolderToGroup = true;
  // Group boxes are shown by their own call; ShowOptionSettings is not relied on for them.
  p.pages.ShowGroupOptions();
  EXPECT_FALSE(p.controls.EnableAddGroupCB->isChecked());
  EXPECT_TRUE(p.controls.NoAddFolderToGroupCB->isChecked());
}

// ---- Drop-down lists ----

struct ListCase {
  const char* name;
  QComboBox* OptionControls::*box;
  QString Settings::*field;
  const char* first;  // the item the pages select first
};
void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

class DropDownTest : public testing::TestWithParam<ListCase> {};

TEST_P(DropDownTest, FilledInOrderAndTheUsersChoiceIsStored) {
  const ListCase& c = GetParam();
  Pages p;
  QComboBox* box = p.controls.*c.box;
  EXPECT_EQ(box->itemText(0), c.first);
  EXPECT_EQ(box->currentIndex(), 0);
  // The Down key changes the index as a user would, so the handler stores the new item's text.
  QTest::keyClick(box, Qt::Key_Down);
  EXPECT_EQ(box->currentIndex(), 1);
  EXPECT_EQ(p.settings.*c.field, box->itemText(1));
  // Selecting from code is no choice of the user's.
  box->setCurrentIndex(2);
  EXPECT_EQ(p.settings.*c.field, box->itemText(1));
}

// Each list's expected first item is the one the pages fill in and select at construction.
const ListCase kLists[] = {
    {"PlaylistEncoding", &OptionControls::m3uCharacterSetCB, &Settings::m3uCharacterSet,
     "Shift-JIS"},
    {"PlaylistLineEnd", &OptionControls::m3uCRCodeCB, &Settings::m3uCRCode, "CR + LF"},
    {"TransferEncoding", &OptionControls::ExportCharacterSetCB, &Settings::ExportCharacterSet,
     "Shift-JIS"},
    {"TransferLineEnd", &OptionControls::ExportCRCodeCB, &Settings::ExportCRCode, "CR + LF"},
};

INSTANTIATE_TEST_SUITE_P(Lists, DropDownTest, testing::ValuesIn(kLists),
                         [](const testing::TestParamInfo<ListCase>& i) { return i.param.name; });

}  // namespace
