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

// Weights are fractions of one target pixel in 1/256. The four channels of a pixel are worked
// on together, each in 16 bits of one 64-bit word: a channel (at most 255) times the weights
// of one target pixel (adding up to 256) never passes 65,280, so no channel spills into the
// next.
constexpr int kWeightBits = 8;
constexpr quint32 kOne = quint32(1) << kWeightBits;
constexpr quint64 kLanes = 0x00FF00FF00FF00FFull;
constexpr quint64 kHalf = 0x0080008000800080ull;

// The four bytes of a pixel, each in its own 16 bits.
inline quint64 Spread(quint32 pixel) {
  quint64 v = pixel;
  v = (v | (v << 16)) & 0x0000FFFF0000FFFFull;
  return (v | (v << 8)) & kLanes;
}

// Sums of weighted channels back to 8 bits each, rounded.
inline quint64 Rounded(quint64 sums) { return ((sums + kHalf) >> kWeightBits) & kLanes; }

inline quint32 Pack(quint64 lanes) {
  lanes = (lanes | (lanes >> 8)) & 0x0000FFFF0000FFFFull;
  return static_cast<quint32>(lanes | (lanes >> 16));
}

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
    : into_(into),
      columns_(Spans(from.width(), into.width())),
      rows_(Spans(from.height(), into.height())) {
  // One spare pixel at the end takes the zero weight of the last source pixel's "next".
  const std::size_t width = static_cast<std::size_t>(into.width()) + 1;
  line_.assign(width, 0);
  current_.assign(width, 0);
  next_.assign(width, 0);
}

void CRowReducer::AddRow(const quint32* row) {
  if (sourceRow_ >= static_cast<int>(rows_.size())) return;
  // Source pixels arrive in order and each target pixel takes a run of them, so the sums of
  // the target pixel at hand and of the next one stay in registers until it is complete.
  quint64* line = line_.data();
  const Span* span = columns_.data();
  const std::size_t width = columns_.size();
  int target = 0;
  quint64 sum = 0;
  quint64 spill = 0;
  for (std::size_t i = 0; i < width; ++i) {
    if (span[i].First != target) {
      line[target] = sum;
      sum = spill;
      spill = 0;
      target = span[i].First;
    }
    const quint64 p = Spread(row[i]);
    sum += p * span[i].Here;
    spill += p * span[i].Next;
  }
  line[target] = sum;
  line[target + 1] = spill;

  const Span& r = rows_[static_cast<std::size_t>(sourceRow_)];
  if (r.First != targetRow_) {
    Emit();
    std::swap(current_, next_);
    std::fill(next_.begin(), next_.end(), 0);
    targetRow_ = r.First;
  }
  const std::size_t count = line_.size();
  quint64* current = current_.data();
  quint64* next = next_.data();
  const quint64 here = r.Here;
  const quint64 below = r.Next;
  for (std::size_t k = 0; k < count; ++k) {
    const quint64 v = Rounded(line[k]);
    current[k] += v * here;
    next[k] += v * below;
  }
  if (++sourceRow_ == static_cast<int>(rows_.size())) Emit();
}

void CRowReducer::Emit() {
  if (targetRow_ >= into_.height()) return;
  auto* out = reinterpret_cast<quint32*>(into_.scanLine(targetRow_));
  const bool premultiplied = into_.format() == QImage::Format_ARGB32_Premultiplied;
  const quint64* sums = current_.data();
  for (int x = 0; x < into_.width(); ++x) {
    quint32 pixel = Pack(Rounded(sums[x]));
    if (premultiplied) {
      // Rounding may lift a colour a step above its alpha, which premultiplied pixels forbid.
      const quint32 alpha = pixel >> 24;
      const quint32 b = std::min(pixel & 0xFF, alpha);
      const quint32 g = std::min((pixel >> 8) & 0xFF, alpha);
      const quint32 red = std::min((pixel >> 16) & 0xFF, alpha);
      pixel = (alpha << 24) | (red << 16) | (g << 8) | b;
    } else {
      pixel |= 0xFF000000u;
    }
    out[x] = pixel;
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
