#include "playback/player.h"

#include <cmath>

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

bool CPlayer::PlayerOpen(const QString& path) {
  if (path.isEmpty()) return false;
  // The open file is left untouched. After a failed open the name of the file before is still
  // kept, though no backend holds it any more: asking for that name still succeeds, and the
  // file is taken up again when a backend can, so that it plays rather than standing silent.
  if (path == openedFile_) {
    if (!HoldsFile()) OpenInBackend(path);
    return true;
  }

  if (mediaIsMp3_) {
    if (mp3_) mp3_->Close();
  } else {
    ReleaseCurrentMedia();
  }
  mediaIsMp3_ = false;
  const bool opened = OpenInBackend(path);
  Notify(Change::Track);
  return opened;
}

bool CPlayer::OpenInBackend(const QString& path) {
  if (mp3_ && mp3_->Open(path)) {
    openedFile_ = path;
    mp3_->SetBalance(balance_);
    mp3_->SetVolume(Mp3Volume(settings_.Volume));
    settings_.MediaLength = mp3_->TotalSamples();
    mediaIsMp3_ = true;
    return true;
  }

  IMedia* media = nullptr;
  dshow_.SetStartVolume(settings_.Volume);
  if (!dshow_.CreateMedia(path, kAlias, media) || !media) return false;
  openedFile_ = path;
  currentMedia_ = media;
  media->SetBalance(balance_);
  media->SetVolume(settings_.Volume);
  settings_.MediaLength = media->Length();
  return true;
}

bool CPlayer::PlayerClose() {
  if (closeHook_) closeHook_();
  openedFile_.clear();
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
  if (mediaIsMp3_) {
    if (!mp3_) return false;
    mp3_->Close();
    if (!mp3_->Open(openedFile_)) return false;
    mp3_->SetBalance(balance_);
    mp3_->SetVolume(Mp3Volume(settings_.Volume));
    mp3_->SetPosition(settings_.PlayPosition);
    settings_.MediaLength = mp3_->TotalSamples();
    return true;
  }
  ReleaseCurrentMedia();
  IMedia* media = nullptr;
  dshow_.SetStartVolume(settings_.Volume);
  if (!dshow_.CreateMedia(openedFile_, kAlias, media) || !media) return false;
  currentMedia_ = media;
  media->SetBalance(balance_);
  media->SetVolume(settings_.Volume);
  media->SetPosition(settings_.PlayPosition);
  settings_.MediaLength = media->Length();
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
  const bool ok =
      Dispatch([](IMp3Backend& b) { return b.Play(); }, [](IMedia& m) { return m.Play(); }, true);
  // A media opened while its output was gone learns its length when it is built on an output
  // that is there again.
  if (ok && !mediaIsMp3_ && currentMedia_ && settings_.MediaLength == 0.0)
    settings_.MediaLength = currentMedia_->Length();
  Notify(Change::State);
  return ok;
}

void CPlayer::PlayerPause() {
  Dispatch([](IMp3Backend& b) { return b.Pause(); }, [](IMedia& m) { return m.Pause(); }, true);
  Notify(Change::State);
}

void CPlayer::PlayerStop() {
  Dispatch([](IMp3Backend& b) { return b.Stop(); }, [](IMedia& m) { return m.Stop(); }, true);
  Notify(Change::State);
}

void CPlayer::PlayerSetPosition(double position) {
  Dispatch([position](IMp3Backend& b) { return b.SetPosition(position); },
           [position](IMedia& m) { return m.SetPosition(position); }, true);
  Notify(Change::Position);
}

double CPlayer::PlayerGetPosition() {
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

QString CPlayer::PlayerMediaName() const {
  if (mediaIsMp3_) return mp3_ ? mp3_->FileName() : QString();
  if (currentMedia_) return currentMedia_->FileName();
  return QString();
}

bool CPlayer::PlayerQueueNext(const QString& path) {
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
  openedFile_ = PlayerMediaName();
  settings_.PlayPosition = 0.0;
  Notify(Change::Track);
  return true;
}

bool CPlayer::StandsAt(double position) {
  constexpr double kSamePlaceSeconds = 0.05;
  double at = -1.0;
  if (mediaIsMp3_) {
    // Before its start the component only remembers a position; it plays from its own.
    if (!mp3_ || !mp3_->GetPosition(at)) return false;
  } else if (!currentMedia_ || !currentMedia_->GetPosition(at)) {
    return false;
  }
  const double units = UnitsPerSecond();
  return units > 0.0 && std::abs(at - position) < kSamePlaceSeconds * units;
}

double CPlayer::UnitsPerSecond() const {
  if (mediaIsMp3_) return mp3_ ? mp3_->SamplesPerSecond() : 0.0;
  return currentMedia_ ? 1.0 : 0.0;
}

void CPlayer::Notify(Change change) {
  for (const auto& listener : listeners_) listener(change);
}
