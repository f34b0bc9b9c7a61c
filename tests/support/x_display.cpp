#include "support/x_display.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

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

CXDisplay::CXDisplay(int first) {
  // A display number nobody uses.
  int n = first;
  while (QFile::exists(QString("/tmp/.X11-unix/X%1").arg(n)) ||
         QFile::exists(QString("/tmp/.X%1-lock").arg(n)))
    ++n;
  const QString display = QString(":%1").arg(n);
  xvfb_.start("Xvfb", {display, "-screen", "0", "1280x1024x24"});
  if (!xvfb_.waitForStarted(5000)) return;
  env_ = QProcessEnvironment::systemEnvironment();
  env_.insert("DISPLAY", display);
  QDeadlineTimer deadline(10000);
  while (!(ready_ = RunTool({"xdotool", "getmouselocation"}, env_)) && !deadline.hasExpired())
    QThread::msleep(100);
}

CXDisplay::~CXDisplay() {
  if (xvfb_.state() == QProcess::NotRunning) return;
  xvfb_.terminate();
  xvfb_.waitForFinished(5000);
}

}  // namespace testing_support
