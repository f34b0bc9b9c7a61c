/*
 * Tests the playlist functions through their results: path arithmetic (ParentPath,
 * ResolveRelativePath), reading M3U, M3U8 and PLS files (ReadPlaylist and CPlaylistReader), and
 * writing lines (RelativePlaylistLine, PlaylistLinePath). Most suites are parameterised: each case
 * struct carries a name that CaseName turns into the test name and that PrintTo shows when a case
 * fails. Reading tests create a TempDir, write the files a playlist may name and then the playlist
 * itself, and compare the returned list and the boolean result with the expected paths. Encoding
 * cases build their bytes with the program's own encoder or with the code page 932 converter, and
 * set Settings::m3uCharacterSet as the fallback encoding.
 */
#include "library/playlist.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <atomic>
#include <chrono>
#include <climits>
#include <random>
#include <thread>

#include "platform/codepage.h"
#include "platform/dir_enum.h"
#include "platform/files.h"
#include "qt_print.h"
#include "settings/settings.h"
#include "support/temp_dir.h"
#include "text/stock.h"
#include "text/text_lines.h"

namespace {

using testing_support::TempDir;

// A GoogleTest name from a case's description.
template <typename Case>
std::string CaseName(const testing::TestParamInfo<Case>& info) {
  // GoogleTest accepts only letters, digits and underscores in parameter names, so every other
  // character becomes '_'. For example, "one level is the folder" becomes
  // "one_level_is_the_folder". The names within a suite must stay unique after this mapping.
  std::string name;
  for (const char* c = info.param.name; *c; ++c)
    name += (std::isalnum(static_cast<unsigned char>(*c)) != 0) ? *c : '_';
  return name;
}

// Case texts, including the Japanese ones, are UTF-8 literals, so each is decoded as UTF-8
// explicitly.
QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// The bytes of `lines` in an encoding, as the program's own encoder writes them.
QByteArray Encoded(const QStringList& lines, TextEncoding encoding, LineEnding lineEnding) {
  // The lines go into a text-mode stock first, and the encoder then turns that whole text into
  // bytes with the chosen mark and line ending.
  CStock text(CStock::kTextMode);
  AppendLinesToText(text, lines);
  CStock bytes;
  EncodeText(bytes, text, encoding, lineEnding);
  // Copies the encoded bytes out of the stock so that the case can keep them after the stocks are
  // gone.
  return QByteArray(bytes.data(), bytes.size());
}

// ---- ParentPath ----

struct ParentCase {
  const char* name;
  const char* path;
  // How many trailing components to drop. Zero, negative and oversized counts are all part of the
  // cases.
  int levels;
  const char* parent;
};
// GoogleTest calls this to show a failing parameter readably instead of dumping the struct's
// bytes.
void PrintTo(const ParentCase& c, std::ostream* os) {
  *os << '"' << c.path << "\" levels " << c.levels;
}

class ParentPathTest : public testing::TestWithParam<ParentCase> {};

TEST_P(ParentPathTest, DropsTheLastComponentsDownToTheRoot) {
  const ParentCase& c = GetParam();
  // For example, "/A/B/C.mp3" with 2 levels drops C.mp3 and then B, which gives "/A".
  EXPECT_EQ(ParentPath(U(c.path), c.levels), U(c.parent));
}

// The cases require that counting stops at "/" however large the level is, even INT_MAX, that a
// level of zero or less returns the path unchanged, and that a backslash is not a separator.
INSTANTIATE_TEST_SUITE_P(
    Levels, ParentPathTest,
    testing::Values(ParentCase{"one level is the folder", "/A/B/C.mp3", 1, "/A/B"},
                    ParentCase{"two levels", "/A/B/C.mp3", 2, "/A"},
                    ParentCase{"three levels reach the root", "/A/B/C.mp3", 3, "/"},
                    ParentCase{"more levels stay at the root", "/A/B/C.mp3", 9, "/"},
                    ParentCase{"the largest level", "/A/B/C.mp3", INT_MAX, "/"},
                    ParentCase{"level 0 keeps the path", "/A/B/C.mp3", 0, "/A/B/C.mp3"},
                    ParentCase{"a negative level keeps the path", "/A/B/C.mp3", -1, "/A/B/C.mp3"},
                    ParentCase{"one trailing slash is ignored", "/A/B/", 1, "/A"},
                    ParentCase{"the root stays the root", "/", 1, "/"},
                    ParentCase{"the empty text stays empty", "", 1, ""},
                    ParentCase{"a backslash belongs to the name", "/A/B\\C.mp3", 1, "/A"}),
    CaseName<ParentCase>);

// ---- ResolveRelativePath ----

struct ResolveCase {
  const char* name;
  const char* base;
  const char* relative;
  const char* resolved;
};
void PrintTo(const ResolveCase& c, std::ostream* os) {
  *os << '"' << c.base << "\" + \"" << c.relative << '"';
}

class ResolveRelativePathTest : public testing::TestWithParam<ResolveCase> {};

TEST_P(ResolveRelativePathTest, ResolvesLeadingNavigationAgainstTheBase) {
  const ResolveCase& c = GetParam();
  // For example, "/A/B/C" with "...\\x.mp3": each dot after the first goes up one folder, so two
  // go up to "/A", and the backslash becomes a slash, which gives "/A/x.mp3".
  EXPECT_EQ(ResolveRelativePath(U(c.base), U(c.relative)), U(c.resolved));
}

// Only leading navigation is resolved ("a/../b.mp3" is copied unchanged), a drive letter is an
// ordinary name, a leading backslash makes the line absolute, and an empty line stays empty.
INSTANTIATE_TEST_SUITE_P(
    Lines, ResolveRelativePathTest,
    testing::Values(
        ResolveCase{"a name in the folder", "/M", "a.mp3", "/M/a.mp3"},
        ResolveCase{"Windows parent", "/M", "..\\a.mp3", "/a.mp3"},
        ResolveCase{"parent", "/M", "../a.mp3", "/a.mp3"},
        ResolveCase{"one character", "/M", "a", "/M/a"},
        ResolveCase{"Windows subfolder", "/M", "Album\\01.mp3", "/M/Album/01.mp3"},
        ResolveCase{"absolute", "/M", "/x.mp3", "/x.mp3"},
        ResolveCase{"leading backslash is absolute too", "/M", "\\x.mp3", "/x.mp3"},
        ResolveCase{"Windows share", "/M", "\\\\server\\share\\x.mp3", "//server/share/x.mp3"},
        ResolveCase{"a drive letter is part of a name", "/M", "D:\\x.mp3", "/M/D:/x.mp3"},
        ResolveCase{"a leading dot is navigation", "/M", ".x.mp3", "/M/x.mp3"},
        ResolveCase{"dot slash", "/M", "./#1.mp3", "/M/#1.mp3"},
        ResolveCase{"dots inside are copied", "/M", "a/../b.mp3", "/M/a/../b.mp3"},
        ResolveCase{"base with a trailing slash", "/M/", "a.mp3", "/M/a.mp3"},
        ResolveCase{"above the root stays at the root", "/M", "..\\..\\..\\x.mp3", "/x.mp3"},
        ResolveCase{"three dots go up two folders", "/A/B/C", "...\\x.mp3", "/A/x.mp3"},
        ResolveCase{"two dots alone", "/A/B/C", "..", "/A/B"},
        ResolveCase{"one dot alone", "/A/B/C", ".", "/A/B/C"}, ResolveCase{"empty", "/M", "", ""}),
    CaseName<ResolveCase>);

// ---- Reading ----

// A playlist in a temporary folder and the files it may name. In the texts, $DIR stands for
// the folder's absolute path.
struct ReadCase {
  const char* name;
  const char* playlist;  // its name inside the folder
  const char* content;   // UTF-8
  // Created with the content "x" before the playlist is written. A name may include subfolders.
  std::vector<const char*> files;
  std::vector<const char*> tracks;  // expected, relative to the folder
};
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class ReadPlaylistTest : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadPlaylistTest, ListsTheExistingFilesInOrder) {
  const ReadCase& c = GetParam();
  TempDir dir;
  for (const char* f : c.files) dir.write(U(f), "x");
  // Lets a case check that a line naming a directory is not taken as a track.
  QDir().mkpath(dir.file(QStringLiteral("folder.mp3")));  // a folder is no track
  const QString path =
      dir.write(U(c.playlist), U(c.content).replace(QLatin1String("$DIR"), dir.path()).toUtf8());
  QStringList expected;
  for (const char* t : c.tracks) expected << dir.file(U(t));

  QStringList tracks;
  // The cases expect true exactly when at least one track was found.
  EXPECT_EQ(ReadPlaylist(path, tracks, Settings()), !expected.isEmpty());
  EXPECT_EQ(tracks, expected);
}

// Per these cases, a line becomes a track only when it names an existing regular file. "list.PLS"
// with an upper-case extension is read line by line as M3U, so its "[playlist]" and "File1=" lines
// name nothing and the read gives nothing.
INSTANTIATE_TEST_SUITE_P(
    M3u, ReadPlaylistTest,
    testing::Values(
        ReadCase{"extended M3U gives only the tracks",
                 "list.m3u",
                 "#EXTM3U\r\n#EXTINF:215,Artist - One\r\n01.mp3\r\n\r\nabcd\r\n"
                 "#EXTINF:180,Artist - Two\r\n02.mp3\r\n",
                 {"01.mp3", "02.mp3", "abcd"},
                 {"01.mp3", "02.mp3"}},
        ReadCase{"order and repeats are kept",
                 "list.m3u",
                 "b.mp3\na.mp3\nb.mp3",
                 {"a.mp3", "b.mp3"},
                 {"b.mp3", "a.mp3", "b.mp3"}},
        ReadCase{
            "blanks around a line are trimmed", "list.m3u", " \ta.mp3  \r\n", {"a.mp3"}, {"a.mp3"}},
        ReadCase{"missing files, folders, URLs and drive letters are dropped",
                 "list.m3u",
                 "gone.mp3\nfolder.mp3\nhttp://example.com/a.mp3\nC:\\Music\\a.mp3\na.mp3\n",
                 {"a.mp3"},
                 {"a.mp3"}},
        ReadCase{"Windows-made relative lines",
                 "Music/list.m3u",
                 "Album\\01.mp3\r\n..\\Other\\02.mp3\r\n",
                 {"Music/Album/01.mp3", "Other/02.mp3"},
                 {"Music/Album/01.mp3", "Other/02.mp3"}},
        ReadCase{"dot components are resolved",
                 "Music/list.m3u",
                 "./Album/./01.mp3\nAlbum/../Album//01.mp3\n",
                 {"Music/Album/01.mp3"},
                 {"Music/Album/01.mp3", "Music/Album/01.mp3"}},
        ReadCase{"absolute lines", "list.m3u", "$DIR/a.mp3\n", {"a.mp3"}, {"a.mp3"}},
        ReadCase{"dot-dot above the root stays at the root",
                 "list.m3u",
                 "/../../..$DIR/a.mp3\n",
                 {"a.mp3"},
                 {"a.mp3"}},
        ReadCase{"list.PLS is read as M3U",
                 "list.PLS",
                 "[playlist]\nFile1=a.mp3\nNumberOfEntries=1\n",
                 {"a.mp3"},
                 {}}),
    CaseName<ReadCase>);

// The cases pin the PLS rules: keys match in any case, entries must come numbered in order from 1,
// an entry out of order is skipped, and a one-character value is dropped without using up its
// number.
INSTANTIATE_TEST_SUITE_P(
    Pls, ReadPlaylistTest,
    testing::Values(
        ReadCase{"standard PLS",
                 "list.pls",
                 "[playlist]\r\nFile1=a.mp3\r\nTitle1=A\r\nLength1=215\r\nFile2=b.mp3\r\n"
                 "Title2=B\r\nNumberOfEntries=2\r\nVersion=2\r\n",
                 {"a.mp3", "b.mp3"},
                 {"a.mp3", "b.mp3"}},
        ReadCase{"keys in any case, values keep theirs",
                 "list.pls",
                 "[Playlist]\nFILE1=A.mp3\nfile2=b.mp3\n",
                 {"A.mp3", "b.mp3"},
                 {"A.mp3", "b.mp3"}},
        ReadCase{"an entry out of order is dropped",
                 "list.pls",
                 "File2=b.mp3\nFile1=a.mp3\n",
                 {"a.mp3", "b.mp3"},
                 {"a.mp3"}},
        ReadCase{"File10 counts as File1 when File1 is expected",
                 "list.pls",
                 "File10=c.mp3\nFile2=b.mp3\nFile3=a.mp3\n",
                 {"a.mp3", "b.mp3", "c.mp3"},
                 {"c.mp3", "b.mp3", "a.mp3"}},
        ReadCase{"a one-character value is dropped and keeps the number",
                 "list.pls",
                 "File1=x\nFile1=a.mp3\nFile2=b.mp3\n",
                 {"x", "a.mp3", "b.mp3"},
                 {"a.mp3", "b.mp3"}},
        ReadCase{"blanks around the value", "list.pls", "File1 =  a.mp3 \n", {"a.mp3"}, {"a.mp3"}},
        ReadCase{"Windows-made relative values",
                 "Music/list.pls",
                 "File1=..\\Other\\02.mp3\n",
                 {"Other/02.mp3"},
                 {"Other/02.mp3"}},
        ReadCase{"no entries", "list.pls", "[playlist]\nNumberOfEntries=0\n", {}, {}}),
    CaseName<ReadCase>);

TEST(ReadPlaylist, AppendsToTheTracksAlreadyThere) {
  TempDir dir;
  const QString a = dir.write(QStringLiteral("a.mp3"), "x");
  const QString path = dir.write(QStringLiteral("list.m3u"), "a.mp3\n");
  // The list starts non-empty, to show that found tracks are appended after what is already there.
  QStringList tracks{"/earlier.mp3"};
  EXPECT_TRUE(ReadPlaylist(path, tracks, Settings()));
  EXPECT_EQ(tracks, (QStringList{"/earlier.mp3", a}));
}

TEST(ReadPlaylist, WhatIsNoReadableFileGivesNothing) {
  TempDir dir;
  QDir().mkpath(dir.file(QStringLiteral("folder.m3u")));
  // A missing file, a directory and an empty file must all give false and leave the list as it
  // was.
  for (const QString& path :
       {dir.file(QStringLiteral("missing.m3u")), dir.file(QStringLiteral("folder.m3u")),
        dir.write(QStringLiteral("empty.m3u"), QByteArray())}) {
    QStringList tracks{"/earlier.mp3"};
    EXPECT_FALSE(ReadPlaylist(path, tracks, Settings())) << path.toStdString();
    EXPECT_EQ(tracks, QStringList{"/earlier.mp3"}) << path.toStdString();
  }
}

TEST(ReadPlaylist, DoesNotWaitForAFifo) {
  TempDir dir;
  dir.write(QStringLiteral("a.mp3"), "x");
  const QByteArray fifo = QFile::encodeName(dir.file(QStringLiteral("fifo.m3u")));
  ASSERT_EQ(mkfifo(fifo.constData(), 0600), 0);
  // A reader that opens the FIFO waits there for a writer. One comes after two seconds, so that
  // such a reader fails the test instead of blocking it.
  std::atomic<bool> done{false};
  std::atomic<bool> rescued{false};
  // The watchdog sleeps for up to two seconds in 10 ms steps, stopping early once done is set, and
  // then keeps trying to open the FIFO until done.
  std::thread watchdog([&] {
    for (int i = 0; i < 200 && !done; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    while (!done) {
      // On Linux, a non-blocking open of a FIFO for writing fails while no reader has it open. It
      // can therefore succeed only when ReadPlaylist is blocked in its own open.
      const int fd = open(fifo.constData(), O_WRONLY | O_NONBLOCK);  // only once a reader waits
      if (fd >= 0) {
        // If the watchdog has to rescue a blocked reader, that reader then sees "a.mp3" and
        // returns true. Both that result and this flag fail the test.
        rescued = true;
        (void)!write(fd, "a.mp3\r\n", 7);
        close(fd);
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
  QStringList tracks;
  EXPECT_FALSE(ReadPlaylist(QFile::decodeName(fifo), tracks, Settings()));
  // Must come before join: if no reader ever waits, the watchdog loops until it sees done, and
  // join would never return.
  done = true;
  watchdog.join();
  EXPECT_FALSE(rescued);
  EXPECT_TRUE(tracks.isEmpty());
}

// ---- Encodings ----

struct EncodingCase {
  const char* name;
  QByteArray bytes;
  // Names an encoding as the settings spell it, such as "Shift-JIS", "UTF-8N" or "UTF-16LE".
  const char* fallbackEncoding;  // m3uCharacterSet
  QStringList found;             // the lines read back, none when the text was misread
};
void PrintTo(const EncodingCase& c, std::ostream* os) { *os << c.name; }

// Japanese names, one in half-width katakana (bytes A1 to DF in Shift-JIS, which the pattern
// test does not accept, so such a file is read with the fallback encoding).
const QStringList kJapaneseLines = {U("曲\\ロビンソン.mp3"), U("ｻﾏｰ.mp3")};
// The same first name with a second name that has no half-width katakana, so that the Shift-JIS
// pattern test can accept the whole text.
const QStringList kPlainJapaneseLines = {U("曲\\ロビンソン.mp3"), U("夏.mp3")};
// In UTF-8 these pass both pattern tests (ゆず is E3 82 86 E3 81 9A, also good Shift-JIS).
const QStringList kBothTestsLines = {U("ゆず/01.mp3"), U("ゆず/02.mp3")};

QByteArray Cp932(const QStringList& lines) {
  // Joins the lines with CR LF, ends the last line with one as well, and converts the text to code
  // page 932 bytes.
  return platform::Utf16ToCp932(lines.join(QLatin1String("\r\n")) + QLatin1String("\r\n"));
}

class PlaylistEncodingTest : public testing::TestWithParam<EncodingCase> {};

TEST_P(PlaylistEncodingTest, DetectsOrFallsBackOnTheSettingsPair) {
  const EncodingCase& c = GetParam();
  TempDir dir;
  for (const QString& name :
       {U("曲/ロビンソン.mp3"), U("ｻﾏｰ.mp3"), U("夏.mp3"), U("ゆず/01.mp3"), U("ゆず/02.mp3")})
    dir.write(name, "x");
  QStringList expected;
  // Expected paths use slashes because a backslash in a line is read as a folder separator.
  for (QString line : c.found) expected << dir.file(line.replace(u'\\', u'/'));
  const QString path = dir.write(QStringLiteral("list.m3u"), c.bytes);
  Settings settings;
  settings.m3uCharacterSet = U(c.fallbackEncoding);

  QStringList tracks;
  // An empty expected list means the bytes were misread and no line named a file.
  EXPECT_EQ(ReadPlaylist(path, tracks, settings), !expected.isEmpty());
  EXPECT_EQ(tracks, expected);
}

// Without a mark or CR LF, nothing in UTF-16LE bytes gives the encoding away. Those bytes are
// found only when the fallback itself is UTF-16LE; with a Shift-JIS fallback the read yields
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Encodings, PlaylistEncodingTest,
    testing::Values(
        EncodingCase{"UTF-8 with mark",
                     Encoded(kJapaneseLines, TextEncoding::kUtf8WithBom, LineEnding::kCrLf),
                     "Shift-JIS", kJapaneseLines},
        EncodingCase{"UTF-8 without mark is detected",
                     Encoded(kJapaneseLines, TextEncoding::kUtf8N, LineEnding::kLf), "Shift-JIS",
                     kJapaneseLines},
        EncodingCase{"Shift-JIS is detected", Cp932(kPlainJapaneseLines), "UTF-8N",
                     kPlainJapaneseLines},
        EncodingCase{"Shift-JIS with half-width katakana by the fallback", Cp932(kJapaneseLines),
                     "Shift-JIS", kJapaneseLines},
        // Neither test decides these bytes; the reading that finds the files wins over the
        // fallback.
        EncodingCase{"Shift-JIS with half-width katakana and another fallback",
                     Cp932(kJapaneseLines), "UTF-8N", kJapaneseLines},
        EncodingCase{"Linux-made UTF-8 that passes the Shift-JIS test too",
                     Encoded(kBothTestsLines, TextEncoding::kUtf8N, LineEnding::kLf), "Shift-JIS",
                     kBothTestsLines},
        EncodingCase{"UTF-16LE without mark is found by its CR LF",
                     Encoded(kJapaneseLines, TextEncoding::kUtf16LE, LineEnding::kCrLf),
                     "Shift-JIS", kJapaneseLines},
        EncodingCase{"UTF-16 big-endian with mark",
                     Encoded(kJapaneseLines, TextEncoding::kUtf16BEWithBom, LineEnding::kCr),
                     "Shift-JIS", kJapaneseLines},
        EncodingCase{"UTF-16LE with LF alone needs the fallback",
                     Encoded(kJapaneseLines, TextEncoding::kUtf16LE, LineEnding::kLf), "UTF-16LE",
                     kJapaneseLines},
        EncodingCase{"UTF-16LE with LF alone and another fallback",
                     Encoded(kJapaneseLines, TextEncoding::kUtf16LE, LineEnding::kLf),
                     "Shift-JIS",
                     {}}),
    CaseName<EncodingCase>);

TEST(PlaylistReader, ReadsTheFallbackFromTheSettingsAtEveryCall) {
  TempDir dir;
  dir.write(U("曲/ロビンソン.mp3"), "x");
  dir.write(U("ｻﾏｰ.mp3"), "x");
  // UTF-16 with LF alone: only the fallback tells it from the legacy code page.
  const QString path = dir.write(QStringLiteral("list.m3u"),
                                 Encoded(kJapaneseLines, TextEncoding::kUtf16LE, LineEnding::kLf));
  Settings settings;
  // The reader is built before the setting changes, so the second read shows that it takes the
  // fallback from the settings at each call. The settings must therefore outlive the reader.
  CPlaylistReader reader(settings);
  // Calls go through the interface, so the test exercises the override that other code sees.
  IPlaylistReader& hook = reader;
  // Through the interface, the result is the list itself, and it is empty when nothing was found.
  EXPECT_TRUE(hook.ReadPlaylist(path).isEmpty());
  settings.m3uCharacterSet = QStringLiteral("UTF-16LE");
  EXPECT_EQ(hook.ReadPlaylist(path),
            (QStringList{dir.file(U("曲/ロビンソン.mp3")), dir.file(U("ｻﾏｰ.mp3"))}));
}

// Files from an old archive keep Shift-JIS bytes as their names, and the Windows-made playlist
// beside them names them in the same code page.
TEST(PlaylistReader, ShiftJisLinesFindFilesNamedInShiftJisBytes) {
  TempDir dir;
  // Names are built as raw bytes under the folder's encoded path, so the files carry exactly those
  // bytes on disk whatever the locale.
  const QByteArray top = platform::EncodeFileName(dir.path());
  const QByteArray song = top + "/\x8b\xc8/\x83\x5c\x83\x93\x83\x4f.mp3";  // 曲/ソング.mp3
  const QByteArray plain = top + "/\x93\xfa\x96\x7b.mp3";                  // 日本.mp3
  // The subfolder must exist before the file inside it can be written.
  ASSERT_TRUE(platform::ForceDirectories(platform::DecodeFileName(top + "/\x8b\xc8")));
  for (const QByteArray& name : {song, plain})
    ASSERT_TRUE(platform::WriteWholeFile(platform::DecodeFileName(name), QByteArray("x")));
  const QString path = dir.write(QStringLiteral("list.m3u"),
                                 Cp932({U("曲\\ソング.mp3"), U("./日本.mp3"), U("無い.mp3")}));
  QStringList tracks;
  EXPECT_TRUE(ReadPlaylist(path, tracks, Settings()));
  EXPECT_EQ(tracks, QStringList({platform::DecodeFileName(song), platform::DecodeFileName(plain)}));
  // The files and the folder named by raw bytes are removed directly by those bytes.
  for (const QByteArray& name : {song, plain}) ::unlink(name.constData());
  ::rmdir((top + "/\x8b\xc8").constData());
}

// When both readings of undecided bytes name as many existing files, the fallback is kept.
TEST(PlaylistReader, UndecidedBytesKeepTheFallbackOnATie) {
  TempDir dir;
  // The same UTF-8 bytes read as code page 932 give a second name, and files exist under both
  // readings, so each reading finds one file.
  const QByteArray line = QStringLiteral("ゆず/01.mp3").toUtf8();
  const QString asShiftJis = platform::Cp932ToUtf16(line);
  dir.write(U("ゆず/01.mp3"), "x");
  dir.write(asShiftJis, "x");
  const QString path = dir.write(QStringLiteral("list.m3u"), line + "\r\n");
  for (const char* fallback : {"Shift-JIS", "UTF-8N"}) {
    SCOPED_TRACE(fallback);
    Settings settings;
    settings.m3uCharacterSet = U(fallback);
    QStringList tracks;
    EXPECT_TRUE(ReadPlaylist(path, tracks, settings));
    // The fallback decides the tie: with "Shift-JIS" (first letter 'S') the code page 932 reading
    // is expected, and with "UTF-8N" the UTF-8 one.
    EXPECT_EQ(tracks, QStringList{dir.file(fallback[0] == 'S' ? asShiftJis : U("ゆず/01.mp3"))});
  }
}

// ---- M3U8 ----

// The same bytes under an .m3u and an .m3u8 name: the .m3u8 one is UTF-8 whatever the fallback
// says (a mark skipped), while the .m3u one keeps being read as before. The folder holds each
// Japanese name both as itself and as its UTF-8 bytes read in code page 932, so that every
// reading of undecided bytes finds a file and only the decision tells them apart.
struct M3u8Case {
  const char* name;
  const char* playlist;
  QByteArray bytes;
  const char* fallbackEncoding;  // m3uCharacterSet
  // Backslashes in these names become slashes before the names are compared.
  QStringList found;             // relative to the folder
};
void PrintTo(const M3u8Case& c, std::ostream* os) { *os << c.name; }

// What `lines` become when their UTF-8 bytes are read as code page 932.
QStringList AsShiftJis(const QStringList& lines) {
  QStringList out;
  // Each line goes to UTF-8 bytes and back through code page 932, which gives the name a Shift-JIS
  // reading of those bytes would look for.
  for (const QString& line : lines) out << platform::Cp932ToUtf16(line.toUtf8());
  return out;
}

QByteArray Utf8Lines(const QStringList& lines, const char* lineEnd, bool mark = false) {
  // EF BB BF is the UTF-8 byte order mark. Every line, including the last, is followed by lineEnd.
  QByteArray bytes = mark ? QByteArray("\xEF\xBB\xBF") : QByteArray();
  for (const QString& line : lines) bytes += line.toUtf8() + lineEnd;
  return bytes;
}

// As `ls *.flac > album.m3u8` writes it, and with the extended header, its track information
// and a mark, as other tools do.
const QStringList kLsLines = {U("01 ゆず.flac"), U("02 ゆず.flac")};
// The header and the #EXTINF lines name no files, so only the two file lines are expected back.
const QStringList kExtendedLines = {U("#EXTM3U"), U("#EXTINF:215,ゆず - 夏色"), U("01 ゆず.flac"),
                                    U("#EXTINF:180,ゆず - 栄光"), U("02 ゆず.flac")};

class M3u8PlaylistTest : public testing::TestWithParam<M3u8Case> {};

TEST_P(M3u8PlaylistTest, IsReadAsUtf8ByItsName) {
  const M3u8Case& c = GetParam();
  TempDir dir;
  for (const QString& name :
       kLsLines + AsShiftJis(kLsLines) + kPlainJapaneseLines + QStringList{"a.flac", "b.flac"})
    dir.write(QString(name).replace(u'\\', u'/'), "x");
  const QString path = dir.write(U(c.playlist), c.bytes);
  Settings settings;
  settings.m3uCharacterSet = U(c.fallbackEncoding);
  QStringList expected;
  for (QString line : c.found) expected << dir.file(line.replace(u'\\', u'/'));

  QStringList tracks;
  EXPECT_EQ(ReadPlaylist(path, tracks, settings), !expected.isEmpty());
  EXPECT_EQ(tracks, expected);
}

// An .m3u8 name means UTF-8 only for the exact lower-case extension: "album.M3U8" falls back to
// the .m3u tie and its Shift-JIS reading. Plain ASCII named .m3u with a UTF-16LE fallback is
// expected to find nothing, while under .m3u8 the same bytes are read as UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Names, M3u8PlaylistTest,
    testing::Values(
        M3u8Case{"ls output as m3u8", "album.m3u8", Utf8Lines(kLsLines, "\n"), "Shift-JIS",
                 kLsLines},
        // The tie between the two readings keeps the fallback for an .m3u, as it always did.
        M3u8Case{"ls output as m3u", "album.m3u", Utf8Lines(kLsLines, "\n"), "Shift-JIS",
                 AsShiftJis(kLsLines)},
        M3u8Case{"extended with a mark and CR LF", "album.m3u8",
                 Utf8Lines(kExtendedLines, "\r\n", true), "Shift-JIS", kLsLines},
        M3u8Case{"extended with a mark and a UTF-16 fallback", "album.m3u8",
                 Utf8Lines(kExtendedLines, "\n", true), "UTF-16LE", kLsLines},
        M3u8Case{"plain ASCII with a UTF-16 fallback", "list.m3u8", "a.flac\nb.flac\n",
                 "UTF-16LE", {"a.flac", "b.flac"}},
        M3u8Case{"plain ASCII as m3u with a UTF-16 fallback", "list.m3u", "a.flac\nb.flac\n",
                 "UTF-16LE", {}},
        M3u8Case{"the extension test is exact", "album.M3U8", Utf8Lines(kLsLines, "\n"),
                 "Shift-JIS", AsShiftJis(kLsLines)},
        // What the bytes themselves decide still holds: a mark, and bytes that cannot be UTF-8.
        M3u8Case{"UTF-16 with its mark", "album.m3u8",
                 Encoded(kLsLines, TextEncoding::kUtf16LEWithBom, LineEnding::kCrLf), "Shift-JIS",
                 kLsLines},
        M3u8Case{"Shift-JIS bytes that cannot be UTF-8", "album.m3u8", Cp932(kPlainJapaneseLines),
                 "UTF-8N", kPlainJapaneseLines}),
    CaseName<M3u8Case>);

// ---- Bad input ----

struct GarbageCase {
  const char* name;
  const char* playlist;
  QByteArray bytes;  // $DIR stands for the folder
  bool findsTrack;   // whether the one real line, a.mp3, is found
};
void PrintTo(const GarbageCase& c, std::ostream* os) { *os << c.name; }

// Seeded random bytes; with `plain` they hold no zero, CR or LF, so they form one long line.
QByteArray RandomBytes(qsizetype size, bool plain) {
  // A fixed seed gives the same bytes on every run, so a failure repeats.
  std::mt19937 random(20240601);
  QByteArray bytes(size, Qt::Uninitialized);
  for (char& b : bytes) {
    // Only the low byte of each 32-bit draw is kept.
    unsigned char c = static_cast<unsigned char>(random());
    // Zero, CR and LF would end a line, so they become 'x' and the bytes stay one long line.
    if (plain && (c == 0 || c == '\r' || c == '\n')) c = 'x';
    b = static_cast<char>(c);
  }
  return bytes;
}

// Lines of 10,000 characters that look like paths.
QByteArray LongLines(int count) {
  QByteArray line;
  // Adds one character per step until the line is 10,000 long. Every ninth character is a slash
  // and the rest cycle through a to z, so the line starts "abcdefgh/".
  for (int i = 0; line.size() < 10000; ++i) line += (i % 9 == 8) ? '/' : char('a' + i % 26);
  QByteArray bytes;
  // Each line ends with CR LF, so every one of the count lines is separate.
  for (int i = 0; i < count; ++i) bytes += line + "\r\n";
  return bytes;
}

class GarbagePlaylistTest : public testing::TestWithParam<GarbageCase> {};

TEST_P(GarbagePlaylistTest, GivesWhatTheRulesGive) {
  const GarbageCase& c = GetParam();
  TempDir dir;
  const QString a = dir.write(QStringLiteral("a.mp3"), "x");
  QByteArray bytes = c.bytes;
  // $DIR is replaced in the raw bytes with the folder's encoded name, since these playlists are
  // not text that could be decoded first.
  bytes.replace("$DIR", QFile::encodeName(dir.path()));
  const QString path = dir.write(U(c.playlist), bytes);
  QStringList tracks;
  EXPECT_EQ(ReadPlaylist(path, tracks, Settings()), c.findsTrack);
  // a.mp3 is the only file in the folder, so the result is either exactly that path or nothing.
  EXPECT_EQ(tracks, c.findsTrack ? QStringList{a} : QStringList{});
}

// The zero-byte case gives its length, 17, explicitly, because a C string would end at the
// embedded zero. Five thousand "../" steps must stop at the root and still reach $DIR/a.mp3, and a
// 3 MiB line of 'a' names no file.
INSTANTIATE_TEST_SUITE_P(
    BadInput, GarbagePlaylistTest,
    testing::Values(
        GarbageCase{"random bytes", "list.m3u", RandomBytes(1 << 20, false), false},
        GarbageCase{"random bytes as PLS", "list.pls", RandomBytes(1 << 20, false), false},
        GarbageCase{"a real line between random bytes", "list.m3u",
                    RandomBytes(300000, true) + "\r\na.mp3\r\n" + RandomBytes(300000, true), true},
        GarbageCase{"lines of ten thousand characters", "list.m3u",
                    LongLines(200) + "a.mp3\r\n" + LongLines(200), true},
        GarbageCase{"a long climb to the root and down again", "list.m3u",
                    QByteArray("../").repeated(5000) + "$DIR/a.mp3\r\n", true},
        GarbageCase{"a zero byte ends its line", "list.m3u",
                    QByteArray("a.mp3\0 and more\r\n", 17) + "\0\0\0\0\0\0\r\n", true},
        GarbageCase{"one huge line", "list.m3u", QByteArray(3 << 20, 'a'), false}),
    CaseName<GarbageCase>);

// ---- Lines written ----

struct LineCase {
  const char* name;
  const char* folder;
  const char* track;
  // The expected line, relative to the folder whenever the track is absolute.
  const char* line;
};
void PrintTo(const LineCase& c, std::ostream* os) {
  *os << '"' << c.track << "\" in \"" << c.folder << '"';
}

class RelativeLineTest : public testing::TestWithParam<LineCase> {};

TEST_P(RelativeLineTest, NamesTheTrackFromThePlaylistFolder) {
  const LineCase& c = GetParam();
  const QString line = RelativePlaylistLine(U(c.folder), U(c.track));
  EXPECT_EQ(line, U(c.line));
  // Whatever the line, reading it back names the track again.
  if (U(c.track).startsWith(u'/')) {
    EXPECT_EQ(PlaylistLinePath(U(c.folder), line), QDir::cleanPath(U(c.track)));
    // ResolveRelativePath copies ".." inside a line unchanged, so both sides are cleaned before
    // they are compared.
    EXPECT_EQ(QDir::cleanPath(ResolveRelativePath(U(c.folder), line)), QDir::cleanPath(U(c.track)));
  }
}

// Components compare with case, so "/m" is not inside "/M", and a shared text prefix such as
// "/Music" in "/Music2" is no shared folder. Names that a reader would take as a comment, find too
// short, or trim are written with a leading "./".
INSTANTIATE_TEST_SUITE_P(
    Lines, RelativeLineTest,
    testing::Values(
        LineCase{"in a subfolder", "/M", "/M/Album/01.mp3", "Album/01.mp3"},
        LineCase{"in the folder", "/M", "/M/a.mp3", "a.mp3"},
        LineCase{"in a sibling folder", "/M/Sub", "/M/Other/a.mp3", "../Other/a.mp3"},
        LineCase{"two folders up", "/M/N", "/a.mp3", "../../a.mp3"},
        LineCase{"playlist in the root", "/", "/a/b.mp3", "a/b.mp3"},
        LineCase{"components compare with case", "/M", "/m/a.mp3", "../m/a.mp3"},
        LineCase{"a common prefix is no common folder", "/Music", "/Music2/a.mp3",
                 "../Music2/a.mp3"},
        LineCase{"an unclean track path", "/M", "/M//Album/./01.mp3", "Album/01.mp3"},
        LineCase{"Japanese names", "/音楽", "/音楽/夏/01.mp3", "夏/01.mp3"},
        LineCase{"a relative track is written as it is", "/M", "rel/a.mp3", "rel/a.mp3"},
        LineCase{"a name that would read as a comment", "/M", "/M/#1 Intro.mp3", "./#1 Intro.mp3"},
        LineCase{"a name too short to be read", "/M", "/M/a.m", "./a.m"},
        LineCase{"a name that would be trimmed", "/M", "/M/ Intro.mp3", "./ Intro.mp3"}),
    CaseName<LineCase>);

}  // namespace
