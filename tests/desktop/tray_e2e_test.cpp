// The tray of desktops that show it through StatusNotifierItem on the session bus (KDE Plasma,
// GNOME with the AppIndicator extension), played by a small watcher of the test's own: the
// program's icon registers with it, the icon's menu holds the tray menu's commands and runs
// them, and activating the icon brings the closed window back. With neither a watcher nor an
// X11 tray, the close button ends the program with its settings saved.
#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QStringList>
#include <functional>
#include <map>

#include "support/session_bus.h"
#include "support/sound.h"
#include "support/temp_dir.h"
#include "support/x_display.h"
#include "text/text_lines.h"
#include "x_client.h"

namespace {

// The watcher's side of the protocol: it says a host (a panel) shows the icons, and keeps the
// items that register. The program asks it whether a tray is there at each close, so the test
// serves its events whenever it waits.
class CStatusNotifierWatcher : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
  Q_PROPERTY(bool IsStatusNotifierHostRegistered READ IsStatusNotifierHostRegistered)
  Q_PROPERTY(int ProtocolVersion READ ProtocolVersion)
  Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ RegisteredStatusNotifierItems)

 public:
  bool IsStatusNotifierHostRegistered() const { return true; }
  int ProtocolVersion() const { return 0; }
  QStringList RegisteredStatusNotifierItems() const { return items_; }

 public slots:
  void RegisterStatusNotifierItem(const QString& service) {
    items_ << service;
    emit StatusNotifierItemRegistered(service);
  }
  void RegisterStatusNotifierHost(const QString&) {}

 signals:
  void StatusNotifierItemRegistered(const QString& service);
  void StatusNotifierItemUnregistered(const QString& service);
  void StatusNotifierHostRegistered();

 private:
  QStringList items_;
};

// Waits until `done` holds, serving this process's own bus objects meanwhile; `done` may
// consume what it looks for, so it is asked once per round.
bool ServeUntil(const std::function<bool()>& done, int ms) {
  QDeadlineTimer deadline(ms);
  for (;;) {
    if (done()) return true;
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
  }
}

// One entry of a dbusmenu layout in order: the label of an item, or "-" for a separator.
struct MenuEntry {
  int Id = 0;
  QString Label;
};

void ReadLayout(const QDBusArgument& node, QList<MenuEntry>& entries) {
  int id = 0;
  QVariantMap properties;
  node.beginStructure();
  node >> id >> properties;
  if (id != 0 && properties.value("visible", true).toBool()) {
    entries.append({id, properties.value("type").toString() == "separator"
                            ? QStringLiteral("-")
                            : properties.value("label").toString()});
  }
  node.beginArray();
  while (!node.atEnd()) {
    QDBusVariant child;
    node >> child;
    ReadLayout(qvariant_cast<QDBusArgument>(child.variant()), entries);
  }
  node.endArray();
  node.endStructure();
}

class TrayEndToEnd : public testing::Test {
 protected:
  void SetUp() override {
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER")) GTEST_SKIP() << "needs the test sound server";
    if (!testing_support::HasXTools()) GTEST_SKIP() << "needs Xvfb and xdotool";
    ASSERT_FALSE(testing_support::PrivateSessionBus().isEmpty()) << "no private session bus";
    ASSERT_TRUE(QDir().mkpath(data_.file("quomm3u")));
    data_.write("Music/Tray/01 Tone.wav", testing_support::ToneWav(440, 2000));
    album_ = data_.write("Music/Tray/Tray.m3u", "01 Tone.wav\n");
    ASSERT_TRUE(SaveTextLines({"OutputDeviceName=Default DirectSound Device", "RepeatMode=2",
                               "PlayWhenExecute=False"},
                              data_.file("quomm3u/quomm3u.ini")));
  }
  void TearDown() override {
    if (program_.state() != QProcess::NotRunning) {
      program_.kill();
      program_.waitForFinished(5000);
    }
  }

  QStringList IniLines() const {
    QStringList lines;
    LoadTextLines(lines, data_.file("quomm3u/quomm3u.ini"));
    return lines;
  }
  // The program's main window on `x`, once mapped; 0 when it never appears.
  static unsigned long MainWindow(testing_support::CXDisplay& x) {
    QString found;
    if (!testing_support::RunTool({"xdotool", "search", "--sync", "--name", "^quomm3u$"},
                                  x.Environment(), &found))
      return 0;
    return found.section('\n', 0, 0).toULong();
  }
  // The orderly end: status 0, and the settings written (the album is in the file list, and
  // the album repeat read at start is still there).
  void ExpectEndedWithSettingsSaved() {
    ASSERT_TRUE(program_.waitForFinished(15000));
    EXPECT_EQ(program_.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program_.exitCode(), 0);
    const QStringList lines = IniLines();
    EXPECT_TRUE(lines.contains("FileList0=" + album_)) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains("RepeatMode=2"));
  }

  testing_support::TempDir data_;
  QString album_;
  QProcess program_;
};

TEST_F(TrayEndToEnd, TheIconRegistersWithTheWatcherAndItsMenuRunsTheTrayCommands) {
  QDBusConnection bus = testing_support::ConnectToPrivateBus("watcher");
  CStatusNotifierWatcher watcher;
  ASSERT_TRUE(bus.registerObject("/StatusNotifierWatcher", &watcher,
                                 QDBusConnection::ExportAllSlots |
                                     QDBusConnection::ExportAllProperties |
                                     QDBusConnection::ExportAllSignals));
  ASSERT_TRUE(bus.registerService("org.kde.StatusNotifierWatcher"));

  testing_support::CXDisplay x;
  ASSERT_TRUE(x.Ready());
  CXClient client(x.Environment().value("DISPLAY"));
  ASSERT_TRUE(client.Open());
  ASSERT_TRUE(x.StartProgram(program_, data_.path(), {album_}));
  ASSERT_TRUE(ServeUntil([&] { return !watcher.RegisteredStatusNotifierItems().isEmpty(); },
                         20000))
      << "the icon never registered";
  const QString item = watcher.RegisteredStatusNotifierItems().first();

  auto call = [&](const QString& path, const QString& interface, const QString& method,
                  const QVariantList& arguments) {
    QDBusMessage message = QDBusMessage::createMethodCall(item, path, interface, method);
    message.setArguments(arguments);
    return bus.call(message, QDBus::BlockWithGui, 10000);
  };
  // The item names its menu; the menu holds the tray menu's entries, in the tray menu's order,
  // with the access keys written as dbusmenu writes them.
  const QDBusMessage menuPath =
      call("/StatusNotifierItem", "org.freedesktop.DBus.Properties", "Get",
           {QStringLiteral("org.kde.StatusNotifierItem"), QStringLiteral("Menu")});
  ASSERT_EQ(menuPath.type(), QDBusMessage::ReplyMessage) << menuPath.errorMessage().toStdString();
  const QString menu = qvariant_cast<QDBusObjectPath>(
                           menuPath.arguments().first().value<QDBusVariant>().variant())
                           .path();
  const QDBusMessage layout = call(menu, "com.canonical.dbusmenu", "GetLayout",
                                   {0, -1, QStringList{}});
  ASSERT_EQ(layout.type(), QDBusMessage::ReplyMessage) << layout.errorMessage().toStdString();
  QList<MenuEntry> entries;
  ReadLayout(qvariant_cast<QDBusArgument>(layout.arguments().at(1)), entries);
  QStringList labels;
  for (const MenuEntry& e : entries) labels << e.Label;
  EXPECT_EQ(labels, (QStringList{"再生(_P)", "停止(_S)", "前の曲(_B)", "次の曲(_N)", "-",
                                 "前のアルバム(_A)", "次のアルバム(_M)", "-", "終了(_X)"}));

  // The close button only minimises while the tray shows the icon; activating the icon brings
  // the window back and gives it the focus.
  const unsigned long window = MainWindow(x);
  ASSERT_NE(window, 0u);
  client.Close(window);
  EXPECT_TRUE(ServeUntil([&] { return client.HearsMinimise(window, 20); }, 10000))
      << "the close button did not minimise";
  ASSERT_EQ(program_.state(), QProcess::Running);
  client.FocusRoot();
  client.Touch(window);
  const QDBusMessage activated =
      call("/StatusNotifierItem", "org.kde.StatusNotifierItem", "Activate", {0, 0});
  EXPECT_EQ(activated.type(), QDBusMessage::ReplyMessage) << activated.errorMessage().toStdString();
  // Without a window manager the program's own request for the focus can still lose to the
  // test's change of focus on a busy machine (the server orders them by the clients' notion of
  // the time, not by arrival), so the icon is activated again each second until it holds.
  QDeadlineTimer again(1000);
  EXPECT_TRUE(ServeUntil(
      [&] {
        QString focus;
        if (testing_support::RunTool({"xdotool", "getwindowfocus"}, x.Environment(), &focus) &&
            focus.toULong() == window)
          return true;
        if (again.hasExpired()) {
          client.Touch(window);
          call("/StatusNotifierItem", "org.kde.StatusNotifierItem", "Activate", {0, 0});
          again.setRemainingTime(1000);
        }
        return false;
      },
      10000))
      << "the window did not come back";

  // The menu's exit is the tray menu's exit.
  ASSERT_FALSE(entries.isEmpty());
  const QDBusMessage clicked =
      call(menu, "com.canonical.dbusmenu", "Event",
           {entries.last().Id, QStringLiteral("clicked"),
            QVariant::fromValue(QDBusVariant(QVariant(0))), 0u});
  EXPECT_EQ(clicked.type(), QDBusMessage::ReplyMessage) << clicked.errorMessage().toStdString();
  ExpectEndedWithSettingsSaved();
  QDBusConnection::disconnectFromBus("watcher");
}

TEST_F(TrayEndToEnd, WithoutAnyTrayTheCloseButtonEndsTheProgram) {
  testing_support::CXDisplay x;
  ASSERT_TRUE(x.Ready());
  CXClient client(x.Environment().value("DISPLAY"));
  ASSERT_TRUE(client.Open());
  ASSERT_TRUE(x.StartProgram(program_, data_.path(), {album_}));
  const unsigned long window = MainWindow(x);
  ASSERT_NE(window, 0u);
  client.Close(window);
  ExpectEndedWithSettingsSaved();
}

}  // namespace

#include "tray_e2e_test.moc"
