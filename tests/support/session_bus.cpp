#include "support/session_bus.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QProcess>
#include <cstdlib>

namespace testing_support {

namespace {

// The QProcess that started the daemon, kept for the program's life: the daemon serves every
// test, and StopBus ends it at exit (behind the QProcess's back, which is never destroyed).
QProcess* busProcess = nullptr;

void StopBus() {
  const pid_t pid = busProcess != nullptr ? static_cast<pid_t>(busProcess->processId()) : 0;
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  ::waitpid(pid, nullptr, 0);
}

QString StartBus() {
  // The daemon prints its address once it listens.
  auto* daemon = new QProcess();
  daemon->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  // A test program that crashes leaves no bus behind.
  daemon->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
  daemon->start(QStringLiteral("dbus-daemon"),
                {QStringLiteral("--session"), QStringLiteral("--nofork"),
                 QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
  if (!daemon->waitForStarted(5000)) return QString();
  QByteArray line;
  while (!line.contains('\n') && daemon->waitForReadyRead(5000)) line += daemon->readAll();
  const QString address = QString::fromUtf8(line).trimmed();
  if (address.isEmpty()) return QString();
  busProcess = daemon;
  std::atexit(StopBus);
  return address;
}

}  // namespace

QString PrivateSessionBus() {
  static const QString address = [] {
    const QString a = StartBus();
    if (!a.isEmpty()) qputenv("DBUS_SESSION_BUS_ADDRESS", a.toUtf8());
    return a;
  }();
  return address;
}

QDBusConnection ConnectToPrivateBus(const QString& name) {
  return QDBusConnection::connectToBus(PrivateSessionBus(), name);
}

QString NoSessionBus() { return QStringLiteral("unix:path=/nonexistent/quomm3u-no-bus"); }

}  // namespace testing_support
