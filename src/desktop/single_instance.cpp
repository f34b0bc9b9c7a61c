#include "desktop/single_instance.h"

#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMetaType>
#include <QDBusReply>
#include <QElapsedTimer>
#include <QThread>
#include <utility>

#include "desktop/instance_server.h"
#include "desktop/mpris_service.h"
#include "desktop/mpris_values.h"
#include "platform/dir_enum.h"
#include "platform/paths.h"

namespace desktop {

void CInstanceServer::Open(const QList<QByteArray>& paths, const QDBusMessage& message) {
  if (closing_) {
    message.setDelayedReply(true);
    bus_.send(message.createErrorReply(kClosingError, QStringLiteral("The program is closing")));
    return;
  }
  QStringList names;
  names.reserve(paths.size());
  for (const QByteArray& path : paths) names.append(platform::DecodeFileName(path));
  emit Arrived(names);
}

namespace {

// The errors of a hand-off that mean the profile's program is ending (it refuses, or has just
// let its name go) or has only begun (it has the lock but not yet its name).
bool IsComingOrGoing(const QString& error) {
  return error == kClosingError ||
         error == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
         error == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner");
}

}  // namespace

CSingleInstance::CSingleInstance(const QString& profile, QObject* parent)
    : CSingleInstance(profile, QDBusConnection::sessionBus(), Timing{},
                      platform::LocalAppDataFolder() + QStringLiteral("/quomm3u"), parent) {}

CSingleInstance::CSingleInstance(const QString& profile, const QDBusConnection& bus, Timing timing,
                                 const QString& lockFolder, QObject* parent)
    : QObject(parent),
      profile_(profile),
      busName_(MprisBusName(profile)),
      // Named like the bus name's element: any profile name gives one plain file name, and two
      // profiles never share it.
      lockPath_(lockFolder + QLatin1Char('/') + BusNameElement(profile) + QStringLiteral(".lock")),
      bus_(bus),
      timing_(timing) {
  qDBusRegisterMetaType<QList<QByteArray>>();
}

CSingleInstance::~CSingleInstance() { Release(); }

ClaimResult CSingleInstance::Claim(const QStringList& paths) {
  using LockResult = platform::CFileLock::Result;
  LockResult lock = lock_.TryLock(lockPath_);
  if (!bus_.isConnected() || !bus_.interface()) {
    // Nothing reaches the program that holds the lock; one that is ending lets it go soon.
    if (lock == LockResult::Busy && !WaitForLock(timing_.AnswerMs)) return ClaimResult::Blocked;
    return ClaimResult::Alone;
  }
  // Whoever finds the name must find the objects behind it.
  Serve();
  if (lock == LockResult::Unavailable) return ClaimByName(paths);
  QElapsedTimer waited;
  waited.start();
  while (lock != LockResult::Held) {
    const QString error = HandOff(paths);
    if (error.isEmpty()) {
      StopServing();
      return ClaimResult::HandedOff;
    }
    // Not answered in time: the program is alive (it holds the lock) but stopped or hung.
    // Running beside it would let both write the profile's ini file.
    if (!IsComingOrGoing(error) || waited.elapsed() > timing_.ClosingWaitMs) {
      StopServing();
      return ClaimResult::Blocked;
    }
    QThread::msleep(50);
    lock = lock_.TryLock(lockPath_);
    if (lock == LockResult::Unavailable) return ClaimByName(paths);
  }
  // This start holds the lock, so no other program of the profile runs: a name still owned is
  // a leftover that allowed replacement, and is taken over.
  if (TakeName(false) || TakeName(true)) return ClaimResult::Primary;
  StopServing();
  return ClaimResult::Alone;
}

ClaimResult CSingleInstance::ClaimByName(const QStringList& paths) {
  QElapsedTimer waited;
  waited.start();
  for (;;) {
    if (TakeName(false)) return ClaimResult::Primary;
    const QString error = HandOff(paths);
    if (error.isEmpty()) {
      StopServing();
      return ClaimResult::HandedOff;
    }
    if (IsComingOrGoing(error)) {
      // The owner is ending or has just ended: the name comes free soon.
      if (waited.elapsed() > timing_.ClosingWaitMs) break;
      QThread::msleep(50);
      continue;
    }
    // The owner did not answer in time, or is something else than this program: it gives way
    // when it allowed that.
    if (TakeName(true)) return ClaimResult::Primary;
    break;
  }
  StopServing();
  return ClaimResult::Alone;
}

bool CSingleInstance::WaitForLock(int ms) {
  QElapsedTimer waited;
  waited.start();
  for (;;) {
    if (lock_.TryLock(lockPath_) != platform::CFileLock::Result::Busy) return true;
    if (waited.elapsed() > ms) return false;
    QThread::msleep(50);
  }
}

bool CSingleInstance::TakeName(bool replace) {
  QDBusConnectionInterface* bus = bus_.interface();
  const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = bus->registerService(
      busName_,
      replace ? QDBusConnectionInterface::ReplaceExistingService
              : QDBusConnectionInterface::DontQueueService,
      QDBusConnectionInterface::AllowReplacement);
  owner_ = reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered;
  if (owner_) {
    connect(bus, &QDBusConnectionInterface::serviceUnregistered, this,
            [this](const QString& name) {
              if (name != busName_ || !owner_) return;
              owner_ = false;
              emit NameLost();
            });
  }
  return owner_;
}

QString CSingleInstance::HandOff(const QStringList& paths) {
  QList<QByteArray> bytes;
  bytes.reserve(paths.size());
  for (const QString& path : paths) bytes.append(platform::EncodeFileName(path));
  QDBusMessage call = QDBusMessage::createMethodCall(busName_, kInstanceObjectPath,
                                                     kInstanceInterface, QStringLiteral("Open"));
  call << QVariant::fromValue(bytes);
  const QDBusMessage reply = bus_.call(call, QDBus::Block, timing_.AnswerMs);
  if (reply.type() == QDBusMessage::ReplyMessage) return QString();
  const QString name = reply.errorName();
  return name.isEmpty() ? QStringLiteral("org.freedesktop.DBus.Error.Failed") : name;
}

void CSingleInstance::Serve() {
  if (serving_) return;
  mpris_ = std::make_unique<CMprisService>(bus_);
  mpris_->Register();
  thread_ = new QThread();
  thread_->setObjectName(QStringLiteral("quomm3u instance"));
  server_ = new CInstanceServer(bus_);
  server_->moveToThread(thread_);
  connect(server_, &CInstanceServer::Arrived, this, &CSingleInstance::Arrived,
          Qt::QueuedConnection);
  thread_->start();
  bus_.registerObject(kInstanceObjectPath, server_, QDBusConnection::ExportAllSlots);
  serving_ = true;
}

void CSingleInstance::StopServing() {
  if (!serving_) return;
  serving_ = false;
  bus_.unregisterObject(kInstanceObjectPath);
  if (mpris_) mpris_->Unregister();
  mpris_.reset();
  thread_->quit();
  thread_->wait();
  // The thread has ended: nothing can call the server any more.
  delete server_;
  server_ = nullptr;
  delete thread_;
  thread_ = nullptr;
}

void CSingleInstance::SetReceiver(std::function<void(const QStringList&)> receiver) {
  receiver_ = std::move(receiver);
  if (!receiver_ || closing_) return;
  const QList<QStringList> pending = std::exchange(pending_, {});
  for (const QStringList& paths : pending) receiver_(paths);
}

void CSingleInstance::Arrived(const QStringList& paths) {
  if (closing_) return;
  if (receiver_)
    receiver_(paths);
  else
    pending_.append(paths);
}

void CSingleInstance::Closing() {
  closing_ = true;
  receiver_ = nullptr;
  pending_.clear();
  if (server_) server_->SetClosing();
}

void CSingleInstance::Release() {
  Closing();
  if (owner_ && bus_.isConnected()) bus_.interface()->unregisterService(busName_);
  owner_ = false;
  StopServing();
}

}  // namespace desktop
