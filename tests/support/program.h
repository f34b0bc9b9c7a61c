#pragma once
// Starting the real executable of the build under test (QUOMM3U_BIN) the way the end-to-end
// tests need it: offscreen, with its settings below a test's own data folder and its messages
// passed through to the test's output.

#include <QProcess>
#include <QString>
#include <QStringList>

namespace testing_support {

QString ProgramPath();

// Starts the program with `arguments` and XDG_DATA_HOME set to `dataHome`, on the test
// program's private session bus (whatever DBUS_SESSION_BUS_ADDRESS the environment had);
// true once it runs.
// `environment` holds further NAME=VALUE settings, which win.
bool StartProgram(QProcess& program, const QString& dataHome, const QStringList& arguments = {},
                  const QStringList& environment = {});

// Waits until a program started by StartProgram for the default profile has started up (its
// player is on the private session bus, which comes after its signal handlers, its window and
// its settings); false when it ends first or `milliseconds` pass.
bool WaitUntilStarted(QProcess& program, int milliseconds = 60000);

}  // namespace testing_support
