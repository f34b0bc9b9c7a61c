/*
 * Tests for the platform layer. They cover conversion between UTF-16 and code page 932 in both
 * directions, with "?" for what cannot be converted, and exact path comparison. They also cover
 * the XDG data folder, purely textual absolute paths, the start folder taken from $PWD, and
 * turning dropped URLs into local file names. Last come the replaceable key state, clock and
 * random source. Tests that change the environment, the current folder or an installed double put
 * them back before they end, so later tests see the process as it was.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <set>

#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/dir_enum.h"
#include "platform/keystate.h"
#include "platform/paths.h"
#include "platform/random.h"

namespace {

// The text must survive the trip to bytes and back, including characters whose second byte equals
// the ASCII backslash.
TEST(Codepage932, JapaneseRoundTrip) {
  const QString text = QString::fromUtf8("曲/アルバム 01 ～ソ表.mp3");
  const QByteArray bytes = platform::Utf16ToCp932(text);
  // ソ (83 5C) and 表 (95 5C) carry the ASCII backslash as trail byte.
  EXPECT_TRUE(bytes.contains(QByteArray("\x83\x5C", 2)));
  EXPECT_TRUE(bytes.contains(QByteArray("\x95\x5C", 2)));
  EXPECT_EQ(platform::Cp932ToUtf16(bytes), text);
}

TEST(Codepage932, WhatCannotBeConvertedBecomesQuestionMark) {
  struct Case {
    const char* utf8;
    const char* cp932;
  } encodeCases[] = {
      {"a\xC3\xA9"
       "b",
       "a?b"},                      // é is not in the code page
      {"\xF0\x9F\x8E\xB5x", "?x"},  // a surrogate pair gives one "?"
  };
  for (const auto& c : encodeCases)
    EXPECT_EQ(platform::Utf16ToCp932(QString::fromUtf8(c.utf8)), QByteArray(c.cp932)) << c.cp932;

  // 0xD800 is a high surrogate followed by 'b' rather than a low one, and 0xDC00 is a low
  // surrogate with nothing before it; each lone unit becomes one "?".
  const char16_t lone[] = {u'a', 0xD800, u'b', 0xDC00};
  QByteArray out;
  // The count of 4 units is given explicitly because the array has no terminator.
  platform::AppendUtf16AsCp932(lone, 4, out);
  EXPECT_EQ(out, "a?b?");

  struct DecodeCase {
    QByteArray bytes;
    QString text;
  } decodeCases[] = {
      {QByteArray("ab\x82", 3), QStringLiteral("ab?")},     // lead byte at the end
      {QByteArray("\x82\x20z", 3), QStringLiteral("? z")},  // lead byte, bad trail
      {QByteArray("\x82\xA0\x82\xA2", 4), QString::fromUtf8("あい")},
      {QByteArray("\xB1", 1), QString::fromUtf8("ｱ")},  // half-width katakana
  };
  for (const auto& c : decodeCases) EXPECT_EQ(platform::Cp932ToUtf16(c.bytes), c.text);
}

// Both Append functions add after the existing content instead of replacing it, so the leading "x"
// and "y" stay.
TEST(Codepage932, AppendsToWhatIsThere) {
  QByteArray bytes("x");
  platform::AppendUtf16AsCp932(u"あ", 1, bytes);
  EXPECT_EQ(bytes, QByteArray("x\x82\xA0"));
  QString text = QStringLiteral("y");
  platform::AppendCp932AsUtf16("\x82\xA0", 2, text);
  EXPECT_EQ(text, QString::fromUtf8("yあ"));
}

// On Linux, comparison is byte-exact and case matters; SamePathKey gives equal keys exactly where
// SamePath says equal for these inputs.
TEST(Paths, SamePathIsExactOnLinux) {
  EXPECT_TRUE(platform::SamePath("/m/A.m3u", "/m/A.m3u"));
  EXPECT_FALSE(platform::SamePath("/m/A.m3u", "/m/a.m3u"));
  EXPECT_EQ(platform::SamePathKey("/m/A.m3u"), platform::SamePathKey("/m/A.m3u"));
  EXPECT_NE(platform::SamePathKey("/m/A.m3u"), platform::SamePathKey("/m/a.m3u"));
}

// The trailing slash of XDG_DATA_HOME does not appear in the result; the saved value is put back
// afterwards.
TEST(Paths, AppDataFollowsXdgDataHome) {
  const QByteArray saved = qgetenv("XDG_DATA_HOME");
  qputenv("XDG_DATA_HOME", "/tmp/quomm3u-xdg-test/");
  EXPECT_EQ(platform::LocalAppDataFolder(), "/tmp/quomm3u-xdg-test");
  qputenv("XDG_DATA_HOME", saved);
}

// Resolution is by text alone: "link/../b" gives /m/b without asking the file system, ".." above
// the root stays at "/", doubled and trailing slashes go, and an empty path gives an empty result
// rather than the folder.
TEST(Paths, AbsolutePathResolvesDotsByTheText) {
  const struct {
    const char* path;
    const char* folder;
    const char* absolute;
  } cases[] = {
      {"a.m3u", "/m", "/m/a.m3u"},
      {"./x/../a.m3u", "/m/n", "/m/n/a.m3u"},
      {"../../../a", "/m/n", "/a"},
      {"/abs//x/./y/", "/m", "/abs/x/y"},
      {"..", "/", "/"},
      {".", "/m", "/m"},
      {"link/../b", "/m", "/m/b"},
      {"", "/m", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(platform::AbsolutePath(c.path, c.folder), c.absolute) << c.path << " in " << c.folder;
}

// The start folder is the one the shell names, links and all, when $PWD really is it.
TEST(Paths, StartFolderKeepsTheShellsNameForTheFolder) {
  // The real current folder and $PWD are saved so that the end of the test can restore both.
  const QString real = QDir::currentPath();
  const QByteArray savedPwd = qgetenv("PWD");
  QTemporaryDir dir;
  // The link lies beside the temporary folder, not inside it, so QTemporaryDir does not remove it
  // and the test removes it at the end.
  ASSERT_TRUE(QFile::link(dir.path(), dir.path() + "-link"));
  const QString link = dir.path() + "-link";
  ASSERT_TRUE(QDir::setCurrent(link));
  qputenv("PWD", link.toUtf8());
  EXPECT_EQ(platform::StartFolder(), link);
  qputenv("PWD", "/");  // a stale $PWD: the folder without links
  EXPECT_EQ(platform::StartFolder(), QDir(dir.path()).canonicalPath());
  // With no $PWD at all, the result is also the folder with links resolved.
  qunsetenv("PWD");
  EXPECT_EQ(platform::StartFolder(), QDir(dir.path()).canonicalPath());
  QDir::setCurrent(real);
  qputenv("PWD", savedPwd);
  QFile::remove(link);
}

// A drop delivers percent-encoded bytes; a name that is not UTF-8 must arrive as those bytes.
TEST(Paths, LocalFileOfUrlKeepsTheBytes) {
  // QMimeData::urls parses the uri-list, giving three URLs including the http one.
  QMimeData data;
  data.setData("text/uri-list",
               "file:///m/bad%FF%82.mp3\r\nfile:///m/%E6%9B%B2%20a.m3u\r\nhttp://x/y.mp3\r\n");
  const QList<QUrl> urls = data.urls();
  ASSERT_EQ(urls.size(), 3);
  // The bytes FF 82 are not valid UTF-8, so the check goes through EncodeFileName to see that
  // exactly those bytes come back.
  EXPECT_EQ(platform::EncodeFileName(platform::LocalFileOfUrl(urls[0])),
            QByteArray("/m/bad\xFF\x82.mp3"));
  EXPECT_EQ(platform::LocalFileOfUrl(urls[1]), QString::fromUtf8("/m/曲 a.m3u"));
  // A URL that is not a file URL gives an empty string.
  EXPECT_EQ(platform::LocalFileOfUrl(urls[2]), QString());
  // A space and a '#' in a local name survive fromLocalFile and the way back.
  EXPECT_EQ(platform::LocalFileOfUrl(QUrl::fromLocalFile("/m/x y#1.mp3")), "/m/x y#1.mp3");
}

// Each double is installed with its Set call and removed again by passing nullptr, so later tests
// use the real ones.
TEST(Doubles, KeyStateClockAndRandomCanBeReplaced) {
  platform::FakeKeyState keys;
  platform::SetKeyState(&keys);
  keys.Set(platform::Key::LeftControl, true);
  keys.Set(platform::Key::RightShift, true);
  EXPECT_TRUE(platform::KeyState().ControlDown());
  EXPECT_TRUE(platform::KeyState().ShiftDown());
  // ControlShiftSameSide needs Control and Shift down on one side; pressing left Shift as well
  // makes it true.
  EXPECT_FALSE(platform::KeyState().ControlShiftSameSide());  // left Control with right Shift
  keys.Set(platform::Key::LeftShift, true);
  EXPECT_TRUE(platform::KeyState().ControlShiftSameSide());
  platform::SetKeyState(nullptr);

  platform::FakeClock clock(QDateTime(QDate(2026, 12, 13), QTime(7, 30)));  // a Sunday
  platform::SetClock(&clock);
  // WeekDay counts Sunday as 0, so adding one day gives 1.
  EXPECT_EQ(platform::Clock().WeekDay(), 0);
  clock.AddSecs(24 * 3600);
  EXPECT_EQ(platform::Clock().WeekDay(), 1);
  platform::SetClock(nullptr);

  // Each scripted value, in range or not, is brought below the bound: 5, -1 and 2 all come out as
  // 2. Below(0) gives 0 even once the script is used up.
  platform::FakeRandom scripted({5, -1, 2});
  platform::SetRandom(&scripted);
  EXPECT_EQ(platform::Random().Below(3), 2);
  EXPECT_EQ(platform::Random().Below(3), 2);
  EXPECT_EQ(platform::Random().Below(3), 2);
  EXPECT_EQ(platform::Random().Below(0), 0);
  platform::SetRandom(nullptr);
}

// Over 1000 draws, every one of the 5 values must appear at least once, and Below(1) can only give
// 0.
TEST(Random, StaysInRangeAndCoversIt) {
  platform::SeedRandomFromClock();
  std::set<int> seen;
  for (int i = 0; i < 1000; ++i) {
    const int v = platform::Random().Below(5);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 5);
    seen.insert(v);
  }
  EXPECT_EQ(seen.size(), 5u);
  EXPECT_EQ(platform::Random().Below(1), 0);
}

}  // namespace
