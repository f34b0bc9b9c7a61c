#include "support/x_display.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

#include "support/program.h"
#include "support/session_bus.h"

namespace testing_support {

bool HasXTools() {
  return !QStandardPaths::findExecutable("Xvfb").isEmpty() &&
         !QStandardPaths::findExecutable("xdotool").isEmpty();
}

bool RunTool(const QStringList& args, const QProcessEnvironment& env, QString* out) {
  QProcess tool;
  tool.setProcessEnvironment(env);
  tool.start(args.first(), args.mid(1));
  if (!tool.waitForFinished(20000) || tool.exitCode() != 0) return false;
  if (out) *out = QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
  return true;
}

CXDisplay::CXDisplay() {
  // The server picks a display number nobody uses and writes it once it listens: tests
  // running side by side never race for the same number. It never resets: by default it does
  // when its last client leaves (the readiness check below), and a busy machine then has the
  // next client's connection refused while it starts over.
  xvfb_.start("Xvfb", {"-displayfd", "1", "-noreset", "-screen", "0", "1280x1024x24"});
  if (!xvfb_.waitForStarted(5000)) return;
  QDeadlineTimer deadline(10000);
  QByteArray number;
  while (!number.contains('\n') && !deadline.hasExpired() &&
         xvfb_.state() == QProcess::Running) {
    xvfb_.waitForReadyRead(100);
    number += xvfb_.readAllStandardOutput();
  }
  bool ok = false;
  const int n = number.trimmed().toInt(&ok);
  if (!ok || n < 0) return;
  const QString display = QString(":%1").arg(n);
  env_ = QProcessEnvironment::systemEnvironment();
  env_.insert("DISPLAY", display);
  while (!(ready_ = RunTool({"xdotool", "getmouselocation"}, env_)) && !deadline.hasExpired())
    QThread::msleep(100);
}

bool CXDisplay::StartProgram(QProcess& program, const QString& dataHome,
                             const QStringList& arguments) {
  QProcessEnvironment env = env_;
  env.insert("QT_QPA_PLATFORM", "xcb");
  env.insert("XDG_DATA_HOME", dataHome);
  env.insert("DBUS_SESSION_BUS_ADDRESS", PrivateSessionBus());
  program.setProcessEnvironment(env);
  program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  program.start(ProgramPath(), arguments);
  return program.waitForStarted(5000);
}

QString CXDisplay::MainWindow() {
  QString window;
  if (!RunTool({"xdotool", "search", "--sync", "--name", "^quomm3u$"}, env_, &window)) return {};
  window = window.section('\n', 0, 0);
  QThread::msleep(1500);
  RunTool({"xdotool", "windowfocus", "--sync", window}, env_);
  return window;
}

CXDisplay::~CXDisplay() {
  if (xvfb_.state() == QProcess::NotRunning) return;
  xvfb_.terminate();
  xvfb_.waitForFinished(5000);
}

}  // namespace testing_support
