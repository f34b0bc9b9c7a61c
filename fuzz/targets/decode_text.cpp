// Text decoding with detection over any bytes: the text has no more units than the input has
// bytes, and a decoded text written again as marked UTF-16 and decoded once more is the same
// text.
#include <QString>

#include "fuzz_support.h"
#include "text/encoding.h"
#include "text/stock.h"

namespace {

QString TextOf(const CStock& text) {
  return QString(reinterpret_cast<const QChar*>(text.text()), text.textLength());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Init();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  // The first byte picks the caller's fallback pair; the rest is the file.
  auto encoding = static_cast<TextEncoding>(data[0] % kTextEncodingCount);
  auto lineEnding = static_cast<LineEnding>((data[0] / kTextEncodingCount) % kLineEndingCount);
  ++data;
  --size;

  CStock bytes;
  if (size > 0) fuzz::Check(bytes.Append(data, static_cast<int32_t>(size)), "append bytes");
  CStock text;
  fuzz::Check(DecodeText(text, bytes, encoding, lineEnding), "decode");
  fuzz::Check(static_cast<int>(encoding) >= 0 && static_cast<int>(encoding) < kTextEncodingCount,
              "encoding in range");
  fuzz::Check(static_cast<int>(lineEnding) >= 0 && static_cast<int>(lineEnding) < kLineEndingCount,
              "line end in range");
  const QString decoded = TextOf(text);
  fuzz::Check(decoded.size() <= static_cast<qsizetype>(size), "no more units than bytes");

  // Marked UTF-16 with LF carries every unit as it is; a CR would be read as a line end.
  if (decoded.contains(QChar(u'\r'))) return 0;
  CStock again;
  fuzz::Check(EncodeText(again, text, TextEncoding::kUtf16LEWithBom, LineEnding::kLf), "encode");
  TextEncoding encoding2 = TextEncoding::kShiftJis;
  LineEnding lineEnding2 = LineEnding::kCrLf;
  CStock text2;
  fuzz::Check(DecodeText(text2, again, encoding2, lineEnding2), "decode again");
  fuzz::Check(decoded.isEmpty() || encoding2 == TextEncoding::kUtf16LEWithBom, "mark detected",
              QString::number(static_cast<int>(encoding2)), QString::number(again.size()));
  fuzz::Check(TextOf(text2) == decoded, "round trip", decoded, TextOf(text2));
  return 0;
}
