/*
 * Tests the album-art lookup and display. Table cases build files in a temporary folder and check
 * which candidate FindAlbumArt picks and whether it would be copied. Further tests check
 * FirstFileMatching's wildcard order and FitAlbumArt's scaling arithmetic. The CAlbumArt tests
 * wire it to FakeHost, which states what is open, and FakeView, which gives panel sizes and
 * records what is shown. They also use CountingReader, which logs each file it is asked to decode
 * before handing it to the real platform reader. Tests can therefore assert which files were read,
 * copied or cached, and not just what appeared on screen.
 */
#include "library/album_art.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <ostream>

#include "platform/pictures.h"
#include "qt_print.h"
#include "support/pictures.h"
#include "support/temp_dir.h"

namespace {

using namespace testing_support;

// The names of the files in `folder` (hidden ones and FIFOs too), in code-unit order.
QStringList FileNames(const QString& folder) {
  // System adds entries such as FIFOs and sockets. The listing is left unsorted here and then
  // sorted case-sensitively, so "Folder.jpg" ('F') comes before "cover.jpg" ('c').
  QStringList names =
      QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
  names.sort();
  return names;
}

// A case's label as a test name: every character but letters and digits becomes "_".
std::string TestName(const char* label) {
  std::string name;
  // Works byte by byte; the cast keeps isalnum away from negative chars. For example, "Folder.jpeg
  // second" becomes "Folder_jpeg_second", a name gtest accepts.
  for (const char* c = label; *c; ++c)
    name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
  return name;
}

// ---- The candidate search ----

struct CandidateCase {
  const char* label;
  QStringList files;  // made in the temporary folder; a name ending in "/" is a folder
  const char* track;  // the open track, relative; "" for none
  const char* album;  // the playlist, relative; "" for none
  // Passed as FindAlbumArt's third argument. In these cases Copy is expected only when this is set
  // and the find is cover.jpg or a JPEG named after the playlist.
  bool copyOption;
  const char* want;  // relative; "" for none
  bool wantCopy;
};

// Makes gtest show the label rather than the struct's raw bytes when a case fails.
void PrintTo(const CandidateCase& c, std::ostream* os) { *os << c.label; }

class Candidates : public testing::TestWithParam<CandidateCase> {};

TEST_P(Candidates, TheFirstThatExistsWins) {
  const CandidateCase& c = GetParam();
  TempDir dir;
  for (const QString& f : c.files) {
    // A trailing slash makes a folder, so cases can put a directory where a picture name is
    // expected.
    if (f.endsWith('/'))
      QDir().mkpath(dir.file(f));
    else
      dir.write(f, "x");
  }
  // An empty relative path becomes a null QString, which stands for "none" both as input and as
  // the expected result.
  auto full = [&](const char* rel) { return *rel ? dir.file(rel) : QString(); };
  const AlbumArtCandidate got = FindAlbumArt(full(c.track), full(c.album), c.copyOption);
  EXPECT_EQ(got.Path, full(c.want));
  EXPECT_EQ(got.Copy, c.wantCopy);
}

// The name generator passes each label through TestName. Two labels that differ only in
// punctuation or spaces would get the same test name, which gtest rejects.
INSTANTIATE_TEST_SUITE_P(
    Cases, Candidates,
    testing::Values(
        CandidateCase{"Folder.jpg beside cover.jpg is never copied",
                      {"A/Folder.jpg", "A/cover.jpg", "A/01.mp3"}, "A/01.mp3", "A/album.m3u", true,
                      "A/Folder.jpg", false},
        CandidateCase{"Folder.jpeg second",
                      {"A/Folder.jpeg", "A/album.jpg", "A/01.mp3"}, "A/01.mp3", "A/album.m3u",
                      true, "A/Folder.jpeg", false},
        CandidateCase{"cover.jpg alone is copied with the option",
                      {"A/cover.jpg", "A/01.mp3"}, "A/01.mp3", "A/album.m3u", true, "A/cover.jpg",
                      true},
        CandidateCase{"cover.jpg alone without the option",
                      {"A/cover.jpg", "A/01.mp3"}, "A/01.mp3", "A/album.m3u", false, "A/cover.jpg",
                      false},
        CandidateCase{"album.png beside album.m3u (candidate 5)",
                      {"A/album.png", "A/album.bmp", "A/cover.jpg", "A/01.mp3"}, "A/01.mp3",
                      "A/album.m3u", false, "A/album.png", false},
        CandidateCase{"album.png beside album.m3u8",
                      {"A/album.png", "A/cover.jpg", "A/01.mp3"}, "A/01.mp3", "A/album.m3u8",
                      false, "A/album.png", false},
        CandidateCase{"named after an m3u8 playlist in the track's folder",
                      {"A/album.jpg", "A/back.jpg", "A/01.mp3"}, "A/01.mp3", "L/album.m3u8", false,
                      "A/album.jpg", false},
        CandidateCase{"the playlist's folder before the track's",
                      {"L/album.bmp", "A/album.jpg", "A/01.mp3"}, "A/01.mp3", "L/album.m3u", false,
                      "L/album.bmp", false},
        CandidateCase{"named after the playlist in the track's folder",
                      {"A/album.jpeg", "A/back.jpg", "A/01.mp3"}, "A/01.mp3", "L/album.m3u", true,
                      "A/album.jpeg", true},
        CandidateCase{"a playlist without extension",
                      {"L/album.jpg", "A/01.mp3"}, "A/01.mp3", "L/album", false, "L/album.jpg",
                      false},
        CandidateCase{"the wildcard ignores case and sorts without it",
                      {"A/COVER.JPG", "A/back.jpg", "A/01.mp3"}, "A/01.mp3", "A/album.m3u", false,
                      "A/back.jpg", false},
        CandidateCase{"COVER.JPG alone is found",
                      {"A/COVER.JPG", "A/01.mp3"}, "A/01.mp3", "A/album.m3u", false, "A/COVER.JPG",
                      false},
        CandidateCase{"*.jpg before *.png whatever the names",
                      {"A/a.png", "A/z.jpg", "A/01.mp3"}, "A/01.mp3", "", false, "A/z.jpg", false},
        CandidateCase{"a folder named like a picture is skipped",
                      {"A/a.jpg/", "A/b.bmp", "A/01.mp3"}, "A/01.mp3", "", false, "A/b.bmp", false},
        CandidateCase{"a folder named Folder.jpg is no picture",
                      {"A/Folder.jpg/", "A/01.mp3"}, "A/01.mp3", "", false, "", false},
        CandidateCase{"no picture", {"A/01.mp3", "A/notes.txt"}, "A/01.mp3", "A/album.m3u", true,
                      "", false},
        // Without an open track there is no folder to look in; the playlist still names one.
        CandidateCase{"no track open", {"L/album.png", "Folder.jpg"}, "", "L/album.m3u", false,
                      "L/album.png", false},
        CandidateCase{"nothing at all", {"Folder.jpg", ".jpg"}, "", "", true, "", false}),
    [](const testing::TestParamInfo<CandidateCase>& p) {
      return TestName(p.param.label);
    });

// The results show the wildcard ignores case ("b.JPG" matches "*.jpg"). The order also ignores
// case: "b.JPG" wins over "C.jpg", which a code-unit sort would put first. The function returns a
// bare file name, and it gives "" for no match or a missing folder.
TEST(FirstFileMatching, FirstNameInListingOrderThatIsNoFolder) {
  TempDir dir;
  dir.write("b.JPG", "x");
  dir.write("C.jpg", "x");
  dir.write("a.jpeg", "x");
  QDir().mkpath(dir.file("A.jpg"));
  // "A.jpg" and "aa.jpg" sort ahead of "b.JPG", so both folder skips are exercised: a real folder
  // and a link that resolves to one.
  ASSERT_TRUE(QFile::link(dir.file("A.jpg"), dir.file("aa.jpg")));  // a link to a folder
  // A link with no target is not a folder, so it counts as a match.
  ASSERT_TRUE(QFile::link(dir.file("gone"), dir.file("ab.png")));   // a dangling link
  EXPECT_EQ(FirstFileMatching(dir.file("*.jpg")), "b.JPG");
  EXPECT_EQ(FirstFileMatching(dir.file("*.jpeg")), "a.jpeg");
  EXPECT_EQ(FirstFileMatching(dir.file("*.png")), "ab.png");
  EXPECT_EQ(FirstFileMatching(dir.file("*.bmp")), "");
  EXPECT_EQ(FirstFileMatching(dir.file("missing/*.jpg")), "");
}

// ---- The fitting rule ----

TEST(FitAlbumArt, BoundedByTheWidthOrTheHeightLessTheMargin) {
  // The margin is 8. For example, 2000x100 in a 300-wide panel is bounded by width 292, giving a
  // height of 100*292/2000 = 14.6, stored as 14. Likewise 40x30 in 400x300 is bounded by height
  // 292, giving a width of 40*292/30 = 389.3, stored as 389.
  struct Case {
    const char* label;
    QSize picture, client, want;
  } cases[] = {
      {"very wide picture in a tall panel", {2000, 100}, {300, 600}, {292, 14}},
      {"very tall picture in a wide panel", {100, 2000}, {600, 300}, {14, 292}},
      {"square in a wide panel", {500, 500}, {400, 271}, {263, 263}},
      {"same proportion takes the height", {300, 300}, {308, 308}, {300, 300}},
      {"small picture is enlarged", {40, 30}, {400, 300}, {389, 292}},
      {"panel no larger than the margin", {100, 100}, {8, 8}, {}},
      {"empty panel", {100, 100}, {0, 200}, {}},
      {"empty picture", {0, 100}, {400, 300}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(FitAlbumArt(c.picture, c.client), c.want) << c.label;
}

// ---- The album art with its panel ----

class FakeHost : public IAlbumArtHost {
 public:
  QString OpenedFile() const override { return opened; }
  QString CurrentAlbumPath() const override { return album; }
  QString CurrentTrack() const override { return track; }
  bool CopyFolderJpeg() const override { return copy; }
  // The overrides return these fields as they stand. Open() sets `opened` and `track` to the same
  // path; one drop test clears `track` alone.
  QString opened, album, track;
  bool copy = false;
};

class FakeView : public IAlbumArtView {
 public:
  QSize ClientSize() const override { return client; }
  // Fixed at 8, the same margin that PictureBox subtracts and that the FitAlbumArt expectations
  // assume.
  int Margin() const override { return 8; }
  QSize LargestPicture() const override { return largest; }
  QSize PictureBox() const override { return client - QSize(8, 8); }
  // Records the last picture shown. HideImage clears only `visible`, so shownSize keeps its old
  // value after a hide.
  void ShowImage(const QImage& picture, const QSize& size) override {
    visible = true;
    shownSize = size;
    shownPicture = picture;
  }
  void HideImage() override { visible = false; }
  // This gives a 392x263 box. A 300x200 picture is width-bound there: 200*392/300 = 261.3, shown
  // as 392x261.
  QSize client{400, 271};
  // The bound on the bitmap CAlbumArt keeps in memory. A test that lowers it to 500x500 gets a
  // 2400x1200 file kept as 500x250.
  QSize largest{1000, 800};
  bool visible = false;
  QSize shownSize;
  QImage shownPicture;
};

// The real readers, counting what they are asked to read.
class CountingReader : public platform::IPictureReader {
 public:
  // The name is logged before beforeRead runs, so a read of a file that beforeRead deletes is
  // still counted. A new real reader then does the actual decoding.
  QImage ReadPicture(const QString& path, platform::PictureFormat format,
                     const platform::PictureSizes& sizes) override {
    reads << QFileInfo(path).fileName();
    if (beforeRead) beforeRead(path);
    return platform::PictureReader().ReadPicture(path, format, sizes);
  }
  // The "tags of " prefix keeps reads of embedded pictures apart from reads of picture files in
  // the same log.
  QImage ReadEmbeddedPicture(const QString& path, const platform::PictureSizes& sizes,
                             QByteArray* bytes) override {
    reads << "tags of " + QFileInfo(path).fileName();
    return platform::PictureReader().ReadEmbeddedPicture(path, sizes, bytes);
  }
  QStringList reads;
  std::function<void(const QString&)> beforeRead;
};

class AlbumArtTest : public testing::Test {
 protected:
  // art_ is declared after dir_, host_, view_ and reader_, so those exist before it takes them.
  // The cache folder is set inside the temporary folder, so copies of embedded pictures land where
  // the tests can inspect them.
  AlbumArtTest() : art_(host_, view_, &reader_) { art_.SetCacheFolder(dir_.file("cache")); }

  // Any name not ending in ".png" gets JPEG bytes, including "COVER.JPG". The full path is
  // returned.
  QString Picture(const QString& name, const QSize& size = {300, 200}) {
    const QImage quarters = Quarters(size);
    return dir_.write(name, name.endsWith(".png") ? PngBytes(quarters) : JpegBytes(quarters));
  }
  // Points both the opened file and the current track at `track`, then asks for the art. The album
  // stays null unless one is given.
  void Open(const QString& track, const QString& album = QString()) {
    host_.opened = track;
    host_.track = track;
    host_.album = album;
    art_.ShowAlbumArt();
  }

  TempDir dir_;
  FakeHost host_;
  FakeView view_;
  CountingReader reader_;
  CAlbumArt art_;
};

// Folder.jpg comes before cover.jpg, so it is the only file decoded. A file found as Folder.jpg is
// never the source of a copy, so its bytes stay as written even with the copy option on.
TEST_F(AlbumArtTest, FolderJpgBesideCoverIsShownAndNothingIsCopied) {
  const QByteArray folder = JpegBytes(Quarters({300, 200}));
  dir_.write("A/Folder.jpg", folder);
  Picture("A/cover.jpg", {100, 100});
  host_.copy = true;
  Open(dir_.file("A/01.mp3"), dir_.file("A/album.m3u"));
  EXPECT_EQ(reader_.reads, QStringList{"Folder.jpg"});
  EXPECT_TRUE(art_.ArtLoaded());
  EXPECT_TRUE(view_.visible);
  EXPECT_EQ(view_.shownSize, QSize(392, 261));  // 400 − 8 wide
  EXPECT_EQ(art_.ShownPicturePath(), dir_.file("A/Folder.jpg"));
  EXPECT_EQ(dir_.read("A/Folder.jpg"), folder);
}

// The first Open finds cover.jpg with copying enabled and writes its bytes to Folder.jpg.
// cover.jpg is then rewritten with other content. Because Folder.jpg still holds the first bytes
// afterwards, no second copy was made. The final listing also shows no temporary file left behind.
TEST_F(AlbumArtTest, TheCopyIsMadeOnceAndThenFoundAsFolderJpg) {
  const QString cover = Picture("A/cover.jpg");
  const QByteArray first = dir_.read("A/cover.jpg");
  host_.copy = true;
  Open(dir_.file("A/01.mp3"), dir_.file("A/album.m3u"));
  EXPECT_EQ(art_.ShownPicturePath(), cover);
  EXPECT_EQ(dir_.read("A/Folder.jpg"), first);

  // The next track finds the copy first; cover.jpg is not copied again.
  dir_.write("A/cover.jpg", JpegBytes(Quarters({10, 10})));
  Open(dir_.file("A/02.mp3"), dir_.file("A/album.m3u"));
  EXPECT_EQ(art_.ShownPicturePath(), dir_.file("A/Folder.jpg"));
  EXPECT_EQ(dir_.read("A/Folder.jpg"), first);
  EXPECT_EQ(reader_.reads, (QStringList{"cover.jpg", "Folder.jpg"}));
  EXPECT_EQ(FileNames(dir_.file("A")),
            (QStringList{"Folder.jpg", "cover.jpg"}));
}

TEST_F(AlbumArtTest, ThePlaylistsPngIsShownAndPngsAreNeverCopied) {
  Picture("A/album.png");
  host_.copy = true;
  Open(dir_.file("A/01.mp3"), dir_.file("A/album.m3u"));
  EXPECT_EQ(art_.ShownPicturePath(), dir_.file("A/album.png"));
  EXPECT_FALSE(QFile::exists(dir_.file("A/Folder.jpg")));
}

// The file holds real JPEG bytes, so only its upper-case name decides the outcome.
TEST_F(AlbumArtTest, UpperCaseJpgIsFoundButNotDecoded) {
  Picture("A/COVER.JPG");
  Open(dir_.file("A/01.mp3"), dir_.file("A/album.m3u"));
  EXPECT_FALSE(art_.ArtLoaded());
  EXPECT_FALSE(view_.visible);
  // ArtPath holds the candidate even when nothing was decoded, while ShownPicturePath is set only
  // for a picture actually on screen.
  EXPECT_EQ(art_.ArtPath(), dir_.file("A/COVER.JPG"));
  EXPECT_EQ(art_.ShownPicturePath(), QString());
  // Neither decoded nor replaced by a picture from the tags: a candidate exists.
  EXPECT_EQ(reader_.reads, QStringList{});
}

// 600x300 in a 392x263 box is width-bound: 392x196. In a 200x600 panel the box is 192x592, giving
// 192x96. In a 1000x100 panel the box is 992x92, height-bound: 184x92. Only one read is logged,
// because each redraw scales the kept bitmap.
TEST_F(AlbumArtTest, ResizingRescalesFromMemory) {
  Picture("A/Folder.jpg", {600, 300});
  Open(dir_.file("A/01.mp3"));
  EXPECT_EQ(view_.shownSize, QSize(392, 196));
  view_.client = QSize(200, 600);
  art_.DrawAlbumArt();
  EXPECT_EQ(view_.shownSize, QSize(192, 96));
  view_.client = QSize(1000, 100);
  art_.DrawAlbumArt();
  EXPECT_EQ(view_.shownSize, QSize(184, 92));
  EXPECT_EQ(reader_.reads, QStringList{"Folder.jpg"});
  // The kept picture is the file's own size, since it fits the largest panel.
  EXPECT_EQ(art_.ArtBitmap().size(), QSize(600, 300));
}

TEST_F(AlbumArtTest, ThePictureIsKeptNoLargerThanTheLargestPanel) {
  Picture("A/Folder.jpg", {2400, 1200});
  view_.largest = QSize(500, 500);
  Open(dir_.file("A/01.mp3"));
  EXPECT_EQ(art_.ArtBitmap().size(), QSize(500, 250));
  QString why;
  // The downscaled bitmap is compared with the pattern Quarters drew; `why` carries the
  // description printed on failure.
  EXPECT_TRUE(HasQuarters(art_.ArtBitmap(), 24, &why)) << why.toStdString();
}

// Tracks in the same folder resolve to the same candidate path, so it is not decoded again.
// B/cover.jpg has the same name but another path, so it is read.
TEST_F(AlbumArtTest, AnotherTrackOfTheSameAlbumReadsNothing) {
  Picture("A/cover.jpg");
  Picture("B/cover.jpg");
  Open(dir_.file("A/01.mp3"));
  Open(dir_.file("A/02.mp3"));
  Open(dir_.file("A/01.mp3"));
  EXPECT_EQ(reader_.reads, QStringList{"cover.jpg"});
  Open(dir_.file("B/01.mp3"));
  EXPECT_EQ(reader_.reads, (QStringList{"cover.jpg", "cover.jpg"}));
  EXPECT_EQ(art_.ShownPicturePath(), dir_.file("B/cover.jpg"));
}

// The hook fires only when the shown picture changes. A/02.mp3 keeps cover.jpg and adds nothing.
// The empty folder B takes the picture away, so the hook hears an empty path.
TEST_F(AlbumArtTest, TheHookHearsOfEveryPictureShownOrTakenAway) {
  Picture("A/cover.jpg");
  QStringList heard;
  art_.SetShownPictureHook([&] { heard << QFileInfo(art_.ShownPicturePath()).fileName(); });
  Open(dir_.file("A/01.mp3"));
  Open(dir_.file("A/02.mp3"));  // the same picture: nothing changes
  QDir().mkpath(dir_.file("B"));
  Open(dir_.file("B/01.mp3"));
  EXPECT_EQ(heard, (QStringList{"cover.jpg", ""}));
}

TEST_F(AlbumArtTest, NoPictureHidesTheImageAndTheNextPictureIsLoaded) {
  Picture("A/cover.jpg");
  Open(dir_.file("A/01.mp3"), dir_.file("A/a.m3u"));
  ASSERT_TRUE(view_.visible);
  dir_.write("B/01.mp3", Mp3Frames());
  Open(dir_.file("B/01.mp3"), dir_.file("B/b.m3u"));
  EXPECT_FALSE(view_.visible);
  EXPECT_FALSE(art_.ArtLoaded());
  EXPECT_EQ(art_.ArtPath(), dir_.file("B/b.m3u"));
  EXPECT_EQ(art_.ShownPicturePath(), QString());
  // Back in A, the same picture is read again.
  Open(dir_.file("A/02.mp3"), dir_.file("A/a.m3u"));
  EXPECT_TRUE(view_.visible);
  EXPECT_EQ(reader_.reads, (QStringList{"cover.jpg", "tags of 01.mp3", "cover.jpg"}));
}

TEST_F(AlbumArtTest, DroppedPicturesGoToTheTracksFolder) {
  QDir().mkpath(dir_.file("A"));
  const QString coverPng = Picture("drop/cover.png");
  const QString frontJpg = Picture("drop/front.jpg", {200, 300});
  host_.track = dir_.file("A/01.mp3");
  host_.opened = host_.track;
  art_.CopyPicturesToTrackFolder({coverPng, frontJpg}, true);
  EXPECT_EQ(dir_.read("A/Folder.jpg"), dir_.read("drop/front.jpg"));
  EXPECT_EQ(dir_.read("A/cover.png"), dir_.read("drop/cover.png"));
  EXPECT_EQ(FileNames(dir_.file("A")),
            (QStringList{"Folder.jpg", "cover.png"}));
  EXPECT_EQ(art_.ShownPicturePath(), dir_.file("A/Folder.jpg"));
  EXPECT_EQ(view_.shownSize, QSize(175, 263));

  // Without the flag each keeps its name; the same Folder.jpg is read again all the same.
  art_.CopyPicturesToTrackFolder({frontJpg}, false);
  EXPECT_TRUE(QFile::exists(dir_.file("A/front.jpg")));
  EXPECT_EQ(reader_.reads, (QStringList{"Folder.jpg", "Folder.jpg"}));
}

// With the flag on, both .jpg and .jpeg sources become Folder.jpg, one after another in list
// order. The last JPEG, two.jpeg, is the one left.
TEST_F(AlbumArtTest, SeveralJpegsAsFolderJpgLeaveTheLast) {
  QDir().mkpath(dir_.file("A"));
  const QString one = Picture("drop/one.jpg");
  const QString two = Picture("drop/two.jpeg", {50, 50});
  const QString upper = Picture("drop/three.JPG", {70, 70});
  host_.track = host_.opened = dir_.file("A/01.mp3");
  art_.CopyPicturesToTrackFolder({one, two, upper}, true);
  EXPECT_EQ(dir_.read("A/Folder.jpg"), dir_.read("drop/two.jpeg"));
  // The extension test is exact: .JPG keeps its own name.
  EXPECT_TRUE(QFile::exists(dir_.file("A/three.JPG")));
}

// `opened` is set but the track is empty, and that alone keeps the drop from copying anything or
// redrawing.
TEST_F(AlbumArtTest, DropWithAnEmptyMusicListCopiesNothing) {
  const QString front = Picture("drop/front.jpg");
  host_.opened = dir_.file("A/01.mp3");
  host_.track.clear();
  art_.CopyPicturesToTrackFolder({front}, true);
  EXPECT_FALSE(QFile::exists(dir_.file("A/Folder.jpg")));
  EXPECT_EQ(reader_.reads, QStringList{});
}

// The source is missing, so Folder.jpg keeps its bytes and no partial file appears beside it.
TEST_F(AlbumArtTest, AFailedCopyLeavesTheOldFolderJpg) {
  dir_.write("A/Folder.jpg", "old");
  host_.track = host_.opened = dir_.file("A/01.mp3");
  art_.CopyPicturesToTrackFolder({dir_.file("drop/vanished.jpg")}, true);
  EXPECT_EQ(dir_.read("A/Folder.jpg"), "old");
  // "old" is no JPEG: nothing is shown.
  EXPECT_FALSE(view_.visible);
  EXPECT_EQ(FileNames(dir_.file("A")), QStringList{"Folder.jpg"});
}

// A track's embedded picture is consulted only when no picture file is found. The log at the end
// shows each track's tags read once per change of track, including both 02.mp3 files. Once
// back.png exists, A/01.mp3 decodes that file and its tags are not read.
TEST_F(AlbumArtTest, TheTracksOwnPictureComesAfterEveryCandidate) {
  QDir().mkpath(dir_.file("A"));
  QDir().mkpath(dir_.file("F"));
  const QByteArray embedded = JpegBytes(Quarters({120, 60}));
  ASSERT_TRUE(WriteMp3WithPictures(dir_.file("A/01.mp3"), {{3, embedded}}));
  ASSERT_TRUE(WriteFlacWithPictures(dir_.file("F/01.flac"), {{3, PngBytes(Quarters({40, 80}))}}));
  ASSERT_TRUE(WriteMp3WithPictures(dir_.file("A/02.mp3"), {}));

  Open(dir_.file("A/01.mp3"), dir_.file("A/a.m3u"));
  EXPECT_TRUE(view_.visible);
  EXPECT_EQ(art_.ArtBitmap().size(), QSize(120, 60));
  EXPECT_EQ(view_.shownSize, QSize(392, 196));
  // It is no picture file of its own: the desktop's controls get a copy of it, as the tags hold
  // it, in the cache folder.
  const QString copy = art_.ShownPicturePath();
  EXPECT_TRUE(copy.startsWith(dir_.file("cache/")));
  EXPECT_TRUE(copy.endsWith(".jpg"));
  // Strips the temporary folder and its slash, because dir_.read takes a relative path.
  EXPECT_EQ(dir_.read(copy.mid(dir_.path().size() + 1)), embedded);
  Open(dir_.file("A/01.mp3"), dir_.file("A/a.m3u"));  // the same track again reads nothing

  Open(dir_.file("F/01.flac"), dir_.file("F/f.m3u"));
  EXPECT_EQ(art_.ArtBitmap().size(), QSize(40, 80));
  EXPECT_TRUE(art_.ShownPicturePath().endsWith(".png"));
  EXPECT_NE(art_.ShownPicturePath(), copy);
  // The same picture in another track names the same copy, written once.
  ASSERT_TRUE(WriteMp3WithPictures(dir_.file("F/02.mp3"), {{3, embedded}}));
  // Returns the file's inode number, or 0 if stat fails. An unchanged number shows the copy was
  // not replaced by a new file.
  const auto inode = [](const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
  };
  const auto written = inode(copy);
  Open(dir_.file("F/02.mp3"), dir_.file("F/f.m3u"));
  EXPECT_EQ(art_.ShownPicturePath(), copy);
  EXPECT_EQ(inode(copy), written);
  // One .jpg copy from the MP3s and one .png copy from the FLAC; the second MP3 with the same
  // picture added none.
  EXPECT_EQ(QDir(dir_.file("cache")).entryList(QDir::Files).size(), 2);

  // A track with neither shows nothing.
  Open(dir_.file("A/02.mp3"), dir_.file("A/a.m3u"));
  EXPECT_FALSE(view_.visible);
  EXPECT_FALSE(art_.ArtLoaded());

  // A picture file, once there, comes first.
  Picture("A/back.png", {30, 30});
  Open(dir_.file("A/01.mp3"), dir_.file("A/a.m3u"));
  EXPECT_EQ(art_.ShownPicturePath(), dir_.file("A/back.png"));
  EXPECT_EQ(reader_.reads, (QStringList{"tags of 01.mp3", "tags of 01.flac", "tags of 02.mp3",
                                        "tags of 02.mp3", "back.png"}));
}

// The bytes come from a function, so each case builds its broken data when it runs.
struct BrokenCase {
  const char* label;
  const char* name;
  std::function<QByteArray()> bytes;
};

void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.label; }

class BrokenPictures : public testing::TestWithParam<BrokenCase> {};

// The copy option is on, but the folder still holds only the broken file afterwards. A second
// ShowAlbumArt leaves the log at one entry, so the failure is remembered for the same candidate.
TEST_P(BrokenPictures, LeaveThePanelEmptyAndAreNotReadAgain) {
  const BrokenCase& c = GetParam();
  TempDir dir;
  FakeHost host;
  FakeView view;
  CountingReader reader;
  CAlbumArt art(host, view, &reader);
  dir.write(QStringLiteral("A/") + c.name, c.bytes());
  host.opened = host.track = dir.file("A/01.mp3");
  host.copy = true;
  art.ShowAlbumArt();
  EXPECT_FALSE(view.visible);
  EXPECT_FALSE(art.ArtLoaded());
  EXPECT_EQ(art.ShownPicturePath(), QString());
  // A picture that failed is no source for a Folder.jpg copy.
  EXPECT_EQ(FileNames(dir.file("A")).size(), 1);
  art.ShowAlbumArt();
  EXPECT_EQ(reader.reads.size(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenPictures,
    testing::Values(
        BrokenCase{"zero byte Folder.jpg", "Folder.jpg", [] { return QByteArray(); }},
        BrokenCase{"truncated jpeg", "cover.jpg",
                   [] {
                     // Keeps the first half of a valid JPEG, which cuts it off mid-image.
                     const QByteArray j = JpegBytes(Quarters({300, 300}));
                     return j.left(j.size() / 2);
                   }},
        BrokenCase{"png with a broken checksum", "cover.png",
                   [] { return WithBrokenPngChecksum(PngBytes(Quarters({64, 64})), "IDAT"); }},
        BrokenCase{"png claiming 100000 x 100000", "cover.png",
                   [] { return WithPngSize(PngBytes(Quarters({64, 64})), 100000, 100000); }},
        BrokenCase{"jpeg claiming 65000 x 65000", "cover.jpg",
                   [] { return WithJpegSize(JpegBytes(Quarters({64, 64})), 65000, 65000); }},
        BrokenCase{"a jpg holding a png", "cover.jpg",
                   [] { return PngBytes(Quarters({64, 64})); }}),
    [](const testing::TestParamInfo<BrokenCase>& p) {
      return TestName(p.param.label);
    });

// beforeRead deletes the file after it was found but before the real reader opens it.
TEST_F(AlbumArtTest, APictureDeletedBeforeItIsReadLeavesThePanelEmpty) {
  Picture("A/cover.jpg");
  reader_.beforeRead = [](const QString& path) { QFile::remove(path); };
  Open(dir_.file("A/01.mp3"));
  EXPECT_FALSE(view_.visible);
  EXPECT_FALSE(art_.ArtLoaded());
}

// After FreeArtBitmap nothing is kept to scale, so a redraw hides the view rather than showing the
// last picture.
TEST_F(AlbumArtTest, ShutdownFreesThePicture) {
  Picture("A/cover.jpg");
  Open(dir_.file("A/01.mp3"));
  ASSERT_FALSE(art_.ArtBitmap().isNull());
  art_.FreeArtBitmap();
  EXPECT_TRUE(art_.ArtBitmap().isNull());
  art_.DrawAlbumArt();
  EXPECT_FALSE(view_.visible);
}

}  // namespace
