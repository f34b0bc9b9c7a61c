#include "platform/pictures.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFile>
#include <ostream>

#include "platform/pictures_decoders.h"
#include "support/pictures.h"
#include "support/temp_dir.h"

namespace {

using platform::PictureFormat;
using platform::PictureReader;
using namespace testing_support;

TEST(ReducedToFit, KeepsProportionsAndNeverEnlarges) {
  struct Case {
    QSize size, bound, want;
  } cases[] = {
      {{6000, 4000}, {1500, 800}, {1200, 800}},  // height bounds
      {{6000, 4000}, {900, 900}, {900, 600}},    // width bounds
      {{640, 480}, {1920, 1080}, {640, 480}},    // fits already
      {{1000, 1000}, {1000, 1000}, {1000, 1000}},
      {{10000, 3}, {100, 100}, {100, 1}},        // no side below 1
      {{300, 200}, {}, {300, 200}},              // no bound
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::ReducedToFit(c.size, c.bound), c.want) << c.size.width() << "x"
                                                               << c.size.height();
}

TEST(RowReducer, EachTargetPixelIsTheAreaAverageOfWhatItCovers) {
  // 3 → 2 across: target 0 covers source 0 whole and half of 1, target 1 the rest.
  QImage target(2, 1, QImage::Format_RGB32);
  platform::pictures::CRowReducer reducer(QSize(3, 1), target);
  const quint32 row[3] = {0xFF000000u | 30, 0xFF000000u | 90, 0xFF000000u | 210};
  reducer.AddRow(row);
  EXPECT_EQ(qBlue(target.pixel(0, 0)), (30 * 2 + 90) / 3);   // 50
  EXPECT_EQ(qBlue(target.pixel(1, 0)), (90 + 210 * 2) / 3);  // 170

  // A plain picture stays exactly plain at any reduction: the weights always add up to one.
  for (const QSize& to : {QSize(333, 3), QSize(1, 1), QSize(999, 7), QSize(500, 2)}) {
    QImage plain(to, QImage::Format_RGB32);
    platform::pictures::CRowReducer r(QSize(1000, 7), plain);
    std::vector<quint32> line(1000, qRgb(17, 128, 251));
    for (int y = 0; y < 7; ++y) r.AddRow(line.data());
    for (int y = 0; y < to.height(); ++y)
      for (int x = 0; x < to.width(); ++x)
        ASSERT_EQ(plain.pixel(x, y), qRgb(17, 128, 251)) << to.width() << "x" << to.height();
  }
}

struct DecodeCase {
  const char* label;
  std::function<QByteArray(const QImage&)> make;
  PictureFormat format;
  QSize size;
  QSize bound;
  QSize want;
  int tolerance;
  QSize shown = {};  // the box drawn into now
};

void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.label; }

class Decode : public testing::TestWithParam<DecodeCase> {};

TEST_P(Decode, TheWholePictureComesOutReducedToTheBound) {
  const DecodeCase& c = GetParam();
  TempDir dir;
  const QByteArray bytes = c.make(Quarters(c.size));
  const QString path = dir.write("picture", bytes);
  const platform::PictureSizes sizes(c.bound, c.shown);
  const QImage image = PictureReader().ReadPicture(path, c.format, sizes);
  ASSERT_EQ(image.size(), c.want);
  QString why;
  EXPECT_TRUE(HasQuarters(image, c.tolerance, &why)) << why.toStdString();
  EXPECT_TRUE(image.format() == QImage::Format_RGB32 ||
              image.format() == QImage::Format_ARGB32_Premultiplied);
  // The same bytes held in memory (as tags hold them) decode alike.
  const QImage fromBytes = platform::DecodePictureBytes(bytes, sizes);
  EXPECT_EQ(fromBytes, image);
}

const QSize kNoBound;

INSTANTIATE_TEST_SUITE_P(
    Formats, Decode,
    testing::Values(
        DecodeCase{"jpeg full size", [](const QImage& i) { return JpegBytes(i); },
                   PictureFormat::Jpeg, {64, 48}, kNoBound, {64, 48}, 24},
        // 1/2 of 1200 × 800 is 600 × 400, the least fast scale that covers 500 × 333.
        DecodeCase{"jpeg reduced", [](const QImage& i) { return JpegBytes(i); },
                   PictureFormat::Jpeg, {1200, 800}, {500, 500}, {500, 333}, 24},
        DecodeCase{"jpeg at an eighth exactly", [](const QImage& i) { return JpegBytes(i); },
                   PictureFormat::Jpeg, {1600, 800}, {200, 200}, {200, 100}, 24},
        // The box drawn into now asks for less than the largest: 1/8 of 1600 × 800 fills it.
        DecodeCase{"jpeg at the scale its box needs", [](const QImage& i) { return JpegBytes(i); },
                   PictureFormat::Jpeg, {1600, 800}, {2000, 2000}, {200, 100}, 24, {150, 100}},
        DecodeCase{"jpeg box larger than the largest", [](const QImage& i) { return JpegBytes(i); },
                   PictureFormat::Jpeg, {1600, 800}, {300, 300}, {300, 150}, 24, {1000, 1000}},
        DecodeCase{"jpeg progressive",
                   [](const QImage& i) { return JpegBytes(i, JpegKind::Progressive); },
                   PictureFormat::Jpeg, {400, 300}, {200, 200}, {200, 150}, 24},
        DecodeCase{"jpeg grey", [](const QImage& i) { return JpegBytes(i, JpegKind::Grey); },
                   PictureFormat::Jpeg, {100, 80}, kNoBound, {100, 80}, 8},
        DecodeCase{"jpeg cmyk", [](const QImage& i) { return JpegBytes(i, JpegKind::Cmyk); },
                   PictureFormat::Jpeg, {100, 80}, {60, 60}, {60, 48}, 24},
        DecodeCase{"png rgb", [](const QImage& i) { return PngBytes(i); }, PictureFormat::Png,
                   {90, 60}, kNoBound, {90, 60}, 0},
        DecodeCase{"png rgb reduced", [](const QImage& i) { return PngBytes(i); },
                   PictureFormat::Png, {900, 600}, {300, 300}, {300, 200}, 0},
        DecodeCase{"png with alpha", [](const QImage& i) { return PngBytes(i, PngKind::Rgba); },
                   PictureFormat::Png, {90, 60}, {45, 45}, {45, 30}, 2},
        DecodeCase{"png palette", [](const QImage& i) { return PngBytes(i, PngKind::Palette); },
                   PictureFormat::Png, {90, 60}, kNoBound, {90, 60}, 0},
        DecodeCase{"png grey", [](const QImage& i) { return PngBytes(i, PngKind::Grey); },
                   PictureFormat::Png, {90, 60}, kNoBound, {90, 60}, 0},
        DecodeCase{"png 16 bits", [](const QImage& i) { return PngBytes(i, PngKind::Rgb16); },
                   PictureFormat::Png, {90, 60}, {30, 30}, {30, 20}, 0},
        DecodeCase{"png interlaced",
                   [](const QImage& i) { return PngBytes(i, PngKind::Interlaced); },
                   PictureFormat::Png, {90, 60}, {30, 30}, {30, 20}, 0},
        DecodeCase{"png interlaced full size",
                   [](const QImage& i) { return PngBytes(i, PngKind::Interlaced); },
                   PictureFormat::Png, {33, 17}, kNoBound, {33, 17}, 0},
        DecodeCase{"bmp", [](const QImage& i) { return BmpBytes(i); }, PictureFormat::Bmp,
                   {90, 60}, kNoBound, {90, 60}, 0},
        DecodeCase{"bmp reduced", [](const QImage& i) { return BmpBytes(i); }, PictureFormat::Bmp,
                   {400, 300}, {100, 100}, {100, 75}, 0}),
    [](const testing::TestParamInfo<DecodeCase>& p) {
      std::string name = p.param.label;
      for (char& ch : name)
        if (ch == ' ') ch = '_';
      return name;
    });

// Large valid JPEGs as cameras and scanners make them: decoded at the scale the box needs and
// kept within the largest box. A progressive 4800 × 4800 without chroma subsampling holds
// 138 MB of coefficients while it is decoded; a baseline 20000 × 20000 is 400 megapixels at
// its own size but only 6.25 at the 1/8 it is decoded at.
TEST(LargeJpeg, CameraSizedPicturesAreShown) {
  struct Case {
    const char* label;
    std::function<QByteArray()> make;
    QSize want;
    bool quarters;
  };
  const Case cases[] = {
      {"progressive 4:4:4 4800 x 4800",
       [] {
         return JpegBytes(Quarters({4800, 4800}), JpegKind::ProgressiveFull, 50);
       },
       {600, 600},
       true},
      {"baseline 20000 x 20000", [] { return FlatGreyJpeg(20000, 20000); }, {600, 600}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const QByteArray bytes = c.make();
    const QImage image = platform::DecodePictureBytes(bytes, QSize(800, 600));
    ASSERT_EQ(image.size(), c.want);
    QString why;
    if (c.quarters)
      EXPECT_TRUE(HasQuarters(image, 24, &why)) << why.toStdString();
    else
      EXPECT_EQ(qGray(image.pixel(300, 300)), 128);
  }
}

// The colours of the quarters of `image` in reading order, as indices into kQuarterColours
// (-1 for a colour that is none of them).
QList<int> QuarterOrder(const QImage& image) {
  QList<int> order;
  for (int quarter = 0; quarter < 4; ++quarter) {
    const QColor got = image.pixelColor(image.width() / 4 + (quarter % 2) * image.width() / 2,
                                        image.height() / 4 + (quarter / 2) * image.height() / 2);
    int found = -1;
    for (int i = 0; i < 4; ++i) {
      const QColor want = kQuarterColours[i];
      if (std::abs(got.red() - want.red()) <= 40 && std::abs(got.green() - want.green()) <= 40 &&
          std::abs(got.blue() - want.blue()) <= 40)
        found = i;
    }
    order.append(found);
  }
  return order;
}

// A photo is shown the way its Exif orientation says, its size turned with it and still within
// the box. Quarters are 0 red, 1 green, 2 blue, 3 white, stored in that order.
TEST(JpegOrientation, ThePictureIsTurnedAsItsExifSays) {
  const QList<QList<int>> seen = {
      {},            // no orientation 0
      {0, 1, 2, 3},  // 1: as stored
      {1, 0, 3, 2},  // 2: mirrored left to right
      {3, 2, 1, 0},  // 3: turned half round
      {2, 3, 0, 1},  // 4: mirrored top to bottom
      {0, 2, 1, 3},  // 5: the stored top row is the left column, read downwards
      {2, 0, 3, 1},  // 6: turned a quarter clockwise
      {3, 1, 2, 0},  // 7: the stored top row is the right column, read upwards
      {1, 3, 0, 2},  // 8: turned a quarter anticlockwise
  };
  const QByteArray stored = JpegBytes(Quarters({160, 80}));
  for (const bool bigEndian : {false, true}) {
    for (int orientation = 1; orientation <= 8; ++orientation) {
      SCOPED_TRACE(
          QString("orientation %1 %2").arg(orientation).arg(bigEndian ? "MM" : "II").toStdString());
      const QByteArray bytes = WithExifOrientation(stored, orientation, bigEndian);
      const QImage image = platform::DecodePictureBytes(bytes, QSize(40, 60));
      EXPECT_EQ(image.size(), orientation >= 5 ? QSize(30, 60) : QSize(40, 20));
      EXPECT_EQ(QuarterOrder(image), seen[orientation]);
    }
  }
  // A large photo stored on its side is decoded at the scale its turned box needs.
  const QImage turned =
      platform::DecodePictureBytes(WithExifOrientation(JpegBytes(Quarters({1600, 800})), 6, false),
                                   platform::PictureSizes(QSize(2000, 2000), QSize(100, 200)));
  EXPECT_EQ(turned.size(), QSize(100, 200));
  EXPECT_EQ(QuarterOrder(turned), seen[6]);
}

struct BadCase {
  const char* label;
  std::function<QByteArray()> make;
  PictureFormat format;
};

void PrintTo(const BadCase& c, std::ostream* os) { *os << c.label; }

class BadPicture : public testing::TestWithParam<BadCase> {};

TEST_P(BadPicture, GivesNoPicture) {
  const BadCase& c = GetParam();
  TempDir dir;
  const QString path = dir.write("picture", c.make());
  EXPECT_TRUE(PictureReader().ReadPicture(path, c.format, QSize(800, 600)).isNull());
  EXPECT_TRUE(platform::DecodePictureBytes(c.make(), QSize(800, 600)).isNull());
}

QByteArray SmallJpeg() { return JpegBytes(Quarters({320, 240})); }
QByteArray SmallPng() { return PngBytes(Quarters({320, 240})); }

INSTANTIATE_TEST_SUITE_P(
    Cases, BadPicture,
    testing::Values(
        BadCase{"zero bytes", [] { return QByteArray(); }, PictureFormat::Jpeg},
        BadCase{"truncated jpeg", [] { return SmallJpeg().left(SmallJpeg().size() * 6 / 10); },
                PictureFormat::Jpeg},
        BadCase{"truncated progressive jpeg",
                [] {
                  const QByteArray j = JpegBytes(Quarters({320, 240}), JpegKind::Progressive);
                  return j.left(j.size() * 8 / 10);
                },
                PictureFormat::Jpeg},
        // 65,000 × 65,000 is the most a JPEG header can claim that libjpeg takes: 4 gigapixels.
        BadCase{"jpeg claiming 65000 x 65000",
                [] { return WithJpegSize(SmallJpeg(), 65000, 65000); }, PictureFormat::Jpeg},
        BadCase{"progressive jpeg claiming 65000 x 65000",
                [] {
                  return WithJpegSize(JpegBytes(Quarters({64, 64}), JpegKind::Progressive), 65000,
                                      65000);
                },
                PictureFormat::Jpeg},
        BadCase{"png claiming 100000 x 100000",
                [] { return WithPngSize(SmallPng(), 100000, 100000); }, PictureFormat::Png},
        BadCase{"png with a broken IDAT checksum",
                [] { return WithBrokenPngChecksum(SmallPng(), "IDAT"); }, PictureFormat::Png},
        BadCase{"png with a broken IHDR checksum",
                [] { return WithBrokenPngChecksum(SmallPng(), "IHDR"); }, PictureFormat::Png},
        BadCase{"truncated png", [] { return SmallPng().left(SmallPng().size() / 2); },
                PictureFormat::Png},
        BadCase{"bmp claiming 100000 x 100000",
                [] {
                  QByteArray b = BmpBytes(Quarters({8, 8}));
                  const QByteArray huge("\xA0\x86\x01\x00", 4);  // 100,000 little-endian
                  b.replace(18, 4, huge).replace(22, 4, huge);
                  return b;
                },
                PictureFormat::Bmp},
        BadCase{"text", [] { return QByteArray("not a picture at all"); }, PictureFormat::Png}),
    [](const testing::TestParamInfo<BadCase>& p) {
      std::string name = p.param.label;
      for (char& ch : name)
        if (ch == ' ') ch = '_';
      return name;
    });

TEST(BadPictureFile, WrongFormatMissingFilesFoldersAndFifosGiveNoPicture) {
  TempDir dir;
  // A .jpg that holds a PNG is decoded as a JPEG, as its name says, and fails.
  const QString png = dir.write("cover.jpg", PngBytes(Quarters({32, 32})));
  EXPECT_TRUE(PictureReader().ReadPicture(png, PictureFormat::Jpeg, {}).isNull());
  EXPECT_FALSE(PictureReader().ReadPicture(png, PictureFormat::Png, {}).isNull());
  EXPECT_TRUE(PictureReader().ReadPicture(dir.file("gone.jpg"), PictureFormat::Jpeg, {}).isNull());
  EXPECT_TRUE(PictureReader().ReadPicture(dir.path(), PictureFormat::Png, {}).isNull());
  // A FIFO would hold the reader until a writer came.
  ASSERT_EQ(::mkfifo(QFile::encodeName(dir.file("fifo.jpg")).constData(), 0600), 0);
  EXPECT_TRUE(PictureReader().ReadPicture(dir.file("fifo.jpg"), PictureFormat::Jpeg, {}).isNull());
  EXPECT_TRUE(PictureReader().ReadPicture(dir.file("fifo.jpg"), PictureFormat::Bmp, {}).isNull());
}

struct TagCase {
  const char* label;
  bool (*write)(const QString&, const QList<TagPicture>&);
  const char* name;
};

void PrintTo(const TagCase& c, std::ostream* os) { *os << c.label; }

class TagPictures : public testing::TestWithParam<TagCase> {};

TEST_P(TagPictures, TheFrontCoverIsTakenElseTheFirstPicture) {
  const TagCase& c = GetParam();
  TempDir dir;
  const QImage quarters = Quarters({200, 100});
  const QByteArray front = JpegBytes(quarters);
  const QByteArray back = PngBytes(Quarters({50, 50}).mirrored(true, true));
  const QByteArray other = PngBytes(Quarters({40, 40}).mirrored(true, false));
  const QString path = dir.file(c.name);

  ASSERT_TRUE(c.write(path, {{4, back}, {3, front}}));
  QImage got = PictureReader().ReadEmbeddedPicture(path, QSize(100, 100));
  EXPECT_EQ(got.size(), QSize(100, 50));
  QString why;
  EXPECT_TRUE(HasQuarters(got, 24, &why)) << why.toStdString();

  ASSERT_TRUE(c.write(path, {{0, other}, {4, back}}));
  got = PictureReader().ReadEmbeddedPicture(path, {});
  EXPECT_EQ(got.size(), QSize(40, 40));

  ASSERT_TRUE(c.write(path, {}));
  EXPECT_TRUE(PictureReader().ReadEmbeddedPicture(path, {}).isNull());
}

INSTANTIATE_TEST_SUITE_P(Cases, TagPictures,
                         testing::Values(TagCase{"mp3", WriteMp3WithPictures, "track.mp3"},
                                         TagCase{"flac", WriteFlacWithPictures, "track.flac"}),
                         [](const testing::TestParamInfo<TagCase>& p) {
                           return std::string(p.param.label);
                         });

// An ID3v2.3 tag (sizes in plain 32 bits per frame) around one APIC frame whose header claims
// `claimed` bytes, followed by audio frames.
QByteArray Mp3WithApicClaiming(quint32 claimed, const QByteArray& picture) {
  QByteArray body("\x00image/jpeg\x00\x03\x00", 14);
  body.append(picture);
  QByteArray frame("APIC");
  for (int shift = 24; shift >= 0; shift -= 8) frame.append(char(claimed >> shift));
  frame.append(QByteArray(2, '\0')).append(body);
  const auto size = static_cast<quint32>(frame.size());
  QByteArray tag("ID3\x03\x00\x00", 6);
  for (int shift = 21; shift >= 0; shift -= 7) tag.append(char((size >> shift) & 0x7F));
  return tag + frame + Mp3Frames();
}

TEST(TagPictures, DamagedTagsAndFilesWithoutTagsGiveNoPicture) {
  TempDir dir;
  const QByteArray jpeg = JpegBytes(Quarters({32, 32}));
  // The frame is read as it stands; only its claim makes the difference.
  const QString honest = dir.write("honest.mp3", Mp3WithApicClaiming(14 + jpeg.size(), jpeg));
  EXPECT_FALSE(PictureReader().ReadEmbeddedPicture(honest, {}).isNull());

  const QString claims2GB = dir.write("huge.mp3", Mp3WithApicClaiming(0x7FFFFFF0u, jpeg));
  EXPECT_TRUE(PictureReader().ReadEmbeddedPicture(claims2GB, {}).isNull());
  const QString plain = dir.write("plain.mp3", Mp3Frames());
  EXPECT_TRUE(PictureReader().ReadEmbeddedPicture(plain, {}).isNull());
  const QString empty = dir.write("empty.flac", QByteArray());
  EXPECT_TRUE(PictureReader().ReadEmbeddedPicture(empty, {}).isNull());
  EXPECT_TRUE(PictureReader().ReadEmbeddedPicture(dir.file("gone.mp3"), {}).isNull());
  EXPECT_TRUE(PictureReader().ReadEmbeddedPicture(QString(), {}).isNull());
  // A picture in the tags that is no picture.
  const QString junk = dir.file("junk.mp3");
  ASSERT_TRUE(WriteMp3WithPictures(junk, {{3, QByteArray("\xFF\xD8\xFF garbage", 11)}}));
  EXPECT_TRUE(PictureReader().ReadEmbeddedPicture(junk, {}).isNull());
}

}  // namespace
