#pragma once
// What the picture targets share: the boxes a picture is decoded for, taken from the input's
// first bytes, and the check that a decoded picture fits them.
#include <QImage>

#include "fuzz_support.h"
#include "platform/pictures.h"

namespace fuzz {

// Two bytes give the largest box (0 for "its own size") and one the box shown now.
inline platform::PictureSizes SizesFrom(const std::uint8_t*& data, std::size_t& size) {
  if (size < 3) return {};
  const int w = data[0] % 64;
  const int h = data[1] % 64;
  const int shown = data[2] % 32;
  data += 3;
  size -= 3;
  const QSize largest = (w == 0 || h == 0) ? QSize() : QSize(w * 4, h * 4);
  return {largest, shown == 0 ? QSize() : QSize(shown * 4, shown * 3)};
}

inline void CheckPicture(const QImage& image, const platform::PictureSizes& sizes) {
  if (image.isNull()) return;
  Check(image.width() > 0 && image.height() > 0, "picture has pixels");
  Check(qint64(image.width()) * image.height() <= platform::kMaxPicturePixels, "pixels bounded");
  if (!sizes.Largest.isEmpty()) {
    Check(image.width() <= sizes.Largest.width() && image.height() <= sizes.Largest.height(),
          "picture fits its box");
  }
}

}  // namespace fuzz
