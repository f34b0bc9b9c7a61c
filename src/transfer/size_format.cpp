#include "transfer/size_format.h"

QString FormatTransferSize(qint64 bytes) {
  if (bytes < 0) bytes = 0;
  // Hundredths of a MiB, rounded half up, in integers: a double would round sizes of several
  // TiB at the wrong place. The whole MiB and the rest are taken apart so nothing overflows.
  constexpr qint64 kMiB = qint64{1} << 20;
  const quint64 whole = static_cast<quint64>(bytes / kMiB);
  const quint64 rest = static_cast<quint64>(bytes % kMiB);
  const quint64 hundredths = whole * 100 + (rest * 100 + kMiB / 2) / kMiB;
  const quint64 units = hundredths / 100;
  const quint64 fraction = hundredths % 100;

  QString out;
  if (units > 0) {
    const QString digits = QString::number(units);
    for (qsizetype i = 0; i < digits.size(); ++i) {
      if (i > 0 && (digits.size() - i) % 3 == 0) out += QLatin1Char(',');
      out += digits[i];
    }
  }
  if (fraction > 0) {
    out += QLatin1Char('.');
    out += QLatin1Char(static_cast<char>('0' + fraction / 10));
    if (fraction % 10 != 0) out += QLatin1Char(static_cast<char>('0' + fraction % 10));
  }
  out += QStringLiteral(" MB");
  return out;
}
