#pragma once
// The album art above the music list: the picture of the track just opened, found beside the
// track or named after the album's playlist, scaled into the panel with its proportions kept
// and redrawn from memory whenever the panel changes size. When no picture file is there, the
// picture kept in the track's own tags is shown. Pictures dropped on the window are copied into
// the current track's folder, a JPEG as its Folder.jpg when asked; and with the copy option set
// a JPEG cover shown under another name gets a Folder.jpg copy.
//
// A picture file once shown is not read again while the same file is found (ArtPath): the
// next track of the same album, a resize or a splitter move costs no reading at all.

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>

namespace platform {
class IPictureReader;
struct PictureSizes;
}

// The picture the candidate search found for a track, and whether it may be copied to
// Folder.jpg. Path is empty when there is none.
struct AlbumArtCandidate {
  QString Path;
  bool Copy = false;
};

// The first picture among the candidates for the track `openedFile` of the album (playlist)
// `albumPath`, in this order: the track's folder's Folder.jpg and Folder.jpeg (never copied);
// the playlist's path with the extension .jpg, .jpeg, .png, .bmp; the same names in the track's
// folder; the first *.jpg, *.jpeg, *.png or *.bmp there. `copyFolderJpeg` is passed on for all
// but the first two. A candidate built from an empty path is skipped: with no track open, or
// no playlist, there is no folder to look in.
AlbumArtCandidate FindAlbumArt(const QString& openedFile, const QString& albumPath,
                               bool copyFolderJpeg);

// The name (without folder) of the first entry matching the wildcard `pattern` ("folder/*.jpg")
// that is not a folder, in the order the folder is listed (by name, without regard to case);
// empty when there is none. The wildcard ignores case, so "*.jpg" also finds COVER.JPG.
QString FirstFileMatching(const QString& pattern);

// The size of the image that shows a picture of `picture` in a panel whose client area is
// `client`: a picture relatively wider than the panel takes the client width less `margin`, a
// taller one the client height less `margin`, the other side following the picture's
// proportion (truncated). Empty when either size is empty or nothing would be left to show.
QSize FitAlbumArt(const QSize& picture, const QSize& client, int margin = 8);

// What the album art reads of the rest of the program.
class IAlbumArtHost {
 public:
  virtual ~IAlbumArtHost() = default;
  // The path of the media file open in the player; empty when none.
  virtual QString OpenedFile() const = 0;
  // The file-list entry whose tracks fill the music list.
  virtual QString CurrentAlbumPath() const = 0;
  // The track at MusicIndex; empty when the music list is empty or the index designates none.
  virtual QString CurrentTrack() const = 0;
  virtual bool CopyFolderJpeg() const = 0;
};

// Where the album art is drawn: the panel and the image inside it.
class IAlbumArtView {
 public:
  virtual ~IAlbumArtView() = default;
  // The size of the panel's client area now.
  virtual QSize ClientSize() const = 0;
  // The space kept free beside the image in FitAlbumArt.
  virtual int Margin() const = 0;
  // The largest picture the panel can ever show on the screens there are: pictures are kept
  // no larger than this.
  virtual QSize LargestPicture() const = 0;
  // The box the picture is drawn into now, in the screen's pixels; empty when the panel is not
  // on the screen. A JPEG is decoded no larger than it needs to fill this box.
  virtual QSize PictureBox() const = 0;
  // Shows `picture` scaled smoothly to `size`, at the image's place.
  virtual void ShowImage(const QImage& picture, const QSize& size) = 0;
  virtual void HideImage() = 0;
};

class CAlbumArt {
 public:
  // `reader` null: platform::PictureReader(). Everything given must outlive this object.
  CAlbumArt(IAlbumArtHost& host, IAlbumArtView& view, platform::IPictureReader* reader = nullptr);

  // Finds, loads and shows the picture of the track open in the player. Called after every
  // open of a track.
  void ShowAlbumArt();
  // Fits the image into the panel and draws the picture kept. Called whenever the panel
  // changes size.
  void DrawAlbumArt();
  // Copies the pictures into the current track's folder and shows the album art again: under
  // their own names, or, with `asFolderJpg`, a JPEG (.jpg or .jpeg, exactly) as Folder.jpg.
  // Nothing happens when there is no current track.
  void CopyPicturesToTrackFolder(const QStringList& pictures, bool asFolderJpg);
  // Frees the picture kept for redrawing (at shutdown).
  void FreeArtBitmap();

  // The path of the picture file shown now; for a picture from the track's own tags, the copy
  // of it in the cache folder. Empty when none is shown (or the copy could not be written).
  QString ShownPicturePath() const;
  // Where pictures from tags are copied: quomm3u/covers in the user's cache folder unless set.
  void SetCacheFolder(const QString& folder) { cacheFolder_ = folder; }
  // Called after the picture shown (or its absence) may have changed.
  void SetShownPictureHook(std::function<void()> hook) { shownHook_ = std::move(hook); }

  bool ArtLoaded() const { return artLoaded_; }
  const QString& ArtPath() const { return artPath_; }
  // The decoded picture, no larger than LargestPicture; kept until the next picture replaces
  // it.
  const QImage& ArtBitmap() const { return artBitmap_; }

 private:
  // Loads the candidate's picture by the extension of its name, compared exactly.
  void LoadPicture(const QString& path, bool copy);
  // Shows the picture in the tags of `track`; false when it has none.
  bool ShowTagPicture(const QString& track);
  void Shown();
  platform::PictureSizes Sizes() const;

  IAlbumArtHost& host_;
  IAlbumArtView& view_;
  platform::IPictureReader& reader_;
  QImage artBitmap_;
  bool artLoaded_ = false;
  // The picture file shown, or the track whose tags gave the picture shown, or (when nothing
  // was found) the album path, so that the next picture found is always loaded.
  QString artPath_;
  bool fromTags_ = false;
  QString tagPictureFile_;  // the copy of the picture from the tags shown now
  QString cacheFolder_;
  std::function<void()> shownHook_;
};
