// The search's playlist reader over a file of any bytes: its lines are those of the whole text,
// decoded in the encoding the album reader takes, split at CR LF, CR and LF; a caller that stops
// gets no more lines; and the match finds every part of a line that is not blank or a comment.
#include <QStringList>
#include <algorithm>

#include "fuzz_support.h"
#include "library/playlist.h"
#include "platform/codepage.h"
#include "search/playlist_lines.h"
#include "text/stock.h"

namespace {

// The whole text as the reader's header describes it, decoded at once in the encoding the
// album reader takes for the file.
QString WholeText(const QByteArray& bytes, const QString& path) {
  TextEncoding encoding = TextEncoding::kShiftJis;
  ReadPlaylistBytes(path, encoding, LineEnding::kCrLf);
  QString text;
  switch (encoding) {
    case TextEncoding::kUtf8N:
    case TextEncoding::kUtf8WithBom:
      return QString::fromUtf8(bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes);
    case TextEncoding::kUtf16LE:
    case TextEncoding::kUtf16LEWithBom:
    case TextEncoding::kUtf16BE:
    case TextEncoding::kUtf16BEWithBom: {
      const bool le =
          encoding == TextEncoding::kUtf16LE || encoding == TextEncoding::kUtf16LEWithBom;
      const qsizetype from = bytes.startsWith(le ? "\xFF\xFE" : "\xFE\xFF") ? 2 : 0;
      for (qsizetype i = from; i + 1 < bytes.size(); i += 2) {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        text.append(QChar(le ? char16_t(a | (b << 8)) : char16_t((a << 8) | b)));
      }
      return text;
    }
    default:
      platform::AppendCp932AsUtf16(bytes.constData(), bytes.size(), text);
      return text;
  }
}

QStringList SplitLines(const QString& text) {
  QStringList lines;
  qsizetype start = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] != u'\n' && text[i] != u'\r') continue;
    lines.append(text.mid(start, i - start));
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.append(text.mid(start));
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Init();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const QString path = fuzz::Scratch() + "/search.m3u";
  fuzz::WriteBytes(path, bytes);

  QStringList lines;
  fuzz::Check(ForEachPlaylistLine(path,
                                  [&lines](QStringView line) {
                                    lines.append(line.toString());
                                    return true;
                                  }),
              "readable");
  fuzz::Check(fuzz::LongestLine(lines) <= bytes.size(), "line within input");
  const QStringList expected = SplitLines(WholeText(bytes, path));
  fuzz::Check(lines == expected, "lines of the whole text", expected.join(u'|'), lines.join(u'|'));

  int calls = 0;
  ForEachPlaylistLine(path, [&calls](QStringView) { return ++calls < 2; });
  fuzz::Check(calls == std::min<qsizetype>(lines.size(), 2), "stops when asked");

  for (const QString& line : lines) {
    const QString name = LineFileName(line).toString();
    fuzz::Check(line.endsWith(name) && !name.contains(u'/') && !name.contains(u'\\'),
                "file name is the last part", line, name);
    qsizetype first = 0;
    while (first < line.size() && line[first].unicode() <= 0x20) ++first;
    if (first == line.size() || line[first] == u'#') {
      fuzz::Check(!LineMatches(line, QString()), "blank or comment never matches", line);
      continue;
    }
    const qsizetype from = line.size() / 3;
    const QString key = UpperAsciiLetters(line.mid(from, line.size() / 2));
    fuzz::Check(LineMatches(line, key), "a part of the line matches", line, key);
    fuzz::Check(LineMatches(UpperAsciiLetters(line), key), "upper-cased line matches", line, key);
  }
  return 0;
}
