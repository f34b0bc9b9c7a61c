// The album art in the main window: shown after a track is opened through the transport,
// redrawn when the window or a splitter changes the panel's size, fed by dropped pictures, and
// freed at shutdown. Playback runs on fake backends.
#include <gtest/gtest.h>

#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QSplitter>
#include <QTest>
#include <QUrl>

#include "app/main_form.h"
#include "app/playback_frame.h"
#include "playback/player.h"
#include "library/album_art.h"
#include "library/file_music_lists.h"
#include "library/opener.h"
#include "playback/fake_backends.h"
#include "support/pictures.h"
#include "support/temp_dir.h"

namespace {

using namespace testing_support;

class AlbumArtWindow : public testing::Test {
 protected:
  AlbumArtWindow() {
    Make();
    form_->resize(form_->minimumSize());
    form_->show();
    QCoreApplication::processEvents();
  }

  // A new main window, started but not yet shown.
  void Make() {
    form_.reset();
    MainFormParts parts;
    parts.TrayAvailable = [] { return true; };
    parts.MakePlayback = [this](TMainForm& form) {
      PlaybackBackends backends;
      backends.DShow = std::make_unique<FakeDShow>(log_);
      backends.FindMedia = [](const void*) -> IMedia* { return nullptr; };
      return std::make_unique<CPlaybackFrame>(form, std::move(backends));
    };
    parts.MakeOpener = [](TMainForm& form) -> std::unique_ptr<IPathOpener> {
      return std::make_unique<COpener>(form.settings, *form.Lists(), *form.Groups(),
                                       form.OpenerWiring());
    };
    form_ = std::make_unique<TMainForm>(std::move(parts));
    form_->Startup({});
    form_->ui.PageControl->setCurrentWidget(form_->ui.MusicTS);
  }

  // Opens the album's tracks as media and opens the first through the transport.
  void OpenTracks(const QStringList& tracks) {
    ASSERT_EQ(form_->Opener().OpenPaths(tracks), 2);
    form_->Lists()->MusicIndex = 0;
    form_->Lists()->HighlightCurrent();
    form_->PlaybackFrame()->OpenCurrentTrack();
  }

  // The image's size as the fitting rule gives it for the picture kept and the panel as it
  // is now.
  QSize Fitted() const {
    return FitAlbumArt(form_->AlbumArt().ArtBitmap().size(),
                       form_->ui.AlbumArtPanel->contentsRect().size(), form_->ui.Scale(8));
  }

  QLabel* Image() const { return form_->ui.Image; }

  TempDir dir_;
  FakeLog log_;
  std::unique_ptr<TMainForm> form_;
};

TEST_F(AlbumArtWindow, OpeningATrackShowsItsAlbumsPictureScaledIntoThePanel) {
  const QString cover = dir_.write("A/cover.jpg", JpegBytes(Quarters({600, 400})));
  OpenTracks({dir_.write("A/01.wav", "x"), dir_.write("A/02.wav", "x")});

  EXPECT_EQ(form_->AlbumArt().ShownPicturePath(), cover);
  EXPECT_TRUE(Image()->isVisible());
  EXPECT_EQ(Image()->size(), Fitted());
  EXPECT_EQ(Image()->pos(), form_->ui.Scale(QRect(5, 5, 86, 86)).topLeft());
  const QPixmap shown = Image()->pixmap();
  EXPECT_EQ(shown.deviceIndependentSize().toSize(), Image()->size());
  QString why;
  EXPECT_TRUE(HasQuarters(shown.toImage(), 24, &why)) << why.toStdString();

  // The next track of the album changes nothing: the cover is not read again (it is no
  // picture any more).
  dir_.write("A/cover.jpg", "no longer a picture");
  form_->Lists()->MusicIndex = 1;
  form_->Lists()->HighlightCurrent();
  form_->PlaybackFrame()->OpenCurrentTrack();
  EXPECT_EQ(form_->PlaybackFrame()->Player().OpenedFile(), dir_.file("A/02.wav"));
  EXPECT_TRUE(Image()->isVisible());
  EXPECT_EQ(form_->AlbumArt().ShownPicturePath(), cover);
}

// At start-up the track is opened before the window is shown and laid out, with the size and
// the panel's height the settings restore: the picture is fitted again, and drawn, once the
// panel has its real size, whatever gave it that size.
TEST_F(AlbumArtWindow, APictureOpenedBeforeTheWindowIsLaidOutFitsThePanelItGets) {
  dir_.write("A/Folder.jpg", JpegBytes(Quarters({400, 400})));
  Make();
  form_->resize(form_->minimumSize() + QSize(600, 500));
  form_->ui.Splitter2->setSizes({700, 100});
  OpenTracks({dir_.write("A/01.wav", "x"), dir_.write("A/02.wav", "x")});
  form_->show();
  QCoreApplication::processEvents();
  EXPECT_TRUE(Image()->isVisible());
  EXPECT_EQ(Image()->size(), Fitted());
  EXPECT_EQ(Image()->pixmap().deviceIndependentSize().toSize(), Image()->size());
}

// The panel alone changes size, by a change of the layout that is neither a resize of the
// window nor a splitter's move (the list beside it hidden): a wide picture follows it.
TEST_F(AlbumArtWindow, APanelWidenedByTheLayoutRedrawsTheWidePicture) {
  dir_.write("A/Folder.jpg", JpegBytes(Quarters({1200, 200})));
  OpenTracks({dir_.write("A/01.wav", "x")});
  const QSize before = Image()->size();
  ASSERT_EQ(before, Fitted());
  form_->ui.FileLB->hide();
  QCoreApplication::processEvents();
  EXPECT_EQ(Image()->size(), Fitted());
  EXPECT_GT(Image()->width(), before.width());
}

// Drags the handle of `splitter` by `by`.
void DragSplitter(QSplitter* splitter, const QPoint& by) {
  QWidget* handle = splitter->handle(1);
  const QPoint grip(handle->width() / 2, handle->height() / 2);
  QTest::mousePress(handle, Qt::LeftButton, {}, grip);
  QTest::mouseMove(handle, grip + by);
  QTest::mouseRelease(handle, Qt::LeftButton, {}, grip + by);
  QCoreApplication::processEvents();
}

TEST_F(AlbumArtWindow, AWiderPanelRedrawsAWidePictureWider) {
  // Wide enough to be bounded by the panel's width.
  dir_.write("A/Folder.jpg", JpegBytes(Quarters({1200, 200})));
  OpenTracks({dir_.write("A/01.wav", "x")});
  QSize before = Image()->size();
  ASSERT_EQ(before, Fitted());

  form_->resize(form_->size() + QSize(300, 0));
  QCoreApplication::processEvents();
  EXPECT_EQ(Image()->size(), Fitted());
  EXPECT_GT(Image()->width(), before.width());

  // The splitter beside the panel moved left: the panel and the picture grow.
  before = Image()->size();
  DragSplitter(form_->ui.Splitter1, QPoint(-60, 0));
  EXPECT_EQ(Image()->size(), Fitted());
  EXPECT_GT(Image()->width(), before.width());
}

TEST_F(AlbumArtWindow, ATallerPanelRedrawsASquarePictureLarger) {
  dir_.write("A/Folder.jpg", JpegBytes(Quarters({400, 400})));
  OpenTracks({dir_.write("A/01.wav", "x")});
  const QSize before = Image()->size();
  ASSERT_EQ(before, Fitted());
  const int panelHeight = form_->ui.AlbumArtPanel->height();
  DragSplitter(form_->ui.Splitter2, QPoint(0, 80));
  ASSERT_GT(form_->ui.AlbumArtPanel->height(), panelHeight);
  EXPECT_EQ(Image()->size(), Fitted());
  EXPECT_GT(Image()->height(), before.height());
}

TEST_F(AlbumArtWindow, ADroppedPictureBecomesTheAlbumsCover) {
  const QString one = dir_.write("A/01.wav", "x");
  OpenTracks({one});
  EXPECT_FALSE(Image()->isVisible());
  EXPECT_EQ(form_->AlbumArt().ShownPicturePath(), QString());

  form_->settings.CopyFolderJpeg = true;
  const QString front = dir_.write("drop/front.jpg", JpegBytes(Quarters({300, 300})));
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(front)});
  ASSERT_TRUE(form_->DropFiles(&data));
  EXPECT_EQ(dir_.read("A/Folder.jpg"), dir_.read("drop/front.jpg"));
  EXPECT_EQ(form_->AlbumArt().ShownPicturePath(), dir_.file("A/Folder.jpg"));
  EXPECT_TRUE(Image()->isVisible());
  EXPECT_EQ(Image()->size(), Fitted());
}

TEST_F(AlbumArtWindow, ShutdownFreesThePicture) {
  dir_.write("A/Folder.jpg", JpegBytes(Quarters({100, 100})));
  OpenTracks({dir_.write("A/01.wav", "x")});
  ASSERT_FALSE(form_->AlbumArt().ArtBitmap().isNull());
  form_->ExitTMClick();
  EXPECT_TRUE(form_->Finalized());
  EXPECT_TRUE(form_->AlbumArt().ArtBitmap().isNull());
}

}  // namespace
