#pragma once
// The total size of a transfer as the totals box shows it: mebibytes with the pattern
// "###,###,###.## MB", written the same in every locale.

#include <QString>
#include <QtGlobal>

// `bytes` in mebibytes (bytes / 2^20): the whole part grouped in threes with ",", at most two
// decimals rounded half up, the decimals only as far as they are not zero and no point when
// none are left, no "0" before the point, then " MB". So 1536 MiB is "1,536 MB", 2.5 MiB
// "2.5 MB", half a MiB ".5 MB" and nothing at all " MB". A negative size counts as nothing.
QString FormatTransferSize(qint64 bytes);
