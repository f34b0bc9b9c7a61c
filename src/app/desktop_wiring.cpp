#include "app/desktop_wiring.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QListWidget>
#include <QRadioButton>

#include "app/main_form.h"
#include "app/playback_frame.h"
#include "desktop/mpris_service.h"
#include "desktop/single_instance.h"
#include "library/album_art.h"
#include "library/cue_sheet.h"
#include "library/file_music_lists.h"
#include "playback/bars.h"
#include "playback/player.h"

namespace {

// How often a waiting open looks whether the window's dialog has gone.
constexpr int kRetryMs = 100;

QRadioButton* RepeatButton(const TMainFormUi& ui, int mode) {
  switch (mode) {
    case 0:
      return ui.RepeatMode0RB;
    case 1:
      return ui.RepeatMode1RB;
    case 2:
      return ui.RepeatMode2RB;
    case 3:
      return ui.RepeatMode3RB;
    default:
      return nullptr;
  }
}

}  // namespace

CWindowMprisPlayer::CWindowMprisPlayer(TMainForm& form) : form_(form) {
  retry_.setSingleShot(true);
  retry_.setInterval(kRetryMs);
  connect(&retry_, &QTimer::timeout, this, &CWindowMprisPlayer::RunWaiting);
}

desktop::PlaybackState CWindowMprisPlayer::State() {
  if (form_.Playback().Playing()) return desktop::PlaybackState::Playing;
  // A track that is open and stands after its start goes on from there at the next play.
  if (!OpenedFile().isEmpty() && form_.settings.PlayPosition > 0.0)
    return desktop::PlaybackState::Paused;
  return desktop::PlaybackState::Stopped;
}

QString CWindowMprisPlayer::OpenedFile() {
  CPlaybackFrame* frame = form_.PlaybackFrame();
  if (!frame || !frame->Player().HoldsFile()) return QString();
  return frame->Player().OpenedFile();
}

QString CWindowMprisPlayer::MediaFile() { return MediaFileOf(OpenedFile()); }

QString CWindowMprisPlayer::Title() {
  CueTrack track;
  if (!FindCueTrack(OpenedFile(), track)) return QString();
  return CueTrackDisplayName(OpenedFile());
}

QStringList CWindowMprisPlayer::Performers() {
  CueTrack track;
  if (!FindCueTrack(OpenedFile(), track) || track.Performer.isEmpty()) return QStringList();
  return {track.Performer};
}

QString CWindowMprisPlayer::AlbumPlaylist() {
  const CFileMusicLists* lists = form_.Lists();
  if (!lists) return QString();
  return lists->FileList().value(lists->FileIndex);
}

double CWindowMprisPlayer::UnitsPerSecond() {
  CPlaybackFrame* frame = form_.PlaybackFrame();
  return frame ? frame->Player().UnitsPerSecond() : 0.0;
}

double CWindowMprisPlayer::Length() { return form_.settings.MediaLength; }

double CWindowMprisPlayer::Position() {
  CPlaybackFrame* frame = form_.PlaybackFrame();
  return frame ? frame->Player().PlayerGetPosition() : -1.0;
}

int CWindowMprisPlayer::Volume() { return form_.settings.Volume; }

int CWindowMprisPlayer::RepeatMode() { return form_.settings.RepeatMode; }

bool CWindowMprisPlayer::HasTracks() {
  const CFileMusicLists* lists = form_.Lists();
  return lists && (!lists->MusicList.isEmpty() || !lists->FileList().isEmpty());
}

bool CWindowMprisPlayer::Busy() {
  return form_.Finalized() || QApplication::activeModalWidget() != nullptr;
}

void CWindowMprisPlayer::PlayPause() { form_.Playback().PlayPauseSBClick(); }
void CWindowMprisPlayer::Stop() { form_.Playback().StopTrack(); }
void CWindowMprisPlayer::Next() { form_.Playback().NextTrackSBClick(); }
void CWindowMprisPlayer::Previous() { form_.Playback().PreviousTrackSBClick(); }

void CWindowMprisPlayer::SeekTo(double position) {
  if (CPlaybackFrame* frame = form_.PlaybackFrame()) frame->Bars().SeekTo(position);
}

void CWindowMprisPlayer::SetVolume(int volume) {
  if (CPlaybackFrame* frame = form_.PlaybackFrame()) frame->Bars().ChangeVolume(volume);
}

void CWindowMprisPlayer::SetRepeatMode(int mode) {
  // Checking the option runs its own handler, which stores the mode.
  if (QRadioButton* button = RepeatButton(form_.ui, mode)) button->setChecked(true);
}

void CWindowMprisPlayer::OpenPaths(const QStringList& paths) {
  RunWhenFree([this, paths] {
    if (!paths.isEmpty()) form_.Opener().OpenPathsWithAutoPlay(paths);
    Raise();
  });
}

void CWindowMprisPlayer::Raise() { form_.TrayIconClick(); }

void CWindowMprisPlayer::Quit() {
  // The session's end does what the tray menu's exit does, and first closes a dialog that
  // waits, which the tray menu cannot reach.
  form_.EndSession();
}

void CWindowMprisPlayer::RunWhenFree(std::function<void()> action) {
  waiting_.append(std::move(action));
  RunWaiting();
}

void CWindowMprisPlayer::RunWaiting() {
  while (!waiting_.isEmpty()) {
    if (form_.Finalized()) {
      waiting_.clear();
      return;
    }
    if (QApplication::activeModalWidget()) {
      retry_.start();
      return;
    }
    const std::function<void()> action = waiting_.takeFirst();
    action();
  }
}

// ---- The wiring ----

QString CDesktopWiring::AlbumArtPath(TMainForm& form) { return form.AlbumArt().ShownPicturePath(); }

CDesktopWiring::CDesktopWiring(TMainForm& form, desktop::CSingleInstance& instance)
    : form_(form), instance_(instance), player_(std::make_unique<CWindowMprisPlayer>(form)) {
  CWindowMprisPlayer* player = player_.get();
  instance_.SetReceiver([player](const QStringList& paths) { player->OpenPaths(paths); });
  // The orderly end begins: later starts wait for it and run themselves.
  QObject::connect(&form_, &TMainForm::Closing, player, [this] { Detach(); });

  desktop::CMprisService* mpris = instance_.Mpris();
  if (!mpris) return;
  mpris->SetArtPathProvider([&form] { return AlbumArtPath(form); });
  mpris->SetPlayer(player);
  // A picture found or copied after its track opened (a dropped cover) changes the metadata too.
  form_.AlbumArt().SetShownPictureHook([attached = attached_, mpris] {
    if (*attached) mpris->Changed();
  });
  // Every change of the player reaches the service; a change of the lists, the album or the
  // repeat mode too. Nothing is looked at on a clock.
  if (CPlaybackFrame* frame = form_.PlaybackFrame()) {
    // The player keeps its listeners to its end; this one does nothing once detached.
    frame->Player().AddChangeListener([attached = attached_, mpris](CPlayer::Change change) {
      if (!*attached) return;
      if (change == CPlayer::Change::Position)
        mpris->PositionSet();
      else
        mpris->Changed();
    });
  }
  for (QListWidget* list : {form_.ui.FileLB, form_.ui.MusicLB}) {
    QAbstractItemModel* model = list->model();
    QObject::connect(model, &QAbstractItemModel::rowsInserted, mpris,
                     &desktop::CMprisService::Changed);
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, mpris,
                     &desktop::CMprisService::Changed);
    QObject::connect(model, &QAbstractItemModel::modelReset, mpris,
                     &desktop::CMprisService::Changed);
  }
  for (int mode = 0; mode < 4; ++mode)
    if (QRadioButton* button = RepeatButton(form_.ui, mode))
      QObject::connect(button, &QRadioButton::toggled, mpris, &desktop::CMprisService::Changed);
}

CDesktopWiring::~CDesktopWiring() { Detach(); }

void CDesktopWiring::Detach() {
  if (detached_) return;
  detached_ = true;
  *attached_ = false;
  form_.AlbumArt().SetShownPictureHook({});
  instance_.Closing();
  if (desktop::CMprisService* mpris = instance_.Mpris()) mpris->SetPlayer(nullptr);
}
