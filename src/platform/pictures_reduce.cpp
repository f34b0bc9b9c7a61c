// The input of the picture decoders and the row-by-row reduction they share.

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/dir_enum.h"
#include "platform/pictures.h"
#include "platform/pictures_decoders.h"

namespace platform::pictures {

namespace {
// Files are read in blocks of this size: few calls, little memory.
constexpr std::size_t kFileBlock = 64 * 1024;
}  // namespace

CPictureInput CPictureInput::File(int fd) {
  CPictureInput input;
  input.fd_ = fd;
  return input;
}

CPictureInput CPictureInput::Bytes(const uchar* data, std::size_t size) {
  CPictureInput input;
  input.data_ = data;
  input.size_ = size;
  return input;
}

CPictureInput::CPictureInput(CPictureInput&& other) noexcept
    : fd_(other.fd_),
      data_(other.data_),
      size_(other.size_),
      at_(other.at_),
      buffer_(std::move(other.buffer_)) {
  other.fd_ = -1;
}

CPictureInput::~CPictureInput() {
  if (fd_ >= 0) ::close(fd_);
}

CPictureInput::Block CPictureInput::Next() {
  if (fd_ < 0) {
    const Block block{data_ + at_, size_ - at_};
    at_ = size_;
    return block;
  }
  // What is left of the last block first, then a new one.
  if (at_ < size_) {
    const Block block{buffer_.data() + at_, size_ - at_};
    at_ = size_;
    return block;
  }
  buffer_.resize(kFileBlock);
  for (;;) {
    const ssize_t got = ::read(fd_, buffer_.data(), buffer_.size());
    if (got < 0 && errno == EINTR) continue;
    size_ = got > 0 ? static_cast<std::size_t>(got) : 0;
    at_ = size_;
    return Block{buffer_.data(), size_};
  }
}

std::size_t CPictureInput::Read(uchar* to, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    if (at_ == size_ && fd_ < 0) break;
    if (at_ == size_) {
      // Refill the block; Next() hands it all over, so take it back into the buffer.
      const Block block = Next();
      if (block.Size == 0) break;
      at_ = 0;
    }
    const std::size_t n = std::min(size - done, size_ - at_);
    std::memcpy(to + done, (fd_ < 0 ? data_ : buffer_.data()) + at_, n);
    at_ += n;
    done += n;
  }
  return done;
}

int OpenPictureFile(const QString& path) {
  if (path.isEmpty()) return -1;
  const int fd = ::open(EncodeFileName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// ---- Reduction ----

namespace {

// Weights are fixed-point fractions of one target pixel.
constexpr int kWeightBits = 14;
constexpr quint32 kOne = quint32(1) << kWeightBits;
// A row reduced across keeps 8 fraction bits per channel, so that the sums down the column
// (at most 255 × 256 × kOne) still fit in 32 bits.
constexpr int kLineShift = kWeightBits - 8;

}  // namespace

std::vector<CRowReducer::Span> CRowReducer::Spans(int from, int to) {
  // In units where a target pixel is `from` long and a source pixel `to` long, source pixel i
  // covers [i·to, (i+1)·to) and target pixel j covers [j·from, (j+1)·from). Since to ≤ from a
  // source pixel overlaps at most two target pixels. The weight of a piece is the rounded
  // position of its end within the target pixel less that of its start, so the weights in one
  // target pixel add up to exactly kOne.
  const qint64 n = from;
  auto fraction = [n](qint64 x) { return static_cast<quint32>((x * kOne + n / 2) / n); };
  std::vector<Span> spans(static_cast<std::size_t>(from));
  for (qint64 i = 0; i < from; ++i) {
    const qint64 start = i * to;
    const qint64 end = start + to;
    const qint64 j = start / n;
    const qint64 boundary = (j + 1) * n;
    Span& s = spans[static_cast<std::size_t>(i)];
    s.First = static_cast<int>(j);
    s.Here = fraction(std::min(end, boundary) - j * n) - fraction(start - j * n);
    s.Next = end > boundary ? fraction(end - boundary) : 0;
  }
  return spans;
}

CRowReducer::CRowReducer(const QSize& from, QImage& into)
    : into_(into), columns_(Spans(from.width(), into.width())), rows_(Spans(from.height(), into.height())) {
  // One spare pixel at the end takes the zero weight of the last source pixel's "next".
  const std::size_t width = static_cast<std::size_t>(into.width() + 1) * 4;
  line_.assign(width, 0);
  current_.assign(width, 0);
  next_.assign(width, 0);
}

void CRowReducer::AddRow(const quint32* row) {
  if (sourceRow_ >= static_cast<int>(rows_.size())) return;
  std::fill(line_.begin(), line_.end(), 0);
  quint32* line = line_.data();
  const std::size_t width = columns_.size();
  for (std::size_t i = 0; i < width; ++i) {
    const quint32 p = row[i];
    const Span& s = columns_[i];
    quint32* here = line + static_cast<std::size_t>(s.First) * 4;
    const quint32 c0 = p & 0xFF, c1 = (p >> 8) & 0xFF, c2 = (p >> 16) & 0xFF, c3 = p >> 24;
    here[0] += c0 * s.Here;
    here[1] += c1 * s.Here;
    here[2] += c2 * s.Here;
    here[3] += c3 * s.Here;
    here[4] += c0 * s.Next;
    here[5] += c1 * s.Next;
    here[6] += c2 * s.Next;
    here[7] += c3 * s.Next;
  }

  const Span& r = rows_[static_cast<std::size_t>(sourceRow_)];
  if (r.First != targetRow_) {
    Emit();
    std::swap(current_, next_);
    std::fill(next_.begin(), next_.end(), 0);
    targetRow_ = r.First;
  }
  const std::size_t count = line_.size();
  quint32* current = current_.data();
  quint32* next = next_.data();
  for (std::size_t k = 0; k < count; ++k) {
    const quint32 v = (line[k] + (1u << (kLineShift - 1))) >> kLineShift;
    current[k] += v * r.Here;
    next[k] += v * r.Next;
  }
  if (++sourceRow_ == static_cast<int>(rows_.size())) Emit();
}

void CRowReducer::Emit() {
  if (targetRow_ >= into_.height()) return;
  auto* out = reinterpret_cast<quint32*>(into_.scanLine(targetRow_));
  const bool premultiplied = into_.format() == QImage::Format_ARGB32_Premultiplied;
  constexpr int shift = kWeightBits + 8;
  constexpr quint32 half = quint32(1) << (shift - 1);
  const quint32* sums = current_.data();
  for (int x = 0; x < into_.width(); ++x, sums += 4) {
    quint32 c[4];
    for (int k = 0; k < 4; ++k) c[k] = std::min<quint32>((sums[k] + half) >> shift, 255);
    if (premultiplied) {
      // Rounding may lift a colour a step above its alpha, which premultiplied pixels forbid.
      for (int k = 0; k < 3; ++k) c[k] = std::min(c[k], c[3]);
    } else {
      c[3] = 0xFF;
    }
    out[x] = c[0] | (c[1] << 8) | (c[2] << 16) | (c[3] << 24);
  }
}

QSize DecodedSize(const QSize& size, const QSize& bound) {
  if (size.width() <= 0 || size.height() <= 0) return QSize();
  if (qint64(size.width()) * size.height() > kMaxPicturePixels) return QSize();
  return ReducedToFit(size, bound);
}

QImage ReducedImage(const QImage& image, const QSize& bound) {
  if (image.isNull()) return QImage();
  const QSize target = DecodedSize(image.size(), bound);
  if (target.isEmpty()) return QImage();
  const QImage::Format format =
      image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
  const QImage source = image.convertToFormat(format);
  if (source.isNull() || target == source.size()) return source;
  QImage reduced(target, format);
  if (reduced.isNull()) return QImage();
  CRowReducer reducer(source.size(), reduced);
  for (int y = 0; y < source.height(); ++y)
    reducer.AddRow(reinterpret_cast<const quint32*>(source.constScanLine(y)));
  return reduced;
}

}  // namespace platform::pictures
