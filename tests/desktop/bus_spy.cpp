/*
 * Bus helpers for tests that serve a D-Bus object on the same thread that calls it. Call sends
 * asynchronously and keeps processing events until the reply arrives or a deadline passes, so the
 * served object can answer. GetProperty and SetProperty go through Call to the Properties
 * interface at the MPRIS object path. BusSpy appends each PropertiesChanged and Seeked signal to
 * its public lists, but only while events are being processed, for example inside Call or Serve.
 */
#include "bus_spy.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QThread>

namespace desktop_test {

namespace {

const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

}  // namespace

QDBusMessage Call(QDBusConnection& bus, const QString& service, const QString& path,
                  const QString& interface, const QString& method,
                  const QVariantList& arguments, int timeoutMs) {
  QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, method);
  call.setArguments(arguments);
  QDBusPendingCall pending = bus.asyncCall(call, timeoutMs);
  // The loop allows a second more than the call's own timeout, so normally the bus ends a call
  // that gets no answer with an error reply first.
  QDeadlineTimer deadline(timeoutMs + 1000);
  while (!pending.isFinished() && !deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(1);
  }
  return pending.reply();
}

QVariant GetProperty(QDBusConnection& bus, const QString& service, const QString& interface,
                     const QString& name) {
  const QDBusMessage reply =
      Call(bus, service, kPath, kProperties, QStringLiteral("Get"), {interface, name});
  // An error reply, or a reply without arguments, gives an invalid QVariant.
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
  QVariant value = reply.arguments().first().value<QDBusVariant>().variant();
  if (value.canConvert<QDBusArgument>()) {
    // A map arrives as an argument still to be read.
    QVariantMap map;
    value.value<QDBusArgument>() >> map;
    return map;
  }
  return value;
}

QDBusMessage SetProperty(QDBusConnection& bus, const QString& service, const QString& interface,
                         const QString& name, const QVariant& value) {
  return Call(bus, service, kPath, kProperties, QStringLiteral("Set"),
              {interface, name, QVariant::fromValue(QDBusVariant(value))});
}

// Processes events in slices of at most 10 ms with 1 ms pauses until `ms` has passed, so queued
// signals reach BusSpy.
void Serve(int ms) {
  QDeadlineTimer deadline(ms);
  while (!deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(1);
  }
}

// Both subscriptions match only `service` at the MPRIS object path. Nothing is recorded until
// events are processed.
BusSpy::BusSpy(QDBusConnection& bus, const QString& service) {
  bus.connect(service, kPath, kProperties, QStringLiteral("PropertiesChanged"), this,
              SLOT(OnPropertiesChanged(QDBusMessage)));
  bus.connect(service, kPath, QStringLiteral("org.mpris.MediaPlayer2.Player"),
              QStringLiteral("Seeked"), this, SLOT(OnSeeked(QDBusMessage)));
}

void BusSpy::OnPropertiesChanged(const QDBusMessage& message) {
  const QVariantList args = message.arguments();
  // A signal without both the interface name and the changed map is ignored. Any further argument
  // is not read.
  if (args.size() < 2) return;
  Change change;
  change.Interface = args[0].toString();
  args[1].value<QDBusArgument>() >> change.Properties;
  // Values inside arrive as variants; a map inside one is read out too.
  for (auto it = change.Properties.begin(); it != change.Properties.end(); ++it) {
    if (it->canConvert<QDBusArgument>()) {
      QVariantMap inner;
      it->value<QDBusArgument>() >> inner;
      *it = inner;
    }
  }
  Changes.append(change);
}

void BusSpy::OnSeeked(const QDBusMessage& message) {
  // Stores the first argument, Seeked's new position, as a 64-bit integer.
  if (!message.arguments().isEmpty()) Seeks.append(message.arguments().first().toLongLong());
}

}  // namespace desktop_test
