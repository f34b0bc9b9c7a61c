// One program per profile, on a private bus: the first start holds the profile's lock and owns
// its name, a second hands its paths over, exactly, and ends; while the profile's program lives
// no second one runs, even when it does not answer or no bus reaches it, and once it is gone
// the next start runs; different profiles run side by side.
#include "desktop/single_instance.h"

#include <gtest/gtest.h>

#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QElapsedTimer>

#include "bus_spy.h"
#include "desktop/mpris_values.h"
#include "platform/dir_enum.h"
#include "platform/file_lock.h"
#include "support/session_bus.h"
#include "support/temp_dir.h"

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
  QString Locks() const { return locks_.path(); }
  static CSingleInstance::Timing Quick() {
    CSingleInstance::Timing t;
    t.AnswerMs = 300;
    t.ClosingWaitMs = 300;
    return t;
  }

 private:
  QStringList names_;
  testing_support::TempDir locks_;
};

TEST_F(SingleInstance, ASecondStartHandsItsPathsToTheFirst) {
  CSingleInstance first(QStringLiteral("handoff"), Connect("first"), Quick(), Locks());
  ASSERT_EQ(first.Claim({}), ClaimResult::Primary);
  ASSERT_NE(first.Mpris(), nullptr);

  // A Shift-JIS name on disk, which is no UTF-8, goes over byte for byte.
  const QString sjis = platform::DecodeFileName(QByteArray("/music/\x8b\xc8/a.m3u"));
  const QStringList paths = {QStringLiteral("/music/A B/b.m3u"), sjis};
  QElapsedTimer clock;
  clock.start();
  {
    CSingleInstance second(QStringLiteral("handoff"), Connect("second"), Quick(), Locks());
    EXPECT_EQ(second.Claim(paths), ClaimResult::HandedOff);
    EXPECT_EQ(second.Mpris(), nullptr);
  }
  EXPECT_LT(clock.elapsed(), 1000);
  {
    CSingleInstance third(QStringLiteral("handoff"), Connect("third"), Quick(), Locks());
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
  CSingleInstance main(desktop::kDefaultProfile, Connect("main"), Quick(), Locks());
  CSingleInstance work(QStringLiteral("work"), Connect("work"), Quick(), Locks());
  EXPECT_EQ(main.Claim({}), ClaimResult::Primary);
  EXPECT_EQ(work.Claim({}), ClaimResult::Primary);
  EXPECT_EQ(main.BusName(), "org.mpris.MediaPlayer2.quomm3u");
  EXPECT_EQ(work.BusName(), "org.mpris.MediaPlayer2.quomm3u.work");
}

TEST_F(SingleInstance, AReleasedNameGoesToTheNextStart) {
  auto first =
      std::make_unique<CSingleInstance>(QStringLiteral("again"), Connect("a1"), Quick(), Locks());
  ASSERT_EQ(first->Claim({}), ClaimResult::Primary);
  first.reset();
  CSingleInstance second(QStringLiteral("again"), Connect("a2"), Quick(), Locks());
  EXPECT_EQ(second.Claim({}), ClaimResult::Primary);
}

// The owner has begun its orderly end: it takes no paths it could no longer open, and the new
// start does not hand them to it. It waits for the owner's end, and runs only once it is gone.
TEST_F(SingleInstance, AClosingOwnerRefusesAndTheStartWaitsForItsEnd) {
  auto first =
      std::make_unique<CSingleInstance>(QStringLiteral("closing"), Connect("c1"), Quick(), Locks());
  ASSERT_EQ(first->Claim({}), ClaimResult::Primary);
  QList<QStringList> received;
  first->SetReceiver([&received](const QStringList& p) { received.append(p); });
  first->Closing();
  {
    // The owner never ends here: after the wait the start gives up rather than run beside it.
    CSingleInstance second(QStringLiteral("closing"), Connect("c2"), Quick(), Locks());
    EXPECT_EQ(second.Claim({QStringLiteral("/music/x.m3u")}), ClaimResult::Blocked);
    EXPECT_EQ(second.Mpris(), nullptr);
  }
  desktop_test::Serve(100);
  EXPECT_TRUE(received.isEmpty());
  // Its name given up, but the program not yet ended: still no start runs.
  first->Release();
  {
    CSingleInstance third(QStringLiteral("closing"), Connect("c3"), Quick(), Locks());
    EXPECT_EQ(third.Claim({}), ClaimResult::Blocked);
  }
  first.reset();
  CSingleInstance fourth(QStringLiteral("closing"), Connect("c4"), Quick(), Locks());
  EXPECT_EQ(fourth.Claim({}), ClaimResult::Primary);
}

// The name of a connection that registered it the way the program does but holds no lock, so
// is no program of the profile, is taken over by a start that has the lock.
TEST_F(SingleInstance, ANameWithoutALockGivesWay) {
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

  CSingleInstance start(QStringLiteral("hung"), Connect("taker"), Quick(), Locks());
  EXPECT_EQ(start.Claim({QStringLiteral("/music/x.m3u")}), ClaimResult::Primary);
  QDBusConnection observer = Connect("observer");
  EXPECT_EQ(observer.interface()->serviceOwner(name).value(), Connect("taker").baseService());
}

// The profile's program is alive (it holds the lock) but does not answer, stopped or hung: the
// start neither takes its name nor runs beside it. Once it has ended, the next start runs.
TEST_F(SingleInstance, ALiveOwnerThatDoesNotAnswerBlocksTheStart) {
  qDBusRegisterMetaType<QList<QByteArray>>();
  CSingleInstance probe(QStringLiteral("stopped"), Connect("probe"), Quick(), Locks());
  platform::CFileLock alive;
  ASSERT_EQ(alive.TryLock(probe.LockPath()), platform::CFileLock::Result::Held);
  QDBusConnection hung = Connect("hung");
  desktop_test::HungOwner owner;
  ASSERT_TRUE(
      hung.registerObject(desktop::kInstanceObjectPath, &owner, QDBusConnection::ExportAllSlots));
  const QString name = desktop::MprisBusName(QStringLiteral("stopped"));
  ASSERT_EQ(hung.interface()
                ->registerService(name, QDBusConnectionInterface::DontQueueService,
                                  QDBusConnectionInterface::AllowReplacement)
                .value(),
            QDBusConnectionInterface::ServiceRegistered);

  CSingleInstance start(QStringLiteral("stopped"), Connect("start"), Quick(), Locks());
  EXPECT_EQ(start.Claim({QStringLiteral("/music/x.m3u")}), ClaimResult::Blocked);
  EXPECT_EQ(start.Mpris(), nullptr);
  QDBusConnection observer = Connect("observer");
  EXPECT_EQ(observer.interface()->serviceOwner(name).value(), hung.baseService());

  alive.Unlock();
  CSingleInstance next(QStringLiteral("stopped"), Connect("next"), Quick(), Locks());
  EXPECT_EQ(next.Claim({}), ClaimResult::Primary);
  EXPECT_EQ(observer.interface()->serviceOwner(name).value(), Connect("next").baseService());
}

// A program that holds the lock and has not taken its name (stopped before it did) gives no one
// to hand over to: the start does not run either.
TEST_F(SingleInstance, ALockWithoutANameBlocksTheStart) {
  CSingleInstance probe(QStringLiteral("starting"), Connect("probe"), Quick(), Locks());
  platform::CFileLock alive;
  ASSERT_EQ(alive.TryLock(probe.LockPath()), platform::CFileLock::Result::Held);
  CSingleInstance start(QStringLiteral("starting"), Connect("start"), Quick(), Locks());
  EXPECT_EQ(start.Claim({}), ClaimResult::Blocked);
}

// Something else holds the name and will not give it up: the start runs without the bus.
TEST_F(SingleInstance, ANameThatIsNotGivenUpLeavesTheStartAlone) {
  QDBusConnection other = Connect("other");
  const QString name = desktop::MprisBusName(QStringLiteral("taken"));
  ASSERT_EQ(other.interface()->registerService(name).value(),
            QDBusConnectionInterface::ServiceRegistered);
  CSingleInstance start(QStringLiteral("taken"), Connect("late"), Quick(), Locks());
  EXPECT_EQ(start.Claim({}), ClaimResult::Alone);
  EXPECT_EQ(start.Mpris(), nullptr);
}

// Without a bus nothing can be handed over: the first start runs, a second of the same profile
// does not while the first lives, another profile does.
TEST_F(SingleInstance, WithoutABusOnlyTheFirstStartOfAProfileRuns) {
  QDBusConnection none = QDBusConnection::connectToBus(testing_support::NoSessionBus(), "none");
  ASSERT_FALSE(none.isConnected());
  {
    CSingleInstance first(QStringLiteral("nobus"), none, Quick(), Locks());
    EXPECT_EQ(first.Claim({QStringLiteral("/music/x.m3u")}), ClaimResult::Alone);
    CSingleInstance second(QStringLiteral("nobus"), none, Quick(), Locks());
    EXPECT_EQ(second.Claim({QStringLiteral("/music/x.m3u")}), ClaimResult::Blocked);
    CSingleInstance other(QStringLiteral("other"), none, Quick(), Locks());
    EXPECT_EQ(other.Claim({}), ClaimResult::Alone);
  }
  CSingleInstance again(QStringLiteral("nobus"), none, Quick(), Locks());
  EXPECT_EQ(again.Claim({}), ClaimResult::Alone);
  QDBusConnection::disconnectFromBus("none");
}

// Where no lock can be made (the data folder cannot be written) the bus name alone decides.
TEST_F(SingleInstance, WithoutALockTheNameDecides) {
  const QString nowhere = QStringLiteral("/proc/no-such-folder");
  CSingleInstance first(QStringLiteral("nolock"), Connect("n1"), Quick(), nowhere);
  ASSERT_EQ(first.Claim({}), ClaimResult::Primary);
  CSingleInstance second(QStringLiteral("nolock"), Connect("n2"), Quick(), nowhere);
  EXPECT_EQ(second.Claim({}), ClaimResult::HandedOff);
}

}  // namespace
