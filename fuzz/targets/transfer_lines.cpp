// The transfer planner over a playlist of any bytes: every file it would write lies inside the
// target folder by a clean path, every source exists, and the playlist copy it plans reads back
// as the lines it kept. The place of a single line is clean and relative, whatever the line.
#include <fuzzer/FuzzedDataProvider.h>

#include <QDir>
#include <QFileInfo>

#include "fuzz_support.h"
#include "text/encoding.h"
#include "text/stock.h"
#include "transfer/transfer_plan.h"

namespace {

// Example: "a/b.mp3" passes; "a//b", "../x" and "a/" fail, the last through its empty final name.
bool CleanRelative(const QString& place) {
  if (place.isEmpty() || place.startsWith(u'/') || place.contains(u'\\')) return false;
  for (const QString& name : place.split(u'/'))
    if (name.isEmpty() || name == u"." || name == u"..") return false;
  return true;
}

// Decodes a planned copy with DecodeText, given Shift_JIS and CR LF as starting values, then
// splits at LF. One final LF is dropped, so "a\nb\n" gives {a, b}, and an empty text gives no
// lines.
QStringList DecodeLines(const QByteArray& bytes) {
  CStock in;
  if (!bytes.isEmpty()) in.Append(bytes.constData(), static_cast<int32_t>(bytes.size()));
  CStock text;
  TextEncoding encoding = TextEncoding::kShiftJis;
  LineEnding lineEnding = LineEnding::kCrLf;
  DecodeText(text, in, encoding, lineEnding);
  QString all(reinterpret_cast<const QChar*>(text.text()), text.textLength());
  if (all.endsWith(u'\n')) all.chop(1);
  return all.isEmpty() ? QStringList() : all.split(u'\n');
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Init();
  // Two tracks inside the album, one in cd2, one track beside it and a picture, matching the masks
  // set below.
  for (const char* name : {"/music/rock/album/01.mp3", "/music/rock/album/cd2/02.mp3",
                           "/music/rock/other.mp3", "/music/rock/album/cover.jpg"})
    fuzz::WriteBytes(fuzz::Scratch() + name, QByteArray("ID3"));
  // The target folder must exist before planning.
  QDir().mkpath(fuzz::Scratch() + "/target");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const int level = in.ConsumeIntegralInRange(0, 4);
  const bool utf8 = in.ConsumeBool();
  const QByteArray bytes = QByteArray::fromStdString(in.ConsumeRemainingBytesAsString());

  // Example: level 0 gives "", 1 gives "rock/", 2 gives "rock/album", and 3 or 4 give all of
  // "rock/album/".
  const QString tail = QStringLiteral("rock/album/").left(level * 5);
  for (const QString& line : QString::fromUtf8(bytes).split(u'\n')) {
    QString place;
    // Each input line is tried alone; only places that TransferTargetPlace accepts are checked.
    if (TransferTargetPlace(tail, line, place))
      fuzz::Check(CleanRelative(place), "clean place", line, place);
  }

  // Inside the album folder, so relative lines reach the fixture files.
  const QString playlist = fuzz::Scratch() + "/music/rock/album/list.m3u";
  fuzz::WriteBytes(playlist, bytes);
  TransferOptions options;
  options.MediaMask = QStringLiteral("*.mp3;");
  options.OtherMask = QStringLiteral("*.jpg;");
  options.TargetFolder = fuzz::Scratch() + "/target";
  options.CharacterSet = utf8 ? QStringLiteral("UTF-8") : QStringLiteral("UTF-16(LE)");
  options.CRCode = QStringLiteral("CR + LF");
  options.FolderLevel = level;
  TransferLists lists;
  TransferTotals totals;
  fuzz::Check(PlanTransfer({playlist}, options, lists, totals), "planned");
  const QString target = options.TargetFolder + "/";
  // Sources and targets are paired by index, which the loop below relies on.
  fuzz::Check(lists.Sources.size() == lists.Targets.size(), "sources and targets pair");
  for (qsizetype i = 0; i < lists.Sources.size(); ++i) {
    const TransferSource& source = lists.Sources[i];
    fuzz::Check(QFileInfo(source.Path).isFile(), "source exists", source.Path);
    // Only files marked for copying have a target to check.
    if (!source.Copy) continue;
    const QString& to = lists.Targets[i];
    fuzz::Check(to.startsWith(target) && CleanRelative(to.mid(target.size())), "target inside", to);
  }
  fuzz::Check(totals.TotalBytes >= 0 && totals.FileCount >= 0, "totals");
  for (const PlaylistCopy& copy : lists.PlaylistCopies) {
    fuzz::Check(copy.Path.startsWith(target) && CleanRelative(copy.Path.mid(target.size())),
                "copy inside", copy.Path);
    // Checks size and membership only, not order: every line of the copy must be among the kept
    // lines.
    const QStringList kept = DecodeLines(copy.Bytes);
    fuzz::Check(kept.size() <= lists.KeptLines.size(), "copy holds kept lines", kept.join(u'|'),
                lists.KeptLines.join(u'|'));
    for (const QString& line : kept) {
      fuzz::Check(lists.KeptLines.contains(line), "copy line was kept", line);
    }
  }
  return 0;
}
