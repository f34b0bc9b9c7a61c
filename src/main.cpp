// Entry point of quomm3u: the application, then the main window, the scan progress window and
// the transfer progress window in that order, then the rest of start-up and the event loop.
#include <QApplication>
#include <QMessageBox>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "app/command_line.h"
#include "app/desktop_wiring.h"
#include "app/main_form.h"
#include "app/translations.h"
#include "desktop/mpris_values.h"
#include "desktop/single_instance.h"
#include "library/process_form.h"
#include "platform/paths.h"
#include "transfer/export_form.h"

namespace {

// An exception that escapes an event handler ends the program after a message box, with a
// non-zero status, instead of leaving a half-working window behind.
class TApplication : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* event) override {
    try {
      return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
      Fail(QString::fromLocal8Bit(e.what()));
    } catch (...) {
      Fail(QStringLiteral("unknown error"));
    }
    return false;
  }
  static void Fail(const QString& message) {
    QMessageBox::critical(nullptr, applicationName(), message);
    std::exit(1);
  }
};

}  // namespace

int main(int argc, char** argv) {
  TApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("quom"));
  app::InstallTranslations(app);
  // The desktop finds the entry, and with it the icon, of the program's windows by this name.
  QGuiApplication::setDesktopFileName(QStringLiteral("quomm3u"));
  try {
    // The main window decides when the program ends: closing it only minimises.
    QApplication::setQuitOnLastWindowClosed(false);

    const QStringList arguments = platform::ArgumentsOf(argc, argv);
    // One program per profile: a second start hands its paths to the first and ends, before
    // it has read or could write the profile's ini file.
    QString profile = desktop::kDefaultProfile;
    const QStringList paths = ReadCommandLine(arguments, profile, platform::StartFolder());
    desktop::CSingleInstance instance(profile);
    const desktop::ClaimResult claim = instance.Claim(PathsToHandOver(paths));
    if (claim == desktop::ClaimResult::HandedOff) return 0;
    if (claim == desktop::ClaimResult::Blocked) {
      // The profile's program is alive but took nothing: running beside it would have two
      // programs write one ini file. The user learns why nothing opened, in the terminal too.
      const QString message =
          QCoreApplication::translate("main",
                                      "プロファイル「%1」の quomm3u が実行中ですが、応答しません。"
                                      "そのプログラムが終わってから、もう一度起動してください。")
              .arg(profile);
      std::fprintf(stderr, "quomm3u: %s\n", qUtf8Printable(message));
      std::fflush(stderr);
      QMessageBox::warning(nullptr, QApplication::applicationName(), message);
      return 2;
    }

    TMainForm mainForm(ProgramParts());
    TProcessForm processForm(&mainForm);
    TExportForm exportForm(&mainForm);
    mainForm.SetProgressWindows(&processForm, &exportForm);
    QObject::connect(&mainForm, &TMainForm::ShutDown, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    mainForm.Startup(arguments);
    // A request to stop can arrive while start-up still waits in a dialog (the output question,
    // a folder scan); the shutdown has then run already, and there is no loop left to enter.
    if (mainForm.Finalized()) return 0;
    CDesktopWiring desktop(mainForm, instance);
    // The desktop may have asked the program to quit while it started.
    if (mainForm.Finalized()) return 0;
    mainForm.show();
    return app.exec();
  } catch (const std::exception& e) {
    TApplication::Fail(QString::fromLocal8Bit(e.what()));
    return 1;
  }
}
