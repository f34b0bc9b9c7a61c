// One program per profile, on a private bus: the first start owns the profile's name, a second
// hands its paths over, exactly, and ends; an owner that is closing or no longer answers never
// keeps a start from running; different profiles and starts without a bus run side by side.
#include <gtest/gtest.h>

#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QElapsedTimer>

#include "bus_spy.h"
#include "desktop/mpris_values.h"
#include "desktop/single_instance.h"
#include "platform/dir_enum.h"
#include "support/session_bus.h"

namespace {

using desktop::ClaimResult;
using desktop::CSingleInstance;

class SingleInstance : public ::testing::Test {
 protected:
  QDBusConnection Connect(const QString& name) {
    names_.append(name);
    return testing_support::ConnectToPrivateBus(name);
  }
  void TearDown() override {
    for (const QString& name : names_) QDBusConnection::disconnectFromBus(name);
  }
  static CSingleInstance::Timing Quick() {
    CSingleInstance::Timing t;
    t.AnswerMs = 300;
    t.ClosingWaitMs = 300;
    return t;
  }

 private:
  QStringList names_;
};

TEST_F(SingleInstance, ASecondStartHandsItsPathsToTheFirst) {
  CSingleInstance first(QStringLiteral("handoff"), Connect("first"), Quick());
  ASSERT_EQ(first.Claim({}), ClaimResult::Primary);
  ASSERT_NE(first.Mpris(), nullptr);

  // A Shift-JIS name on disk, which is no UTF-8, goes over byte for byte.
  const QString sjis = platform::DecodeFileName(QByteArray("/music/\x8b\xc8/a.m3u"));
  const QStringList paths = {QStringLiteral("/music/A B/b.m3u"), sjis};
  QElapsedTimer clock;
  clock.start();
  {
    CSingleInstance second(QStringLiteral("handoff"), Connect("second"), Quick());
    EXPECT_EQ(second.Claim(paths), ClaimResult::HandedOff);
    EXPECT_EQ(second.Mpris(), nullptr);
  }
  EXPECT_LT(clock.elapsed(), 1000);
  {
    CSingleInstance third(QStringLiteral("handoff"), Connect("third"), Quick());
    EXPECT_EQ(third.Claim({}), ClaimResult::HandedOff);
  }

  // What came before the window was ready reaches it once it is, in order.
  desktop_test::Serve(100);
  QList<QStringList> received;
  first.SetReceiver([&received](const QStringList& p) { received.append(p); });
  ASSERT_EQ(received.size(), 2);
  EXPECT_EQ(received[0], paths);
  EXPECT_EQ(platform::EncodeFileName(received[0][1]), QByteArray("/music/\x8b\xc8/a.m3u"));
  EXPECT_TRUE(received[1].isEmpty());  // a start without paths only shows the window
}

TEST_F(SingleInstance, DifferentProfilesRunSideBySide) {
  CSingleInstance main(desktop::kDefaultProfile, Connect("main"), Quick());
  CSingleInstance work(QStringLiteral("work"), Connect("work"), Quick());
  EXPECT_EQ(main.Claim({}), ClaimResult::Primary);
  EXPECT_EQ(work.Claim({}), ClaimResult::Primary);
  EXPECT_EQ(main.BusName(), "org.mpris.MediaPlayer2.quomm3u");
  EXPECT_EQ(work.BusName(), "org.mpris.MediaPlayer2.quomm3u.work");
}

TEST_F(SingleInstance, AReleasedNameGoesToTheNextStart) {
  auto first = std::make_unique<CSingleInstance>(QStringLiteral("again"), Connect("a1"), Quick());
  ASSERT_EQ(first->Claim({}), ClaimResult::Primary);
  first.reset();
  CSingleInstance second(QStringLiteral("again"), Connect("a2"), Quick());
  EXPECT_EQ(second.Claim({}), ClaimResult::Primary);
}

// The owner has begun its orderly end: it takes no paths it could no longer open, and the new
// start does not hand them to it.
TEST_F(SingleInstance, AClosingOwnerRefusesAndTheStartDoesNotEndOnIt) {
  CSingleInstance first(QStringLiteral("closing"), Connect("c1"), Quick());
  ASSERT_EQ(first.Claim({}), ClaimResult::Primary);
  QList<QStringList> received;
  first.SetReceiver([&received](const QStringList& p) { received.append(p); });
  first.Closing();
  CSingleInstance second(QStringLiteral("closing"), Connect("c2"), Quick());
  // The owner never lets go here, so after the wait the start runs on its own.
  EXPECT_EQ(second.Claim({QStringLiteral("/music/x.m3u")}), ClaimResult::Alone);
  desktop_test::Serve(100);
  EXPECT_TRUE(received.isEmpty());
}

// An owner that no longer answers (stopped, hung) gives way: it allowed replacement.
TEST_F(SingleInstance, AnOwnerThatDoesNotAnswerGivesWay) {
  qDBusRegisterMetaType<QList<QByteArray>>();
  QDBusConnection hung = Connect("hung");
  desktop_test::HungOwner owner;
  ASSERT_TRUE(hung.registerObject(desktop::kInstanceObjectPath, &owner,
                                  QDBusConnection::ExportAllSlots));
  const QString name = desktop::MprisBusName(QStringLiteral("hung"));
  ASSERT_EQ(hung.interface()
                ->registerService(name, QDBusConnectionInterface::DontQueueService,
                                  QDBusConnectionInterface::AllowReplacement)
                .value(),
            QDBusConnectionInterface::ServiceRegistered);

  CSingleInstance start(QStringLiteral("hung"), Connect("taker"), Quick());
  QElapsedTimer clock;
  clock.start();
  EXPECT_EQ(start.Claim({QStringLiteral("/music/x.m3u")}), ClaimResult::Primary);
  EXPECT_LT(clock.elapsed(), 2000);
  QDBusConnection observer = Connect("observer");
  EXPECT_EQ(observer.interface()->serviceOwner(name).value(),
            Connect("taker").baseService());
}

// Something else holds the name and will not give it up: the start runs without the bus.
TEST_F(SingleInstance, ANameThatIsNotGivenUpLeavesTheStartAlone) {
  QDBusConnection other = Connect("other");
  const QString name = desktop::MprisBusName(QStringLiteral("taken"));
  ASSERT_EQ(other.interface()->registerService(name).value(),
            QDBusConnectionInterface::ServiceRegistered);
  CSingleInstance start(QStringLiteral("taken"), Connect("late"), Quick());
  EXPECT_EQ(start.Claim({}), ClaimResult::Alone);
  EXPECT_EQ(start.Mpris(), nullptr);
}

TEST_F(SingleInstance, WithoutABusEveryStartRuns) {
  QDBusConnection none = QDBusConnection::connectToBus(testing_support::NoSessionBus(), "none");
  ASSERT_FALSE(none.isConnected());
  CSingleInstance start(QStringLiteral("nobus"), none, Quick());
  EXPECT_EQ(start.Claim({QStringLiteral("/music/x.m3u")}), ClaimResult::Alone);
  QDBusConnection::disconnectFromBus("none");
}

}  // namespace
