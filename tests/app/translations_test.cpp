/*
 * Checks which interface language the program picks and what each language shows. A table feeds
 * locale variables to RequestedLanguage. Interface then builds the real windows after
 * InstallTranslations, and Captions gathers every text they show. That lets English be checked for
 * leftover Japanese and Japanese be compared with the untranslated build, and lets pages be
 * checked for clipping at small window sizes. Last, the real program's refusal message on standard
 * error is read in each language. Each Interface changes process-wide state (environment
 * variables, the application's translators) and puts it back when destroyed.
 */
#include "app/translations.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTranslator>
#include <QTreeWidget>
#include <csignal>
#include <map>
#include <memory>
#include <string>

#include "app/bar_widgets.h"
#include "app/main_form_ui.h"
#include "library/process_form.h"
#include "support/program.h"
#include "support/session_bus.h"
#include "support/temp_dir.h"
#include "transfer/export_form.h"

namespace {

using app::InterfaceLanguage;

using Environment = std::map<std::string, std::string>;

// The locale variables the program consults, in the order they are checked. Interface saves,
// clears and restores exactly these.
const char* const kLocaleVariables[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};

// One table row: the variables that are set (all others count as unset) and the language expected
// from them.
struct LanguageCase {
  std::map<std::string, std::string> Environment;
  InterfaceLanguage Expected;
};

// Prints a row for gtest traces, for example "LANG=C -> ja".
std::ostream& operator<<(std::ostream& out, const LanguageCase& c) {
  for (const auto& [name, value] : c.Environment) out << name << "=" << value << " ";
  return out << (c.Expected == InterfaceLanguage::Japanese ? "-> ja" : "-> en");
}

class RequestedLanguageTest : public ::testing::TestWithParam<LanguageCase> {};

// The lambda stands in for the environment. A variable missing from the row gives an empty
// QByteArray, so the real environment is never read.
TEST_P(RequestedLanguageTest, FirstSetVariableDecides) {
  const LanguageCase& c = GetParam();
  const auto variable = [&](const char* name) {
    const auto found = c.Environment.find(name);
    return found == c.Environment.end() ? QByteArray() : QByteArray(found->second.c_str());
  };
  EXPECT_EQ(app::RequestedLanguage(variable), c.Expected);
}

constexpr auto ja = InterfaceLanguage::Japanese;
constexpr auto en = InterfaceLanguage::English;

// The C and POSIX locales and no variables at all give Japanese, and so does any ja locale. Other
// languages give English, including "jv_ID", which also starts with j.
INSTANTIATE_TEST_SUITE_P(
    Table, RequestedLanguageTest,
    ::testing::Values(
        LanguageCase{{}, ja}, LanguageCase{{{"LANG", "C"}}, ja},
        LanguageCase{{{"LANG", "POSIX"}}, ja}, LanguageCase{{{"LANG", "C.UTF-8"}}, ja},
        LanguageCase{{{"LANG", "ja_JP.UTF-8"}}, ja}, LanguageCase{{{"LANG", "ja"}}, ja},
        LanguageCase{{{"LANG", "ja_JP.eucJP"}}, ja}, LanguageCase{{{"LANG", "en_US.UTF-8"}}, en},
        LanguageCase{{{"LANG", "de_DE.UTF-8"}}, en}, LanguageCase{{{"LANG", "jv_ID"}}, en},
        // LANGUAGE first, its first entry; then LC_ALL, LC_MESSAGES and LANG.
        LanguageCase{{{"LANGUAGE", "ja:en"}, {"LANG", "en_US.UTF-8"}}, ja},
        LanguageCase{{{"LANGUAGE", "en_GB:ja"}, {"LANG", "ja_JP.UTF-8"}}, en},
        LanguageCase{{{"LANGUAGE", "fr"}, {"LC_ALL", "ja_JP.UTF-8"}}, en},
        LanguageCase{{{"LC_ALL", "C"}, {"LC_MESSAGES", "en_US.UTF-8"}, {"LANG", "en_US.UTF-8"}},
                     ja},
        LanguageCase{{{"LC_ALL", "en_US.UTF-8"}, {"LC_MESSAGES", "ja_JP.UTF-8"}}, en},
        LanguageCase{{{"LC_MESSAGES", "en_US.UTF-8"}, {"LANG", "ja_JP.UTF-8"}}, en},
        LanguageCase{{{"LC_MESSAGES", "ja_JP.UTF-8"}, {"LANG", "en_US.UTF-8"}}, ja},
        // Set but empty counts as not set.
        LanguageCase{{{"LANGUAGE", ""}, {"LC_ALL", ""}, {"LANG", "en_US.UTF-8"}}, en},
        LanguageCase{{{"LANGUAGE", ":"}, {"LANG", "ja_JP.UTF-8"}}, ja}));

// Matches CJK punctuation and kana (U+3000–U+30FF), unified ideographs from Extension A on
// (U+3400–U+9FFF), and the half- and full-width forms block (U+FF00–U+FFEF). That last block also
// holds full-width Latin letters.
bool HasJapanese(const QString& text) {
  static const QRegularExpression japanese(
      QStringLiteral("[\\x{3000}-\\x{30ff}\\x{3400}-\\x{9fff}\\x{ff00}-\\x{ffef}]"));
  return text.contains(japanese);
}

// Every text a window shows: captions of buttons, labels, group boxes, pages, list headers,
// choice lists, menus and their commands, window titles, and the hints of the tool buttons.
std::map<QString, QString> Captions(QWidget* root) {
  // Keys have the form "objectName.kind", for example "ExitTM.text". Empty texts are never stored,
  // and a later text under the same key replaces an earlier one.
  std::map<QString, QString> texts;
  auto put = [&](const QObject* o, const QString& what, const QString& text) {
    if (!text.isEmpty()) texts[o->objectName() + QLatin1Char('.') + what] = text;
  };
  QList<QWidget*> widgets = root->findChildren<QWidget*>();
  // The root is included so that its own window title counts.
  widgets.prepend(root);
  for (QWidget* w : widgets) {
    // The scroll buttons of a tab bar are Qt's own, with Qt's texts.
    if (qobject_cast<QTabBar*>(w->parentWidget())) continue;
    put(w, QStringLiteral("title"), w->windowTitle());
    // "Hint" is a dynamic property. A widget without it gives an empty string, which put drops.
    put(w, QStringLiteral("hint"), w->property("Hint").toString());
    put(w, QStringLiteral("name"), w->accessibleName());
    if (auto* b = qobject_cast<QAbstractButton*>(w)) put(w, QStringLiteral("text"), b->text());
    if (auto* l = qobject_cast<QLabel*>(w)) put(w, QStringLiteral("text"), l->text());
    if (auto* g = qobject_cast<QGroupBox*>(w)) put(w, QStringLiteral("text"), g->title());
    if (auto* m = qobject_cast<QMenu*>(w)) put(w, QStringLiteral("text"), m->title());
    if (auto* t = qobject_cast<QTabWidget*>(w))
      for (int i = 0; i < t->count(); ++i) put(t->widget(i), QStringLiteral("tab"), t->tabText(i));
    if (auto* c = qobject_cast<QComboBox*>(w))
      for (int i = 0; i < c->count(); ++i) put(w, QStringLiteral("item%1").arg(i), c->itemText(i));
    if (auto* tree = qobject_cast<QTreeWidget*>(w))
      for (int i = 0; i < tree->columnCount(); ++i)
        put(w, QStringLiteral("header%1").arg(i), tree->headerItem()->text(i));
  }
  // Actions are not widgets, so menu commands are gathered in a separate pass. An action shares
  // the key "name.text" with any widget of the same name.
  for (QAction* a : root->findChildren<QAction*>()) put(a, QStringLiteral("text"), a->text());
  return texts;
}

// Finds only translators that are direct children of the application object, removes them from the
// application and deletes them.
void RemoveTranslators() {
  for (QTranslator* t : qApp->findChildren<QTranslator*>(Qt::FindDirectChildrenOnly)) {
    QCoreApplication::removeTranslator(t);
    delete t;
  }
}

// The interface built the way the program builds it, after the program's own choice of
// translations for `environment` (the locale variables not named are unset): the main window
// with every page and pop-up menu, the scan progress window and the transfer window.
class Interface {
 public:
  // The variables are set before InstallTranslations reads them, and setupUi runs after the
  // translators are installed, so the texts it sets are already translated.
  explicit Interface(const std::map<std::string, std::string>& environment, bool translate = true) {
    for (const char* name : kLocaleVariables) {
      if (qEnvironmentVariableIsSet(name)) saved_[name] = qgetenv(name);
      qunsetenv(name);
    }
    for (const auto& [name, value] : environment) qputenv(name.c_str(), value.c_str());
    // When translate is false nothing is installed, and Language keeps its Japanese default.
    if (translate) Language = app::InstallTranslations(*qApp);
    ui_.setupUi(&form_);
    process_ = std::make_unique<TProcessForm>(&form_);
    export_ = std::make_unique<TExportForm>(&form_);
    // std::map::merge leaves a key that is already present untouched. A name seen in the main
    // window therefore keeps its text over the same name in a later window.
    for (QWidget* w : {static_cast<QWidget*>(&form_), static_cast<QWidget*>(process_.get()),
                       static_cast<QWidget*>(export_.get())})
      Texts.merge(Captions(w));
    // Reads Qt's own Yes caption from a throwaway message box. That caption follows whichever
    // qtbase translation is installed.
    YesButton = QMessageBox(QMessageBox::Question, {}, {}, QMessageBox::Yes)
                    .button(QMessageBox::Yes)
                    ->text();
  }
  // Removes every translator on the application, including those of any other live instance. It
  // then clears the four variables and puts back only those that were set before.
  ~Interface() {
    RemoveTranslators();
    for (const char* name : kLocaleVariables) qunsetenv(name);
    for (const auto& [name, value] : saved_) qputenv(name.c_str(), value);
  }

  InterfaceLanguage Language = InterfaceLanguage::Japanese;
  std::map<QString, QString> Texts;
  QString YesButton;

 private:
  std::map<std::string, QByteArray> saved_;

 public:
  // Public so that tests can show, resize and page through the built window.
  QMainWindow form_;
  TMainFormUi ui_;

 private:
  std::unique_ptr<TProcessForm> process_;
  std::unique_ptr<TExportForm> export_;
};

TEST(InterfaceTranslation, EnglishLeavesNoJapaneseCaption) {
  // de_DE has no catalogue of its own here and still falls back to English.
  for (const char* locale : {"en_US.UTF-8", "de_DE.UTF-8"}) {
    SCOPED_TRACE(locale);
    const Interface english(Environment{{"LANG", locale}});
    ASSERT_EQ(english.Language, InterfaceLanguage::English)
        << "quomm3u_en.qm beside the test program";
    // A lower bound on the number of captions, so that the check for Japanese below cannot pass
    // just because few captions were gathered.
    ASSERT_GT(english.Texts.size(), 150u);
    for (const auto& [where, text] : english.Texts)
      EXPECT_FALSE(HasJapanese(text)) << where.toStdString() << ": " << text.toStdString();
    const std::pair<const char*, const char*> samples[] = {
        {"GroupTS.tab", "Groups"},
        {"Option1TS.tab", "Playback"},
        {"RepeatMode1RB.text", "Repeat one track"},
        {"ExitTM.text", "E&xit"},
        {"SaveSB.hint", "Save"},
        {"MnFileExport.text", "&Transfer to Media…"}};
    for (const auto& [where, text] : samples)
      EXPECT_EQ(english.Texts.at(QLatin1String(where)), QString::fromUtf8(text)) << where;
    // Qt's own texts stay Qt's English.
    EXPECT_EQ(english.YesButton, QStringLiteral("&Yes"));
  }
}

// The Japanese interface, the C locale and no locale at all show the texts exactly as written,
// and Qt's own buttons in Japanese.
TEST(InterfaceTranslation, JapaneseAndCKeepTheWrittenCaptions) {
  // The reference: captions exactly as written in the sources, with no translator installed.
  const Interface untranslated(Environment{}, /*translate=*/false);
  ASSERT_EQ(untranslated.YesButton, QStringLiteral("&Yes"));
  const std::pair<const char*, const char*> samples[] = {
      {"GroupTS.tab", "グループ"},
      {"Option2TS.tab", "その他オプション"},
      {"DetailTS.tab", "その他の詳細設定"},
      {"RepeatMode1RB.text", "１曲だけリピート"},
      {"TimerPlayTiming1RB.text", "現在の"},
      {"ExitTM.text", "終了(&X)"},
      {"MnGroupCopy.text", "パスやファイル名をクリップボードにコピーする(&P)"},
      {"OpenSB.hint", "開く"}};
  // Each environment resolves to Japanese. These are a ja locale, C, no variables, POSIX in LC_ALL
  // over an English LANG, and LANGUAGE=ja over an English LANG.
  for (const auto& environment : std::initializer_list<Environment>{
           {{"LANG", "ja_JP.UTF-8"}},
           {{"LANG", "C"}},
           {},
           {{"LC_ALL", "POSIX"}, {"LANG", "en_US.UTF-8"}},
           {{"LANGUAGE", "ja"}, {"LANG", "en_US.UTF-8"}}}) {
    const Interface japanese(environment);
    SCOPED_TRACE(::testing::PrintToString(LanguageCase{environment, ja}));
    EXPECT_EQ(japanese.Language, InterfaceLanguage::Japanese);
    // Equal counts plus every reference key found with an equal text mean the Japanese interface
    // changes no caption.
    EXPECT_EQ(japanese.Texts.size(), untranslated.Texts.size());
    for (const auto& [where, text] : untranslated.Texts) {
      const auto found = japanese.Texts.find(where);
      EXPECT_TRUE(found != japanese.Texts.end() && found->second == text)
          << where.toStdString() << ": " << text.toStdString();
    }
    for (const auto& [where, text] : samples)
      EXPECT_EQ(japanese.Texts.at(QLatin1String(where)), QString::fromUtf8(text)) << where;
    // Qt's Japanese buttons are only expected when Qt's own Japanese catalogue is installed on the
    // machine.
    if (QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_ja.qm")) {
      EXPECT_TRUE(HasJapanese(japanese.YesButton)) << japanese.YesButton.toStdString();
    }
  }
}

// Every control that shows a text on a page is at least as large as that text needs and lies
// inside its parent.
void ExpectTextsShownWhole(QWidget* page) {
  // Only visible, named buttons, labels, group boxes and combo boxes are checked.
  for (QWidget* w : page->findChildren<QWidget*>()) {
    // The knobs stand on their lines by design.
    if (!w->isVisible() || w->objectName().isEmpty() || qobject_cast<TKnobButton*>(w)) continue;
    if (!qobject_cast<QAbstractButton*>(w) && !qobject_cast<QLabel*>(w) &&
        !qobject_cast<QGroupBox*>(w) && !qobject_cast<QComboBox*>(w))
      continue;
    const std::string where = (page->objectName() + ": " + w->objectName()).toStdString();
    // geometry() is in parent coordinates, so containment in the parent's rect() means the control
    // lies wholly inside its parent.
    EXPECT_TRUE(w->parentWidget()->rect().contains(w->geometry())) << where << " leaves its parent";
    EXPECT_GE(w->width(), w->minimumSizeHint().width()) << where << " is clipped";
    EXPECT_GE(w->height(), w->minimumSizeHint().height()) << where << " is clipped";
  }
}

// In English the window still fits a 1280 × 720 screen under a panel, at its least size, with
// every page's texts whole.
TEST(InterfaceTranslation, EnglishPagesFitASmallScreen) {
  Interface english(Environment{{"LANG", "en_US.UTF-8"}});
  ASSERT_EQ(english.Language, InterfaceLanguage::English);
  QMainWindow& form = english.form_;
  TMainFormUi& ui = english.ui_;
  form.show();
  QApplication::processEvents();
  // frame is taken as the window decoration added to the client size, 10 wide and 40 high.
  // workArea is 1280×720 less a 32-pixel panel, that is 1280×688.
  const QSize frame(10, 40);
  const QSize workArea(1280, 720 - 32);
  // The least client size is the larger of the layout's minimum and LeastClientSize for the UI's
  // MinimumWindowSize. Adding the frame to it must still fit 1280×688.
  const QSize least = form.layout()->minimumSize().expandedTo(
      LeastClientSize(ui.MinimumWindowSize, frame, QSize(0, 0), workArea));
  EXPECT_LE(least.width() + frame.width(), workArea.width());
  EXPECT_LE(least.height() + frame.height(), workArea.height());
  // Both the least size and 1270×640 are checked. With the frame added, 1270×640 becomes 1280×680,
  // which is within the 1280×688 work area.
  for (const QSize size : {least, QSize(1270, 640)}) {
    form.resize(size);
    QApplication::processEvents();
    for (int p = 0; p < ui.PageControl->count(); ++p) {
      ui.PageControl->setCurrentIndex(p);
      const bool options = ui.PageControl->widget(p) == ui.Option2TS;
      // The Option2TS page holds a page control of its own, so each of its pages is shown and
      // checked in turn. Every other page is checked once.
      for (int q = 0; q < (options ? ui.OptionPageControl->count() : 1); ++q) {
        if (options) ui.OptionPageControl->setCurrentIndex(q);
        QApplication::processEvents();
        ExpectTextsShownWhole(options ? ui.OptionPageControl->widget(q)
                                      : ui.PageControl->widget(p));
      }
    }
    // The interface panel lies outside the page control and is checked once for each size.
    ExpectTextsShownWhole(ui.InterfacePanel);
  }
}

// The real program, with the translation the build put beside it: a second start of a profile
// whose program hangs (stopped) is refused, and says why on standard error in the language of
// its environment.
QString RefusalMessage(const QString& dataHome, const QStringList& locale) {
  // The child gets the system environment without the four locale variables, plus the offscreen
  // platform, the data home and the private bus. Only `locale` then decides its language. Each
  // entry is split at its first '='.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("XDG_DATA_HOME", dataHome);
  env.insert("DBUS_SESSION_BUS_ADDRESS", testing_support::PrivateSessionBus());
  for (const char* name : kLocaleVariables) env.remove(name);
  for (const QString& setting : locale)
    env.insert(setting.section('=', 0, 0), setting.section('=', 1));
  QProcess program;
  program.setProcessEnvironment(env);
  program.setReadChannel(QProcess::StandardError);
  program.start(testing_support::ProgramPath(), {});
  QByteArray said;
  // The message goes to standard error before the box, which the offscreen program keeps open.
  while (!said.contains('\n') && program.waitForReadyRead(20000)) said += program.readAll();
  program.kill();
  program.waitForFinished();
  return QString::fromUtf8(said).trimmed();
}

TEST(InterfaceTranslationEndToEnd, TheProgramSpeaksItsEnvironmentsLanguage) {
  const testing_support::TempDir data;
  QProcess first;
  // The first start holds the profile. Once its MPRIS name is on the bus it is stopped with
  // SIGSTOP, so it keeps the name but cannot answer.
  ASSERT_TRUE(testing_support::StartProgram(first, data.path()));
  QDBusConnection bus =
      QDBusConnection::connectToBus(testing_support::PrivateSessionBus(), "translations_test");
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return bus.interface()->isServiceRegistered("org.mpris.MediaPlayer2.quomm3u").value();
      },
      20000));
  ::kill(static_cast<pid_t>(first.processId()), SIGSTOP);

  const QString english = RefusalMessage(data.path(), {"LANG=en_US.UTF-8"});
  EXPECT_EQ(english,
            "quomm3u: quomm3u is already running for the profile \"quomm3u\" but does not "
            "respond. Start it again once that program has ended.");
  EXPECT_FALSE(HasJapanese(english));
  const QString japanese = QStringLiteral(
      "quomm3u: プロファイル「quomm3u」の quomm3u が実行中ですが、応答しません。"
      "そのプログラムが終わってから、もう一度起動してください。");
  // LANG=C and LANGUAGE=ja give Japanese here too, as in the RequestedLanguage table.
  for (const QStringList& locale : {QStringList{"LANG=ja_JP.UTF-8"}, QStringList{"LANG=C"},
                                    QStringList{"LANGUAGE=ja", "LANG=en_US.UTF-8"}}) {
    EXPECT_EQ(RefusalMessage(data.path(), locale), japanese) << locale.join(' ').toStdString();
  }

  ::kill(static_cast<pid_t>(first.processId()), SIGCONT);
  // After SIGCONT the first program runs again and has to end within 20 s.
  first.terminate();
  EXPECT_TRUE(first.waitForFinished(20000));
}

}  // namespace
