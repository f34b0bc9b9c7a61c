#pragma once
// The search's own reading of a playlist: its text in the encoding that loading the playlist as
// an album reads it in (the same decision, made by the same code, so that every playlist that
// plays is found by its text), split at every CR LF, CR or LF; lines are not trimmed.

#include <QString>
#include <QStringView>
#include <functional>

#include "text/encoding.h"

// Calls `each` with every line of the file, in order, until it returns false. The text after the
// last line end is a line when it is not empty. The fallback pair is the album reader's (the
// settings m3uCharacterSet and m3uCRCode). A file that cannot be read (missing, a folder, not a
// regular file, too large) gives no lines and returns false. The lines are decoded a block at a
// time, so a very large playlist costs its bytes and one block of text, not all of its text at
// once.
bool ForEachPlaylistLine(const QString& path, const std::function<bool(QStringView line)>& each,
                         TextEncoding fallbackEncoding = TextEncoding::kShiftJis,
                         LineEnding fallbackLineEnding = LineEnding::kCrLf);

// The search's match: `line` with the letters a to z made upper case contains `key` (already
// so made upper case), and the line is not blank and no comment once the characters up to
// U+0020 are trimmed from both ends (a comment begins with "#").
bool LineMatches(QStringView line, QStringView key);

// `text` with a to z made upper case and nothing else changed.
QString UpperAsciiLetters(QString text);

// The file-name part of a playlist line: the text after its last "/" or "\" (a line written on
// Windows separates with "\").
QStringView LineFileName(QStringView line);
