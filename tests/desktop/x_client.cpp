/*
 * Implements CXClient over an Xlib Display kept behind a void pointer, so the header needs no
 * Xlib. The constructor opens the display and subscribes to the root window's structure events,
 * which is what lets HearsMinimise later receive the ClientMessages that clients send to the root.
 * Close, FocusRoot and Touch each send one request and then flush or sync it, so the program under
 * test sees it before the test goes on.
 */
#include "x_client.h"

#include <poll.h>

#include <QDeadlineTimer>
#include <algorithm>

// After Qt's headers: Xlib's macros (Bool, Status) would break them.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {
Display* Dpy(void* x) { return static_cast<Display*>(x); }
}  // namespace

CXClient::CXClient(const QString& display)
    : x_(XOpenDisplay(display.toLocal8Bit().constData())) {
  if (x_) // Clients send their requests to the window manager to the root window for those listening
  // to its structure (ICCCM); with no window manager, this is the one listener.
  XSelectInput(Dpy(x_), DefaultRootWindow(Dpy(x_)), StructureNotifyMask | SubstructureNotifyMask);
}

CXClient::~CXClient() {
  if (x_) XCloseDisplay(Dpy(x_));
}

void CXClient::Close(unsigned long window) {
  Display* x = Dpy(x_);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With no event mask, XSendEvent delivers the message only to the client that created `window`.
  XSendEvent(x, window, False, NoEventMask, &event);
  XFlush(x);
}

void CXClient::FocusRoot() {
  XSetInputFocus(Dpy(x_), PointerRoot, RevertToPointerRoot, CurrentTime);
  XSync(Dpy(x_), False);
}

void CXClient::Touch(unsigned long window) {
  Display* x = Dpy(x_);
  const Atom touched = XInternAtom(x, "QUOMM3U_TEST_TOUCHED", False);
  const unsigned char value = 1;
  // The value itself is never read; only the PropertyNotify that the change causes matters,
  // because it carries the server's current time to the window's client.
  XChangeProperty(x, window, touched, XA_CARDINAL, 8, PropModeReplace, &value, 1);
  XSync(x, False);
}

bool CXClient::HearsMinimise(unsigned long window, int ms) {
  Display* x = Dpy(x_);
  const Atom changeState = XInternAtom(x, "WM_CHANGE_STATE", False);
  QDeadlineTimer deadline(ms);
  while (!deadline.hasExpired()) {
    // XPending also flushes queued requests. The inner loop drains every waiting event before it
    // sleeps again, and it drops any event that does not match.
    while (XPending(x)) {
      XEvent event;
      XNextEvent(x, &event);
      if (event.type == ClientMessage && event.xclient.message_type == changeState &&
          event.xclient.window == window && event.xclient.data.l[0] == IconicState)
        return true;
    }
    pollfd fd{ConnectionNumber(x), POLLIN, 0};
    // Sleeps until the connection has data or the deadline is close. The wait is at least 1 ms, so
    // a remaining time of zero still gives one short wait before the loop ends.
    poll(&fd, 1, static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
  }
  return false;
}
