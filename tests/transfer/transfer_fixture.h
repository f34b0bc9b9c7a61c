#pragma once
// What the transfer tests share: a music library and a target in temporary folders, boxes that
// answer by themselves, and a run of the real transfer window and worker to its end.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QThread>
#include <functional>

#include "support/scoped_tmpfs.h"
#include "support/temp_dir.h"
#include "transfer/export_form.h"

namespace transfer_test {

// Answers the cancel question and records both boxes.
class FakeExportDialogs final : public IExportDialogs {
 public:
  bool ConfirmCancel(QWidget*, const QString& question) override {
    questions.append(question);
    return onQuestion ? onQuestion() : answer;
  }
  void ShowTotals(QWidget*, const QString& text) override { totals.append(text); }
  void ShowTotalsAndFailures(QWidget*, const QString& text,
                             const QList<TransferFailure>& failed) override {
    totals.append(text);
    for (const TransferFailure& f : failed) failures.append(f.Path + " : " + f.Reason);
  }

  bool answer = true;
  std::function<bool()> onQuestion;
  QStringList questions;
  QStringList totals;
  QStringList failures;  // "path : reason" of every file the totals box listed
};

// A FAT file system in an image of its own, mounted over a folder through FUSE (fusefat) for
// the life of the object, as a card reader's FAT card is on a machine without the kernel's
// driver. Like such mounts it reports no size. Needs mkfs.vfat, fusefat and /dev/fuse; a test
// checks mounted() and skips where they are missing.
class ScopedFatImage {
 public:
  ScopedFatImage(const QString& image, const QString& at) : at_(at) {
    QFile file(image);
    if (!file.open(QIODevice::WriteOnly) || !file.resize(qint64{40} << 20)) return;
    file.close();
    QDir().mkpath(at);
    if (!Quietly(QStringLiteral("mkfs.vfat"), {QStringLiteral("-F"), QStringLiteral("32"), image}))
      return;
    mounted_ = Quietly(QStringLiteral("fusefat"), {QStringLiteral("-o"), QStringLiteral("rw+"),
                                                   image, at});
  }
  ~ScopedFatImage() {
    if (mounted_) Quietly(QStringLiteral("fusermount"), {QStringLiteral("-u"), at_});
  }
  ScopedFatImage(const ScopedFatImage&) = delete;
  ScopedFatImage& operator=(const ScopedFatImage&) = delete;
  bool mounted() const { return mounted_; }

 private:
  // Runs a program to its end without its output; true when it ran and succeeded.
  static bool Quietly(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, arguments);
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
  }
  QString at_;
  bool mounted_ = false;
};

// Every file below `folder`, as paths relative to it, sorted.
inline QStringList FilesBelow(const QString& folder) {
  QStringList files;
  QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext()) files.append(QDir(folder).relativeFilePath(it.next()));
  files.sort();
  return files;
}

// Runs the event loop until `done` or 60 s have passed.
inline bool SpinUntil(const std::function<bool()>& done) {
  QDeadlineTimer deadline(60000);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::usleep(200);
  }
  return true;
}

using testing_support::ScopedTmpfs;

// The transfer window with its boxes answered, and a run of it.
class TransferRun : public testing::Test {
 protected:
  TransferRun() {
    form.SetDialogs(&dialogs);
    form.EnableCommands = [this](bool on) { enabled.append(on); };
  }

  // Starts a run of `entries` with the default settings and `level`.
  void Start(const QStringList& entries, const QString& target, int level, int sizeOnly = 0) {
    form.Entries = entries;
    form.TargetFolder = target;
    form.MediaMask = QStringLiteral("*.mp3;*.mp4;*.m4a;*.flac;*.wma;*.wav;");
    form.OtherMask = QStringLiteral("*.jpg;*.jpeg;");
    form.FolderLevel = level;
    form.CharacterSet = characterSet;
    form.CRCode = crCode;
    form.SizeOnly = sizeOnly;
    form.PrepareTransferWindow();
    form.show();
    form.StartTransfer();
  }

  // Waits until the window has hidden or its worker has ended.
  void Finish() {
    ASSERT_TRUE(SpinUntil([this] {
      return !form.isVisible() || !form.Worker || form.Worker->Finished();
    }));
    QCoreApplication::processEvents();
  }

  void Run(const QStringList& entries, const QString& target, int level, int sizeOnly = 0) {
    Start(entries, target, level, sizeOnly);
    Finish();
  }

  testing_support::TempDir music;
  testing_support::TempDir out;
  FakeExportDialogs dialogs;
  TExportForm form;
  QList<bool> enabled;
  QString characterSet = QStringLiteral("Shift-JIS");
  QString crCode = QStringLiteral("CR + LF");
};

}  // namespace transfer_test
