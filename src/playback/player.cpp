#include "playback/player.h"

#include <algorithm>
#include <cmath>

#include "platform/files.h"
#include "playback/replay_gain.h"

namespace {

const QString kAlias = QStringLiteral("Play");

// Whether the MP3 component, asked first, would take the file: MPEG audio by its name.
bool ForMp3Component(const QString& path) {
  static const char* const kSuffixes[] = {".mp3", ".mp2", ".mp1", ".mpga"};
  for (const char* suffix : kSuffixes) {
    if (path.endsWith(QLatin1String(suffix), Qt::CaseInsensitive)) return true;
  }
  return false;
}

}  // namespace

CPlayer::CPlayer(Settings& settings, IDShowBackend& dshow, IMp3Backend* mp3)
    : settings_(settings), dshow_(dshow), mp3_(mp3) {}

int CPlayer::Mp3Volume(std::int32_t volume) {
  return static_cast<int>(std::trunc(static_cast<double>(volume) * 0.7));
}

void CPlayer::ReleaseCurrentMedia() {
  if (!currentMedia_) return;
  IMedia* media = currentMedia_;
  currentMedia_ = nullptr;
  dshow_.ReleaseMedia(media);
}

IMedia* CPlayer::CreateMedia(const QString& file, double replayGain) {
  IMedia* media = nullptr;
  dshow_.SetStartVolume(settings_.Volume);
  dshow_.SetStartReplayGain(replayGain);
  if (!dshow_.CreateMedia(file, kAlias, media)) return nullptr;
  return media;
}

void CPlayer::CloseBackendFile() {
  if (mediaIsMp3_) {
    if (mp3_) mp3_->Close();
  } else {
    ReleaseCurrentMedia();
  }
  mediaIsMp3_ = false;
}

void CPlayer::PrepareStandby(const QString& path) {
  if (standbyMedia_ && standbyFile_ == path) return;
  ReleaseStandby();
  IMedia* media = CreateMedia(path, playback::FileReplayGain(path, settings_));
  if (!media) return;
  standbyMedia_ = media;
  standbyFile_ = path;
}

void CPlayer::ReleaseStandby() {
  if (!standbyMedia_) return;
  IMedia* media = standbyMedia_;
  standbyMedia_ = nullptr;
  standbyFile_.clear();
  dshow_.ReleaseMedia(media);
}

bool CPlayer::PlayerOpen(const QString& path) {
  if (path.isEmpty()) return false;
  // The open file is left untouched. After a failed open the name of the file before is still
  // kept, though no backend holds it any more: asking for that name still succeeds, and the
  // file is taken up again when a backend can, so that it plays rather than standing silent.
  if (path == openedFile_) {
    if (!HoldsFile()) OpenEntry(path);
    return true;
  }

  Segment segment;
  if (segment_ && segmentEnd_ >= 0.0 && HoldsFile() && resolver_ && resolver_(path, segment) &&
      segment.File == BackendFile()) {
    // Another track of the file that is open, which has not reached its end: the file stays
    // open (and playing), only the track changes. A track that begins where the one before
    // ends goes on without a gap.
    const double previousEnd = segmentEnd_;
    const QString previous = openedFile_;
    openedFile_ = path;
    if (ApplySegment(segment)) {
      continued_ = running_ && std::abs(segmentStart_ - previousEnd) < UnitsPerSecond() * 0.001;
      if (!running_) {
        // A file that stands is moved to the track's start now, so that it starts there.
        const double at = segmentStart_;
        Dispatch([at](IMp3Backend& b) { return b.SetPosition(at); },
                 [at](IMedia& m) { return m.SetPosition(at); }, true);
      }
      Notify(Change::Track);
      return true;
    }
    openedFile_ = previous;
  }

  CloseBackendFile();
  running_ = false;
  ClearSegment();
  const bool opened = OpenEntry(path);
  Notify(Change::Track);
  return opened;
}

bool CPlayer::OpenEntry(const QString& path) {
  Segment segment;
  if (!resolver_ || !resolver_(path, segment)) return OpenInBackend(path);
  const QString previous = openedFile_;
  if (!OpenInBackend(segment.File)) return false;
  openedFile_ = path;
  fileLength_ = settings_.MediaLength;
  if (ApplySegment(segment)) return true;
  // A track that starts after its file ends cannot be played: nothing is left open for it.
  CloseBackendFile();
  openedFile_ = previous;
  ClearSegment();
  return false;
}

bool CPlayer::ApplySegment(const Segment& segment) {
  const double units = UnitsPerSecond();
  if (units <= 0.0) return false;
  const double start = segment.Start * units;
  double end = segment.End >= 0.0 ? segment.End * units : -1.0;
  if (fileLength_ > 0.0) {
    if (start >= fileLength_) return false;
    // An end at or past the file's end is the file's end, which the backend reports itself.
    if (end >= fileLength_) end = -1.0;
  }
  if (end >= 0.0 && end <= start) return false;
  segment_ = true;
  segmentStart_ = start;
  segmentEnd_ = end;
  continued_ = false;
  settings_.MediaLength =
      end >= 0.0 ? end - start : (fileLength_ > 0.0 ? fileLength_ - start : 0.0);
  return true;
}

void CPlayer::ClearSegment() {
  segment_ = false;
  segmentStart_ = 0.0;
  segmentEnd_ = -1.0;
  fileLength_ = 0.0;
  continued_ = false;
}

bool CPlayer::OpenInBackend(const QString& path) {
  const double replayGain = playback::FileReplayGain(path, settings_);
  if (mp3_ && mp3_->Open(path)) {
    openedFile_ = path;
    mp3_->SetBalance(balance_);
    mp3_->SetVolume(Mp3Volume(settings_.Volume));
    mp3_->SetReplayGain(replayGain);
    settings_.MediaLength = mp3_->TotalSamples();
    mediaIsMp3_ = true;
    return true;
  }

  IMedia* media = nullptr;
  if (standbyMedia_ && standbyFile_ == path && platform::FileReadable(path)) {
    // Made ready while the file before played: only its level may have changed since. A file
    // removed meanwhile is refused as the backend refuses it, though the media could still
    // read it.
    media = standbyMedia_;
    standbyMedia_ = nullptr;
    standbyFile_.clear();
    media->SetReplayGain(replayGain);
  } else {
    ReleaseStandby();
    media = CreateMedia(path, replayGain);
    if (!media) return false;
  }
  openedFile_ = path;
  currentMedia_ = media;
  media->SetBalance(balance_);
  media->SetVolume(settings_.Volume);
  settings_.MediaLength = media->Length();
  return true;
}

bool CPlayer::PlayerClose() {
  if (closeHook_) closeHook_();
  ReleaseStandby();
  openedFile_.clear();
  running_ = false;
  ClearSegment();
  if (mediaIsMp3_) {
    if (mp3_) {
      mp3_->Stop();
      mp3_->Close();
    }
  } else if (currentMedia_) {
    currentMedia_->Stop();
    ReleaseCurrentMedia();
  }
  // MediaIsMp3 keeps its value: until the next open the dispatch still picks the (closed) MP3
  // component after an MP3 file, which then answers with failures.
  currentMedia_ = nullptr;
  Notify(Change::Track);
  return true;
}

bool CPlayer::PlayerReopen() {
  if (openedFile_.isEmpty()) return false;
  running_ = false;
  // A track that is a stretch reopens its file, at the same place of the stretch.
  const QString file = segment_ ? BackendFile() : openedFile_;
  const double offset = segment_ ? segmentStart_ : 0.0;
  const double trackLength = settings_.MediaLength;
  if (mediaIsMp3_) {
    if (!mp3_) return false;
    mp3_->Close();
    if (!mp3_->Open(file)) return false;
    mp3_->SetBalance(balance_);
    mp3_->SetVolume(Mp3Volume(settings_.Volume));
    mp3_->SetPosition(settings_.PlayPosition + offset);
    settings_.MediaLength = segment_ ? trackLength : mp3_->TotalSamples();
    return true;
  }
  ReleaseCurrentMedia();
  IMedia* media = CreateMedia(file, playback::FileReplayGain(file, settings_));
  if (!media) return false;
  currentMedia_ = media;
  media->SetBalance(balance_);
  media->SetVolume(settings_.Volume);
  media->SetPosition(settings_.PlayPosition + offset);
  settings_.MediaLength = segment_ ? trackLength : media->Length();
  mediaIsMp3_ = false;
  return true;
}

bool CPlayer::Dispatch(const std::function<bool(IMp3Backend&)>& onMp3,
                       const std::function<bool(IMedia&)>& onMedia, bool nothing) {
  if (mediaIsMp3_) {
    if (!mp3_) return nothing;
    if (onMp3(*mp3_)) return true;
    PlayerReopen();
    return onMp3(*mp3_);
  }
  if (!currentMedia_) return nothing;
  if (onMedia(*currentMedia_)) return true;
  PlayerReopen();
  // A reopen that left no media leaves nothing to repeat the call on.
  if (!currentMedia_) return false;
  return onMedia(*currentMedia_);
}

bool CPlayer::PlayerPlay() {
  if (segment_ && running_ && HoldsFile()) {
    // Another track of the file that plays: the file goes on, and starting it again would
    // begin it anew.
    Notify(Change::State);
    return true;
  }
  const bool ok =
      Dispatch([](IMp3Backend& b) { return b.Play(); }, [](IMedia& m) { return m.Play(); }, true);
  running_ = ok;
  // A media opened while its output was gone learns its length when it is built on an output
  // that is there again.
  if (ok && !mediaIsMp3_ && currentMedia_ && settings_.MediaLength == 0.0) {
    if (segment_) {
      fileLength_ = currentMedia_->Length();
      settings_.MediaLength = segmentEnd_ >= 0.0            ? segmentEnd_ - segmentStart_
                              : fileLength_ > segmentStart_ ? fileLength_ - segmentStart_
                                                            : 0.0;
    } else {
      settings_.MediaLength = currentMedia_->Length();
    }
  }
  Notify(Change::State);
  return ok;
}

void CPlayer::PlayerPause() {
  running_ = false;
  Dispatch([](IMp3Backend& b) { return b.Pause(); }, [](IMedia& m) { return m.Pause(); }, true);
  Notify(Change::State);
}

void CPlayer::PlayerStop() {
  running_ = false;
  Dispatch([](IMp3Backend& b) { return b.Stop(); }, [](IMedia& m) { return m.Stop(); }, true);
  Notify(Change::State);
}

void CPlayer::PlayerSetPosition(double position) {
  const double at = segment_ ? position + segmentStart_ : position;
  continued_ = false;
  Dispatch([at](IMp3Backend& b) { return b.SetPosition(at); },
           [at](IMedia& m) { return m.SetPosition(at); }, true);
  Notify(Change::Position);
}

double CPlayer::PlayerGetPosition() {
  const double raw = RawPosition();
  if (!segment_ || raw < 0.0) return raw;
  return std::max(0.0, raw - segmentStart_);
}

double CPlayer::RawPosition() {
  // Nothing picked by the dispatch: no position.
  if (!HoldsFile() || (mediaIsMp3_ && !mp3_)) return -1.0;
  // The answer is what the last query delivered, also when it reported failure: the MP3
  // component answers with its stored position while its file is not started (after a reopen,
  // the stored position of the track; after a close, the last one it knew).
  double position = -1.0;
  Dispatch([&position](IMp3Backend& b) { return b.GetPosition(position); },
           [&position](IMedia& m) { return m.GetPosition(position); }, false);
  return position;
}

void CPlayer::PlayerSetVolume(std::int32_t volume) {
  Dispatch([volume](IMp3Backend& b) { return b.SetVolume(Mp3Volume(volume)); },
           [volume](IMedia& m) { return m.SetVolume(volume); }, true);
  Notify(Change::Volume);
}

void CPlayer::PlayerApplyReplayGain() {
  if (!HoldsFile() || openedFile_.isEmpty()) return;
  const double replayGain = playback::FileReplayGain(openedFile_, settings_);
  if (mediaIsMp3_) {
    if (mp3_) mp3_->SetReplayGain(replayGain);
  } else {
    currentMedia_->SetReplayGain(replayGain);
  }
}

QString CPlayer::PlayerMediaName() const {
  const QString file = BackendFile();
  return segment_ && !file.isEmpty() ? openedFile_ : file;
}

QString CPlayer::BackendFile() const {
  if (mediaIsMp3_) return mp3_ ? mp3_->FileName() : QString();
  if (currentMedia_) return currentMedia_->FileName();
  return QString();
}

bool CPlayer::PlayerQueueNext(const QString& path) {
  Segment stretch;
  if (!path.isEmpty() && mediaIsMp3_ && mp3_ && !segment_ && !ForMp3Component(path) &&
      !(resolver_ && resolver_(path, stretch))) {
    // The other backend cannot go on in the component's output stream. Its media is built and
    // prerolled now, so that when this file ends the hand-over only has to start it; the track
    // itself still takes the ordinary way.
    PrepareStandby(path);
    return false;
  }
  if (!path.isEmpty()) {
    // A stretch of a file goes on by its own end; its positions count from its start, which a
    // file queued behind it would not share.
    if (segment_) return false;
    // The gain is the same for the whole output stream, so a file that would be heard at
    // another ReplayGain level takes the ordinary way (opened at its own gain) rather than
    // starting at the level of the one before.
    if (playback::FileReplayGain(path, settings_) !=
        playback::FileReplayGain(openedFile_, settings_))
      return false;
  }
  if (mediaIsMp3_) {
    if (!mp3_) return false;
    return (path.isEmpty() || ForMp3Component(path)) && mp3_->QueueNext(path);
  }
  if (!currentMedia_) return false;
  return (path.isEmpty() || !mp3_ || !ForMp3Component(path)) && currentMedia_->QueueNext(path);
}

QString CPlayer::PlayerQueuedNext() const {
  if (mediaIsMp3_) return mp3_ ? mp3_->QueuedNext() : QString();
  return currentMedia_ ? currentMedia_->QueuedNext() : QString();
}

bool CPlayer::PlayerTakeMovedOn() {
  if (mediaIsMp3_) {
    if (!mp3_ || !mp3_->TakeMovedOn()) return false;
    settings_.MediaLength = mp3_->TotalSamples();
  } else {
    if (!currentMedia_ || !currentMedia_->TakeMovedOn()) return false;
    settings_.MediaLength = currentMedia_->Length();
  }
  ClearSegment();
  openedFile_ = PlayerMediaName();
  settings_.PlayPosition = 0.0;
  // The same level as the file before, unless the settings changed since it was queued.
  PlayerApplyReplayGain();
  Notify(Change::Track);
  return true;
}

bool CPlayer::StandsAt(double position) {
  constexpr double kSamePlaceSeconds = 0.05;
  constexpr double kContinuedSeconds = 1.0;
  double at = -1.0;
  if (mediaIsMp3_) {
    if (!mp3_) return false;
    // Before its start the component only remembers a position it is told; it starts its
    // file (just opened, or stopped and so rewound) from the beginning. Starting it and then
    // moving it there would throw away the first blocks, which the output may already play.
    if (!mp3_->GetPosition(at)) at = 0.0;
  } else if (!currentMedia_ || !currentMedia_->GetPosition(at)) {
    return false;
  }
  const double units = UnitsPerSecond();
  if (units <= 0.0) return false;
  const double target = segment_ ? position + segmentStart_ : position;
  // A track the file ran on into was entered a moment after its start: it plays on from there.
  if (continued_ && at >= target && at - target < kContinuedSeconds * units) return true;
  return std::abs(at - target) < kSamePlaceSeconds * units;
}

double CPlayer::UnitsPerSecond() const {
  if (mediaIsMp3_) return mp3_ ? mp3_->SamplesPerSecond() : 0.0;
  return currentMedia_ ? 1.0 : 0.0;
}

void CPlayer::MarkEnded() { running_ = false; }

void CPlayer::Notify(Change change) {
  for (const auto& listener : listeners_) listener(change);
}
