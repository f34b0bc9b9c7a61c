/*
 * Drives TMainForm through recording fakes for its settings store, path opener and playback, each
 * appending a line to one shared Log, so a test can compare the exact order of calls the window
 * makes. The Fixture builds a MainFormParts from these fakes and hands it to the window. Window
 * tests call Startup before acting, then act through public handlers, menu actions, posted app
 * messages, key clicks or drops, and check the log, the settings and widget state. The last table
 * exercises KeepInWorkArea on its own, without a window.
 */
#include "app/main_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QListWidget>
#include <QMimeData>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include "app/settings_host.h"
#include "library/file_music_lists.h"
#include "platform/app_events.h"
#include "platform/keystate.h"

namespace {

// Every call the window makes into its parts, in order.
using Log = std::vector<std::string>;

// Logs each load and save with its settings name. onLoad runs right after a load is logged, which
// lets a test change settings at the moment Startup reads them and before Startup acts on them.
class RecordingStore : public ISettingsStore {
 public:
  RecordingStore(Log& log, std::function<void()> onLoad = {}) : log_(log), onLoad_(onLoad) {}
  void LoadSettings(const QString& name) override {
    log_.push_back("LoadSettings " + name.toStdString());
    // Runs after the log line, so a test's changes are in place when Startup goes on, for example
    // to decide the DirectSound question or the start page.
    if (onLoad_) onLoad_();
  }
  void SaveSettings(const QString& name) override {
    log_.push_back("SaveSettings " + name.toStdString());
  }

 private:
  Log& log_;
  std::function<void()> onLoad_;
};

// Logs every path request as its kind followed by the paths joined with commas, so {"/xy",
// "/music/a.m3u"} becomes "OpenPaths /xy,/music/a.m3u".
class RecordingOpener : public IPathOpener {
 public:
  explicit RecordingOpener(Log& log) : log_(log) {}
  int OpenPaths(const QStringList& p) override {
    Add("OpenPaths", p);
    return 0;
  }
  void OpenPathsWithAutoPlay(const QStringList& p) override { Add("OpenPathsWithAutoPlay", p); }
  void AddMediaToMusicList(const QStringList& p) override { Add("AddMediaToMusicList", p); }

 private:
  void Add(const char* what, const QStringList& p) {
    log_.push_back(std::string(what) + " " + p.join(u',').toStdString());
  }
  Log& log_;
};

// Overrides the NoPlaybackFrame calls the window makes so that each one is logged. mp3 decides
// both what LoadMp3Library returns and what Mp3LibraryLoaded reports.
class RecordingPlayback : public NoPlaybackFrame {
 public:
  explicit RecordingPlayback(Log& log, bool mp3 = false) : log_(log), mp3_(mp3) {}
  bool LoadMp3Library(const QString&) override {
    log_.push_back("LoadMp3Library");
    return mp3_;
  }
  bool Mp3LibraryLoaded() const override { return mp3_; }
  // Logs the pointer as a number, so a test can check that the pointer posted with the message
  // arrives unchanged.
  void HandleMediaEvents(void* media) override {
    log_.push_back("HandleMediaEvents " + std::to_string(reinterpret_cast<std::uintptr_t>(media)));
  }
  void HandleMp3Ended() override { log_.push_back("HandleMp3Ended"); }
  void PlayerClose() override { log_.push_back("PlayerClose"); }
  void PlayPauseSBClick() override { log_.push_back("PlayPauseSBClick"); }
  void Finalize() override { log_.push_back("Finalize"); }

 private:
  Log& log_;
  bool mp3_;
};

// Records every question text in asked and gives the same fixed answer to each one.
class Questions : public IStartupQuestions {
 public:
  explicit Questions(bool answer) : answer_(answer) {}
  bool AskYesNo(const QString& text) override {
    asked.append(text);
    return answer_;
  }
  QStringList asked;

 private:
  bool answer_;
};

// The store's callback captures this and reaches the window through form, which is set only at the
// end of the constructor. This works because LoadSettings is first logged during Startup: the
// first test's log begins with LoadMp3Library, not with a load.
struct Fixture {
  explicit Fixture(bool mp3 = false, std::function<void(TMainForm&)> onLoad = {},
                   bool tray = true) {
    MainFormParts parts;
    // Decides whether close() minimises the window or shuts it down, as the close-button test
    // shows.
    parts.TrayAvailable = [tray] { return tray; };
    parts.SettingsStore = std::make_unique<RecordingStore>(log, [this, onLoad] {
      if (onLoad) onLoad(*form);
    });
    parts.Opener = std::make_unique<RecordingOpener>(log);
    parts.Playback = std::make_unique<RecordingPlayback>(log, mp3);
    form = std::make_unique<TMainForm>(std::move(parts));
  }
  Log log;
  std::unique_ptr<TMainForm> form;
};

// The first argument names the settings ("/xy" gives "xy"; "-work" gives "work" in the exit test),
// yet "/xy" is still passed to OpenPaths together with the rest. After Startup the file page is
// current, no file is selected and the tray tooltip is empty.
TEST(MainForm, StartupRunsInOrderAndEveryArgumentIsOpened) {
  Fixture f;
  f.form->Startup({"/xy", "/music/a.m3u"});
  EXPECT_EQ(f.log, (Log{"LoadMp3Library", "LoadSettings xy", "OpenPaths /xy,/music/a.m3u"}));
  EXPECT_EQ(f.form->settings.AppName, "xy");
  EXPECT_EQ(f.form->settings.AppDataDir, "/quomm3u");
  EXPECT_EQ(f.form->ui.PageControl->currentWidget(), f.form->ui.MusicTS);
  EXPECT_EQ(f.form->Lists()->FileIndex, -1);
  EXPECT_EQ(f.form->ui.TrayIcon->toolTip(), QString());
}

// With no arguments the settings name falls back to quomm3u and OpenPaths is never called. With
// LoadPreviousFiles cleared at load time, the group page is shown instead of the file page.
TEST(MainForm, NoArgumentsOpenNothingAndTheGroupPageFollowsTheSetting) {
  Fixture f(false, [](TMainForm& form) { form.settings.LoadPreviousFiles = false; });
  f.form->Startup({});
  EXPECT_EQ(f.log, (Log{"LoadMp3Library", "LoadSettings quomm3u"}));
  EXPECT_EQ(f.form->ui.PageControl->currentWidget(), f.form->ui.GroupTS);
}

// The question is asked only when the mp3 library loaded and the device is the WaveOut one. A yes
// switches the device and a no keeps it. A device that is already DirectSound, or a library that
// did not load, asks nothing.
TEST(MainForm, DirectSoundQuestion) {
  struct Case {
    bool mp3;
    const char* device;
    bool answer;
    bool asked;
    const char* deviceAfter;
  } cases[] = {
      {true, "Default WaveOut Device", true, true, "Default DirectSound Device"},
      {true, "Default WaveOut Device", false, true, "Default WaveOut Device"},
      {true, "Default DirectSound Device", true, false, "Default DirectSound Device"},
      {false, "Default WaveOut Device", true, false, "Default WaveOut Device"},
  };
  // Each case gets a fresh fixture, so no question or setting carries over from the previous case.
  for (const Case& c : cases) {
    Fixture f(c.mp3, [&c](TMainForm& form) { form.settings.OutputDeviceName = c.device; });
    Questions questions(c.answer);
    // Installed before Startup, because the question is asked during Startup.
    f.form->SetStartupQuestions(&questions);
    f.form->Startup({});
    ASSERT_EQ(questions.asked.size(), c.asked ? 1 : 0) << c.device;
    if (c.asked) {
      EXPECT_EQ(questions.asked[0],
                QString::fromUtf8("libvbmp3.so が読み込まれています。\n"
                                  "出力を Default DirectSound Device に切り替えますか？"));
    }
    EXPECT_EQ(f.form->settings.OutputDeviceName, c.deviceAfter);
  }
}

// With a tray, close() is refused, the window is minimised and nothing is logged. Without one,
// close() is accepted, settings are saved, the player is closed, the window is finalised, and
// ShutDown is emitted once.
TEST(MainForm, CloseButtonMinimisesWhileThereIsATrayAndShutsDownWithoutOne) {
  for (const bool tray : {true, false}) {
    Fixture f(false, {}, tray);
    f.form->Startup({});
    f.form->show();
    QSignalSpy shutDown(f.form.get(), &TMainForm::ShutDown);
    // Cleared after Startup, so only the calls made by close() are compared.
    f.log.clear();
    EXPECT_EQ(f.form->close(), !tray) << tray;
    EXPECT_EQ(f.form->isMinimized(), tray) << tray;
    EXPECT_EQ(f.log, tray ? Log{} : (Log{"SaveSettings quomm3u", "PlayerClose", "Finalize"}))
        << tray;
    EXPECT_EQ(shutDown.count(), tray ? 0 : 1) << tray;
    EXPECT_EQ(f.form->Finalized(), !tray) << tray;
  }
}

// Closing with a tray minimises the window. TrayIconClick must also bring back the maximised
// state, so both a normal and a maximised window are tried.
TEST(MainForm, TrayClickRestoresTheWindowAsItWasBeforeMinimising) {
  for (const bool maximised : {false, true}) {
    Fixture f;
    f.form->Startup({});
    maximised ? f.form->showMaximized() : f.form->show();
    EXPECT_FALSE(f.form->close());
    EXPECT_TRUE(f.form->isMinimized());
    f.form->TrayIconClick();
    EXPECT_FALSE(f.form->isMinimized()) << maximised;
    EXPECT_TRUE(f.form->isVisible()) << maximised;
    EXPECT_EQ(f.form->isMaximized(), maximised);
  }
}

// Wayland has no request to take a window out of the minimised state: there the tray brings
// the window back as a newly shown one. Where the program places its windows (X11) it stays
// the same window, which keeps its place.
TEST(MainForm, TrayClickShowsAMinimisedWindowAnewWhereTheCompositorPlacesWindows) {
  // PlacesWindows is replaced before Startup, so the window reads the chosen answer from the
  // start.
  for (const bool placesWindows : {false, true}) {
    Fixture f;
    f.form->SettingsHost().PlacesWindows = [placesWindows] { return placesWindows; };
    f.form->Startup({});
    f.form->show();
    EXPECT_FALSE(f.form->close());
    ASSERT_TRUE(f.form->isMinimized());
    // Counts the Hide events seen only while TrayIconClick runs. It returns false, so the window
    // still receives every event.
    struct CountHides : QObject {
      int hidden = 0;
      bool eventFilter(QObject*, QEvent* e) override {
        hidden += e->type() == QEvent::Hide;
        return false;
      }
    } counts;
    f.form->installEventFilter(&counts);
    f.form->TrayIconClick();
    f.form->removeEventFilter(&counts);
    EXPECT_EQ(counts.hidden, placesWindows ? 0 : 1) << placesWindows;
    EXPECT_FALSE(f.form->isMinimized()) << placesWindows;
    EXPECT_TRUE(f.form->isVisible()) << placesWindows;
  }
}

// The single-shot runs inside the modal dialog's own event loop. It reads the dialog's mode and
// filter captions, then rejects the dialog so that trigger() returns. mode starts as Directory, so
// if the dialog is never inspected the check fails.
TEST(MainForm, FileListOpenDialogTakesSeveralFiles) {
  Fixture f;
  f.form->Startup({});
  QFileDialog::FileMode mode = QFileDialog::Directory;
  QStringList captions;
  QTimer::singleShot(0, f.form.get(), [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    mode = dialog->fileMode();
    // The filter box is looked up by object name. If it is not found, captions stays empty and the
    // comparison below fails.
    if (auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
      for (int i = 0; i < types->count(); ++i) captions << types->itemText(i);
    dialog->reject();
  });
  f.form->ui.MnFileOpen->trigger();
  EXPECT_EQ(mode, QFileDialog::ExistingFiles);
  EXPECT_EQ(captions,
            QStringList({"QUOM File List(*.qfl)", QString::fromUtf8("すべてのファイル(*.*)")}));
}

// ExitTMClick saves under the name taken from "-work", closes the player and finalises, in that
// order. It also stops both timers, emits ShutDown once and hides the window.
TEST(MainForm, ExitShutsDownInOrderOnce) {
  Fixture f;
  f.form->Startup({"-work"});
  f.form->show();
  f.form->ui.Timer->start();
  f.form->ui.ClockTimer->start();
  QSignalSpy shutDown(f.form.get(), &TMainForm::ShutDown);
  f.log.clear();
  f.form->ExitTMClick();
  EXPECT_EQ(f.log, (Log{"SaveSettings work", "PlayerClose", "Finalize"}));
  EXPECT_FALSE(f.form->ui.Timer->isActive());
  EXPECT_FALSE(f.form->ui.ClockTimer->isActive());
  EXPECT_EQ(shutDown.count(), 1);
  EXPECT_TRUE(f.form->Finalized());
  EXPECT_FALSE(f.form->isVisible());
  // A second request after the shutdown does not save again.
  f.form->close();
  // Still only the three entries from ExitTMClick.
  EXPECT_EQ(f.log.size(), 3u);
}

TEST(MainForm, OwnMessagesReachPlayback) {
  Fixture f;
  f.form->Startup({});
  // Only its address matters: it gives the posted pointer a value the log can be checked against.
  int media = 0;
  platform::PostAppMessage(f.form.get(), platform::AppMessage::MediaEvents, &media);
  platform::PostAppMessage(f.form.get(), platform::AppMessage::Mp3Ended);
  // Cleared after posting but before processing. If the messages were handled at post time, their
  // entries would be erased here and the check would fail; this proves they wait for the event
  // loop.
  f.log.clear();
  QCoreApplication::processEvents();
  EXPECT_EQ(f.log,
            (Log{"HandleMediaEvents " + std::to_string(reinterpret_cast<std::uintptr_t>(&media)),
                 "HandleMp3Ended"}));
}

// With Right Shift held, the paths are added to the music list; without it they are opened with
// autoplay. A URL that is not a local file is refused: DropFiles returns false and nothing is
// logged.
TEST(MainForm, DropsOpenOrAddByShift) {
  platform::FakeKeyState keys;
  // The fake key state is installed for the whole test and removed at the end, so later tests do
  // not see it.
  platform::SetKeyState(&keys);
  struct Case {
    bool shift;
    QList<QUrl> urls;
    std::string expected;  // empty: nothing happens
  } cases[] = {
      {false,
       {QUrl::fromLocalFile("/m/a"), QUrl::fromLocalFile("/m/b.mp3")},
       "OpenPathsWithAutoPlay /m/a,/m/b.mp3"},
      {true, {QUrl::fromLocalFile("/m/b.mp3")}, "AddMediaToMusicList /m/b.mp3"},
      {false, {QUrl("https://example.org/x.mp3")}, ""},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.form->Startup({});
    f.log.clear();
    keys.Set(platform::Key::RightShift, c.shift);
    QMimeData mime;
    mime.setUrls(c.urls);
    EXPECT_EQ(f.form->DropFiles(&mime), !c.expected.empty());
    EXPECT_EQ(f.log, c.expected.empty() ? Log{} : Log{c.expected});
  }
  platform::SetKeyState(nullptr);
}

// The first Space is pressed on the file page and the second on the group page; only the first may
// reach playback.
TEST(MainForm, SpaceTogglesPlaybackOnTheFilePageOnly) {
  Fixture f;
  f.form->Startup({});
  f.log.clear();
  f.form->ui.PageControl->setCurrentWidget(f.form->ui.MusicTS);
  QTest::keyClick(f.form.get(), Qt::Key_Space);
  f.form->ui.PageControl->setCurrentWidget(f.form->ui.GroupTS);
  QTest::keyClick(f.form.get(), Qt::Key_Space);
  EXPECT_EQ(f.log, Log{"PlayPauseSBClick"});
}

// A window rectangle, the work area, and the top-left corner KeepInWorkArea should return.
struct WorkAreaCase {
  QRect window, area;
  QPoint expected;
};
// Names each case in failure output by its window geometry.
void PrintTo(const WorkAreaCase& c, std::ostream* os) {
  *os << c.window.x() << "," << c.window.y() << " " << c.window.width() << "x" << c.window.height();
}
class WorkArea : public ::testing::TestWithParam<WorkAreaCase> {};
TEST_P(WorkArea, KeepsTheWindowOnScreen) {
  EXPECT_EQ(KeepInWorkArea(GetParam().window, GetParam().area), GetParam().expected);
}
// The off right/bottom case moves the window to 1920-686=1234 and 1040-776=264. A window larger
// than the area is placed at 640-800=-160 across, with its right edge on the area's edge, but at
// the area's top, 30, down. The second-monitor case moves x=0 to that area's left edge, 1920.
INSTANTIATE_TEST_SUITE_P(
    Table, WorkArea,
    ::testing::Values(
        WorkAreaCase{{100, 50, 686, 776}, {0, 0, 1920, 1040}, {100, 50}},      // inside
        WorkAreaCase{{-300, -20, 686, 776}, {0, 0, 1920, 1040}, {0, 0}},       // off left/top
        WorkAreaCase{{1800, 500, 686, 776}, {0, 0, 1920, 1040}, {1234, 264}},  // off right/bottom
        WorkAreaCase{{10, 10, 800, 900}, {0, 30, 640, 480}, {-160, 30}},       // larger: right/top
        WorkAreaCase{{0, 0, 686, 776}, {1920, 0, 1280, 1024}, {1920, 0}}));    // second monitor

}  // namespace
