/*
 * Checks the CUE sheet reader in two layers. The first layer is `ParseCueSheet` and
 * `DecodeCueSheet`, which turn sheet text into tracks with their files resolved against a folder.
 * The second layer is `ReadCueSheet` and the track-reference helpers, which read a sheet from disk
 * or from inside a FLAC file. The parser cases are a table run as a parameterised suite and
 * compared through a one-line-per-track summary plus the count of dropped tracks. The file tests
 * build real files in a temporary folder, because the reader checks that the media files exist and
 * picks a text encoding by which reading names existing files.
 */
#include "library/cue_sheet.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include "flac_sheet.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "qt_print.h"
#include "support/temp_dir.h"

namespace {

using testing_support::TempDir;

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// One line per track: "number|title|performer|file line|start-end", frames.
QString Summary(const CueSheet& sheet) {
  QStringList lines;
  // Each field is joined with '|', so a track whose End is -1 (it runs to the end of its file)
  // prints as "start--1", for example "45000--1".
  for (const CueTrack& t : sheet.Tracks)
    lines.append(QStringLiteral("%1|%2|%3|%4|%5-%6")
                     .arg(t.Number)
                     .arg(t.Title, t.Performer, t.FileLine)
                     .arg(t.Start)
                     .arg(t.End));
  return lines.join(u'\n');
}

// One parser case: a sheet given as Latin-1 bytes, the expected Summary of the tracks kept, and
// how many tracks were dropped.
struct SheetCase {
  const char* name;
  const char* sheet;
  const char* tracks;  // the Summary
  // Tracks dropped as unplayable or malformed: data tracks, tracks without INDEX 01, repeated
  // numbers, bad times or numbers, tracks without a usable FILE.
  int skipped;
};
// Lets gtest print a failing case by its name rather than by its raw bytes.
void PrintTo(const SheetCase& c, std::ostream* os) { *os << c.name; }

// Times are MM:SS:FF at 75 frames a second. In the first case, 04:00:10 is 240*75+10 = 18010 and
// 10:00:00 is 45000. Track 2 starts at its INDEX 01, not at the INDEX 00 pregap, and track 1 ends
// there. A track with no TITLE keeps an empty title but inherits the sheet's PERFORMER.
const SheetCase kSheets[] = {
    {"single file",
     "REM GENRE Rock\r\nREM DATE 1999\r\nPERFORMER \"Band\"\r\nTITLE \"Album\"\r\n"
     "FILE \"image.flac\" WAVE\r\n"
     "  TRACK 01 AUDIO\r\n    TITLE \"One\"\r\n    INDEX 01 00:00:00\r\n"
     "  TRACK 02 AUDIO\r\n    TITLE \"Two\"\r\n    PERFORMER \"Guest\"\r\n"
     "    INDEX 00 03:58:00\r\n    INDEX 01 04:00:10\r\n"
     "  TRACK 03 AUDIO\r\n    INDEX 01 10:00:00\r\n",
     "1|One|Band|image.flac|0-18010\n"
     "2|Two|Guest|image.flac|18010-45000\n"
     "3||Band|image.flac|45000--1",
     0},
    {"multi file, pregap at the end of the file before",
     "file a.wav WAVE\ntrack 1 audio\ntitle A\nindex 01 00:00:00\n"
     "TRACK 2 AUDIO\nTITLE B\nINDEX 00 03:00:00\nFILE \"b.wav\" WAVE\nINDEX 01 00:00:00\n"
     "FILE \"sub\\c.wav\" WAVE\nTRACK 3 AUDIO\nINDEX 01 00:00:00\n",
     "1|A||a.wav|0--1\n2|B||b.wav|0--1\n3|||sub\\c.wav|0--1", 0},
    {"keywords without quotes, unclosed quote, tabs",
     "FILE\tx y.wav\" WAVE\nTRACK 01 AUDIO\nTITLE \"Open ended\nINDEX 01 01:02:03\n",
     "1|Open ended||x|4653--1", 0},
    {"a track without INDEX 01, a data track, a repeated number",
     "FILE a.wav WAVE\nTRACK 01 MODE1/2352\nINDEX 01 00:00:00\nTRACK 02 AUDIO\nINDEX 00 00:10:00\n"
     "TRACK 03 AUDIO\nINDEX 01 00:20:00\nTRACK 03 AUDIO\nINDEX 01 00:30:00\n",
     "3|||a.wav|1500--1", 3},
    {"indexes out of order",
     "FILE a.wav WAVE\nTRACK 01 AUDIO\nINDEX 01 00:30:00\nTRACK 02 AUDIO\nINDEX 01 00:10:00\n"
     "TRACK 03 AUDIO\nINDEX 01 00:30:00\nTRACK 04 AUDIO\nINDEX 01 01:00:00\n",
     "1|||a.wav|2250-4500\n4|||a.wav|4500--1", 2},
    {"times that are no times",
     "FILE a.wav WAVE\nTRACK 01 AUDIO\nINDEX 01 00:60:00\nTRACK 02 AUDIO\nINDEX 01 00:00:75\n"
     "TRACK 03 AUDIO\nINDEX 01 0:0\nTRACK 04 AUDIO\nINDEX 01 -1:00:00\n"
     "TRACK 05 AUDIO\nINDEX 01 999999:00:00\nTRACK 06 AUDIO\nINDEX 01 99999:59:74\n",
     "6|||a.wav|449999999--1", 5},
    {"tracks before any FILE, a FILE without a name",
     "TRACK 01 AUDIO\nINDEX 01 00:00:00\nFILE\nTRACK 02 AUDIO\nINDEX 01 00:00:00\n", "", 2},
    {"numbers that are no numbers",
     "FILE a.wav WAVE\nTRACK AUDIO\nINDEX 01 00:00:00\nTRACK 123456 AUDIO\nINDEX 01 00:01:00\n"
     "TRACK 0x2 AUDIO\nINDEX 01 00:02:00\n",
     "", 3},
    {"binary junk", "\x01\x02\xff\xfe\"\"\"FILE\x7f\n\n\r\r\"TRACK\" INDEX 01 00:00:00\n", "", 1},
    {"empty", "", "", 0},
};

class CueSheetParse : public testing::TestWithParam<SheetCase> {};

TEST_P(CueSheetParse, ReadsPlayableTracks) {
  const SheetCase& c = GetParam();
  // Every case is resolved against "/m", so the loop below can check that each kept track's file
  // was joined to that folder.
  const CueSheet sheet = ParseCueSheet(QString::fromLatin1(c.sheet), QStringLiteral("/m"));
  EXPECT_EQ(Summary(sheet), QString::fromLatin1(c.tracks));
  EXPECT_EQ(sheet.Skipped, c.skipped);
  for (const CueTrack& t : sheet.Tracks) EXPECT_TRUE(t.File.startsWith(QStringLiteral("/m/")));
}

// gtest accepts only letters, digits and underscores in parameter names, so every other character
// of the case name becomes '_'.
INSTANTIATE_TEST_SUITE_P(Sheets, CueSheetParse, testing::ValuesIn(kSheets),
                         [](const testing::TestParamInfo<SheetCase>& p) {
                           std::string name;
                           for (const char* c = p.param.name; *c; ++c)
                             name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                           return name;
                         });

// A relative FILE name is joined to the sheet's folder and normalised: "../x/y.wav" under
// /music/album gives /music/x/y.wav. An absolute name is kept as it is.
TEST(CueSheetParse, SheetFieldsAndResolvedFiles) {
  const CueSheet sheet = ParseCueSheet(
      QStringLiteral("TITLE \"T\"\nPERFORMER P\nFILE \"../x/y.wav\" WAVE\nTRACK 1 AUDIO\n"
                     "INDEX 01 00:00:00\nFILE \"/abs/z.flac\" WAVE\nTRACK 2 AUDIO\nINDEX 01 "
                     "00:00:00\n"),
      QStringLiteral("/music/album"));
  EXPECT_EQ(sheet.Title, QStringLiteral("T"));
  EXPECT_EQ(sheet.Performer, QStringLiteral("P"));
  ASSERT_EQ(sheet.Tracks.size(), 2);
  EXPECT_EQ(sheet.Tracks[0].File, QStringLiteral("/music/x/y.wav"));
  EXPECT_EQ(sheet.Tracks[1].File, QStringLiteral("/abs/z.flac"));
}

TEST(CueSheetParse, HugeSheetStaysLinear) {
  // 100,000 tracks of one file (numbers beyond five digits are left out): read in one pass.
  QString text = QStringLiteral("FILE a.wav WAVE\n");
  // Track 100000 has six digits and is dropped, which leaves 99999 tracks and one skipped. Track 1
  // starts at 1:00 and ends where track 2 starts, 2:00, that is 120*75 frames. The last track runs
  // to the end of the file.
  for (int i = 1; i <= 100000; ++i)
    text += QStringLiteral("TRACK %1 AUDIO\nINDEX 01 %2:00:00\n").arg(i).arg(i);
  const CueSheet sheet = ParseCueSheet(text, QStringLiteral("/m"));
  EXPECT_EQ(sheet.Tracks.size(), 99999);
  EXPECT_EQ(sheet.Skipped, 1);
  EXPECT_EQ(sheet.Tracks.last().End, -1);
  EXPECT_EQ(sheet.Tracks.first().End, 2 * 60 * kCueFramesPerSecond);
}

// ---- Encodings and files ----

// A sheet of one track named 曲 in a file named アルバム.wav.
QString JapaneseSheet() {
  // CRLF line ends and non-Latin text, so that each encoding case below must decode to these same
  // titles and this same file name.
  return U("TITLE \"アルバム\"\r\nFILE \"アルバム.wav\" WAVE\r\nTRACK 01 AUDIO\r\n"
           "TITLE \"曲\"\r\nINDEX 01 00:00:00\r\n");
}

TEST(CueSheetRead, EncodingsByTheProgramsDetection) {
  TempDir dir;
  // The media file must exist, or its track would be left out and the title checks below could not
  // run.
  ASSERT_TRUE(platform::WriteWholeFile(dir.path() + U("/アルバム.wav"), QByteArray("RIFF")));
  const QByteArray utf8 = JapaneseSheet().toUtf8();
  // The same sheet as plain UTF-8, as UTF-8 with a byte order mark, and as code page 932. Each
  // must come out identical after detection.
  const struct {
    const char* name;
    QByteArray bytes;
  } cases[] = {
      {"utf8.cue", utf8},
      {"utf8bom.cue", QByteArray("\xEF\xBB\xBF") + utf8},
      {"cp932.cue", platform::Utf16ToCp932(JapaneseSheet())},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = dir.path() + u'/' + QLatin1String(c.name);
    ASSERT_TRUE(platform::WriteWholeFile(path, c.bytes));
    const CueSheet sheet = ReadCueSheet(path);
    EXPECT_EQ(sheet.Title, U("アルバム"));
    ASSERT_EQ(sheet.Tracks.size(), 1);
    EXPECT_EQ(sheet.Tracks[0].Title, U("曲"));
    EXPECT_EQ(sheet.Tracks[0].File, dir.path() + U("/アルバム.wav"));
    // `value(0)` is the reference of the first track, and its display name is the track's TITLE.
    EXPECT_EQ(CueTrackDisplayName(CueTrackReferences(path).value(0)), U("曲"));
  }
}

TEST(CueSheetRead, UndecidedBytesTakeTheReadingWhoseFilesExist) {
  // ゆず is E3 82 86 E3 81 9A in UTF-8, which is good code page 932 too.
  TempDir dir;
  // These bytes give different but valid names in both encodings, so only the existence of the
  // file on disk can decide between the two readings.
  const QByteArray name("\xE3\x82\x86\xE3\x81\x9A");
  const QByteArray sheet = "FILE \"" + name + ".wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n";
  const QString path = dir.path() + QStringLiteral("/a.cue");
  ASSERT_TRUE(platform::WriteWholeFile(path, sheet));
  // Each pass creates the file under just one reading, checks that the decoded text names that
  // file, then removes it so the next pass starts clean.
  for (const bool cp932 : {false, true}) {
    SCOPED_TRACE(cp932 ? "a code page 932 name on disk" : "a UTF-8 name on disk");
    const QString file = dir.path() + u'/' +
                         (cp932 ? platform::Cp932ToUtf16(name) : QString::fromUtf8(name)) +
                         QStringLiteral(".wav");
    ASSERT_TRUE(platform::WriteWholeFile(file, QByteArray("RIFF")));
    EXPECT_EQ(DecodeCueSheet(sheet, dir.path()).contains(QFileInfo(file).completeBaseName()),
              true);
    QFile::remove(file);
  }
}

TEST(CueSheetRead, MissingFilesAndSheetsGiveNoTracks) {
  TempDir dir;
  ASSERT_TRUE(platform::WriteWholeFile(dir.path() + QStringLiteral("/a.wav"), QByteArray("x")));
  const QString path = dir.path() + QStringLiteral("/album.cue");
  // gone.wav is missing, so track 2 is dropped. Track 3 names a.wav again and follows track 1 in
  // the same file, so track 1 ends at track 3's start, 01:00:00 = 4500.
  ASSERT_TRUE(platform::WriteWholeFile(
      path, QByteArray("FILE a.wav WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"
                       "FILE gone.wav WAVE\nTRACK 02 AUDIO\nINDEX 01 00:00:00\n"
                       "FILE a.wav WAVE\nTRACK 03 AUDIO\nINDEX 01 01:00:00\n")));
  CueSheet sheet = ReadCueSheet(path);
  EXPECT_EQ(Summary(sheet), QStringLiteral("1|||a.wav|0-4500\n3|||a.wav|4500--1"));
  EXPECT_EQ(sheet.Skipped, 1);
  // References are the sheet path plus the track number padded to two digits. A lookup also
  // accepts the number without padding, as "/3" shows.
  EXPECT_EQ(CueTrackReferences(path),
            QStringList({path + QStringLiteral("/01"), path + QStringLiteral("/03")}));
  EXPECT_FALSE(TrackExists(path + QStringLiteral("/02")));
  EXPECT_TRUE(TrackExists(path + QStringLiteral("/03")));
  EXPECT_EQ(MediaFileOf(path + QStringLiteral("/3")), dir.path() + QStringLiteral("/a.wav"));
  // A track without a TITLE is shown by a fixed word followed by its two-digit number.
  EXPECT_EQ(CueTrackDisplayName(path + QStringLiteral("/3")), QStringLiteral("トラック 03"));

  // The sheet is read again once it changes.
  ASSERT_TRUE(platform::WriteWholeFile(
      path, QByteArray("FILE a.wav WAVE\nTRACK 07 AUDIO\nTITLE Seven\nINDEX 01 00:00:00\n")));
  EXPECT_EQ(CueTrackReferences(path), QStringList({path + QStringLiteral("/07")}));
  EXPECT_FALSE(TrackExists(path + QStringLiteral("/01")));

  // A missing sheet, a file that is not a sheet, and a folder all give an empty result rather than
  // an error.
  for (const char* name : {"/none.cue", "/a.wav", "/"}) {
    EXPECT_TRUE(ReadCueSheet(dir.path() + QLatin1String(name)).Tracks.isEmpty()) << name;
    EXPECT_TRUE(CueTrackReferences(dir.path() + QLatin1String(name)).isEmpty()) << name;
  }
}

TEST(CueSheetRead, SheetEmbeddedInAFlac) {
  TempDir dir;
  const QString path = dir.path() + QStringLiteral("/image.flac");
  // The embedded sheet names "CDImage.wav", yet both tracks below resolve to the FLAC itself.
  // Track 1 ends at track 2's 00:05:00, that is 5*75 = 375 frames.
  ASSERT_TRUE(testing_support::WriteFlacWithSheet(
      path, "FILE \"CDImage.wav\" WAVE\nTRACK 01 AUDIO\nTITLE \"Eins\"\n"
            "INDEX 01 00:00:00\nTRACK 02 AUDIO\nINDEX 01 00:05:00\n"));
  EXPECT_TRUE(HasEmbeddedCueSheet(path));
  const QString plain = dir.path() + QStringLiteral("/plain.flac");
  // A null sheet writes a FLAC with no embedded sheet, which is the negative case for
  // `HasEmbeddedCueSheet`.
  ASSERT_TRUE(testing_support::WriteFlacWithSheet(plain, nullptr));
  EXPECT_FALSE(HasEmbeddedCueSheet(plain));
  const CueSheet sheet = ReadCueSheet(path);
  ASSERT_EQ(sheet.Tracks.size(), 2);
  EXPECT_EQ(sheet.Tracks[0].File, path);
  EXPECT_EQ(sheet.Tracks[1].File, path);
  EXPECT_EQ(sheet.Tracks[0].End, 375);
  EXPECT_EQ(CueTrackDisplayName(path + QStringLiteral("/01")), QStringLiteral("Eins"));
  EXPECT_EQ(MediaFileOf(path + QStringLiteral("/02")), path);
}

TEST(CueTrackReference, FormAndSplit) {
  // Numbers under 10 are padded to two digits, and longer ones are written as they are.
  EXPECT_EQ(CueTrackReference(QStringLiteral("/m/a.cue"), 3), QStringLiteral("/m/a.cue/03"));
  EXPECT_EQ(CueTrackReference(QStringLiteral("/m/a.cue"), 123), QStringLiteral("/m/a.cue/123"));
  const struct {
    const char* track;
    const char* holder;  // null: no reference
    int number;
  } cases[] = {
      {"/m/a.cue/03", "/m/a.cue", 3},     {"/m/A.CUE/7", "/m/A.CUE", 7},
      {"/m/x.flac/12", "/m/x.flac", 12},  {"/m/a.cue/99999", "/m/a.cue", 99999},
      {"/m/a.cue/123456", nullptr, 0},    {"/m/a.cue/", nullptr, 0},
      {"/m/a.cue/0x", nullptr, 0},        {"/m/a.mp3/03", nullptr, 0},
      {"/m/a.cue", nullptr, 0},           {"/m/03.mp3", nullptr, 0},
      {"a.cue/1", "a.cue", 1},            {"/m/a.cue/-1", nullptr, 0},
  };
  for (const auto& c : cases) {
    QString holder;
    // The outputs are checked only when the split succeeds, so their starting values do not matter
    // for rejected cases.
    int number = -1;
    EXPECT_EQ(SplitCueTrackReference(QLatin1String(c.track), holder, number), c.holder != nullptr)
        << c.track;
    if (c.holder) {
      EXPECT_EQ(holder, QLatin1String(c.holder)) << c.track;
      EXPECT_EQ(number, c.number) << c.track;
    }
  }
  // An entry that is no reference plays itself.
  EXPECT_EQ(MediaFileOf(QStringLiteral("/m/a.mp3")), QStringLiteral("/m/a.mp3"));
  EXPECT_EQ(CueTrackDisplayName(QStringLiteral("/m/a.mp3")), QString());
}

}  // namespace
