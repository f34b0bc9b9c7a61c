#pragma once
// The names a transfer gives its files and folders on the target.
//
// Every name must be one that the playlist copy can write and the target can hold, since a
// track whose name neither the copy nor the card can spell is lost to the player. Each
// character of a name that the copy's encoding cannot write (it would not read back as the same
// character), that the target's file system refuses, or that a playlist line cannot hold (the
// "\" that separates names) becomes "_". On a target that keeps FAT's rules the characters
// \ : * ? " < > | and control characters become "_" as well, and so do dots and spaces at the
// end of a name, which FAT drops. Two files that would land on one name (also names that
// differ only in case, on a target that ignores case) get distinct names: the second
// "name (2).mp3", the third "name (3).mp3", shortened where needed to fit the target's
// longest name. Nothing planned is ever written over another planned file.
//
// What the target takes is found out by trying it (ProbeTarget), not from the name of its file
// system: hidden files are made and removed again in the target folder.

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>

#include "text/encoding.h"

// What the target's file system takes.
struct TargetNameRules {
  bool IgnoresCase = false;  // names that differ only in case name one file
  bool FatNames = false;     // FAT's characters are refused, its trailing dots and spaces lost
  int MaxNameBytes = 255;    // the longest name, in bytes of UTF-8
  qint64 MaxFileSize = -1;   // the largest file it holds; -1 when it sets no limit we know
  // Whether a name holding all of `characters` can be made there; empty: every name can.
  std::function<bool(const QString& characters)> Takes;
};

// Tries the target folder (which must exist) with a few hidden files, removed again. A folder
// where nothing can be made gives the rules of a plain file system.
TargetNameRules ProbeTarget(const QString& folder);

// Makes the names of one run.
class CTargetNamer {
 public:
  CTargetNamer(TargetNameRules rules, TextEncoding encoding);

  // Learns which characters of `names` the target refuses, trying them in a few names at once
  // (halving a refused set until the refused characters are found). `stop` is asked between
  // tries; true leaves the rest untried (taken as they are).
  void LearnCharacters(const QStringList& names, const std::function<bool()>& stop = {});
  // One name with every character it cannot keep made "_".
  QString CleanName(const QString& name) const;
  // Each name of a relative path ("a/b/c.mp3") cleaned.
  QString CleanPath(const QString& relative) const;
  // A path (relative, cleaned) for one file of this run: `path` itself when no file of the run
  // has taken it yet, else the first free "stem (n).ext" in the same folder.
  QString Claim(const QString& path);

  const TargetNameRules& Rules() const { return rules_; }

 private:
  bool Writable(char32_t c) const;
  bool Kept(char32_t c) const;
  QString Key(const QString& path) const;

  TargetNameRules rules_;
  TextEncoding encoding_;
  mutable QHash<char32_t, bool> writable_;
  QSet<char32_t> refused_;
  QSet<QString> taken_;
};

// The relative path, "/" between names, from the folder `from` to the file `to` (both relative
// to one folder; `from` empty or ending in "/").
QString RelativeTransferPath(const QString& from, const QString& to);
