#pragma once
// A worker thread of the program: made for one job, started once, with a synchronous call that
// runs a function on the user-interface thread while the worker waits, a stop flag, and an
// end message sent to a window the same synchronous way.
//
// Deleting a worker (or WaitServing) waits for its thread to end while still running its
// synchronous calls, so the user-interface thread and the worker never wait for each other:
// the worker may be in the middle of a call into the user-interface thread at the moment that
// thread decides to delete it. Only the calls of the worker being waited for are run during
// that wait; other events stay queued, so no other handler runs in the middle of a deletion.

#include <QObject>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/app_events.h"

namespace platform {

class CWorkerThread {
 public:
  // Made on the user-interface thread, which then runs the synchronous calls. Not started.
  CWorkerThread();
  // Waits for the end while serving the synchronous calls (WaitServing). The caller asks the
  // job to stop first when it should not run to its end.
  virtual ~CWorkerThread();
  CWorkerThread(const CWorkerThread&) = delete;
  CWorkerThread& operator=(const CWorkerThread&) = delete;

  // Starts Execute on the worker thread; a second call does nothing.
  void Start();
  // The stop request of the job; Execute reads it through Terminated().
  void Terminate() { terminated_ = true; }
  bool Terminated() const { return terminated_; }
  // Whether Execute has returned (or never started).
  bool Finished() const;
  // Waits, on the user-interface thread, until Execute has returned, running the worker's
  // synchronous calls that arrive meanwhile. Must not be called from inside one of them.
  void WaitServing();

 protected:
  // The job, on the worker thread.
  virtual void Execute() = 0;
  // From Execute: runs `fn` on the user-interface thread and returns when it has returned.
  void Synchronize(const std::function<void()>& fn);
  // From Execute: sends `message` to `window` (handled on the user-interface thread) and waits
  // until it has been handled.
  void SendMessageAndWait(QObject* window, AppMessage message);

 private:
  class Thread;
  class Pump;
  // Runs the pending synchronous call, if any; on the user-interface thread.
  void Serve();

  std::unique_ptr<Thread> thread_;
  std::unique_ptr<Pump> pump_;  // lives on the user-interface thread, receives the wake-ups
  // Standard primitives rather than Qt's: their waits unlock and relock through calls that
  // ThreadSanitizer sees, so the test build can check every access to the members below.
  mutable std::mutex mutex_;
  std::condition_variable requested_;  // a call is pending, or the job has ended
  std::condition_variable served_;     // the pending call has run
  const std::function<void()>* pending_ = nullptr;
  quint64 callsMade_ = 0;
  quint64 callsServed_ = 0;
  bool started_ = false;
  bool ended_ = false;
  std::atomic<bool> terminated_{false};
};

}  // namespace platform
