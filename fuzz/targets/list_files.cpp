// The list files over files of any bytes: a group list, a file list and a timer list read from
// it, saved through the list-file commands and read again, save to the same file byte for byte
// and read back to the same lists; no entry is longer than the file.
#include "settings/list_files.h"

#include <QDir>
#include <QFile>

#include "fuzz_support.h"
#include "platform/keystate.h"
#include "settings/list_blocks.h"
#include "text/text_lines.h"

namespace {

// Dialogs that always choose `path`.
class Dialogs final : public IListFileDialogs {
 public:
  QString path;
  QString SaveFileName(const ListFileDialog&) override { return path; }
  QStringList OpenFileNames(const ListFileDialog&) override { return {path}; }
};

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct Lists {
  QStringList groups;
  QStringList files;
  TimerList timers;
};

// Every list read from `path` as its command reads it.
Lists ReadLists(Dialogs& dialogs, const QString& path) {
  Lists lists;
  dialogs.path = path;
  lists.groups << QStringLiteral("kept only with Control");
  OpenGroupListFile(dialogs, lists.groups);
  QStringList lines;
  LoadTextLines(lines, path);
  CListFiles listFiles(dialogs);
  lists.files = listFiles.ReadFileBlock(lines);
  ReadTimerListFile(path, lists.timers);
  return lists;
}

struct Saved {
  QByteArray groups, files, timers;
};

Saved SaveLists(Dialogs& dialogs, const Lists& lists) {
  Saved saved;
  const QString base = fuzz::Scratch() + "/saved";
  dialogs.path = base + ".qgf";
  SaveGroupListFile(dialogs, lists.groups);
  saved.groups = ReadAll(dialogs.path);
  dialogs.path = base + ".qlf";
  CListFiles(dialogs).SaveFileListFile(lists.files);
  saved.files = ReadAll(dialogs.path);
  dialogs.path = base + ".qtf";
  SaveTimerListFile(dialogs, lists.timers, static_cast<int>(lists.timers.size()));
  saved.timers = ReadAll(dialogs.path);
  return saved;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Init();
  static platform::FakeKeyState keys;  // no key held: opening a group list replaces it
  platform::SetKeyState(&keys);
  // Files a file list may name.
  for (const char* name : {"music/a.m3u", "music/b.m3u", "music/sub/c.pls"})
    fuzz::WriteBytes(fuzz::Scratch() + "/" + name, QByteArray("#EXTM3U\r\n"));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Relative entries of a file list name files in the scratch folder while the input runs;
  // the folder is left again after it, so that libFuzzer's own paths keep their meaning.
  struct InScratch {
    QString before = QDir::currentPath();
    InScratch() { QDir::setCurrent(fuzz::Scratch()); }
    ~InScratch() { QDir::setCurrent(before); }
  } inScratch;
  const QString path = fuzz::Scratch() + "/list.txt";
  fuzz::WriteBytes(path, data, size);
  Dialogs dialogs;
  const Lists first = ReadLists(dialogs, path);
  fuzz::Check(fuzz::LongestLine(first.groups) <= static_cast<qsizetype>(size), "group entry");
  fuzz::Check(fuzz::LongestLine(first.files) <= static_cast<qsizetype>(size), "file entry");
  for (const TimerListEntry& entry : first.timers) {
    fuzz::Check(!entry.Name.isEmpty(), "timer has a name");
    fuzz::Check(entry.Name.size() <= static_cast<qsizetype>(size), "timer name");
  }

  const Saved saved = SaveLists(dialogs, first);
  const Lists second = ReadLists(dialogs, fuzz::Scratch() + "/saved.qgf");
  fuzz::Check(second.groups == first.groups, "group list round trip", first.groups.join(u'|'),
              second.groups.join(u'|'));
  dialogs.path = fuzz::Scratch() + "/saved.qlf";
  const Lists fromFiles = ReadLists(dialogs, dialogs.path);
  fuzz::Check(fromFiles.files == first.files, "file list round trip", first.files.join(u'|'),
              fromFiles.files.join(u'|'));
  const Lists fromTimers = ReadLists(dialogs, fuzz::Scratch() + "/saved.qtf");
  const Saved again = SaveLists(dialogs, {second.groups, fromFiles.files, fromTimers.timers});
  fuzz::Check(
      again.groups == saved.groups && again.files == saved.files && again.timers == saved.timers,
      "saved lists save the same");
  fuzz::Check(fromTimers.timers.size() == first.timers.size(), "timers kept");
  return 0;
}
