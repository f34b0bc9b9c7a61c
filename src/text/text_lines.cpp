/*
 * Moves string lists to and from text buffers and files. Saving gathers the lines into a UTF-16
 * text buffer with AppendLinesToText, encodes it as UTF-16LE with CR LF through EncodeText, and
 * writes the bytes. Loading reads the bytes, decodes them with DecodeText using the caller's
 * fallback pair, and cuts the text at U+000A with SplitTextLines. Each call uses its own local
 * text and bytes buffers.
 */
#include "text/text_lines.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "text/encoding.h"
#include "text/stock.h"

bool AppendLinesToText(CStock& text, const QStringList& lines) {
  qsizetype units = 0;
  for (const QString& line : lines) units += line.size() + 1;
  if (units == 0) return true;
  // One growth for the whole list instead of one per line; the units are then copied in place.
  const bool textMode = text.mode() == CStock::kTextMode;
  const qsizetype terminator = textMode ? 1 : 0;
  // The check is made in UTF-16 units, half the byte counts, so that the old size plus the new
  // bytes stays within int32_t before anything is multiplied by 2.
  if (units + terminator > std::numeric_limits<int32_t>::max() / 2 - text.size() / 2) return false;
  // In text mode the terminator is taken off while the lines go in and put back after them;
  // the room for it is claimed first, so putting it back cannot fail.
  if (textMode) text.SetMode(CStock::kByteMode);
  const int32_t at = text.size();
  const int32_t bytes = static_cast<int32_t>(units + terminator) * 2;
  if (!text.Resize(bytes)) {
    if (textMode) text.SetMode(CStock::kTextMode);
    return false;
  }
  text.Resize(-2 * static_cast<int32_t>(terminator));
  char* p = text.data() + at;
  for (const QString& line : lines) {
    const size_t lineBytes = static_cast<size_t>(line.size()) * 2;
    if (lineBytes > 0) std::memcpy(p, line.utf16(), lineBytes);
    p += lineBytes;
    const char16_t lf = u'\n';
    // p is a char pointer at a byte offset, so the U+000A is copied byte by byte rather than
    // stored through a char16_t pointer.
    std::memcpy(p, &lf, 2);
    p += 2;
  }
  if (textMode) text.SetMode(CStock::kTextMode);
  return true;
}

void SplitTextLines(QStringList& lines, const CStock& text) {
  const char16_t* s = text.text();
  const qsizetype n = text.textLength();
  if (n == 0) return;
  const qsizetype lineFeeds = std::count(s, s + n, u'\n');
  // One line per U+000A plus one is the most the loop can add: "a\nb" has one feed and gives 2
  // lines.
  lines.reserve(lines.size() + lineFeeds + 1);
  auto add = [&lines, s](qsizetype begin, qsizetype end) {
    while (begin < end && s[begin] <= 32) ++begin;
    while (end > begin && s[end - 1] <= 32) --end;
    lines.append(QString(reinterpret_cast<const QChar*>(s + begin), end - begin));
  };
  qsizetype start = 0;
  // For "a\n\nb\n" (n = 5), the stops are 1, 2 and 4, which add "a", "" and "b"; start then
  // becomes 5, so no line follows the final feed.
  while (start < n) {
    const qsizetype stop = std::find(s + start, s + n, u'\n') - s;
    add(start, stop);
    start = stop + 1;
  }
}

bool SaveTextLines(const QStringList& lines, const QString& path) {
  CStock text;
  CStock bytes;
  if (!AppendLinesToText(text, lines)) return false;
  if (!EncodeText(bytes, text, TextEncoding::kUtf16LE, LineEnding::kCrLf)) return false;
  return bytes.SaveToFile(path);
}

bool LoadTextLines(QStringList& lines, const QString& path, TextEncoding fallbackEncoding,
                   LineEnding fallbackLineEnding) {
  CStock bytes;
  CStock text;
  if (!bytes.LoadFromFile(path)) return false;
  TextEncoding encoding = fallbackEncoding;
  LineEnding lineEnding = fallbackLineEnding;
  if (!DecodeText(text, bytes, encoding, lineEnding)) return false;
  SplitTextLines(lines, text);
  return true;
}
