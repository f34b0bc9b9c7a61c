/*
 * Tests how pipe-separated filter strings, caption and patterns in pairs, become Qt name filters,
 * and how a non-native QFileDialog shows them and applies them to a temporary folder.
 */
#include "platform/dialog_filter.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QFileDialog>
#include <QTest>

#include "support/temp_dir.h"

namespace {

// Captions are kept as written with the patterns after them in parentheses; ';' becomes a space,
// "*.*" and an empty pattern become "*", and a caption with no '|' after it gives no filter.
TEST(QtNameFilters, KeepsCaptionsAndTranslatesPatterns) {
  EXPECT_EQ(
      QtNameFilters(QString::fromUtf8("QUOM File List(*.qfl)|*.qfl|すべてのファイル(*.*)|*.*")),
      (QStringList{"QUOM File List(*.qfl) (*.qfl)", QString::fromUtf8("すべてのファイル(*.*) (*)")}));
  EXPECT_EQ(QtNameFilters("Playlists|*.m3u;*.pls"), (QStringList{"Playlists (*.m3u *.pls)"}));
  EXPECT_EQ(QtNameFilters(QStringLiteral("Odd|")), QStringList({"Odd (*)"}));
  EXPECT_EQ(QtNameFilters("Caption without patterns"), QStringList());
  EXPECT_TRUE(QtNameFilters(QString()).isEmpty());
}

// The names the dialog lists in its folder, sorted.
QStringList Listed(QFileDialog& dialog) {
  // Finds the widget dialog's list view by object name, so this works only without the native
  // dialog; no view or model gives an empty list, which the caller's wait treats as not yet
  // matched.
  auto* view = dialog.findChild<QAbstractItemView*>(QStringLiteral("listView"));
  if (!view || !view->model()) return {};
  QStringList names;
  const QModelIndex root = view->rootIndex();
  for (int r = 0; r < view->model()->rowCount(root); ++r)
    names << view->model()->index(r, 0, root).data().toString();
  names.sort();
  return names;
}

TEST(SetDialogFilter, ShowsTheCaptionsAsWrittenAndFiltersByThePatterns) {
  testing_support::TempDir dir;
  for (const char* name : {"a.qfl", "b.m3u", "README"}) dir.write(QString::fromLatin1(name), "x");
  QFileDialog dialog;
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  SetDialogFilter(dialog,
                  QString::fromUtf8("QUOM File List(*.qfl)|*.qfl|Lists|*.qfl;*.m3u|"
                                    "すべてのファイル(*.*)|*.*"));
  dialog.setDirectory(dir.path());
  auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
  ASSERT_NE(types, nullptr);

  const struct {
    const char* caption;
    QStringList listed;
  } cases[] = {
      {"QUOM File List(*.qfl)", {"a.qfl"}},
      {"Lists", {"a.qfl", "b.m3u"}},
      {"すべてのファイル(*.*)", {"README", "a.qfl", "b.m3u"}},
  };
  // One combo entry is expected per caption and pattern pair.
  ASSERT_EQ(types->count(), static_cast<int>(std::size(cases)));
  for (int i = 0; i < types->count(); ++i) {
    const auto& c = cases[i];
    EXPECT_EQ(types->itemText(i), QString::fromUtf8(c.caption));
    // The folder model fills in the background, so each listing is polled for up to five seconds
    // after its filter is chosen.
    dialog.selectNameFilter(dialog.nameFilters().at(i));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Listed(dialog) == c.listed; }, 5000))
        << c.caption << ": " << Listed(dialog).join(u' ').toStdString();
  }
}

}  // namespace
