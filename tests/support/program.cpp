#include "support/program.h"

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

}  // namespace testing_support
