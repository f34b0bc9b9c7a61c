#include "support/program.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QProcessEnvironment>

#include "support/session_bus.h"

namespace testing_support {

QString ProgramPath() { return qEnvironmentVariable("QUOMM3U_BIN") + "/quomm3u"; }

bool StartProgram(QProcess& program, const QString& dataHome, const QStringList& arguments,
                  const QStringList& environment) {
  // Each test program has a session bus of its own, so the program never meets another test's
  // program of the same profile, nor a player of the user's.
  PrivateSessionBus();
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("XDG_DATA_HOME", dataHome);
  for (const QString& setting : environment) {
    const qsizetype equals = setting.indexOf(u'=');
    if (equals > 0) env.insert(setting.left(equals), setting.mid(equals + 1));
  }
  program.setProcessEnvironment(env);
  program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  program.start(ProgramPath(), arguments);
  return program.waitForStarted(5000);
}

bool WaitUntilStarted(QProcess& program, int milliseconds) {
  QDBusConnection bus = ConnectToPrivateBus(QStringLiteral("start-watch"));
  if (!bus.isConnected()) return false;
  // The bus name is taken early, by the check for a program already running; the player's
  // object answers only once the window is up and its event loop runs.
  QDeadlineTimer deadline(milliseconds);
  while (!deadline.hasExpired()) {
    QDBusMessage ask = QDBusMessage::createMethodCall(
        QStringLiteral("org.mpris.MediaPlayer2.quomm3u"), QStringLiteral("/org/mpris/MediaPlayer2"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    ask << QStringLiteral("org.mpris.MediaPlayer2.Player") << QStringLiteral("PlaybackStatus");
    if (bus.call(ask, QDBus::Block, 5000).type() == QDBusMessage::ReplyMessage) return true;
    if (program.waitForFinished(100)) return false;
  }
  return false;
}

}  // namespace testing_support
