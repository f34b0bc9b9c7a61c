// PNG through libpng. Every kind of PNG is turned into 8-bit (A)RGB as QImage holds it; rows are
// read one at a time and averaged down as they arrive. Only an interlaced PNG has to be read
// whole, since its passes fill the rows in turn.

#include <png.h>

#include <csetjmp>
#include <memory>
#include <vector>

#include "platform/pictures.h"
#include "platform/pictures_decoders.h"

namespace platform::pictures {

namespace {

[[noreturn]] void PngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngWarning(png_structp, png_const_charp) {}

void PngRead(png_structp png, png_bytep to, png_size_t size) {
  auto* input = static_cast<CPictureInput*>(png_get_io_ptr(png));
  // A file that ends early is an error: libpng would otherwise read rows of nothing.
  if (input->Read(to, size) != size) png_error(png, "unexpected end of file");
}

// Everything one decoding holds, outside the function that calls setjmp (see the JPEG reader).
struct PngJob {
  png_structp Png = nullptr;
  png_infop Info = nullptr;
  QSize Bound;
  QImage Result;
  QImage Whole;  // an interlaced picture, read whole
  std::vector<quint32> Row;
  std::vector<png_bytep> Rows;
  std::unique_ptr<CRowReducer> Reducer;
};

void Premultiply(quint32* pixels, int width) {
  for (int x = 0; x < width; ++x) pixels[x] = qPremultiply(pixels[x]);
}

bool RunPng(PngJob& job) {
  png_structp png = job.Png;
  png_infop info = job.Info;
  if (setjmp(png_jmpbuf(png))) return false;

  png_read_info(png, info);
  const QSize size(static_cast<int>(png_get_image_width(png, info)),
                   static_cast<int>(png_get_image_height(png, info)));
  // Checked before any row is allocated: a header may claim 100,000 × 100,000 pixels.
  QSize target = DecodedSize(size, job.Bound);
  if (target.isEmpty()) return false;

  const int colourType = png_get_color_type(png, info);
  const int depth = png_get_bit_depth(png, info);
  const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  const bool alpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0 || transparency;
  if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colourType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (transparency) png_set_tRNS_to_alpha(png);
  if (depth == 16) png_set_strip_16(png);
  if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
    png_set_gray_to_rgb(png);
  // QImage's 32-bit pixel in memory: B, G, R, A on a little-endian machine, A, R, G, B else.
  if (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
    png_set_bgr(png);
    if (!alpha) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  } else {
    if (alpha)
      png_set_swap_alpha(png);
    else
      png_set_filler(png, 0xFF, PNG_FILLER_BEFORE);
  }
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != static_cast<png_size_t>(size.width()) * 4) return false;

  const QImage::Format format = alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
  job.Result = QImage(target, format);
  if (job.Result.isNull()) return false;
  const bool reduce = target != size;
  if (reduce) job.Reducer = std::make_unique<CRowReducer>(size, job.Result);

  if (passes > 1) {
    if (qint64(size.width()) * size.height() * 4 > kMaxPictureWorkingBytes) return false;
    job.Whole = reduce ? QImage(size, QImage::Format_ARGB32) : QImage();
    QImage& whole = reduce ? job.Whole : job.Result;
    if (whole.isNull()) return false;
    job.Rows.resize(static_cast<std::size_t>(size.height()));
    for (int y = 0; y < size.height(); ++y) job.Rows[static_cast<std::size_t>(y)] = whole.scanLine(y);
    png_read_image(png, job.Rows.data());
    for (int y = 0; y < size.height(); ++y) {
      auto* pixels = reinterpret_cast<quint32*>(whole.scanLine(y));
      if (alpha) Premultiply(pixels, size.width());
      if (reduce) job.Reducer->AddRow(pixels);
    }
    return true;
  }

  if (reduce) job.Row.resize(static_cast<std::size_t>(size.width()));
  for (int y = 0; y < size.height(); ++y) {
    quint32* pixels = reduce ? job.Row.data() : reinterpret_cast<quint32*>(job.Result.scanLine(y));
    png_read_row(png, reinterpret_cast<png_bytep>(pixels), nullptr);
    if (alpha) Premultiply(pixels, size.width());
    if (reduce) job.Reducer->AddRow(pixels);
  }
  return true;
}

}  // namespace

QImage DecodePng(CPictureInput& input, const QSize& bound) {
  auto job = std::make_unique<PngJob>();
  job->Png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
  if (!job->Png) return QImage();
  job->Info = png_create_info_struct(job->Png);
  bool decoded = false;
  if (job->Info) {
    png_set_read_fn(job->Png, &input, PngRead);
    job->Bound = bound;
    decoded = RunPng(*job);
  }
  png_destroy_read_struct(&job->Png, job->Info ? &job->Info : nullptr, nullptr);
  return decoded ? std::move(job->Result) : QImage();
}

}  // namespace platform::pictures
