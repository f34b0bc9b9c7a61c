#include "library/album_art_panel.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <algorithm>
#include <cmath>

namespace {

// The least size a splitter leaves a pane.
QSize LeastSize(const QWidget* widget) {
  return widget ? widget->minimumSizeHint().expandedTo(widget->minimumSize()).expandedTo(QSize(0, 0))
                : QSize(0, 0);
}

}  // namespace

CAlbumArtPanel::CAlbumArtPanel(const AlbumArtWidgets& widgets, int margin)
    : w_(widgets), margin_(margin) {
  // The picture is drawn at the image's exact size; the label need not scale it again.
  w_.Image->setScaledContents(false);
}

QSize CAlbumArtPanel::ClientSize() const { return w_.Panel->contentsRect().size(); }

QSize CAlbumArtPanel::LargestPicture() const {
  QSize screen(0, 0);
  qreal density = 1.0;
  for (const QScreen* s : QGuiApplication::screens()) {
    screen = screen.expandedTo(s->availableGeometry().size());
    density = std::max(density, s->devicePixelRatio());
  }
  const QWidget* window = w_.Panel->window();
  // What the window needs around the panel (its frame, the tabs, the bars), less what the lists
  // beside and below could still give up.
  const QSize frame = window->isVisible() ? window->frameGeometry().size() - window->size()
                                          : QSize(0, 0);
  QSize around = window->size() - w_.Panel->size() + frame;
  if (w_.Beside) around.rwidth() -= w_.Beside->width() - LeastSize(w_.Beside).width();
  if (w_.Below) around.rheight() -= w_.Below->height() - LeastSize(w_.Below).height();
  around = around.expandedTo(QSize(0, 0));
  // Never less than the panel is now: a window may be larger than its screen.
  const QSize panel = (screen - around).expandedTo(w_.Panel->size());
  const QSize client = panel - (w_.Panel->size() - ClientSize()) - QSize(margin_, margin_);
  return QSize(static_cast<int>(std::ceil(std::max(client.width(), 1) * density)),
               static_cast<int>(std::ceil(std::max(client.height(), 1) * density)));
}

QSize CAlbumArtPanel::PictureBox() const {
  if (!w_.Panel->isVisible()) return QSize();
  const qreal density = w_.Panel->devicePixelRatioF();
  const QSize client = ClientSize() - QSize(margin_, margin_);
  return QSize(static_cast<int>(std::ceil(std::max(client.width(), 1) * density)),
               static_cast<int>(std::ceil(std::max(client.height(), 1) * density)));
}

void CAlbumArtPanel::ShowImage(const QImage& picture, const QSize& size) {
  const qreal density = w_.Image->devicePixelRatioF();
  const QSize pixels(static_cast<int>(std::lround(size.width() * density)),
                     static_cast<int>(std::lround(size.height() * density)));
  QPixmap pixmap = QPixmap::fromImage(
      picture.size() == pixels
          ? picture
          : picture.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  pixmap.setDevicePixelRatio(density);
  w_.Image->resize(size);
  w_.Image->setPixmap(pixmap);
  w_.Image->show();
}

void CAlbumArtPanel::HideImage() { w_.Image->hide(); }
