#pragma once
// One running program per profile. The program of a profile holds an exclusive lock on a file
// of its own in the data folder for as long as it lives; only its end lets the lock go, and the
// kernel lets it go however the program ends, so that a crash never keeps a start from running.
// A start that finds the lock held never runs: it hands its paths over the session bus to the
// profile's program, which owns the profile's MPRIS2 bus name, and ends. When that program does
// not take them (it is stopped or hung, or no bus reaches it) the start ends too and says why:
// two programs of one profile would write the same ini file over each other.
//
// A program that is ending refuses the paths and lets the lock go soon after: the start waits
// for that and then runs itself. Where no lock can be had at all (the data folder cannot be
// written, a file system without locks) the bus name alone decides, as it does between
// programs of the profile then: an owner that does not answer gives way, since it holds the
// name allowing replacement. Without a session bus a start runs unless the lock is held.
//
// The owner answers a hand-off from a thread of its own, at once, even while its window is
// busy; the paths reach the window once it is ready for them.

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "platform/file_lock.h"

class QThread;

namespace desktop {

class CMprisService;
class CInstanceServer;

enum class ClaimResult {
  Primary,    // this program is the profile's; its MPRIS service is on the bus
  HandedOff,  // the profile's program took the paths; this start ends
  Alone,      // no session bus (or the name could not be had): run without the bus
  Blocked,    // the profile's program runs and did not take the paths: this start ends
};

inline const QString kInstanceObjectPath = QStringLiteral("/org/quomm3u/Instance");
inline const QString kInstanceInterface = QStringLiteral("org.quomm3u.Instance");
inline const QString kClosingError = QStringLiteral("org.quomm3u.Error.Closing");

class CSingleInstance : public QObject {
  Q_OBJECT

 public:
  struct Timing {
    // How long an owner may take to accept a hand-off before it counts as hung.
    int AnswerMs = 3000;
    // How long a start waits for an owner that is shutting down (or just starting) to let
    // the lock go (or to take its name).
    int ClosingWaitMs = 15000;
  };

  // The lock lies in the program's data folder.
  explicit CSingleInstance(const QString& profile, QObject* parent = nullptr);
  // The lock lies in `lockFolder`.
  CSingleInstance(const QString& profile, const QDBusConnection& bus, Timing timing,
                  const QString& lockFolder, QObject* parent = nullptr);
  ~CSingleInstance() override;

  // Makes this program the profile's, or hands `paths` (absolute) to the one that is.
  ClaimResult Claim(const QStringList& paths);
  // The file whose lock makes a program the profile's.
  QString LockPath() const { return lockPath_; }
  // The MPRIS service; null unless Claim made this program the profile's.
  CMprisService* Mpris() const { return mpris_.get(); }
  QString BusName() const { return busName_; }

  // Hand-offs go to `receiver` from now on, those that came before first, each on its own.
  void SetReceiver(std::function<void(const QStringList& paths)> receiver);
  // The program has begun its orderly end: later hand-offs are refused (their starts then
  // wait and run themselves), and none reaches the window any more.
  void Closing();
  // Gives up the name and takes the service off the bus. The lock stays until this object is
  // gone (for the program, its end), so that no start runs before the settings are written.
  void Release();

 signals:
  // The owner of the name let it go to another start (it no longer answered in time).
  void NameLost();

 private slots:
  void Arrived(const QStringList& paths);

 private:
  // Sends `paths` to the name's owner. Empty text when it took them, else the error's name.
  QString HandOff(const QStringList& paths);
  // The bus name alone decides, for starts that cannot lock.
  ClaimResult ClaimByName(const QStringList& paths);
  // Waits up to `ms` for the lock another program holds; false while it still holds it.
  bool WaitForLock(int ms);
  bool TakeName(bool replace);
  void Serve();
  void StopServing();

  QString profile_;
  QString busName_;
  QString lockPath_;
  platform::CFileLock lock_;
  QDBusConnection bus_;
  Timing timing_;
  std::unique_ptr<CMprisService> mpris_;
  CInstanceServer* server_ = nullptr;
  QThread* thread_ = nullptr;
  bool serving_ = false;
  bool owner_ = false;
  bool closing_ = false;
  std::function<void(const QStringList&)> receiver_;
  QList<QStringList> pending_;
};

}  // namespace desktop
