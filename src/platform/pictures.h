#pragma once
// Pictures read for showing on the screen: JPEG through libjpeg-turbo and PNG through libpng,
// both called directly, BMP through Qt, and the pictures that tracks carry in their own tags
// (ID3v2 APIC frames, FLAC and Ogg PICTURE blocks, MP4 "covr" items, WMA "WM/Picture")
// through TagLib.
//
// A picture is never kept larger than it can be shown: the caller names the largest box it
// can ever be drawn in, and the reader returns the picture reduced to fit that box, its
// proportions kept. A JPEG is decoded straight at 1/2, 1/4 or 1/8 of its size when that still
// fills the box it is drawn into now, and what is left to reduce is averaged row by row as the
// decoder hands the rows over, so neither the full picture nor a full-size copy of it is ever
// held: a 50-megapixel cover costs what the screen can show of it.
//
// Bad files cost a bounded amount of memory and time and end in a null picture: the size a
// header claims is checked before anything is allocated for it, a picture that ends early or
// fails a checksum is refused rather than shown half grey, and nothing is printed.

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <cstdint>

namespace platform {

enum class PictureFormat : std::uint8_t { Jpeg, Png, Bmp };

// The most pixels a decoder may make: 134 million (a 16384 × 8192 picture). For PNG and BMP
// that is the size the header claims, refused from the header alone; a JPEG counts the pixels
// of the scale it is decoded at, so a 20000 × 20000 one is decoded at 1/8.
inline constexpr qint64 kMaxPicturePixels = qint64(1) << 27;
// The most memory a decoder may use for what cannot be read row by row: the whole of an
// interlaced PNG or of a BMP, and what a JPEG needs besides its coefficients (128 MB).
inline constexpr qint64 kMaxPictureWorkingBytes = qint64(128) << 20;
// The largest progressive (multi-scan) JPEG decoded, whose coefficients are held whole while it
// is decoded: 50 megapixels (as binary millions, so that every 50-megapixel camera's photo
// fits), in any subsampling. Larger claims are refused from the header alone.
inline constexpr qint64 kMaxJpegBufferedPixels = qint64(50) << 20;

// How large a decoded picture is made.
struct PictureSizes {
  PictureSizes() = default;
  // NOLINTNEXTLINE(google-explicit-constructor): a bare size is the largest box alone.
  PictureSizes(const QSize& largest, const QSize& shown = QSize())
      : Largest(largest), Shown(shown) {}
  // The picture is reduced to fit this box; empty: kept at its own size.
  QSize Largest;
  // The box the picture is drawn into now. A JPEG is decoded at the smallest of its fast
  // scales that still fills it (or reaches Largest, when that is smaller); what is drawn later
  // into a larger box is scaled up from that. Empty: the scale that reaches Largest.
  QSize Shown;
};

class IPictureReader {
 public:
  virtual ~IPictureReader() = default;
  // The picture file `path` decoded as `format` and reduced to `sizes`. Null when the file
  // cannot be opened (or is no regular file), is not a picture of that format, is damaged or
  // claims too large a size.
  virtual QImage ReadPicture(const QString& path, PictureFormat format,
                             const PictureSizes& sizes) = 0;
  // The picture kept in the tags of the media file `mediaPath`, reduced to `sizes`: the front
  // cover when the tags name one, else the first picture. Null when there is none or it cannot
  // be decoded. With `bytes`, the picture as the tags hold it goes there when it decodes.
  virtual QImage ReadEmbeddedPicture(const QString& mediaPath, const PictureSizes& sizes,
                                     QByteArray* bytes = nullptr) = 0;
};

// The readers of the libraries above.
IPictureReader& PictureReader();

// `size` reduced to fit in `bound` with its proportions kept (rounded, no side below 1);
// `size` itself when it fits already. Never enlarges. An empty bound leaves `size` as it is.
QSize ReducedToFit(const QSize& size, const QSize& bound);

// A picture held in memory, its format told by its first bytes (JPEG, PNG or BMP), decoded
// and reduced to `sizes`; null when it is none of these or cannot be decoded.
QImage DecodePictureBytes(const QByteArray& bytes, const PictureSizes& sizes);

// A file in `folder` that holds `bytes`, a picture as the tags hold it, for programs that take
// pictures by their file (the desktop's media controls). It is named by its content, so the same
// picture is written once and found again by every later call (which marks it as used now);
// only the most recently used few are kept. Empty when it cannot be written.
QString PictureFileInCache(const QByteArray& bytes, const QString& folder);

}  // namespace platform
