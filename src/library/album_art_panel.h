#pragma once
// The widget half of the album art: the panel above the music list and the image inside it.
// The image keeps its place at the panel's top left and takes the size the fitting rule gives;
// the picture is scaled to it smoothly, at the screen's own pixel density.

#include <QSize>

#include "library/album_art.h"

class QFrame;
class QLabel;
class QWidget;

struct AlbumArtWidgets {
  QFrame* Panel = nullptr;
  QLabel* Image = nullptr;
  // The list beside the panel and the list below it: the panel grows as far as they shrink.
  QWidget* Beside = nullptr;
  QWidget* Below = nullptr;
};

class CAlbumArtPanel final : public IAlbumArtView {
 public:
  // `margin`: the space kept free beside the image, in the screen's pixels. The widgets must
  // outlive this object.
  CAlbumArtPanel(const AlbumArtWidgets& widgets, int margin);

  QSize ClientSize() const override;
  int Margin() const override { return margin_; }
  // The panel's client area when the window fills the largest screen and the lists beside and
  // below are at their least, less the margin, in device pixels.
  QSize LargestPicture() const override;
  // The client less the margin, in device pixels; empty while the panel is hidden (on another
  // page, or before the window is first shown).
  QSize PictureBox() const override;
  void ShowImage(const QImage& picture, const QSize& size) override;
  void HideImage() override;

 private:
  AlbumArtWidgets w_;
  int margin_;
};
