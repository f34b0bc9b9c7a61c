#include "search/playlist_lines.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <ostream>

#include "platform/codepage.h"
#include "support/temp_dir.h"

namespace {

QStringList ReadLines(const QString& path, bool* ok = nullptr) {
  QStringList lines;
  const bool read = ForEachPlaylistLine(path, [&](QStringView line) {
    lines.append(line.toString());
    return true;
  });
  if (ok) *ok = read;
  return lines;
}

QByteArray Utf16(const QString& text, bool bigEndian) {
  QByteArray out;
  for (QChar c : text) {
    const char hi = static_cast<char>(c.unicode() >> 8);
    const char lo = static_cast<char>(c.unicode() & 0xFF);
    out.append(bigEndian ? hi : lo).append(bigEndian ? lo : hi);
  }
  return out;
}

struct ReadCase {
  const char* label;
  QByteArray bytes;
  QStringList lines;
};
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.label; }

class PlaylistLinesRead : public testing::TestWithParam<ReadCase> {};

TEST_P(PlaylistLinesRead, DecodesByMarkAndSplitsAtEveryLineEnd) {
  testing_support::TempDir dir;
  bool ok = false;
  EXPECT_EQ(ReadLines(dir.write("list.m3u", GetParam().bytes), &ok), GetParam().lines);
  EXPECT_TRUE(ok);
}

const QString kLove = QStringLiteral("曲/ラブ.mp3");

INSTANTIATE_TEST_SUITE_P(
    Cases, PlaylistLinesRead,
    testing::Values(
        ReadCase{"utf8 mark", "\xEF\xBB\xBF" + kLove.toUtf8() + "\r\nb.mp3", {kLove, "b.mp3"}},
        ReadCase{"utf16le mark", "\xFF\xFE" + Utf16(kLove + "\nb\r\n", false), {kLove, "b"}},
        ReadCase{"utf16be mark", "\xFE\xFF" + Utf16(kLove + "\rb", true), {kLove, "b"}},
        // Without a mark the bytes decide where only one of code page 932 and UTF-8 reads
        // them; bytes both read, naming no file, are read in the fallback, code page 932.
        ReadCase{"cp932", "\x8B\xC8/a.mp3\n", {QStringLiteral("曲/a.mp3")}},
        ReadCase{"utf8 without mark", "\xE6\xA1\x9C.mp3\n", {QStringLiteral("桜.mp3")}},
        ReadCase{"either, naming no file",
                 "\xE5\x90\x8D\xE5\x89\x8D\n",
                 {platform::Cp932ToUtf16("\xE5\x90\x8D\xE5\x89\x8D")}},
        ReadCase{"utf16 without mark", Utf16(kLove + "\r\nb", false), {kLove, "b"}},
        ReadCase{"mixed ends and blanks kept",
                 "a\r\n\r\n  b  \rc\n\nd\n",
                 {"a", "", "  b  ", "c", "", "d"}},
        ReadCase{"cr cr lf", "a\r\r\nb", {"a", "", "b"}}, ReadCase{"empty file", "", {}},
        ReadCase{"mark only", "\xEF\xBB\xBF", {}},
        ReadCase{"odd utf16 byte dropped", "\xFF\xFE" + Utf16("ab", false) + "x", {"ab"}},
        // Bytes that are no character become "?" or U+FFFD; the lines around them stay.
        ReadCase{"invalid cp932", "\x81\n\xFF\xFEok", {"?", "??ok"}},
        ReadCase{"invalid utf8", "\xEF\xBB\xBF\xC3\nok", {QString(QChar(0xFFFD)), "ok"}}));

// Bytes that both encodings read: the reading under which the lines name files that exist is
// taken, as for the album; the fallback names the encoding where they name none.
TEST(PlaylistLines, BytesEitherEncodingReadsTakeTheReadingThatFindsTheFiles) {
  testing_support::TempDir dir;
  const QString song = QStringLiteral("名前.mp3");  // its UTF-8 passes the code page 932 test too
  const QString playlist = dir.write("list.m3u", song.toUtf8() + "\n");
  const auto read = [&](TextEncoding fallback) {
    QStringList lines;
    ForEachPlaylistLine(
        playlist,
        [&](QStringView line) {
          lines.append(line.toString());
          return true;
        },
        fallback);
    return lines;
  };
  EXPECT_EQ(read(TextEncoding::kUtf8N), QStringList{song});
  EXPECT_NE(read(TextEncoding::kShiftJis), QStringList{song});
  dir.write(song, "x");
  EXPECT_EQ(read(TextEncoding::kShiftJis), QStringList{song});
}

// An .m3u8 playlist is searched in UTF-8, as the album is read, whatever the fallback says and
// whether or not its files exist; a mark is no part of the first line, so a header after it
// stays a comment. The same bytes as .m3u keep the reading they always had.
TEST(PlaylistLines, AnM3u8PlaylistIsSearchedAsUtf8) {
  testing_support::TempDir dir;
  const QString song = QStringLiteral("名前.mp3");  // its UTF-8 passes the code page 932 test too
  const QByteArray plain = song.toUtf8() + "\n";
  const QByteArray extended = "\xEF\xBB\xBF#EXTM3U\r\n#EXTINF:1,\xE5\x90\x8D\r\n" + plain;
  struct Case {
    const char* name;
    QByteArray bytes;
    TextEncoding fallback;
    QStringList lines;
  };
  const Case cases[] = {
      {"a.m3u8", plain, TextEncoding::kShiftJis, {song}},
      {"b.m3u8", plain, TextEncoding::kUtf16LE, {song}},
      {"c.m3u8", extended, TextEncoding::kShiftJis,
       {QStringLiteral("#EXTM3U"), QStringLiteral("#EXTINF:1,名"), song}},
      {"d.m3u", plain, TextEncoding::kShiftJis, {platform::Cp932ToUtf16(song.toUtf8())}},
  };
  for (const Case& c : cases) {
    QStringList lines;
    EXPECT_TRUE(ForEachPlaylistLine(
        dir.write(c.name, c.bytes),
        [&](QStringView line) {
          lines.append(line.toString());
          return true;
        },
        c.fallback));
    EXPECT_EQ(lines, c.lines) << c.name;
  }
}

TEST(PlaylistLines, UnreadablePathsGiveNoLines) {
  testing_support::TempDir dir;
  dir.write("folder.m3u/inside.mp3", "x");
  for (const QString& path : {dir.file("missing.m3u"), dir.file("folder.m3u")}) {
    bool ok = true;
    EXPECT_TRUE(ReadLines(path, &ok).isEmpty()) << path.toStdString();
    EXPECT_FALSE(ok) << path.toStdString();
  }
}

TEST(PlaylistLines, LargeFilesKeepEveryLineAcrossBlocks) {
  // Lines of many lengths, one of them longer than a whole block, and CR LF pairs that fall on
  // every possible block edge: the lines read are exactly those written.
  testing_support::TempDir dir;
  QStringList expected;
  QByteArray bytes;
  for (int i = 0; i < 60000; ++i) {
    const QString line = QString::number(i) + QString(i % 97, QLatin1Char('x'));
    expected.append(line);
    bytes += line.toLatin1() + "\r\n";
  }
  const QString longLine(3 << 20, QLatin1Char('y'));
  expected.append(longLine);
  bytes += longLine.toLatin1() + "\r\nend";
  expected.append("end");
  for (const bool wide : {false, true}) {
    const QByteArray file = wide ? "\xFF\xFE" + Utf16(QString::fromLatin1(bytes), false) : bytes;
    EXPECT_EQ(ReadLines(dir.write(wide ? "w.m3u" : "n.m3u", file)), expected) << wide;
  }
}

TEST(PlaylistLines, StopsWhenAsked) {
  testing_support::TempDir dir;
  QStringList seen;
  EXPECT_TRUE(ForEachPlaylistLine(dir.write("a.m3u", "1\n2\n3\n"), [&](QStringView line) {
    seen.append(line.toString());
    return seen.size() < 2;
  }));
  EXPECT_EQ(seen, QStringList({"1", "2"}));
}

struct MatchCase {
  const char* line;
  const char* text;
  bool hit;
};
void PrintTo(const MatchCase& c, std::ostream* os) { *os << c.line << " / " << c.text; }

class PlaylistLinesMatch : public testing::TestWithParam<MatchCase> {};

TEST_P(PlaylistLinesMatch, FoldsOnlyAsciiLettersAndSkipsCommentsAndBlanks) {
  const QString line = QString::fromUtf8(GetParam().line);
  const QString key = UpperAsciiLetters(QString::fromUtf8(GetParam().text));
  EXPECT_EQ(LineMatches(line, key), GetParam().hit);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlaylistLinesMatch,
    testing::Values(
        MatchCase{"Music\\Love Song.mp3", "love", true},
        MatchCase{"music\\LOVE song.mp3", "Love S", true},
        MatchCase{"#EXTINF:215,Love Song", "love", false},
        MatchCase{"   #EXTINF:215,Love Song", "love", false},
        MatchCase{"\t\x01#comment love", "love", false}, MatchCase{"a#love.mp3", "love", true},
        // Full-width and accented letters match only exactly.
        MatchCase{"ＬＯＶＥ.mp3", "ｌｏｖｅ", false}, MatchCase{"ＬＯＶＥ.mp3", "ＬＯＶＥ", true},
        MatchCase{"Élan.mp3", "élan", false}, MatchCase{"Élan.mp3", "ÉLAN", true},
        // A blank line is never a hit, not even for a text of blanks.
        MatchCase{"   ", " ", false}, MatchCase{"", "", false}, MatchCase{"a b.mp3", " ", true},
        MatchCase{"short", "much longer text", false}));

TEST(PlaylistLines, FileNamePartFollowsEitherSeparator) {
  const struct {
    const char* line;
    const char* name;
  } cases[] = {{"Music\\Love Song.mp3", "Love Song.mp3"},
               {"/a/b/c.flac", "c.flac"},
               {"..\\x/y\\z.mp3", "z.mp3"},
               {"plain.mp3", "plain.mp3"},
               {"folder/", ""}};
  for (const auto& c : cases)
    EXPECT_EQ(LineFileName(QString::fromUtf8(c.line)).toString(), QString::fromUtf8(c.name))
        << c.line;
}

}  // namespace
