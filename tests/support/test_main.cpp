// The main of every test program: one QApplication for the whole run (widget tests need it,
// and the test command selects the offscreen platform), then GoogleTest.
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The tests read the program's texts as written, in Japanese: whatever the locale of the
  // machine, the programs they start choose the Japanese interface.
  qputenv("LANGUAGE", "ja");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
