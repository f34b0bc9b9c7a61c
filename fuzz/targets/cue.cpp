// The CUE sheet reader over any bytes: the decoding the program's detection picks, then the
// sheet. Every track it keeps has a number of its own, a file below the sheet's folder or an
// absolute one, a start within the limits of a time, and an end after its start.
#include <QSet>

#include "fuzz_support.h"
#include "library/cue_sheet.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Init();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QString folder = fuzz::Scratch() + "/album";
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const CueSheet sheet = ParseCueSheet(DecodeCueSheet(bytes, folder), folder);
  QSet<int> numbers;
  for (const CueTrack& t : sheet.Tracks) {
    fuzz::Check(!numbers.contains(t.Number), "track numbers are unique");
    numbers.insert(t.Number);
    fuzz::Check(t.File.startsWith(u'/'), "track file is absolute", t.File);
    fuzz::Check(t.Start >= 0, "start is not negative");
    fuzz::Check(t.End == -1 || t.End > t.Start, "end after start");
    const QString reference = CueTrackReference(folder + "/a.cue", t.Number);
    QString holder;
    int number = -1;
    fuzz::Check(SplitCueTrackReference(reference, holder, number) && number == t.Number,
                "reference round trip", reference);
  }
  return 0;
}
