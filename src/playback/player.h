#pragma once
// The player facade: the one way into the two playback backends. It holds at most one open
// file and decides, when a file is opened, which backend plays it: the MP3 component first
// whenever it is loaded, the GStreamer backend when the component is absent or refuses the
// file. Every backend call that fails gets one recovery attempt: the file is reopened at the
// stored position and the call is made once more.
//
// Positions and lengths stay in the unit of the backend that holds the file (samples for the
// MP3 component, seconds for GStreamer); the bars only use the ratio of the two.

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "playback/backends.h"
#include "settings/settings.h"

class CPlayer {
 public:
  // A track that is a stretch of a file (a track of a CUE sheet): the file, and where the
  // stretch begins and ends in seconds from the file's start (End -1: at the file's end).
  struct Segment {
    QString File;
    double Start = 0.0;
    double End = -1.0;
  };
  // Tells whether the entry `path` given to PlayerOpen is such a stretch, and which.
  using SegmentResolver = std::function<bool(const QString& path, Segment& segment)>;

  // `settings` supplies Volume and receives PlayPosition and MediaLength. `mp3` may be null
  // (no MP3 component). Both must outlive the player.
  CPlayer(Settings& settings, IDShowBackend& dshow, IMp3Backend* mp3 = nullptr);

  void SetMp3Library(IMp3Backend* mp3) { mp3_ = mp3; }
  IMp3Backend* Mp3Library() const { return mp3_; }
  IDShowBackend& DShow() const { return dshow_; }

  // Called by PlayerClose before it closes anything: the transport stops playback there when
  // it is running.
  void SetCloseHook(std::function<void()> hook) { closeHook_ = std::move(hook); }

  // Without a resolver every entry is a file of its own. With one, an entry that is a stretch
  // opens its file and is played as a track of its own: positions and the length (MediaLength,
  // PlayPosition) count from the stretch's start, and PlayerMediaName and OpenedFile name the
  // entry. Opening the next stretch of the file that plays, where the one before ends before
  // the file does, keeps the file open and playing: the track goes on without a gap.
  void SetSegmentResolver(SegmentResolver resolver) { resolver_ = std::move(resolver); }
  // Whether the open track ends before its file does: the transport ends it at its length.
  bool EndsBeforeFile() const { return HoldsFile() && segment_ && segmentEnd_ >= 0.0; }
  // Whether the backend has been started and is neither paused nor stopped since.
  bool Running() const { return running_; }
  // The backend has played its file to the end and stands there.
  void MarkEnded();

  // What a player call changed. Listeners hear of it after every open, close, start, pause,
  // stop, jump of the position and change of the volume, so that whoever shows the player's
  // state looks again only when there is news, never on a clock.
  enum class Change { Track, State, Position, Volume };
  void AddChangeListener(std::function<void(Change)> listener) {
    listeners_.push_back(std::move(listener));
  }

  bool PlayerOpen(const QString& path);
  bool PlayerClose();
  bool PlayerReopen();
  bool PlayerPlay();
  void PlayerPause();
  void PlayerStop();
  void PlayerSetPosition(double position);
  // -1.0 when neither backend holds a file.
  double PlayerGetPosition();
  // `volume` on the 0 to 10000 scale.
  void PlayerSetVolume(std::int32_t volume);
  // The path the active backend has open; empty when none.
  QString PlayerMediaName() const;
  // Sets the open file's ReplayGain factor again from the settings, after they changed. Each
  // open sets it by itself (the volume bar and Volume stay as they are: the factor is applied
  // after the volume).
  void PlayerApplyReplayGain();

  // Offers `path` to follow the open file without a pause, in the same output; an empty path
  // withdraws the offer. Only a file that the backend holding the open file would also be
  // given by PlayerOpen is offered. False when the backend does not take it. A file after an
  // MP3 file that GStreamer plays is refused, but its media is made ready: opening it next
  // then only has to start it.
  bool PlayerQueueNext(const QString& path);
  // The file offered and taken; empty when none.
  QString PlayerQueuedNext() const;
  // True once the backend has gone on with the offered file: it is the open file from then on,
  // with its length, and the listeners hear of a new track.
  bool PlayerTakeMovedOn();

  // Whether the open file stands at `position` (in its backend's unit, to within 50 ms) in a
  // way that its start plays on from there: a GStreamer media always, the MP3 component once
  // started (paused), and before its start at the file's beginning only. Asks the backend
  // without the recovery of the other calls.
  bool StandsAt(double position);

  IMedia* CurrentMedia() const { return currentMedia_; }
  bool MediaIsMp3() const { return mediaIsMp3_; }
  const QString& OpenedFile() const { return openedFile_; }
  // Whether a backend holds a file: the MP3 component (MediaIsMp3) or a GStreamer media.
  bool HoldsFile() const { return mediaIsMp3_ || currentMedia_ != nullptr; }
  std::int32_t Balance() const { return balance_; }
  // How many units of the open file's positions and length make a second: 1 for GStreamer
  // (seconds), the sample rate for the MP3 component; 0 when not known.
  double UnitsPerSecond() const;

 private:
  // Runs `onMp3` or `onMedia` on the backend that the dispatch picks; on failure reopens and
  // runs it once more. `nothing` is the result when no backend is picked.
  bool Dispatch(const std::function<bool(IMp3Backend&)>& onMp3,
                const std::function<bool(IMedia&)>& onMedia, bool nothing);
  void ReleaseCurrentMedia();
  // A GStreamer media of `file` that starts at the volume and at `replayGain`; null when the
  // backend refuses the file.
  IMedia* CreateMedia(const QString& file, double replayGain);
  // Closes the file of whichever backend holds it; nothing is held afterwards.
  void CloseBackendFile();
  // The GStreamer media made ahead for the file that follows an MP3 file (see PlayerQueueNext).
  void PrepareStandby(const QString& path);
  void ReleaseStandby();
  // Offers the file to the MP3 component, then to GStreamer; makes it the open file of the one
  // that takes it. False when both refuse it (nothing changes then).
  bool OpenInBackend(const QString& path);
  // OpenInBackend for an entry, which may be a stretch of a file.
  bool OpenEntry(const QString& path);
  // The file the backend holds; empty when none.
  QString BackendFile() const;
  // The volume the MP3 component gets for a volume on the 0 to 10000 scale.
  static int Mp3Volume(std::int32_t volume);
  void Notify(Change change);
  // The backend's position of the open file, unshifted; -1.0 when there is none.
  double RawPosition();
  // Makes the stretch the open track's: its start and end in the backend's unit, and
  // MediaLength. False when it starts at or after the end of the file.
  bool ApplySegment(const Segment& segment);
  void ClearSegment();

  Settings& settings_;
  IDShowBackend& dshow_;
  IMp3Backend* mp3_;
  IMedia* currentMedia_ = nullptr;
  // A media built and prerolled while an MP3 file plays, for the file that follows it in the
  // other backend; the open that asks for that file takes it instead of building one.
  IMedia* standbyMedia_ = nullptr;
  QString standbyFile_;
  bool mediaIsMp3_ = false;
  QString openedFile_;
  std::int32_t balance_ = 0;
  std::function<void()> closeHook_;
  SegmentResolver resolver_;
  bool running_ = false;
  // The open track is a stretch of the backend's file: its start and end in the backend's
  // unit (end -1: the file's end), and the file's own length.
  bool segment_ = false;
  double segmentStart_ = 0.0;
  double segmentEnd_ = -1.0;
  double fileLength_ = 0.0;
  // The stretch was entered from the one before it while the file played on: it stands at its
  // start though the file has already run a little into it.
  bool continued_ = false;
  std::vector<std::function<void(Change)>> listeners_;
};
