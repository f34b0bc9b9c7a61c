// JPEG through libjpeg-turbo, decoded at the smallest of its fast scales (1/8, 1/4, 1/2, 1/1)
// that still fills the box the picture is drawn into now, then averaged down as the rows
// arrive wherever that is larger than the largest box it may be kept at, and finally turned
// the way its Exif orientation says it is to be seen.

#include <QTransform>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

// jpeglib.h needs FILE and size_t declared before it.
#include <jerror.h>
#include <jpeglib.h>

#include "platform/pictures.h"
#include "platform/pictures_decoders.h"

namespace platform::pictures {

namespace {

// A progressive JPEG that claims more scans than this is refused: each scan costs a pass over
// the whole picture, and a crafted file could otherwise keep the decoder busy for minutes.
constexpr int kMaxProgressiveScans = 500;

// The Exif orientation of the picture: 1 as stored, 2 to 8 mirrored and turned as the TIFF
// tag 0x0112 says; 1 where the APP1 segment is missing, damaged or names another value.
int ExifOrientation(const jpeg_decompress_struct& info) {
  for (jpeg_saved_marker_ptr m = info.marker_list; m; m = m->next) {
    if (m->marker != JPEG_APP0 + 1 || m->data_length < 6 + 8) continue;
    const uchar* d = m->data;
    if (std::memcmp(d, "Exif\0\0", 6) != 0) continue;
    const uchar* tiff = d + 6;
    const std::size_t n = m->data_length - 6;
    bool big = false;
    if (tiff[0] == 'M' && tiff[1] == 'M')
      big = true;
    else if (tiff[0] != 'I' || tiff[1] != 'I')
      continue;
    const auto u16 = [&](std::size_t at) -> unsigned {
      return big ? (tiff[at] << 8) | tiff[at + 1] : tiff[at] | (tiff[at + 1] << 8);
    };
    const auto u32 = [&](std::size_t at) -> std::size_t {
      return big ? (std::size_t(u16(at)) << 16) | u16(at + 2)
                 : u16(at) | (std::size_t(u16(at + 2)) << 16);
    };
    if (u16(2) != 42) continue;
    const std::size_t ifd = u32(4);
    if (ifd > n || n - ifd < 2) continue;
    const unsigned count = u16(ifd);
    for (unsigned i = 0; i < count; ++i) {
      const std::size_t entry = ifd + 2 + std::size_t(i) * 12;
      if (entry > n || n - entry < 12) break;
      // The orientation is one SHORT, kept in the entry itself.
      if (u16(entry) != 0x0112) continue;
      if (u16(entry + 2) != 3 || u32(entry + 4) != 1) return 1;
      const unsigned value = u16(entry + 8);
      return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
    }
    return 1;
  }
  return 1;
}

// Orientations 5 to 8 turn the picture a quarter: what is stored is as tall as it is shown wide.
bool TurnsAQuarter(int orientation) { return orientation >= 5; }

QSize Transposed(const QSize& size) { return size.isValid() ? size.transposed() : size; }

// The picture as stored turned the way it is to be seen.
QImage Oriented(const QImage& image, int orientation) {
  const QTransform quarter = QTransform().rotate(90);  // clockwise on the screen
  switch (orientation) {
    case 2:
      return image.mirrored(true, false);
    case 3:
      return image.mirrored(true, true);
    case 4:
      return image.mirrored(false, true);
    case 5:
      return image.transformed(quarter).mirrored(true, false);
    case 6:
      return image.transformed(quarter);
    case 7:
      return image.transformed(quarter).mirrored(false, true);
    case 8:
      return image.transformed(QTransform().rotate(270));
    default:
      return image;
  }
}

// The bytes libjpeg holds for the coefficients of every block of the picture, which a
// progressive (or otherwise multi-scan) picture needs whole until its last scan: each
// component's blocks, rounded up to whole MCUs as libjpeg allocates them, 64 coefficients of
// two bytes each.
qint64 CoefficientBytes(const jpeg_decompress_struct& info) {
  qint64 bytes = 0;
  for (int i = 0; i < info.num_components; ++i) {
    const jpeg_component_info& c = info.comp_info[i];
    const qint64 across =
        (qint64(c.width_in_blocks) + c.h_samp_factor - 1) / c.h_samp_factor * c.h_samp_factor;
    const qint64 down =
        (qint64(c.height_in_blocks) + c.v_samp_factor - 1) / c.v_samp_factor * c.v_samp_factor;
    bytes += across * down * DCTSIZE2 * qint64(sizeof(JCOEF));
  }
  return bytes;
}

struct ErrorManager {
  jpeg_error_mgr Manager;
  std::jmp_buf Jump;
};

[[noreturn]] void Fail(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->Jump, 1);
}

void EmitMessage(j_common_ptr cinfo, int level) {
  // Warnings that mean picture data is missing or damaged would have the rest of the picture
  // filled in grey: such a picture is refused. Others (stray bytes before a marker, unknown
  // markers) are common in covers that show perfectly well.
  if (level >= 0) return;
  const int code = cinfo->err->msg_code;
  if (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER || code == JWRN_HUFF_BAD_CODE) Fail(cinfo);
}

void OutputMessage(j_common_ptr) {}

struct SourceManager {
  jpeg_source_mgr Manager;
  CPictureInput* Input = nullptr;
};

void InitSource(j_decompress_ptr) {}

boolean FillInputBuffer(j_decompress_ptr cinfo) {
  auto* source = reinterpret_cast<SourceManager*>(cinfo->src);
  const CPictureInput::Block block = source->Input->Next();
  // The file ends before the picture does: refused outright rather than completed in grey.
  if (block.Size == 0) ERREXIT(cinfo, JERR_INPUT_EOF);
  source->Manager.next_input_byte = block.Data;
  source->Manager.bytes_in_buffer = block.Size;
  return TRUE;
}

void SkipInputData(j_decompress_ptr cinfo, long count) {
  jpeg_source_mgr* source = cinfo->src;
  if (count <= 0) return;
  auto left = static_cast<std::size_t>(count);
  while (left > source->bytes_in_buffer) {
    left -= source->bytes_in_buffer;
    source->bytes_in_buffer = 0;
    FillInputBuffer(cinfo);
  }
  source->next_input_byte += left;
  source->bytes_in_buffer -= left;
}

void TermSource(j_decompress_ptr) {}

void Progress(j_common_ptr cinfo) {
  auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (d->progressive_mode && d->input_scan_number > kMaxProgressiveScans) Fail(cinfo);
}

// Everything one decoding holds. It lives outside the function that calls setjmp, so that a
// jump back from an error skips no destructor and finds every value as it was last written.
struct JpegJob {
  jpeg_decompress_struct Info{};
  ErrorManager Error{};
  SourceManager Source{};
  jpeg_progress_mgr ProgressMonitor{};
  bool Created = false;
  PictureSizes Sizes;
  int Orientation = 1;
  QImage Result;
  std::vector<uchar> Line;
  std::vector<quint32> Pixels;
  std::unique_ptr<CRowReducer> Reducer;
};

// The output pixel order that is QImage's 32-bit pixel in memory.
constexpr J_COLOR_SPACE kQImageOrder =
    Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRA : JCS_EXT_ARGB;

// One row of CMYK (as Adobe writes it, inverted, or plain) as 32-bit pixels.
void CmykToPixels(const uchar* cmyk, quint32* out, int width, bool inverted) {
  for (int x = 0; x < width; ++x, cmyk += 4) {
    quint32 c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
    if (!inverted) {
      c = 255 - c;
      m = 255 - m;
      y = 255 - y;
      k = 255 - k;
    }
    out[x] = 0xFF000000u | ((c * k / 255) << 16) | ((m * k / 255) << 8) | (y * k / 255);
  }
}

bool RunJpeg(JpegJob& job) {
  jpeg_decompress_struct& info = job.Info;
  if (setjmp(job.Error.Jump)) return false;

  jpeg_create_decompress(&info);
  job.Created = true;
  // What libjpeg needs besides the coefficients of a multi-scan picture (buffers of a few rows)
  // fits here, whatever the picture's width; past it libjpeg would need a backing store it does
  // not have, and gives up.
  info.mem->max_memory_to_use = kMaxPictureWorkingBytes;
  job.Source.Manager.init_source = InitSource;
  job.Source.Manager.fill_input_buffer = FillInputBuffer;
  job.Source.Manager.skip_input_data = SkipInputData;
  job.Source.Manager.resync_to_restart = jpeg_resync_to_restart;
  job.Source.Manager.term_source = TermSource;
  info.src = &job.Source.Manager;
  job.ProgressMonitor.progress_monitor = Progress;
  info.progress = &job.ProgressMonitor;
  // The Exif segment, for the orientation; an APP1 segment is at most 64 kB.
  jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);

  jpeg_read_header(&info, TRUE);
  const QSize size(static_cast<int>(info.image_width), static_cast<int>(info.image_height));
  if (size.isEmpty()) return false;
  // A progressive picture keeps the coefficients of all of its blocks until the last scan,
  // whatever the scale it is decoded at: one as large as a camera makes is taken, in any
  // subsampling, and a header claiming more is refused before anything is allocated for it.
  if (jpeg_has_multiple_scans(&info)) {
    if (qint64(size.width()) * size.height() > kMaxJpegBufferedPixels) return false;
    info.mem->max_memory_to_use = CoefficientBytes(info) + kMaxPictureWorkingBytes;
  }
  // The boxes are for the picture as it is seen; what is stored is turned from that.
  job.Orientation = ExifOrientation(info);
  const bool turned = TurnsAQuarter(job.Orientation);
  const QSize largestBox = turned ? Transposed(job.Sizes.Largest) : job.Sizes.Largest;
  const QSize shownBox = turned ? Transposed(job.Sizes.Shown) : job.Sizes.Shown;
  const QSize largest = platform::ReducedToFit(size, largestBox);
  // Most of the time goes into reading the coded data, whatever the scale; what the scale
  // saves is the work on every pixel made. The scale is chosen for the box the picture is
  // drawn into now, not the largest it might ever be: a panel enlarged later is drawn from
  // this picture scaled up, while every picture shown costs only what its panel needs.
  const QSize wanted =
      shownBox.isEmpty() ? largest : platform::ReducedToFit(size, shownBox).boundedTo(largest);

  // The smallest fast scale that still covers it.
  int eighths = 8;
  for (int m : {1, 2, 4}) {
    const qint64 w = (qint64(size.width()) * m + 7) / 8;
    const qint64 h = (qint64(size.height()) * m + 7) / 8;
    if (w >= wanted.width() && h >= wanted.height()) {
      eighths = m;
      break;
    }
  }
  info.scale_num = static_cast<unsigned>(eighths);
  info.scale_denom = 8;
  const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  info.out_color_space = cmyk ? JCS_CMYK : kQImageOrder;
  // The pixel limit is on what is decoded: a huge baseline picture decoded at 1/8 makes few.
  jpeg_calc_output_dimensions(&info);
  if (qint64(info.output_width) * info.output_height > kMaxPicturePixels) return false;

  jpeg_start_decompress(&info);
  const QSize decoded(static_cast<int>(info.output_width), static_cast<int>(info.output_height));
  const QSize target = platform::ReducedToFit(decoded, largestBox);
  job.Result = QImage(target, QImage::Format_RGB32);
  if (job.Result.isNull()) return false;
  const bool reduce = target != decoded;
  if (reduce) {
    job.Pixels.resize(static_cast<std::size_t>(decoded.width()));
    job.Reducer = std::make_unique<CRowReducer>(decoded, job.Result);
  }
  if (cmyk) job.Line.resize(static_cast<std::size_t>(decoded.width()) * 4);

  while (info.output_scanline < info.output_height) {
    const int y = static_cast<int>(info.output_scanline);
    quint32* pixels = reduce ? job.Pixels.data() : reinterpret_cast<quint32*>(job.Result.scanLine(y));
    JSAMPROW row = cmyk ? job.Line.data() : reinterpret_cast<JSAMPROW>(pixels);
    if (jpeg_read_scanlines(&info, &row, 1) != 1) return false;
    if (cmyk) CmykToPixels(job.Line.data(), pixels, decoded.width(), info.saw_Adobe_marker);
    if (reduce) job.Reducer->AddRow(pixels);
  }
  // What follows the last row (trailing markers) is not needed.
  jpeg_abort_decompress(&info);
  return true;
}

}  // namespace

QImage DecodeJpeg(CPictureInput& input, const PictureSizes& sizes) {
  auto job = std::make_unique<JpegJob>();
  job->Info.err = jpeg_std_error(&job->Error.Manager);
  job->Error.Manager.error_exit = Fail;
  job->Error.Manager.emit_message = EmitMessage;
  job->Error.Manager.output_message = OutputMessage;
  job->Source.Input = &input;
  job->Sizes = sizes;
  const bool decoded = RunJpeg(*job);
  if (job->Created) jpeg_destroy_decompress(&job->Info);
  return decoded ? Oriented(job->Result, job->Orientation) : QImage();
}

}  // namespace platform::pictures
