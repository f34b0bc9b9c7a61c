// The timer record over any text: the clamped fields stay in range, and a record written from
// what was read reads back to the same timer and writes the same text.
#include "fuzz_support.h"
#include "timers/music_timer.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Init();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QString text =
      QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  CMusicTimer timer;
  fuzz::Check(ParseTimerRecord(timer, text), "parse");
  fuzz::Check(timer.Time >= 0 && timer.Time <= 1439, "Time in range", text);
  fuzz::Check(timer.Day >= 1 && timer.Day <= 255, "Day in range", text);
  fuzz::Check(timer.PlayTiming >= 0 && timer.PlayTiming <= 3, "PlayTiming in range", text);

  const QString written = FormatTimerRecord(timer);
  fuzz::Check(!written.contains(u'\n') && !written.contains(u'\r'), "one line", written);
  CMusicTimer again;
  ParseTimerRecord(again, written);
  const QString rewritten = FormatTimerRecord(again);
  fuzz::Check(rewritten == written, "written record reads back", written, rewritten);
  CMusicTimer third;
  ParseTimerRecord(third, rewritten);
  fuzz::Check(third == again, "timer round trip", written);

  // Every key of the record is read where a pair begins.
  for (const QString& pair : text.split(u'\t')) {
    const qsizetype eq = pair.indexOf(u'=');
    if (eq <= 0) continue;
    (void)GetRecordValue(text, pair.left(eq));
    (void)GetRecordInt(text, pair.left(eq), 3, -5, 5);
  }
  return 0;
}
