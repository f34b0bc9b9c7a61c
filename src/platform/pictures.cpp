/*
 * Tells a picture's format from its first bytes and hands it to the matching decoder in
 * platform::pictures: JPEG and PNG read through a CPictureInput, BMP through Qt's reader on a
 * device. The reader returned by PictureReader opens picture files by descriptor or pulls tag
 * bytes, then goes through the same decoders. PictureFileInCache turns tag bytes into a file named
 * by its SHA-256, keeping only the newest few in its folder.
 */
#include "platform/pictures.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <algorithm>
#include <cmath>

#include "platform/dir_enum.h"
#include "platform/files.h"
#include "platform/pictures_decoders.h"

namespace platform {

using pictures::CPictureInput;

// Example: 4000 × 3000 into 500 × 500 gives scale min(0.125, 0.1667) = 0.125, so 500 × 375. The
// clamp keeps rounding from giving a side of 0 or one past the bound.
QSize ReducedToFit(const QSize& size, const QSize& bound) {
  if (size.isEmpty() || bound.isEmpty()) return size;
  if (size.width() <= bound.width() && size.height() <= bound.height()) return size;
  const double scale = std::min(double(bound.width()) / size.width(),
                                double(bound.height()) / size.height());
  const int width = std::clamp(static_cast<int>(std::lround(size.width() * scale)), 1, bound.width());
  const int height =
      std::clamp(static_cast<int>(std::lround(size.height() * scale)), 1, bound.height());
  return QSize(width, height);
}

namespace pictures {

QImage DecodeBmp(QIODevice& device, const QSize& bound) {
  QImageReader reader(&device, "bmp");
  reader.setAutoTransform(false);
  // The size the header claims, checked before Qt allocates the picture whole.
  const QSize size = reader.size();
  if (DecodedSize(size, bound).isEmpty()) return QImage();
  // Qt holds a BMP whole at 4 bytes a pixel: 8000 × 5000 claims 160 MB and is refused before
  // reading.
  if (qint64(size.width()) * size.height() * 4 > kMaxPictureWorkingBytes) return QImage();
  return ReducedImage(reader.read(), bound);
}

}  // namespace pictures

// Only JPEG gets the Shown box, for its choice of scale; PNG and BMP are reduced to Largest alone.
// Unknown first bytes give a null picture.
QImage DecodePictureBytes(const QByteArray& bytes, const PictureSizes& sizes) {
  const QSize& bound = sizes.Largest;
  const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
  const auto size = static_cast<std::size_t>(bytes.size());
  if (bytes.startsWith("\xFF\xD8\xFF")) {
    CPictureInput input = CPictureInput::Bytes(data, size);
    return pictures::DecodeJpeg(input, sizes);
  }
  if (bytes.startsWith("\x89PNG\r\n\x1A\n")) {
    CPictureInput input = CPictureInput::Bytes(data, size);
    return pictures::DecodePng(input, bound);
  }
  if (bytes.startsWith("BM")) {
    // Qt's reader needs a device, so the bytes are served from a buffer.
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly)) return QImage();
    return pictures::DecodeBmp(buffer, bound);
  }
  return QImage();
}

namespace {

// How many pictures the cache keeps: enough for the tracks a desktop's controls may still be
// showing, few enough that a whole library played through leaves no trace worth a look.
constexpr int kCachedPictures = 16;

// Uses the same signatures as DecodePictureBytes, so the file's extension matches what its first
// bytes say; anything else gets ".img".
const char* ExtensionOfPicture(const QByteArray& bytes) {
  if (bytes.startsWith("\xFF\xD8\xFF")) return ".jpg";
  if (bytes.startsWith("\x89PNG\r\n\x1A\n")) return ".png";
  if (bytes.startsWith("BM")) return ".bmp";
  return ".img";
}

}  // namespace

QString PictureFileInCache(const QByteArray& bytes, const QString& folder) {
  if (bytes.isEmpty() || folder.isEmpty()) return QString();
  const QString path =
      folder + QLatin1Char('/') +
      QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()) +
      QLatin1String(ExtensionOfPicture(bytes));
  // A file of that name and size is taken as this picture, since the name comes from its content.
  // A null time sets both times to now, so it sorts newest below.
  if (FileSize(path) == bytes.size()) {
    // Used again: it is the newest now, and stays among those kept.
    ::utimensat(AT_FDCWD, EncodeFileName(path).constData(), nullptr, 0);
    return path;
  }
  if (!ForceDirectories(folder) || !WriteWholeFile(path, bytes)) return QString();
  QDir dir(folder);
  // Sorted newest first: every file past the first kCachedPictures is removed, whatever wrote it,
  // while the file just written stays.
  const QFileInfoList pictures = dir.entryInfoList(QDir::Files, QDir::Time);
  for (qsizetype i = kCachedPictures; i < pictures.size(); ++i)
    QFile::remove(pictures[i].absoluteFilePath());
  return path;
}

namespace {

class CPictureReader final : public IPictureReader {
 public:
  QImage ReadPicture(const QString& path, PictureFormat format,
                     const PictureSizes& sizes) override {
    const QSize& bound = sizes.Largest;
    const int fd = pictures::OpenPictureFile(path);
    if (fd < 0) return QImage();
    if (format == PictureFormat::Bmp) {
      QFile file;
      // The QFile takes the descriptor and closes it when done; only when it refuses it is closed
      // here by hand.
      if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return QImage();
      }
      return pictures::DecodeBmp(file, bound);
    }
    CPictureInput input = CPictureInput::File(fd);
    // Any format other than Jpeg and Bmp is read as PNG.
    return format == PictureFormat::Jpeg ? pictures::DecodeJpeg(input, sizes)
                                         : pictures::DecodePng(input, bound);
  }

  QImage ReadEmbeddedPicture(const QString& mediaPath, const PictureSizes& sizes,
                             QByteArray* bytes) override {
    QByteArray tagged = pictures::TagPictureBytes(mediaPath);
    if (tagged.isEmpty()) return QImage();
    QImage picture = DecodePictureBytes(tagged, sizes);
    // The bytes are handed over only for a picture that decoded, so a caller never caches one that
    // cannot be shown.
    if (bytes && !picture.isNull()) *bytes = std::move(tagged);
    return picture;
  }
};

}  // namespace

IPictureReader& PictureReader() {
  // Made on first call and shared by every caller after that.
  static CPictureReader reader;
  return reader;
}

}  // namespace platform
