#pragma once
// A D-Bus session bus of the test's own, started on first use and stopped when the test program
// ends. The programs a test starts, and the tools it runs, all meet there and nowhere else: never
// another test's program, never a player of the user's.

#include <QDBusConnection>
#include <QString>

namespace testing_support {

// The bus's address, also set as DBUS_SESSION_BUS_ADDRESS of this process, so that every
// process started from now on uses it. Empty when no bus could be started.
QString PrivateSessionBus();

// A new connection of its own to the private bus, named `name`.
QDBusConnection ConnectToPrivateBus(const QString& name);

// An address where no bus answers: a program started with it runs without a session bus.
QString NoSessionBus();

}  // namespace testing_support
