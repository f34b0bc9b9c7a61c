// The Key=Value readers over lines of any text: the indexed readers give exactly what the
// plain ones give, for every key the lines hold and for pieces of them; clamped values stay
// within their bounds; and a real written by FormatReal reads back to a value that writes the
// same text.
#include <QStringList>
#include <cmath>
#include <cstring>

#include "fuzz_support.h"
#include "settings/key_values.h"

namespace {

// For each line, the text before the first '=' (or the whole line when it has none) is added, then
// its trimmed form, then its first half. For example, " Volume =3" adds " Volume ", "Volume" and "
// Vol".
QStringList KeysOf(const QStringList& lines) {
  QStringList keys;
  for (const QString& line : lines) {
    const qsizetype eq = line.indexOf(u'=');
    const QString key = eq < 0 ? line : line.left(eq);
    keys << key << key.trimmed() << key.left(key.size() / 2);
  }
  // These fixed keys, one of them a null string, are tried on every input, even an empty one.
  keys << QStringLiteral("Volume") << QStringLiteral("GroupList0") << QString();
  return keys;
}

void CompareReaders(const QStringList& lines, const QString& key) {
  const CKeyValueLines indexed(lines);
  // Both readers get the same start row for rows 0 up to 3, and besides giving the same value they
  // must leave the row index at the same place.
  for (int start = 0; start <= std::min<int>(3, static_cast<int>(lines.size())); ++start) {
    int a = start;
    int b = start;
    const QString plain = FindKeyValue(lines, key, a);
    const QString fast = indexed.FindKeyValue(key, b);
    fuzz::Check(plain == fast && a == b, "FindKeyValue alike", key, plain + " / " + fast);
    a = b = start;
    const QString def = QStringLiteral("def");
    fuzz::Check(GetKeyString(lines, key, def, a) == indexed.GetKeyString(key, def, b) && a == b,
                "GetKeyString alike", key);
  }
  const int i1 = GetKeyInt(lines, key, 7, -50, 50);
  fuzz::Check(i1 == indexed.GetKeyInt(key, 7, -50, 50), "GetKeyInt alike", key);
  fuzz::Check(i1 >= -50 && i1 <= 50, "GetKeyInt clamped", key);
  // Bounds of 0 and 0 are the case the check calls unclamped.
  fuzz::Check(GetKeyInt(lines, key, 7, 0, 0) == indexed.GetKeyInt(key, 7, 0, 0),
              "GetKeyInt unclamped alike", key);
  const double r1 = GetKeyReal(lines, key, 1.5, -10, 10);
  const double r2 = indexed.GetKeyReal(key, 1.5, -10, 10);
  // memcmp compares the bits, so a NaN or a -0.0 must match exactly, where == would fail on NaN
  // and would treat 0 and -0 as equal.
  fuzz::Check(std::memcmp(&r1, &r2, sizeof r1) == 0, "GetKeyReal alike", key);
  fuzz::Check(r1 >= -10 && r1 <= 10, "GetKeyReal clamped", key);
  const double u1 = GetKeyReal(lines, key, 1.5, 0, 0);
  const double u2 = indexed.GetKeyReal(key, 1.5, 0, 0);
  fuzz::Check(std::memcmp(&u1, &u2, sizeof u1) == 0, "GetKeyReal unclamped alike", key);
  for (bool def : {false, true}) {
    fuzz::Check(GetKeyBool(lines, key, def) == indexed.GetKeyBool(key, def), "GetKeyBool alike",
                key);
  }
  // Whatever was read writes as a number that reads back as itself.
  const QString text = FormatReal(u1);
  fuzz::Check(text.size() <= 24, "FormatReal short", text);
  const QStringList one{QStringLiteral("X=") + text};
  fuzz::Check(FormatReal(GetKeyReal(one, QStringLiteral("X"), 0, 0, 0)) == text,
              "FormatReal round trip", text);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Init();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first 8 bytes are read as a double, so any bit pattern is tried, including NaN and
  // infinities.
  if (size >= sizeof(double)) {
    double v;
    std::memcpy(&v, data, sizeof v);
    const QString text = FormatReal(v);
    fuzz::Check(text.size() <= 24, "FormatReal short", text);
    const QStringList one{QStringLiteral("X=") + text};
    const double back = GetKeyReal(one, QStringLiteral("X"), 0, 0, 0);
    // The texts are compared rather than the values, so a NaN that reads back as NaN passes.
    fuzz::Check(FormatReal(back) == text, "FormatReal reads back", text, FormatReal(back));
    if (std::isfinite(v)) {
      // A finite value must come back within a relative error of 1e-14, unless it read back as 0
      // or is smaller in size than 1e-300.
      fuzz::Check(back == 0 || std::fabs(back - v) <= std::fabs(v) * 1e-14 || std::fabs(v) < 1e-300,
                  "FormatReal near the value", text);
    }
  }
  // The same bytes are also read as UTF-8 lines; an invalid sequence becomes a replacement
  // character.
  const QStringList lines =
      QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size))
          .split(u'\n');
  const QStringList keys = KeysOf(lines);
  // Only the first 24 keys are compared, which limits the work for each input.
  for (qsizetype i = 0; i < keys.size() && i < 24; ++i) CompareReaders(lines, keys[i]);
  return 0;
}
