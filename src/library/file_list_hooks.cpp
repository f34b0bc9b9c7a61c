#include "library/file_list_hooks.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>

#include "settings/list_files.h"

namespace {
QWidget* WindowOf(QWidget* anchor) { return anchor ? anchor->window() : nullptr; }
}  // namespace

bool CListDialogs::Confirm(const QString& question) {
  // Closing the box counts as Cancel.
  return QMessageBox::question(WindowOf(anchor_), QApplication::applicationDisplayName(), question,
                               QMessageBox::Yes | QMessageBox::Cancel,
                               QMessageBox::Yes) == QMessageBox::Yes;
}

QString CListDialogs::OpenFileName(const QString& filter) {
  // The file-list open dialog: several files may be chosen, and the first one chosen is the
  // file read.
  ListFileDialog dialog = OpenFileDialog();
  dialog.Filter = filter;
  return CListFileDialogs(anchor_).OpenFileNames(dialog).value(0);
}
