// LoadTextLines over a file of any bytes: no line longer than the file, every line trimmed, and
// lines saved by SaveTextLines load back the same.
#include "text/text_lines.h"

#include <QStringList>

#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Init();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QString path = fuzz::Scratch() + "/lines.txt";
  fuzz::WriteBytes(path, data, size);
  QStringList lines;
  fuzz::Check(LoadTextLines(lines, path), "load");
  fuzz::Check(fuzz::LongestLine(lines) <= static_cast<qsizetype>(size), "line within input");
  for (const QString& line : lines) {
    fuzz::Check(line.isEmpty() || (line.front().unicode() > 32 && line.back().unicode() > 32),
                "trimmed", line);
  }
  if (lines.isEmpty()) return 0;

  const QString copy = fuzz::Scratch() + "/lines-copy.txt";
  fuzz::Check(SaveTextLines(lines, copy), "save");
  QStringList again;
  fuzz::Check(LoadTextLines(again, copy), "load copy");
  fuzz::Check(again == lines, "round trip", lines.join(u'\n'), again.join(u'\n'));
  return 0;
}
