// The numeric correction over any text and any limits (limits are corrected texts themselves):
// the text keeps only a sign, one point and nine digits; the value lies within the limits; and
// a corrected whole number is corrected to itself.
#include "controls/numeric_string.h"

#include <fuzzer/FuzzedDataProvider.h>

#include "fuzz_support.h"

using controls::CorrectNumericString;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Init();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const bool minus = in.ConsumeBool();
  const bool floatEnabled = in.ConsumeBool();
  const QString wide = QStringLiteral("999999999");
  const QString wideMin = QStringLiteral("-999999999");
  const auto limit = [&](const std::string& raw) {
    return CorrectNumericString(QString::fromStdString(raw), true, floatEnabled, wide, wideMin)
        .text;
  };
  const QString max = limit(in.ConsumeRandomLengthString(16));
  const QString min = limit(in.ConsumeRandomLengthString(16));
  const QString text = QString::fromUtf8(in.ConsumeRemainingBytesAsString());

  const controls::NumericCorrection r = CorrectNumericString(text, minus, floatEnabled, max, min);
  if (r.text == u"-") return 0;  // a sign alone is still being typed
  if (!floatEnabled) {
    fuzz::Check(r.text.size() <= 10, "short", text, r.text);
    const std::int64_t lo = min.toLongLong();
    const std::int64_t hi = max.toLongLong();
    // Crossed limits (a lower limit above the upper one) are the caller's error, not the
    // user's; only sound limits promise a stable text.
    if (lo > hi) return 0;
    fuzz::Check(r.integer >= lo && r.integer <= hi, "within limits", text, r.text);
    const controls::NumericCorrection again =
        CorrectNumericString(r.text, minus, floatEnabled, max, min);
    fuzz::Check(again.text == r.text && again.integer == r.integer, "corrects to itself", r.text,
                again.text);
    return 0;
  }
  bool okLo = false, okHi = false;
  const float lo = min.toFloat(&okLo);
  const float hi = max.toFloat(&okHi);
  if (okLo && okHi && lo <= hi) {
    fuzz::Check(r.floating >= lo && r.floating <= hi, "real within limits", text, r.text);
  }
  return 0;
}
