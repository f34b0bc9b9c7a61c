#pragma once
// The two playback backends as the player facade sees them: the MP3 component (CVBMP3, over
// libvbmp3.so) and the GStreamer backend (CDShow, which makes one CMedia per open file). The
// facade knows only these interfaces, so the transport can be tested with fakes and the
// backends with the real libraries.

#include <QString>
#include <QStringList>

class QObject;

// The MP3 component. Positions and lengths are in samples.
class IMp3Backend {
 public:
  virtual ~IMp3Backend() = default;
  virtual bool Open(const QString& path) = 0;
  virtual bool Close() = 0;
  virtual bool Play() = 0;
  virtual bool Stop() = 0;
  virtual bool Pause() = 0;
  virtual bool SetBalance(int balance) = 0;
  // 0 to 7000 as the facade passes it; the component gets 0 to 99 per channel.
  virtual bool SetVolume(int volume) = 0;
  // The ReplayGain factor of the file, applied after the volume (1 leaves it as it is). Set
  // after each open; a reopen of the same file keeps it. False when it cannot be applied.
  virtual bool SetReplayGain(double factor) { return factor == 1.0; }
  virtual bool SetPosition(double samples) = 0;
  virtual bool GetPosition(double& samples) = 0;
  // The file open in the component; empty when none.
  virtual QString FileName() const = 0;
  // Total samples of the open file, as reported when it was opened.
  virtual double TotalSamples() const = 0;
  // Samples per second of the open file; 0 when not known.
  virtual double SamplesPerSecond() const { return 0.0; }

  // Prepares `path` to follow the open file without a pause: once the open file has played to
  // its end, its output goes on with that one, and the end is reported as a move (TakeMovedOn)
  // instead of an end. An empty path withdraws the file. False when the file cannot be
  // prepared (nothing is then prepared).
  virtual bool QueueNext(const QString& path) { return path.isEmpty(); }
  // The file prepared to follow; empty when none.
  virtual QString QueuedNext() const { return {}; }
  // True once after the prepared file has begun to sound: it is the open file from then on
  // (FileName, TotalSamples, positions).
  virtual bool TakeMovedOn() { return false; }
};

// One open file in the GStreamer backend. Positions and lengths are in seconds.
class IMedia {
 public:
  virtual ~IMedia() = default;
  virtual bool Play() = 0;
  virtual bool Stop() = 0;
  virtual bool Pause() = 0;
  // 0 to 10000 scale; turned into hundredths of a decibel, then into a linear volume.
  virtual bool SetVolume(int volume) = 0;
  virtual bool SetBalance(int balance) = 0;
  virtual bool SetPosition(double seconds) = 0;
  virtual bool GetPosition(double& seconds) = 0;
  // The length of the file in seconds (0 when unknown).
  virtual double Length() const = 0;
  virtual QString FileName() const = 0;
  // Moves the running media to the backend's current device, keeping position and volume.
  virtual bool SwitchRenderer() = 0;
  // The ReplayGain factor of the file, applied after the volume (1 leaves it as it is).
  virtual bool SetReplayGain(double factor) { return factor == 1.0; }
  // Whether the media plays on the default output because its chosen device has gone.
  virtual bool OnDefaultOutput() const { return false; }
  // Takes the next pending event of the media, without waiting. False when there is none.
  // `complete` is true for the end of the stream.
  virtual bool NextEvent(bool& complete) = 0;

  // As for the MP3 component: a file prepared to follow the open one in the same output, and
  // the move to it (announced as an event that is not the end of the stream).
  virtual bool QueueNext(const QString& path) { return path.isEmpty(); }
  virtual QString QueuedNext() const { return {}; }
  virtual bool TakeMovedOn() { return false; }
};

// The GStreamer backend: makes and releases media, knows the output devices.
class IDShowBackend {
 public:
  virtual ~IDShowBackend() = default;
  // `owner` receives the posted media events (platform::AppMessage::MediaEvents with the media
  // as payload).
  virtual bool Initialize(QObject* owner) = 0;
  virtual bool Finalize() = 0;
  // Opens the file on the current device; false (and no media) when it cannot be read or
  // decoded. A device that has gone still gives a media, one that plays nothing.
  virtual bool CreateMedia(const QString& path, const QString& alias, IMedia*& media) = 0;
  // Drops the media's pending events, then destroys it.
  virtual bool ReleaseMedia(IMedia* media) = 0;
  virtual bool ReleaseAll() = 0;
  // The output device names: "Default DirectSound Device", "Default WaveOut Device", then the
  // sound server's devices; "なし" alone when there is nothing.
  virtual bool EnumerateDevices(QStringList& names) = 0;
  // The volume (0 to 10000 scale) that new media start at, so that a file is heard at it from
  // its first sample.
  virtual void SetStartVolume(int volume) { static_cast<void>(volume); }
  // The ReplayGain factor that the next media made starts with, so that its first sample is
  // heard at it.
  virtual void SetStartReplayGain(double factor) { static_cast<void>(factor); }
  virtual bool SetDevice(const QString& name) = 0;
  virtual QString DeviceName() const = 0;
};
