/*
 * Builds test inputs in memory: the four-quarter picture and its checker, JPEG and PNG encodings
 * made through libjpeg and libpng in the variants of JpegKind and PngKind, and BMP through Qt. It
 * also edits finished files at byte level, to change a JPEG frame size, insert an Exif
 * orientation, or rewrite and break PNG chunk checksums, and FlatGreyJpeg assembles a JPEG marker
 * by marker without an encoder. The audio writers first put silent MPEG frames or a minimal FLAC
 * stream on disk, then open that file with TagLib to add pictures and save, returning false where
 * TagLib does not take it as valid.
 */
#include "support/pictures.h"

#include <QBuffer>
#include <QFile>
#include <cstdio>
#include <vector>

// jpeglib.h needs FILE and size_t declared before it.
#include <attachedpictureframe.h>
#include <flacfile.h>
#include <flacpicture.h>
#include <id3v2tag.h>
#include <jpeglib.h>
#include <mpegfile.h>
#include <png.h>
#include <zlib.h>

namespace testing_support {

// The quarter index is the row half times two plus the column half, in the order of
// kQuarterColours: in a 100 × 100 picture the pixel at 70,20 gets 0 + 1 = 1, green. With an odd
// size the extra row and column fall into the bottom and right quarters.
QImage Quarters(const QSize& size) {
  QImage image(size, QImage::Format_RGB32);
  const int halfW = size.width() / 2;
  const int halfH = size.height() / 2;
  for (int y = 0; y < size.height(); ++y) {
    for (int x = 0; x < size.width(); ++x) {
      const int quarter = (y < halfH ? 0 : 2) + (x < halfW ? 0 : 1);
      image.setPixel(x, y, kQuarterColours[quarter].rgb());
    }
  }
  return image;
}

bool HasQuarters(const QImage& image, int tolerance, QString* why) {
  if (image.isNull()) {
    if (why) *why = QStringLiteral("null picture");
    return false;
  }
  const QImage plain = image.convertToFormat(QImage::Format_ARGB32);
  const bool grey = image.isGrayscale();
  for (int quarter = 0; quarter < 4; ++quarter) {
    // Each sample point is the centre of a quarter, away from edges where lossy coding mixes
    // colours: for a width of 100, quarters 0 and 2 sample x = 25 and quarters 1 and 3 sample x =
    // 25 + 100 / 2 = 75.
    const int x = plain.width() / 4 + (quarter % 2) * plain.width() / 2;
    const int y = plain.height() / 4 + (quarter / 2) * plain.height() / 2;
    const QColor got = plain.pixelColor(x, y);
    QColor want = kQuarterColours[quarter];
    // A grey picture can only hold the grey of each colour, so the wanted colour is reduced with
    // the same qGray weighting the grey encoders use.
    if (grey) want = QColor(qGray(want.rgb()), qGray(want.rgb()), qGray(want.rgb()));
    if (std::abs(got.red() - want.red()) > tolerance ||
        std::abs(got.green() - want.green()) > tolerance ||
        std::abs(got.blue() - want.blue()) > tolerance) {
      if (why)
        *why = QStringLiteral("quarter %1 at %2,%3 is %4 not %5")
                   .arg(quarter)
                   .arg(x)
                   .arg(y)
                   .arg(got.name(), want.name());
      return false;
    }
  }
  return true;
}

QByteArray JpegBytes(const QImage& source, JpegKind kind, int quality) {
  // RGB888 gives three bytes per pixel in R, G, B order, which the scanline loop reads at offset x
  // * 3.
  const QImage image = source.convertToFormat(QImage::Format_RGB888);
  jpeg_compress_struct info{};
  jpeg_error_mgr error{};
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // jpeg_mem_dest allocates the output buffer itself and fills in `buffer` and `size`; the bytes
  // are copied out before that buffer is freed at the end.
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(image.width());
  info.image_height = static_cast<JDIMENSION>(image.height());
  // The input colour space has to be set before jpeg_set_defaults, which picks the stored colour
  // space and sampling from it.
  switch (kind) {
    case JpegKind::Grey:
      info.input_components = 1;
      info.in_color_space = JCS_GRAYSCALE;
      break;
    case JpegKind::Cmyk:
      info.input_components = 4;
      info.in_color_space = JCS_CMYK;
      break;
    default:
      info.input_components = 3;
      info.in_color_space = JCS_RGB;
  }
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  // Sampling factors of 1 on every component undo the chroma subsampling jpeg_set_defaults chose,
  // so this must come after the defaults and before jpeg_start_compress.
  if (kind == JpegKind::ProgressiveFull) {
    for (int c = 0; c < info.num_components; ++c) {
      info.comp_info[c].h_samp_factor = 1;
      info.comp_info[c].v_samp_factor = 1;
    }
  }
  if (kind == JpegKind::Progressive || kind == JpegKind::ProgressiveFull)
    jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  // Sized for the widest case, four bytes per pixel, so one buffer serves grey, RGB and CMYK rows.
  std::vector<unsigned char> row(static_cast<std::size_t>(image.width()) * 4);
  while (info.next_scanline < info.image_height) {
    const uchar* rgb = image.constScanLine(static_cast<int>(info.next_scanline));
    for (int x = 0; x < image.width(); ++x) {
      const uchar r = rgb[x * 3], g = rgb[x * 3 + 1], b = rgb[x * 3 + 2];
      if (kind == JpegKind::Grey) {
        row[static_cast<std::size_t>(x)] = static_cast<unsigned char>(qGray(r, g, b));
      } else if (kind == JpegKind::Cmyk) {
        // Written the way Adobe writes CMYK: inverted, so the stored values are 255 − ink.
        unsigned char* p = &row[static_cast<std::size_t>(x) * 4];
        p[0] = r;
        p[1] = g;
        p[2] = b;
        p[3] = 255;
      } else {
        unsigned char* p = &row[static_cast<std::size_t>(x) * 3];
        p[0] = r;
        p[1] = g;
        p[2] = b;
      }
    }
    JSAMPROW pointer = row.data();
    jpeg_write_scanlines(&info, &pointer, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  QByteArray bytes(reinterpret_cast<const char*>(buffer), static_cast<qsizetype>(size));
  std::free(buffer);
  return bytes;
}

namespace {

// libpng's write callback: appends each piece of encoded output to the QByteArray that PngBytes
// passed as the io pointer.
void WriteToArray(png_structp png, png_bytep data, png_size_t size) {
  static_cast<QByteArray*>(png_get_io_ptr(png))
      ->append(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}
void FlushNothing(png_structp) {}

}  // namespace

QByteArray PngBytes(const QImage& source, PngKind kind) {
  const QImage image = source.convertToFormat(QImage::Format_ARGB32);
  QByteArray bytes;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // Encoded bytes are appended to `bytes` as libpng produces them, so it holds the whole file once
  // png_write_end returns.
  png_set_write_fn(png, &bytes, WriteToArray, FlushNothing);
  const auto w = static_cast<png_uint_32>(image.width());
  const auto h = static_cast<png_uint_32>(image.height());
  int type = PNG_COLOR_TYPE_RGB;
  int depth = 8;
  int channels = 3;
  if (kind == PngKind::Rgba) type = PNG_COLOR_TYPE_RGB_ALPHA, channels = 4;
  if (kind == PngKind::Palette) type = PNG_COLOR_TYPE_PALETTE, channels = 1;
  if (kind == PngKind::Grey) type = PNG_COLOR_TYPE_GRAY, channels = 1;
  if (kind == PngKind::Rgb16) depth = 16;
  png_set_IHDR(png, info, w, h, depth, type,
               kind == PngKind::Interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> palette;
  if (kind == PngKind::Palette) {
    for (const QColor& c : kQuarterColours)
      palette.push_back(png_color{static_cast<png_byte>(c.red()), static_cast<png_byte>(c.green()),
                                  static_cast<png_byte>(c.blue())});
    png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  }
  png_write_info(png, info);

  // Bytes per row: a 10-pixel Rgb16 row is 10 * 3 * 2 = 60 bytes, while Palette and Grey take one
  // byte per pixel.
  const std::size_t rowBytes = static_cast<std::size_t>(w) * channels * (depth / 8);
  std::vector<std::vector<png_byte>> rows(h, std::vector<png_byte>(rowBytes));
  for (png_uint_32 y = 0; y < h; ++y) {
    for (png_uint_32 x = 0; x < w; ++x) {
      const QRgb p = image.pixel(static_cast<int>(x), static_cast<int>(y));
      png_byte* out = &rows[y][x * channels * (depth / 8)];
      switch (kind) {
        case PngKind::Rgba:
          out[0] = static_cast<png_byte>(qRed(p));
          out[1] = static_cast<png_byte>(qGreen(p));
          out[2] = static_cast<png_byte>(qBlue(p));
          out[3] = 200;
          break;
        case PngKind::Palette: {
          png_byte index = 0;
          // The alpha is forced to opaque before comparing with the opaque palette colours; a
          // pixel matching none of them keeps index 0, red.
          for (int i = 0; i < 4; ++i)
            if (kQuarterColours[i].rgb() == (p | 0xFF000000u)) index = static_cast<png_byte>(i);
          out[0] = index;
          break;
        }
        case PngKind::Grey:
          out[0] = static_cast<png_byte>(qGray(p));
          break;
        case PngKind::Rgb16:
          for (int c = 0; c < 3; ++c) {
            const int v = c == 0 ? qRed(p) : c == 1 ? qGreen(p) : qBlue(p);
            // Writing the 8-bit value into both bytes scales it exactly to 16 bits: 255 becomes
            // 0xFFFF and 128 becomes 0x8080.
            out[c * 2] = static_cast<png_byte>(v);
            out[c * 2 + 1] = static_cast<png_byte>(v);
          }
          break;
        default:
          out[0] = static_cast<png_byte>(qRed(p));
          out[1] = static_cast<png_byte>(qGreen(p));
          out[2] = static_cast<png_byte>(qBlue(p));
      }
    }
  }
  std::vector<png_bytep> pointers;
  for (auto& row : rows) pointers.push_back(row.data());
  png_write_image(png, pointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return bytes;
}

QByteArray BmpBytes(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "BMP");
  return bytes;
}

QByteArray WithJpegSize(QByteArray jpeg, int width, int height) {
  // The frame header: FF C0 (baseline) or FF C2 (progressive), length, precision, height, width.
  for (qsizetype i = 2; i + 9 < jpeg.size(); ++i) {
    // Starting at 2 skips the start-of-image marker. After FF and the marker byte come two length
    // bytes and one precision byte, so height sits big-endian at i+5 and i+6 and width at i+7 and
    // i+8; only the first match is changed, and without one the bytes come back unchanged.
    if (uchar(jpeg[i]) == 0xFF && (uchar(jpeg[i + 1]) == 0xC0 || uchar(jpeg[i + 1]) == 0xC2)) {
      jpeg[i + 5] = char(height >> 8);
      jpeg[i + 6] = char(height);
      jpeg[i + 7] = char(width >> 8);
      jpeg[i + 8] = char(width);
      break;
    }
  }
  return jpeg;
}

QByteArray WithExifOrientation(const QByteArray& jpeg, int orientation, bool bigEndian) {
  const auto u16 = [&](quint16 v) {
    const char high = char(v >> 8);
    const char low = char(v & 0xFF);
    return bigEndian ? QByteArray().append(high).append(low)
                     : QByteArray().append(low).append(high);
  };
  const auto u32 = [&](quint32 v) {
    return bigEndian ? u16(quint16(v >> 16)) + u16(quint16(v))
                     : u16(quint16(v)) + u16(quint16(v >> 16));
  };
  // The TIFF header, then IFD0 with a second entry before the orientation (as cameras write
  // the make first) and no IFD after it.
  QByteArray tiff = QByteArray(bigEndian ? "MM" : "II") + u16(42) + u32(8);
  // IFD0 sits at offset 8, right after the header, with two entries of twelve bytes each: tag,
  // type, count and a four-byte value field.
  tiff += u16(2);
  tiff += u16(0x010F) + u16(2) + u32(4) + QByteArray("Cam", 4);  // Make, ASCII
  // Type 3 is SHORT with a count of 1, so the orientation fills the first two bytes of the value
  // field and u16(0) pads the rest.
  tiff += u16(0x0112) + u16(3) + u32(1) + u16(quint16(orientation)) + u16(0);
  tiff += u32(0);
  const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
  // The segment length counts its own two bytes but not the FF E1 marker: the TIFF part is 8 + 2 +
  // 12 + 12 + 4 = 38 bytes, the payload 44, so the length is 46.
  const int length = int(payload.size()) + 2;
  const QByteArray segment =
      QByteArray("\xFF\xE1", 2) + char(length >> 8) + char(length & 0xFF) + payload;
  return jpeg.left(2) + segment + jpeg.mid(2);
}

QByteArray FlatGreyJpeg(int width, int height) {
  const auto u16 = [](int v) {
    return QByteArray().append(char((v >> 8) & 0xFF)).append(char(v & 0xFF));
  };
  // Each segment length below counts its two length bytes and the fields after them: the
  // quantisation table is 2 + 1 + 64 = 67, the frame header 2 + 1 + 2 + 2 + 1 + 3 = 11 and the
  // scan header 2 + 1 + 2 + 3 = 8.
  QByteArray j("\xFF\xD8", 2);
  // One quantisation table of ones.
  j += QByteArray("\xFF\xDB", 2) + u16(67) + char(0) + QByteArray(64, char(1));
  // Baseline, 8 bits, one component without subsampling.
  j += QByteArray("\xFF\xC0", 2) + u16(11) + char(8) + u16(height) + u16(width) + char(1) +
       char(1) + char(0x11) + char(0);
  // A DC table and an AC table of one code each, "0": no difference, and end of block.
  QByteArray counts(16, char(0));
  counts[0] = 1;
  // The class and id byte 0x00 names DC table 0 and 0x10 AC table 0; each table has one code of
  // length 1 and the single symbol 0, so 2 + 1 + 16 + 1 = 20 bytes.
  for (const char table : {char(0x00), char(0x10)})
    j += QByteArray("\xFF\xC4", 2) + u16(2 + 1 + 16 + 1) + table + counts + char(0);
  j += QByteArray("\xFF\xDA", 2) + u16(8) + char(1) + char(1) + char(0) + char(0) + char(63) +
       char(0);
  // Two bits a block; the last byte is padded with ones.
  const qint64 blocks = qint64((width + 7) / 8) * ((height + 7) / 8);
  j += QByteArray(qsizetype(blocks / 4), char(0));
  // The padding byte is at most 0x3F and every full byte is zero, so the scan data never holds
  // 0xFF and needs no byte stuffing.
  if (blocks % 4) j += char(0xFF >> (2 * (blocks % 4)));
  j += QByteArray("\xFF\xD9", 2);
  return j;
}

namespace {

void PutBigEndian(QByteArray& bytes, qsizetype at, quint32 value) {
  bytes[at] = char(value >> 24);
  bytes[at + 1] = char(value >> 16);
  bytes[at + 2] = char(value >> 8);
  bytes[at + 3] = char(value);
}

quint32 BigEndian(const QByteArray& bytes, qsizetype at) {
  return (quint32(uchar(bytes[at])) << 24) | (quint32(uchar(bytes[at + 1])) << 16) |
         (quint32(uchar(bytes[at + 2])) << 8) | quint32(uchar(bytes[at + 3]));
}

// The offset of the length field of the first chunk `type`; -1 when there is none.
qsizetype PngChunk(const QByteArray& png, const char* type) {
  // Chunks start after the 8-byte signature; each takes 4 length bytes, 4 type bytes, its data and
  // a 4-byte CRC, hence the step of 12 plus the length.
  for (qsizetype at = 8; at + 12 <= png.size(); at += 12 + BigEndian(png, at)) {
    if (png.mid(at + 4, 4) == type) return at;
  }
  return -1;
}

}  // namespace

QByteArray WithPngSize(QByteArray png, quint32 width, quint32 height) {
  const qsizetype at = PngChunk(png, "IHDR");
  PutBigEndian(png, at + 8, width);
  PutBigEndian(png, at + 12, height);
  const quint32 length = BigEndian(png, at);
  // The CRC covers the type and the data, 4 + length bytes from at + 4, and is stored right after
  // the data; zlib's crc32 is the checksum PNG defines.
  const auto crc = static_cast<quint32>(
      crc32(0, reinterpret_cast<const Bytef*>(png.constData() + at + 4), 4 + length));
  PutBigEndian(png, at + 8 + length, crc);
  return png;
}

QByteArray WithBrokenPngChecksum(QByteArray png, const char* type) {
  const qsizetype at = PngChunk(png, type);
  const qsizetype crc = at + 8 + BigEndian(png, at);
  // XOR with a nonzero constant always changes the first CRC byte, so the stored checksum no
  // longer matches whatever it was.
  png[crc] = char(png[crc] ^ 0x5A);
  return png;
}

QByteArray Mp3Frames(int count) {
  // MPEG-1 layer III, 128 kbit/s, 44.1 kHz: 417 bytes a frame.
  QByteArray frame(417, '\0');
  frame[0] = char(0xFF);
  frame[1] = char(0xFB);
  frame[2] = char(0x90);
  frame[3] = char(0x00);
  return frame.repeated(count);
}

bool WriteMp3WithPictures(const QString& path, const QList<TagPicture>& pictures) {
  return WriteMp3WithTags(path, pictures, QString(), 20);
}

bool WriteMp3WithTags(const QString& path, const QList<TagPicture>& pictures, const QString& artist,
                      int frames) {
  QFile file(path);
  // The audio goes to disk first so that TagLib opens an existing MPEG file; a failed write
  // returns -1 and ends the call.
  if (!file.open(QIODevice::WriteOnly) || file.write(Mp3Frames(frames)) < 0) return false;
  file.close();
  const QByteArray name = QFile::encodeName(path);
  TagLib::MPEG::File mp3(name.constData(), false);
  if (!mp3.isValid()) return false;
  TagLib::ID3v2::Tag* tag = mp3.ID3v2Tag(true);
  tag->setTitle("test");
  if (!artist.isEmpty()) tag->setArtist(TagLib::String(artist.toStdWString()));
  for (const TagPicture& p : pictures) {
    auto* frame = new TagLib::ID3v2::AttachedPictureFrame;
    frame->setType(static_cast<TagLib::ID3v2::AttachedPictureFrame::Type>(p.Type));
    // Only bytes starting with the PNG signature are labelled PNG; everything else, BMP included,
    // is labelled JPEG.
    frame->setMimeType(p.Bytes.startsWith("\x89PNG") ? "image/png" : "image/jpeg");
    frame->setPicture(TagLib::ByteVector(p.Bytes.constData(), static_cast<unsigned>(p.Bytes.size())));
    tag->addFrame(frame);
  }
  return mp3.save();
}

bool WriteFlacWithPictures(const QString& path, const QList<TagPicture>& pictures) {
  // "fLaC", then the one STREAMINFO block (marked last): 4096-sample blocks, 44.1 kHz, two
  // channels of 16 bits, length unknown.
  QByteArray bytes("fLaC");
  bytes.append(char(0x80)).append(char(0)).append(char(0)).append(char(34));
  bytes.append(char(0x10)).append(char(0x00)).append(char(0x10)).append(char(0x00));
  bytes.append(QByteArray(6, '\0'));
  // These 64 bits hold 20 bits of sample rate, 3 of channels minus one, 5 of sample size minus one
  // and 36 of total samples: here 1 for two channels, 15 for 16 bits and 0 for unknown.
  const quint64 packed = (quint64(44100) << 44) | (quint64(1) << 41) | (quint64(15) << 36);
  for (int shift = 56; shift >= 0; shift -= 8) bytes.append(char(packed >> shift));
  bytes.append(QByteArray(16, '\0'));
  // One frame header so that audio follows the metadata.
  bytes.append(QByteArray("\xFF\xF8\x69\x08\x00\x00", 6)).append(QByteArray(64, '\0'));
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return false;
  file.close();
  const QByteArray name = QFile::encodeName(path);
  TagLib::FLAC::File flac(name.constData(), false);
  if (!flac.isValid()) return false;
  for (const TagPicture& p : pictures) {
    auto* picture = new TagLib::FLAC::Picture;
    picture->setType(static_cast<TagLib::FLAC::Picture::Type>(p.Type));
    picture->setMimeType(p.Bytes.startsWith("\x89PNG") ? "image/png" : "image/jpeg");
    picture->setData(TagLib::ByteVector(p.Bytes.constData(), static_cast<unsigned>(p.Bytes.size())));
    flac.addPicture(picture);
  }
  return flac.save();
}

}  // namespace testing_support
