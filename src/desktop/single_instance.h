#pragma once
// One running program per profile. The program of a profile owns the profile's MPRIS2 bus name
// on the session bus; a second start of the same profile finds the name taken, hands its paths
// to the owner and ends, so that two programs never write the same ini file over each other.
//
// The bus itself keeps this honest: a name belongs to a live connection, so the name of a
// program that crashed is gone with it. An owner that no longer answers (stopped, hung) gives
// way, since it holds the name allowing replacement; one that is shutting down refuses the
// paths, and the new start waits for the name to come free and then runs itself. Without a
// session bus every start runs, as it always did.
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

class QThread;

namespace desktop {

class CMprisService;
class CInstanceServer;

enum class ClaimResult {
  Primary,    // this program is the profile's; its MPRIS service is on the bus
  HandedOff,  // the profile's program took the paths; this start ends
  Alone,      // no session bus (or the name could not be had): run without the bus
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
    // How long a start waits for an owner that is shutting down to let the name go.
    int ClosingWaitMs = 15000;
  };

  explicit CSingleInstance(const QString& profile, QObject* parent = nullptr);
  CSingleInstance(const QString& profile, const QDBusConnection& bus, Timing timing,
                  QObject* parent = nullptr);
  ~CSingleInstance() override;

  // Makes this program the profile's, or hands `paths` (absolute) to the one that is.
  ClaimResult Claim(const QStringList& paths);
  // The MPRIS service; null unless Claim made this program the profile's.
  CMprisService* Mpris() const { return mpris_.get(); }
  QString BusName() const { return busName_; }

  // Hand-offs go to `receiver` from now on, those that came before first, each on its own.
  void SetReceiver(std::function<void(const QStringList& paths)> receiver);
  // The program has begun its orderly end: later hand-offs are refused (their starts then
  // wait and run themselves), and none reaches the window any more.
  void Closing();
  // Gives up the name and takes the service off the bus.
  void Release();

 signals:
  // The owner of the name let it go to another start (it no longer answered in time).
  void NameLost();

 private slots:
  void Arrived(const QStringList& paths);

 private:
  // Sends `paths` to the name's owner. Empty text when it took them, else the error's name.
  QString HandOff(const QStringList& paths);
  bool TakeName(bool replace);
  void Serve();
  void StopServing();

  QString profile_;
  QString busName_;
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
