#pragma once
// The owner's side of a hand-off: an object on the session bus, served on a thread of its own
// so that it answers at once even while the window is busy. It only takes the paths over and
// passes them on to the user-interface thread.

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QList>
#include <QObject>
#include <QStringList>
#include <atomic>

namespace desktop {

class CInstanceServer : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.quomm3u.Instance")

 public:
  explicit CInstanceServer(const QDBusConnection& bus) : bus_(bus) {}
  // From now on hand-offs are refused with the closing error.
  void SetClosing() { closing_ = true; }

 public slots:
  // The paths as the bytes of their names (a name need not be UTF-8); none shows the window.
  void Open(const QList<QByteArray>& paths, const QDBusMessage& message);

 signals:
  void Arrived(const QStringList& paths);

 private:
  QDBusConnection bus_;
  std::atomic<bool> closing_{false};
};

}  // namespace desktop
