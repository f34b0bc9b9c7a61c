// The main window's transfer command with the real ini file: the folder dialog starts in the
// folder chosen for the previous transfer, also after the program was started again.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <memory>

#include "app/main_form.h"
#include "library/file_music_lists.h"
#include "platform/keystate.h"
#include "support/temp_dir.h"
#include "transfer/export_commands.h"
#include "transfer/export_form.h"

namespace {

// Answers every yes/no question asked at startup with no, so Startup never waits on a box.
class AnswerNo : public IStartupQuestions {
 public:
  bool AskYesNo(const QString&) override { return false; }
};

// Stands in for the folder dialog. It records each start folder it is offered in `starts`, and
// always reports success with `choice` as the chosen folder, even when `choice` is empty.
class ChooseFolder final : public IExportFolderDialog {
 public:
  bool SelectFolder(QWidget*, const QString&, const QString& start, QString& folder) override {
    starts.append(start);
    folder = choice;
    return true;
  }
  QString choice;
  QStringList starts;
};

// Never confirms a cancel and keeps each totals text, so the end of a transfer shows up as one
// more entry in `totals`.
class TotalsSeen final : public IExportDialogs {
 public:
  bool ConfirmCancel(QWidget*, const QString&) override { return false; }
  void ShowTotals(QWidget*, const QString& text) override { totals.append(text); }
  QStringList totals;
};

class TransferRestartTest : public testing::Test {
 protected:
  // Points XDG_DATA_HOME at the temporary folder, so the ini file is read and written there, and
  // installs the fake key state. The destructor undoes both.
  TransferRestartTest() : savedXdg_(qgetenv("XDG_DATA_HOME")) {
    qputenv("XDG_DATA_HOME", data_.path().toLocal8Bit());
    platform::SetKeyState(&keys_);
  }
  ~TransferRestartTest() override {
    platform::SetKeyState(nullptr);
    qputenv("XDG_DATA_HOME", savedXdg_);
  }

  // A started main window with its transfer window, the dialogs answered here.
  struct Program {
    std::unique_ptr<TMainForm> form;
    std::unique_ptr<TExportForm> exporter;
  };
  Program Start() {
    Program p;
    p.form = std::make_unique<TMainForm>(ProgramParts());
    p.exporter = std::make_unique<TExportForm>(p.form.get());
    p.form->SetProgressWindows(nullptr, p.exporter.get());
    p.exporter->SetDialogs(&totals_);
    p.form->ExportCommands()->SetFolderDialog(&folders_);
    p.form->SetStartupQuestions(&answerNo_);
    p.form->Startup({});
    return p;
  }

  AnswerNo answerNo_;
  ChooseFolder folders_;
  TotalsSeen totals_;
  testing_support::TempDir data_;
  platform::FakeKeyState keys_;

 private:
  QByteArray savedXdg_;
};

TEST_F(TransferRestartTest, TheFolderDialogStartsInTheLastFolderAfterARestart) {
  const QString list = data_.write("Music/A/a.m3u", "01.mp3\n");
  data_.write("Music/A/01.mp3", "1");
  const QString card = data_.file("card");
  folders_.choice = card;
  {
    Program p = Start();
    p.form->Lists()->AddToFileList({list}, false);
    p.form->Lists()->ShowFileList();
    p.form->Lists()->MakeFileEntryCurrent(0);
    p.form->ui.MnFileExport->trigger();
    // Right after the trigger the transfer is still running, so both transfer commands stay
    // disabled until it reports its totals.
    EXPECT_FALSE(p.form->ui.MnFileExport->isEnabled());
    EXPECT_FALSE(p.form->ui.MnGetCopySize->isEnabled());
    QDeadlineTimer deadline(30000);
    // Pumps events for up to 30 s until ShowTotals is called, because the transfer reports its end
    // through the event loop.
    while (totals_.totals.isEmpty() && !deadline.hasExpired()) {
      QApplication::processEvents(QEventLoop::AllEvents, 5);
      QThread::usleep(200);
    }
    ASSERT_EQ(totals_.totals.size(), 1);
    QApplication::processEvents();
    EXPECT_TRUE(p.form->ui.MnFileExport->isEnabled());
    EXPECT_TRUE(p.form->ui.MnGetCopySize->isEnabled());
    // Exiting writes the settings, the chosen export folder among them, and the second Start reads
    // them back.
    p.form->ExitTMClick();
    ASSERT_TRUE(p.form->Finalized());
    p.exporter.reset();
  }
  Program p = Start();
  EXPECT_EQ(p.form->settings.ExportFolder, card);
  p.form->Lists()->AddToFileList({list}, false);
  p.form->Lists()->ShowFileList();
  p.form->Lists()->MakeFileEntryCurrent(0);
  folders_.choice.clear();  // this time the dialog gives no folder
  p.form->ui.MnFileExport->trigger();
  // The first transfer was offered no start folder because none had been saved yet. The second is
  // offered the folder chosen in the earlier run.
  EXPECT_EQ(folders_.starts, (QStringList{QString(), card}));
  p.form->ExitTMClick();
  p.exporter.reset();
}

}  // namespace
