#pragma once
// The search's own reading of a playlist: plain text whose byte-order mark selects UTF-8,
// UTF-16LE or UTF-16BE, code page 932 without one. Lines end at CR LF, CR or LF and are not
// trimmed. This is deliberately not the detection that loading an album uses: the search sees
// the lines as a plain text reader shows them.

#include <QString>
#include <QStringView>
#include <functional>

// Calls `each` with every line of the file, in order, until it returns false. The text after the
// last line end is a line when it is not empty. A file that cannot be read (missing, a folder, not
// a regular file, too large) gives no lines and returns false. The lines are decoded a block at a
// time, so a very large playlist costs its bytes and one block of text, not all of its text at
// once.
bool ForEachPlaylistLine(const QString& path, const std::function<bool(QStringView line)>& each);

// The search's match: `line` with the letters a to z made upper case contains `key` (already
// so made upper case), and the line is not blank and no comment once the characters up to
// U+0020 are trimmed from both ends (a comment begins with "#").
bool LineMatches(QStringView line, QStringView key);

// `text` with a to z made upper case and nothing else changed.
QString UpperAsciiLetters(QString text);

// The file-name part of a playlist line: the text after its last "/" or "\" (a line written on
// Windows separates with "\").
QStringView LineFileName(QStringView line);
