#pragma once
// Talks to an X server as a window manager would, for a display that has none: asks a window
// to close (the title bar's close button), and hears the requests to minimise that clients send
// to the root window. Xlib stays inside x_client.cpp: its macros clash with Qt's names.

#include <QString>

class CXClient {
 public:
  // Connects to `display` (":N") and starts listening on its root window.
  explicit CXClient(const QString& display);
  ~CXClient();
  CXClient(const CXClient&) = delete;
  CXClient& operator=(const CXClient&) = delete;

  bool Open() const { return x_ != nullptr; }
  // Sends WM_DELETE_WINDOW to `window`, as the close button does.
  void Close(unsigned long window);
  // Takes the keyboard focus away from every window.
  void FocusRoot();
  // Changes a property of `window`, so that its client hears of the server's time now. Without
  // a window manager a client sets the focus itself, stamped with the time of the last event it
  // has seen, and the server ignores a stamp older than the last change of focus.
  void Touch(unsigned long window);
  // Whether `window` asks, within `ms`, to be iconified (ICCCM's WM_CHANGE_STATE).
  bool HearsMinimise(unsigned long window, int ms);

 private:
  void* x_;
};
