#pragma once
// A FLAC file of no audio whose tags carry a CUE sheet (the CUESHEET comment), for the tests of
// the readers that take such a file as an album.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <taglib/flacfile.h>
#include <taglib/xiphcomment.h>

#include "platform/files.h"

namespace testing_support {

// Writes the smallest FLAC file TagLib takes (the stream marker and one STREAMINFO block of
// 44.1 kHz stereo 16-bit) to `path`, with `sheet` as its CUESHEET comment when it is not null.
inline bool WriteFlacWithSheet(const QString& path, const char* sheet) {
  QByteArray flac("fLaC");
  flac += QByteArray::fromHex("80000022" "10001000" "000000" "000000" "0AC442F0" "00000000");
  flac += QByteArray(16, '\0');
  if (!platform::WriteWholeFile(path, flac)) return false;
  if (!sheet) return true;
  TagLib::FLAC::File file(QFile::encodeName(path).constData(), false);
  if (!file.isValid()) return false;
  file.xiphComment(true)->addField("CUESHEET", TagLib::String(sheet, TagLib::String::UTF8));
  return file.save();
}

}  // namespace testing_support
