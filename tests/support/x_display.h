#pragma once
// An X display of a test's own (Xvfb), on which the real program runs and xdotool drives it as
// a user would.

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace testing_support {

// Whether Xvfb and xdotool are installed.
bool HasXTools();

// Runs `args` (the tool first) with `env` to its end; false when it cannot run or fails. Its
// standard output, trimmed, goes to `out`.
bool RunTool(const QStringList& args, const QProcessEnvironment& env, QString* out = nullptr);

// Starts Xvfb on a free display number of its choosing and waits until xdotool can reach it;
// the server ends with the object.
class CXDisplay {
 public:
  CXDisplay();
  ~CXDisplay();
  CXDisplay(const CXDisplay&) = delete;
  CXDisplay& operator=(const CXDisplay&) = delete;

  bool Ready() const { return ready_; }
  // Starts the real program on this display with `arguments`, its settings under `dataHome`
  // and a session bus of its own; true once it runs.
  bool StartProgram(QProcess& program, const QString& dataHome, const QStringList& arguments);
  // The program's main window once it is mapped, focused after a moment for the window to
  // settle; empty when it never appears.
  QString MainWindow();
  // The system environment with DISPLAY set to this display.
  const QProcessEnvironment& Environment() const { return env_; }

 private:
  QProcess xvfb_;
  QProcessEnvironment env_;
  bool ready_ = false;
};

}  // namespace testing_support
