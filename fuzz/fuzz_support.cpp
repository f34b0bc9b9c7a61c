/*
 * Sets up the Qt application object and a private scratch folder for fuzz targets, writes input
 * bytes into files there, and aborts with a message when a property fails so that libFuzzer keeps
 * the input. Init must run before Scratch, because Scratch reads the folder that Init creates.
 */
#include "fuzz_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace fuzz {
namespace {

// The scratch folder is held in a function-local static and created only by Init; Scratch
// dereferences it unchecked.
std::unique_ptr<QTemporaryDir>& Dir() {
  static std::unique_ptr<QTemporaryDir> dir;
  return dir;
}

}  // namespace

void Init() {
  if (QCoreApplication::instance() == nullptr) {
    static int argc = 1;
    static char name[] = "quomm3u-fuzz";
    static char* argv[] = {name, nullptr};
    // The object is never deleted, and argc and argv are static because QCoreApplication keeps
    // references to them for its whole life.
    new QCoreApplication(argc, argv);  // lives as long as the process
  }
  if (!Dir()) {
    Dir() = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/quomm3u-fuzz-XXXXXX");
    Check(Dir()->isValid(), "scratch folder");
    // This is set only when the folder is first made.
    qputenv("XDG_DATA_HOME", (Dir()->path() + "/data").toLocal8Bit());
  }
}

const QString& Scratch() {
  // The path is read once, on the first call, and reused after that.
  static const QString path = Dir()->path();
  return path;
}

void WriteBytes(const QString& path, const std::uint8_t* data, std::size_t size) {
  WriteBytes(path, QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
}

void WriteBytes(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  Check(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "open scratch file", path);
  Check(file.write(bytes) == bytes.size(), "write scratch file", path);
}

void Check(bool ok, const char* what, const QString& a, const QString& b) {
  if (ok) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  // The defaults are null strings, so a text that is empty but not null is still printed.
  if (!a.isNull()) std::fprintf(stderr, "  a: %s\n", qPrintable(a.toHtmlEscaped()));
  if (!b.isNull()) std::fprintf(stderr, "  b: %s\n", qPrintable(b.toHtmlEscaped()));
  // The abort is what makes libFuzzer save the current input as a crash.
  std::abort();
}

qsizetype LongestLine(const QStringList& lines) {
  qsizetype longest = 0;
  for (const QString& line : lines) longest = std::max(longest, line.size());
  return longest;
}

}  // namespace fuzz
