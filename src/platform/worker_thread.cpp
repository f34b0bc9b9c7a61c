#include "platform/worker_thread.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>

namespace platform {

class CWorkerThread::Thread final : public QThread {
 public:
  explicit Thread(CWorkerThread& owner) : owner_(owner) {}

 protected:
  void run() override {
    owner_.Execute();
    std::lock_guard lock(owner_.mutex_);
    owner_.ended_ = true;
    owner_.requested_.notify_all();
  }

 private:
  CWorkerThread& owner_;
};

// Receives the wake-up posted for each synchronous call. A wake-up that arrives after the call
// was already run by WaitServing finds nothing to do; wake-ups still queued when the worker is
// deleted go with this object.
class CWorkerThread::Pump final : public QObject {
 public:
  explicit Pump(CWorkerThread& owner) : owner_(owner) {}
  static QEvent::Type WakeType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
  }

 protected:
  bool event(QEvent* e) override {
    if (e->type() != WakeType()) return QObject::event(e);
    owner_.Serve();
    return true;
  }

 private:
  CWorkerThread& owner_;
};

CWorkerThread::CWorkerThread()
    : thread_(std::make_unique<Thread>(*this)), pump_(std::make_unique<Pump>(*this)) {}

CWorkerThread::~CWorkerThread() {
  WaitServing();
  // The thread object is gone before the members it reads.
  thread_.reset();
}

void CWorkerThread::Start() {
  {
    std::lock_guard lock(mutex_);
    if (started_) return;
    started_ = true;
  }
  thread_->start();
}

bool CWorkerThread::Finished() const {
  std::lock_guard lock(mutex_);
  return !started_ || ended_;
}

void CWorkerThread::WaitServing() {
  std::unique_lock lock(mutex_);
  if (!started_) return;
  while (!ended_) {
    if (pending_) {
      lock.unlock();
      Serve();
      lock.lock();
      continue;
    }
    requested_.wait(lock);
  }
  lock.unlock();
  thread_->wait();
}

void CWorkerThread::Serve() {
  const std::function<void()>* call = nullptr;
  {
    std::lock_guard lock(mutex_);
    call = pending_;
    pending_ = nullptr;
  }
  if (!call) return;
  (*call)();
  std::lock_guard lock(mutex_);
  ++callsServed_;
  served_.notify_all();
}

void CWorkerThread::Synchronize(const std::function<void()>& fn) {
  std::unique_lock lock(mutex_);
  pending_ = &fn;
  const quint64 ticket = ++callsMade_;
  QCoreApplication::postEvent(pump_.get(), new QEvent(Pump::WakeType()));
  requested_.notify_all();
  served_.wait(lock, [&] { return callsServed_ >= ticket; });
}

void CWorkerThread::SendMessageAndWait(QObject* window, AppMessage message) {
  Synchronize([window, message] {
    AppEvent ended(message);
    QCoreApplication::sendEvent(window, &ended);
  });
}

}  // namespace platform
