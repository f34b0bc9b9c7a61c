#pragma once
// The pieces behind platform::IPictureReader: where a decoder reads from, the row-by-row
// reduction, and the decoders of each library.

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/pictures.h"

class QIODevice;

namespace platform::pictures {

// What a decoder reads: an open file, read in large blocks, or bytes already in memory.
class CPictureInput {
 public:
  // Takes over `fd` (closed with the input).
  static CPictureInput File(int fd);
  static CPictureInput Bytes(const uchar* data, std::size_t size);
  CPictureInput(CPictureInput&& other) noexcept;
  CPictureInput& operator=(CPictureInput&&) = delete;
  ~CPictureInput();

  // The next stretch of the input as it lies; size 0 at its end or on a read error.
  struct Block {
    const uchar* Data = nullptr;
    std::size_t Size = 0;
  };
  Block Next();
  // Up to `size` bytes into `to`; fewer only at the end of the input or on a read error.
  std::size_t Read(uchar* to, std::size_t size);

 private:
  CPictureInput() = default;
  int fd_ = -1;
  const uchar* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t at_ = 0;  // in data_, or in buffer_ for a file
  std::vector<uchar> buffer_;
};

// Opens the regular file `path` by its name's bytes for reading. -1 when it cannot be opened or
// is no regular file (a FIFO would wait for a writer, a folder has nothing to decode).
int OpenPictureFile(const QString& path);

// Averages the rows of a picture of size `from` into `into`, whose size is at most `from` each
// way: every source pixel adds to the one or two target pixels it overlaps, by the share of
// them it covers, so each target pixel becomes the exact area average of what it stands for.
// The rows are handed over in order and never kept. Pixels are 32-bit (A)RGB as QImage holds
// them; pixels with alpha must be premultiplied.
class CRowReducer {
 public:
  CRowReducer(const QSize& from, QImage& into);
  void AddRow(const quint32* row);

 private:
  struct Span {
    int First = 0;     // the first target pixel the source pixel overlaps
    quint32 Here = 0;  // its weight in that pixel
    quint32 Next = 0;  // its weight in the next
  };
  static std::vector<Span> Spans(int from, int to);
  void Emit();

  QImage& into_;
  std::vector<Span> columns_;
  std::vector<Span> rows_;
  // Four channels of 16 bits in each word (see the reduction).
  std::vector<quint64> line_;     // the row at hand, reduced across
  std::vector<quint64> current_;  // the sums of the target row being filled
  std::vector<quint64> next_;     // and of the one below it
  int sourceRow_ = 0;
  int targetRow_ = 0;
};

// The size a decoder makes of a picture of `size`: ReducedToFit(size, bound). Zero when the
// picture claims no pixels or more than kMaxPicturePixels.
QSize DecodedSize(const QSize& size, const QSize& bound);

// `image` (any format) as 32-bit pixels, premultiplied when it has alpha, reduced to fit
// `bound`. Null for a null image.
QImage ReducedImage(const QImage& image, const QSize& bound);

QImage DecodeJpeg(CPictureInput& input, const PictureSizes& sizes);
QImage DecodePng(CPictureInput& input, const QSize& bound);
// Through Qt's own reader, which reads from a device.
QImage DecodeBmp(QIODevice& device, const QSize& bound);

// The bytes of the picture in the tags of `mediaPath` (see IPictureReader); empty when none.
QByteArray TagPictureBytes(const QString& mediaPath);

}  // namespace platform::pictures
