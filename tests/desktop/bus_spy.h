#pragma once
// Test helpers for the bus: calls made without blocking the thread that also serves the object
// called, and a recorder of the MPRIS signals a client hears.

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QList>
#include <QObject>
#include <QVariant>
#include <QVariantMap>

namespace desktop_test {

// Calls `method` and serves events until the reply arrives (or `timeoutMs` passes).
QDBusMessage Call(QDBusConnection& bus, const QString& service, const QString& path,
                  const QString& interface, const QString& method,
                  const QVariantList& arguments = {}, int timeoutMs = 5000);
// Reads and writes an MPRIS property the same way.
QVariant GetProperty(QDBusConnection& bus, const QString& service, const QString& interface,
                     const QString& name);
QDBusMessage SetProperty(QDBusConnection& bus, const QString& service, const QString& interface,
                         const QString& name, const QVariant& value);
// Serves events for `ms` milliseconds.
void Serve(int ms);

class BusSpy : public QObject {
  Q_OBJECT

 public:
  BusSpy(QDBusConnection& bus, const QString& service);

  struct Change {
    QString Interface;
    QVariantMap Properties;
  };
  QList<Change> Changes;
  QList<qlonglong> Seeks;

 private slots:
  void OnPropertiesChanged(const QDBusMessage& message);
  void OnSeeked(const QDBusMessage& message);
};

// An owner of the instance object that never gets to answer: it lives on the test's own
// thread, which is busy in the claim it would have to answer.
class HungOwner : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.quomm3u.Instance")

 public:
  int Calls = 0;

 public slots:
  void Open(const QList<QByteArray>&) { ++Calls; }
};

}  // namespace desktop_test
