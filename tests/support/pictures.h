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

enum class JpegKind { Baseline, Progressive, Grey, Cmyk };
QByteArray JpegBytes(const QImage& image, JpegKind kind = JpegKind::Baseline, int quality = 92);

enum class PngKind { Rgb, Rgba, Palette, Grey, Rgb16, Interlaced };
QByteArray PngBytes(const QImage& image, PngKind kind = PngKind::Rgb);

QByteArray BmpBytes(const QImage& image);

// `jpeg` with the picture size its frame header claims changed (the data stays as it is).
QByteArray WithJpegSize(QByteArray jpeg, int width, int height);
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
// Writes a FLAC file (a stream header and `pictures` as PICTURE blocks) to `path`.
bool WriteFlacWithPictures(const QString& path, const QList<TagPicture>& pictures);

}  // namespace testing_support
