#pragma once
// File-dialog filters written in the program's form, "Caption|patterns|Caption|patterns" with
// patterns separated by ";", translated for QFileDialog.

#include <QString>
#include <QStringList>

class QFileDialog;

// One Qt name filter per caption: the caption as it stands, then the patterns in parentheses,
// where Qt reads them. "*.*" means every file and becomes "*", because Qt would only match
// names with a dot.
QStringList QtNameFilters(const QString& filter);

// Gives `dialog` the filters of `filter`. The user sees each caption exactly as written, as a
// Windows dialog shows it ("すべてのファイル(*.*)"), while the dialog filters by the patterns.
void SetDialogFilter(QFileDialog& dialog, const QString& filter);
