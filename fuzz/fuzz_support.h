#pragma once
// What every fuzz target shares: the Qt application object, a scratch folder of its own, and a
// check that stops the run with a message when a property does not hold.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>

namespace fuzz {

// Makes the application object (once) and the scratch folder; points XDG_DATA_HOME into it,
// so nothing a target writes reaches the user's own data.
void Init();

// The scratch folder, without a trailing "/".
const QString& Scratch();

// Writes `size` bytes as the whole of `path` (created or replaced), folders made as needed.
void WriteBytes(const QString& path, const std::uint8_t* data, std::size_t size);
void WriteBytes(const QString& path, const QByteArray& bytes);

// Aborts with `what` (and the two texts, when given) unless `ok` holds; libFuzzer saves the
// input as a crash.
void Check(bool ok, const char* what, const QString& a = {}, const QString& b = {});

// The longest line of `lines`.
qsizetype LongestLine(const QStringList& lines);

}  // namespace fuzz
