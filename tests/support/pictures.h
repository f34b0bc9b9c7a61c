#pragma once
// Pictures and tagged tracks made by the tests themselves: JPEG and PNG written with libjpeg
// and libpng in every variant the readers must take, BMP through Qt, and MP3 and FLAC files
// that carry pictures in their tags, written with TagLib.

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QString>

namespace testing_support {

// A picture in four coloured quarters: red at the top left, green at the top right, blue at
// the bottom left and white at the bottom right, so that a decoded picture shows whether it
// came out whole and the right way round.
QImage Quarters(const QSize& size);
inline const QColor kQuarterColours[4] = {QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255),
                                          QColor(255, 255, 255)};
// Whether the middle of each quarter of `image` has its colour (within `tolerance` on every
// channel); the reason in `why` when not.
bool HasQuarters(const QImage& image, int tolerance, QString* why = nullptr);

// ProgressiveFull: progressive without chroma subsampling (4:4:4), as cameras and editors
// write their best quality.
enum class JpegKind { Baseline, Progressive, Grey, Cmyk, ProgressiveFull };
QByteArray JpegBytes(const QImage& image, JpegKind kind = JpegKind::Baseline, int quality = 92);

enum class PngKind { Rgb, Rgba, Palette, Grey, Rgb16, Interlaced };
QByteArray PngBytes(const QImage& image, PngKind kind = PngKind::Rgb);

QByteArray BmpBytes(const QImage& image);

// `jpeg` with the picture size its frame header claims changed (the data stays as it is).
QByteArray WithJpegSize(QByteArray jpeg, int width, int height);
// `jpeg` with an Exif segment naming `orientation` (1 to 8) right after its start, its TIFF
// numbers big-endian ("MM") or little-endian ("II").
QByteArray WithExifOrientation(const QByteArray& jpeg, int orientation, bool bigEndian);
// A valid baseline grey JPEG of any size up to 65,535 × 65,535 whose every block is the same
// mid grey, written directly (two bits a block), so that even a gigapixel one is made at once.
QByteArray FlatGreyJpeg(int width, int height);
// `png` with the size its IHDR chunk claims changed, the chunk's checksum made right again.
QByteArray WithPngSize(QByteArray png, quint32 width, quint32 height);
// `png` with the checksum of its chunk `type` ("IHDR", "IDAT") broken.
QByteArray WithBrokenPngChecksum(QByteArray png, const char* type);

// MPEG audio frames of silence, enough for a tag library to take the bytes for an MP3.
QByteArray Mp3Frames(int count = 20);

// A picture kept in a track's tags: its picture type (3 front cover, 4 back cover, 0 other)
// and its bytes.
struct TagPicture {
  int Type = 3;
  QByteArray Bytes;
};

// Writes an MP3 (silent frames with an ID3v2 tag holding `pictures` in that order) to `path`.
bool WriteMp3WithPictures(const QString& path, const QList<TagPicture>& pictures);
// The same with `frames` frames (each 26 ms) and the tag naming `artist` too.
bool WriteMp3WithTags(const QString& path, const QList<TagPicture>& pictures, const QString& artist,
                      int frames);
// Writes a FLAC file (a stream header and `pictures` as PICTURE blocks) to `path`.
bool WriteFlacWithPictures(const QString& path, const QList<TagPicture>& pictures);

}  // namespace testing_support
