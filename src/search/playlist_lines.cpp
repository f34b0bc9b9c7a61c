/*
 * Reads a playlist as text for the search and tests its lines. ForEachPlaylistLine gets the bytes
 * and the decided encoding from ReadPlaylistBytes and maps that encoding to one of four plain
 * decodings. It then skips a byte order mark and cuts the bytes into blocks of about 1 MiB that
 * end just after a line end. Each block is decoded to UTF-16, and every line in it is handed to
 * the callback. LineMatches, UpperAsciiLetters and LineFileName work on those lines, with an
 * ASCII-only upper-casing shared by the match and its key.
 */
#include "search/playlist_lines.h"

#include <QByteArray>
#include <cstring>
#include <memory>

#include "library/playlist.h"
#include "platform/codepage.h"
#include "text/stock.h"

namespace {

enum class PlainEncoding { kCp932, kUtf8, kUtf16LE, kUtf16BE };

// Bytes decoded per block; a block is cut after a line end, so no line is split.
constexpr qsizetype kBlockBytes = qsizetype{1} << 20;

// Only a to z change, so 'a' (0x61) becomes 'A' (0x41); accented and full-width letters stay as
// they are.
inline char16_t FoldAscii(char16_t c) { return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c; }

// The code unit at byte offset `at` (2-byte units for UTF-16).
inline char16_t UnitAt(const QByteArray& bytes, qsizetype at, PlainEncoding encoding) {
  const auto b = [&](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
  switch (encoding) {
    case PlainEncoding::kUtf16LE:
      return static_cast<char16_t>(b(at) | (b(at + 1) << 8));
    case PlainEncoding::kUtf16BE:
      return static_cast<char16_t>((b(at) << 8) | b(at + 1));
    default:
      // Code page 932 and UTF-8 are read a byte at a time; neither puts a CR or LF byte inside a
      // multibyte character, so line ends are found without decoding.
      return b(at);
  }
}

// Where the block that begins at `from` ends: just after the last line end before
// from + kBlockBytes (taking the LF of a CR LF along), or after the first line end beyond it
// when the block holds none, or at `end`.
qsizetype BlockEnd(const QByteArray& bytes, qsizetype from, qsizetype end, qsizetype unit,
                   PlainEncoding encoding) {
  // A remainder that fits in one block is taken whole.
  if (end - from <= kBlockBytes) return end;
  const auto isBreak = [&](qsizetype at) {
    const char16_t c = UnitAt(bytes, at, encoding);
    return c == u'\n' || c == u'\r';
  };
  const auto after = [&](qsizetype at) {
    qsizetype next = at + unit;
    // A CR LF straddling the limit is kept together; otherwise the next block would begin with its
    // LF and yield an extra empty line.
    if (UnitAt(bytes, at, encoding) == u'\r' && next + unit <= end &&
        UnitAt(bytes, next, encoding) == u'\n')
      next += unit;
    return next;
  };
  const qsizetype limit = from + (kBlockBytes / unit) * unit;
  for (qsizetype at = limit - unit; at >= from; at -= unit)
    if (isBreak(at)) return after(at);
  // A line longer than a block stays whole, which makes that block larger than kBlockBytes.
  for (qsizetype at = limit; at + unit <= end; at += unit)
    if (isBreak(at)) return after(at);
  return end;
}

void Decode(const QByteArray& bytes, qsizetype from, qsizetype to, PlainEncoding encoding,
            QString& out) {
  // AppendCp932AsUtf16 appends, so the previous block's text is dropped first.
  out.clear();
  const char* data = bytes.constData() + from;
  const qsizetype n = to - from;
  switch (encoding) {
    case PlainEncoding::kUtf8:
      out = QString::fromUtf8(data, n);
      return;
    case PlainEncoding::kCp932:
      platform::AppendCp932AsUtf16(data, n, out);
      return;
    case PlainEncoding::kUtf16LE:
    case PlainEncoding::kUtf16BE: {
      out.resize(n / 2);
      char16_t* dst = reinterpret_cast<char16_t*>(out.data());
      for (qsizetype i = 0; i + 1 < n; i += 2) dst[i / 2] = UnitAt(bytes, from + i, encoding);
      return;
    }
  }
}

}  // namespace

bool ForEachPlaylistLine(const QString& path, const std::function<bool(QStringView line)>& each,
                         TextEncoding fallbackEncoding, LineEnding fallbackLineEnding) {
  TextEncoding decided = fallbackEncoding;
  const std::unique_ptr<CStock> stock = ReadPlaylistBytes(path, decided, fallbackLineEnding);
  if (!stock) return false;
  const QByteArray bytes = QByteArray::fromRawData(stock->data(), stock->size());
  PlainEncoding encoding = PlainEncoding::kCp932;
  const char* mark = "";
  switch (decided) {
    case TextEncoding::kUtf8N:
    case TextEncoding::kUtf8WithBom:
      encoding = PlainEncoding::kUtf8;
      mark = "\xEF\xBB\xBF";
      break;
    case TextEncoding::kUtf16LE:
    case TextEncoding::kUtf16LEWithBom:
      encoding = PlainEncoding::kUtf16LE;
      mark = "\xFF\xFE";
      break;
    case TextEncoding::kUtf16BE:
    case TextEncoding::kUtf16BEWithBom:
      encoding = PlainEncoding::kUtf16BE;
      mark = "\xFE\xFF";
      break;
    default:
      break;
  }
  // The mark is skipped only where the bytes really begin with it.
  qsizetype pos = bytes.startsWith(mark) ? qsizetype(std::strlen(mark)) : 0;
  const bool wide = encoding == PlainEncoding::kUtf16LE || encoding == PlainEncoding::kUtf16BE;
  const qsizetype unit = wide ? 2 : 1;
  // An odd byte left at the very end of UTF-16 is no character and is dropped.
  const qsizetype end = wide ? pos + ((bytes.size() - pos) / 2) * 2 : bytes.size();
  QString text;
  while (pos < end) {
    const qsizetype to = BlockEnd(bytes, pos, end, unit, encoding);
    Decode(bytes, pos, to, encoding, text);
    pos = to;
    const char16_t* s = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype n = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
      if (s[i] != u'\n' && s[i] != u'\r') continue;
      // A false from the callback ends the walk early; the file was still read, so the result is
      // true.
      if (!each(QStringView(s + start, i - start))) return true;
      if (s[i] == u'\r' && i + 1 < n && s[i + 1] == u'\n') ++i;
      start = i + 1;
    }
    // Blocks other than the last end just after a line end, so only the last block can leave such
    // a tail.
    if (start < n && !each(QStringView(s + start, n - start))) return true;
  }
  return true;
}

bool LineMatches(QStringView line, QStringView key) {
  qsizetype first = 0;
  qsizetype last = line.size();
  while (first < last && line[first].unicode() <= 0x20) ++first;
  while (last > first && line[last - 1].unicode() <= 0x20) --last;
  // Trimming only decides whether the line counts at all; the search below runs over the whole
  // untrimmed line.
  if (first == last || line[first] == u'#') return false;

  const qsizetype m = key.size();
  const qsizetype n = line.size();
  // An empty key matches every line that is neither blank nor a comment.
  if (m == 0) return true;
  if (m > n) return false;
  const char16_t* k = key.utf16();
  const char16_t* s = line.utf16();
  const char16_t head = k[0];
  // Example: for the line c:\Music\abc.mp3 and the key ABC, the folded 'a' at offset 9 matches the
  // head, and the next two folded letters complete the key.
  for (qsizetype i = 0; i + m <= n; ++i) {
    if (FoldAscii(s[i]) != head) continue;
    qsizetype j = 1;
    while (j < m && FoldAscii(s[i + j]) == k[j]) ++j;
    if (j == m) return true;
  }
  return false;
}

QString UpperAsciiLetters(QString text) {
  for (QChar& c : text) c = QChar(FoldAscii(c.unicode()));
  return text;
}

QStringView LineFileName(QStringView line) {
  for (qsizetype i = line.size(); i > 0; --i)
    if (line[i - 1] == u'/' || line[i - 1] == u'\\') return line.mid(i);
  return line;
}
