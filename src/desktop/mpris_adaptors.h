/*
 * Each adaptor's introspection text declares what D-Bus clients see, and its Q_PROPERTY entries
 * map those property names onto getters and setters. The root adaptor answers the identity
 * questions with constants and forwards Raise and Quit. The player adaptor forwards transport,
 * seeking, position, volume, loop status and metadata to the service. It fixes rate and shuffle to
 * constant values and ignores writes to them. Both keep a raw pointer to the service and
 * dereference it on each call without checking it.
 */
#pragma once
// The two MPRIS2 interfaces of the service object as QtDBus adaptors. They only translate: every
// property and method is the service's.

#include <QDBusAbstractAdaptor>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QStringList>
#include <QVariantMap>

#include "desktop/mpris_service.h"

namespace desktop {

// The root interface: identity, capabilities and the two window-level actions.
class CMprisRootAdaptor : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
  Q_CLASSINFO("D-Bus Introspection",
              "  <interface name=\"org.mpris.MediaPlayer2\">\n"
              "    <method name=\"Raise\"/>\n"
              "    <method name=\"Quit\"/>\n"
              "    <property name=\"CanQuit\" type=\"b\" access=\"read\"/>\n"
              "    <property name=\"CanRaise\" type=\"b\" access=\"read\"/>\n"
              "    <property name=\"HasTrackList\" type=\"b\" access=\"read\"/>\n"
              "    <property name=\"Identity\" type=\"s\" access=\"read\"/>\n"
              "    <property name=\"DesktopEntry\" type=\"s\" access=\"read\"/>\n"
              "    <property name=\"SupportedUriSchemes\" type=\"as\" access=\"read\"/>\n"
              "    <property name=\"SupportedMimeTypes\" type=\"as\" access=\"read\"/>\n"
              "  </interface>\n")
  Q_PROPERTY(bool CanQuit READ CanQuit)
  Q_PROPERTY(bool CanRaise READ CanRaise)
  Q_PROPERTY(bool HasTrackList READ HasTrackList)
  Q_PROPERTY(QString Identity READ Identity)
  Q_PROPERTY(QString DesktopEntry READ DesktopEntry)
  Q_PROPERTY(QStringList SupportedUriSchemes READ SupportedUriSchemes)
  Q_PROPERTY(QStringList SupportedMimeTypes READ SupportedMimeTypes)

 public:
  explicit CMprisRootAdaptor(CMprisService* service);

  // Both are always true, so clients offer Raise and Quit, which go to the service.
  bool CanQuit() const { return true; }
  bool CanRaise() const { return true; }
  // False because no TrackList interface is declared; the introspection lists only the root and
  // player interfaces.
  bool HasTrackList() const { return false; }
  QString Identity() const { return QStringLiteral("quomm3u"); }
  QString DesktopEntry() const { return QStringLiteral("quomm3u"); }
  // Only the file scheme is listed, which matches OpenUri refusing any URI that is not a local
  // file.
  QStringList SupportedUriSchemes() const { return {QStringLiteral("file")}; }
  QStringList SupportedMimeTypes() const;

 public slots:
  void Raise() { service_->Raise(); }
  void Quit() { service_->Quit(); }

 private:
  CMprisService* service_;
};

// The player interface: transport, seeking, volume and the current track's metadata.
class CMprisPlayerAdaptor : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
  Q_CLASSINFO(
      "D-Bus Introspection",
      "  <interface name=\"org.mpris.MediaPlayer2.Player\">\n"
      "    <method name=\"Next\"/>\n"
      "    <method name=\"Previous\"/>\n"
      "    <method name=\"Pause\"/>\n"
      "    <method name=\"PlayPause\"/>\n"
      "    <method name=\"Stop\"/>\n"
      "    <method name=\"Play\"/>\n"
      "    <method name=\"Seek\">\n"
      "      <arg name=\"Offset\" type=\"x\" direction=\"in\"/>\n"
      "    </method>\n"
      "    <method name=\"SetPosition\">\n"
      "      <arg name=\"TrackId\" type=\"o\" direction=\"in\"/>\n"
      "      <arg name=\"Position\" type=\"x\" direction=\"in\"/>\n"
      "    </method>\n"
      "    <method name=\"OpenUri\">\n"
      "      <arg name=\"Uri\" type=\"s\" direction=\"in\"/>\n"
      "    </method>\n"
      "    <signal name=\"Seeked\">\n"
      "      <arg name=\"Position\" type=\"x\"/>\n"
      "    </signal>\n"
      "    <property name=\"PlaybackStatus\" type=\"s\" access=\"read\"/>\n"
      "    <property name=\"LoopStatus\" type=\"s\" access=\"readwrite\"/>\n"
      "    <property name=\"Rate\" type=\"d\" access=\"readwrite\"/>\n"
      "    <property name=\"Shuffle\" type=\"b\" access=\"readwrite\"/>\n"
      "    <property name=\"Metadata\" type=\"a{sv}\" access=\"read\">\n"
      "      <annotation name=\"org.qtproject.QtDBus.QtTypeName\" value=\"QVariantMap\"/>\n"
      "    </property>\n"
      "    <property name=\"Volume\" type=\"d\" access=\"readwrite\"/>\n"
      "    <property name=\"Position\" type=\"x\" access=\"read\">\n"
      "      <annotation name=\"org.freedesktop.DBus.Property.EmitsChangedSignal\" "
      "value=\"false\"/>\n"
      "    </property>\n"
      "    <property name=\"MinimumRate\" type=\"d\" access=\"read\"/>\n"
      "    <property name=\"MaximumRate\" type=\"d\" access=\"read\"/>\n"
      "    <property name=\"CanGoNext\" type=\"b\" access=\"read\"/>\n"
      "    <property name=\"CanGoPrevious\" type=\"b\" access=\"read\"/>\n"
      "    <property name=\"CanPlay\" type=\"b\" access=\"read\"/>\n"
      "    <property name=\"CanPause\" type=\"b\" access=\"read\"/>\n"
      "    <property name=\"CanSeek\" type=\"b\" access=\"read\"/>\n"
      "    <property name=\"CanControl\" type=\"b\" access=\"read\">\n"
      "      <annotation name=\"org.freedesktop.DBus.Property.EmitsChangedSignal\" "
      "value=\"false\"/>\n"
      "    </property>\n"
      "  </interface>\n")
  Q_PROPERTY(QString PlaybackStatus READ PlaybackStatus)
  Q_PROPERTY(QString LoopStatus READ LoopStatus WRITE SetLoopStatus)
  Q_PROPERTY(double Rate READ Rate WRITE SetRate)
  Q_PROPERTY(bool Shuffle READ Shuffle WRITE SetShuffle)
  Q_PROPERTY(QVariantMap Metadata READ Metadata)
  Q_PROPERTY(double Volume READ Volume WRITE SetVolume)
  Q_PROPERTY(qlonglong Position READ Position)
  Q_PROPERTY(double MinimumRate READ Rate)
  Q_PROPERTY(double MaximumRate READ Rate)
  Q_PROPERTY(bool CanGoNext READ CanGoNext)
  Q_PROPERTY(bool CanGoPrevious READ CanGoPrevious)
  Q_PROPERTY(bool CanPlay READ CanPlay)
  Q_PROPERTY(bool CanPause READ CanPause)
  Q_PROPERTY(bool CanSeek READ CanSeek)
  Q_PROPERTY(bool CanControl READ CanControl)

 public:
  explicit CMprisPlayerAdaptor(CMprisService* service);

  QString PlaybackStatus() const { return service_->PlaybackStatus(); }
  QString LoopStatus() const { return service_->LoopStatus(); }
  void SetLoopStatus(const QString& status) { service_->SetLoopStatus(status); }
  // The program plays at its own speed only and keeps its order: both are shown, not set.
  double Rate() const { return 1.0; }
  // Writes are accepted and dropped, so Rate reads back 1.0. MinimumRate and MaximumRate are both
  // read through Rate, so the allowed range is the single value 1.0.
  void SetRate(double) {}
  bool Shuffle() const { return false; }
  // Shuffle writes are dropped as well, so the property always reads false.
  void SetShuffle(bool) {}
  QVariantMap Metadata() const { return service_->Metadata(); }
  double Volume() const { return service_->Volume(); }
  void SetVolume(double gain) { service_->SetVolume(gain); }
  // The introspection marks Position as sending no change signal. Clients read it when needed and
  // learn of jumps through Seeked.
  qlonglong Position() const { return service_->Position(); }
  bool CanGoNext() const { return service_->CanGoNext(); }
  bool CanGoPrevious() const { return service_->CanGoPrevious(); }
  bool CanPlay() const { return service_->CanPlay(); }
  bool CanPause() const { return service_->CanPause(); }
  bool CanSeek() const { return service_->CanSeek(); }
  // Constant true, and like Position it is declared with no change signal.
  bool CanControl() const { return true; }

 public slots:
  void Next() { service_->Next(); }
  void Previous() { service_->Previous(); }
  void Pause() { service_->Pause(); }
  void PlayPause() { service_->PlayPause(); }
  void Stop() { service_->Stop(); }
  void Play() { service_->Play(); }
  // MPRIS gives the offset relative to the current position, in microseconds; the service applies
  // it.
  void Seek(qlonglong offset) { service_->Seek(offset); }
  void SetPosition(const QDBusObjectPath& trackId, qlonglong position) {
    // The object path is passed on as its plain string for the service to compare with the current
    // track.
    service_->SetPosition(trackId.path(), position);
  }
  // A URI that is not a local file is refused with an error.
  void OpenUri(const QString& uri, const QDBusMessage& message);

 signals:
  // The adaptor relays this signal onto the bus. Its name and its single 64-bit argument must stay
  // in step with the Seeked entry in the introspection text.
  void Seeked(qlonglong Position);

 private:
  CMprisService* service_;
};

}  // namespace desktop
